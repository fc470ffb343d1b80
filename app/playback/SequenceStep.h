#pragma once

// One step of a running sequence: a snapshot of one preset of the sequence,
// taken when the sequence starts, together with that preset's mixer source.
// The durations and the length do not follow later edits of the preset;
// the next start takes a new snapshot.
//
//   SequenceStep step = SequenceStep::make(0, preset, presetMixerSource);
//   step.effectiveHoldDuration;   // in sequence time (speed 1)
//
// All durations are in sequence time; the runner and the progress display
// divide them by the sequence's effective speed where they use them.
//
// Two steps are equal when index, name, the four durations (as numbers, so a
// NaN equals nothing) and the length are equal and they hold the same preset
// and the same mixer source (the same objects).

#include <cstdint>
#include <memory>
#include <string>

namespace tarnovel {

class SequenceStepMixerSource;
class SequenceStepPreset;

struct SequenceStep {
  // Position of the preset in the sequence, from 0.
  std::int64_t index = 0;
  std::string name;
  double fadeDuration = 0;
  double holdDuration = 0;
  double effectiveHoldDuration = 0;
  double effectiveFadeDuration = 0;
  std::int64_t effectiveLength = 1;
  std::shared_ptr<SequenceStepPreset> preset;
  std::shared_ptr<SequenceStepMixerSource> mixerSource;

  // A preset and its mixer source are required: a step without either is a
  // programming error.
  static SequenceStep make(std::int64_t index, std::shared_ptr<SequenceStepPreset> preset,
                           std::shared_ptr<SequenceStepMixerSource> mixerSource);

  // The name.
  const std::string& description() const { return name; }

  // Reports the step's activation or deactivation (by its mixer source's
  // active state) to the Hue request log of the current output session;
  // nothing without a session.
  void logHueActivation(double fadeDuration) const;

  friend bool operator==(const SequenceStep& a, const SequenceStep& b);
};

}  // namespace tarnovel
