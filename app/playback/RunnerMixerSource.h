#pragma once

// The mixer source of a runner's owner (a sequence or cuelist output
// controller), as the runners use it: its clock stands still while the run
// is paused or frozen, and its effective modifiers give the speed, the beat
// multiplier scaling and the fade-time factor. The mixing engine's mixer
// source implements it.

#include "TarnovelBase/WallClockTime.h"
#include "app/engine/values/MetaModifier.h"

namespace tarnovel {

class RunnerMixerSource {
 public:
  virtual ~RunnerMixerSource() = default;

  // Pauses or resumes the clock of the source and of all its subsources as
  // of t; resuming shifts their base times by the paused span. On the
  // mixing queue.
  virtual void setClockPaused(bool paused, WallClockTime t) = 0;
  // The value of the modifier taken from the supersource chain, else the
  // modifier's neutral value. Any thread.
  virtual double effectiveModifierValue(Modifier modifier) const = 0;
};

}  // namespace tarnovel
