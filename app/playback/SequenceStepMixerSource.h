#pragma once

// The mixer source of one preset of a running sequence, as the sequence's
// steps and runner see it. The mixing engine's preset mixer source
// implements it; the runner switches it through these operations, all on
// the mixing queue.

#include "TarnovelBase/WallClockTime.h"
#include "app/playback/MixerSourceSwitching.h"

namespace tarnovel {

class SequenceStepMixerSource {
 public:
  virtual ~SequenceStepMixerSource() = default;

  // Whether the source is switched on, read under the source's own lock.
  virtual bool isActive() const = 0;
  // Switches the source on or off as of t with the parameters; nothing when
  // it already is in that state. Switching off fades out when the duration
  // is above 0, else ends at once.
  virtual void setActive(bool active, const MixerSourceStateChangeParameters& parameters,
                         WallClockTime t) = 0;
  virtual MixerSourceFadePhase fadePhase() const = 0;
  // Gives a running fade a new duration as of t, keeping its progress.
  virtual void changeFadeDuration(double duration, WallClockTime t) = 0;
  // Takes over the state of the same preset's source of the previous
  // output session.
  virtual void adoptState(const SequenceStepMixerSource& other) = 0;
};

}  // namespace tarnovel
