#pragma once

// The steps of a running sequence in playing order: the index order of a
// SequenceEnumerator applied to the step snapshots, with the sequence's
// repeat count and its freeze-at-end option.
//
//   SequenceStepsEnumerator steps(sequence, std::move(snapshots));
//   while (auto [step, completedLoop] = steps.next(); step) { ... }
//
// With a repeat count N > 0 the sequence plays exactly N passes (back and
// forth counts each direction as one); 0 or less plays endlessly. When it
// finishes, next() answers no step with `completedLoop` set: with freeze at
// end the last step stays current, otherwise the current step becomes none.
//
// A plain value without locks. The runner owns one on the mixing queue; the
// progress display and the pan/tilt paths advance copies of their own, and
// because a copy carries the random generator's state and the pending random
// order, every copy produces the same order.

#include "app/playback/SequenceEnumerator.h"
#include "app/playback/SequenceStep.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tarnovel {

// What the step order reads of a sequence when it starts. The presets
// subsystem's sequence implements it.
class SequencePlaybackView {
 public:
  virtual ~SequencePlaybackView() = default;
  // Passes to play; 0 or less plays endlessly.
  virtual std::int64_t repeatCount() const = 0;
  virtual bool freezesAtEnd() const = 0;
  virtual bool isReversed() const = 0;
  virtual bool isAutoreversing() const = 0;
  virtual bool isRandom() const = 0;
  // The number of steps (child nodes) of the sequence now.
  virtual std::int64_t numberOfSteps() const = 0;
};

class SequenceStepsEnumerator {
 public:
  struct Next {
    std::optional<SequenceStep> step;
    bool completedLoop = false;
  };

  // One step per preset of the sequence, in sequence order; the index order
  // seeded from the system's secure random source.
  SequenceStepsEnumerator(const SequencePlaybackView& sequence, std::vector<SequenceStep> steps);
  // With an index order of the caller's (tests seed it).
  SequenceStepsEnumerator(std::int64_t repeatCount, bool freezesAtEnd, std::vector<SequenceStep> steps,
                          SequenceEnumerator order);

  Next next();

  // Takes over the position of an older enumerator of the same sequence
  // after the output engine was rebuilt: the same number of steps with the
  // same presets at every position. Otherwise nothing changes, the debug
  // message "Could not adapt sequence runner state ..." is logged and the
  // answer is false.
  bool adoptState(const SequenceStepsEnumerator& old);

  // The steps of the rest of the current pass, in play order, advancing this
  // enumerator to the end of the pass (no index occurs twice).
  std::vector<SequenceStep> stepsOfCurrentLoop();

  // Position by position over the shorter list, the presets are the same objects.
  bool hasSamePresets(const SequenceStepsEnumerator& other) const;

  std::int64_t repeatCount() const { return repeatCount_; }
  bool freezesAtEnd() const { return freezesAtEnd_; }
  const std::vector<SequenceStep>& steps() const { return steps_; }
  const std::optional<SequenceStep>& previousStep() const { return previousStep_; }
  const std::optional<SequenceStep>& currentStep() const { return currentStep_; }
  const SequenceEnumerator& underlyingEnumerator() const { return underlyingEnumerator_; }

 private:
  enum class Outcome { finished, heldWithoutCandidate, moved };
  struct Advance {
    Outcome outcome;
    std::optional<SequenceStep> step;
    bool completedLoop;
  };
  Advance advance();
  const SequenceStep* stepAt(std::optional<std::int64_t> index) const;

  std::int64_t repeatCount_;
  bool freezesAtEnd_;
  std::vector<SequenceStep> steps_;
  std::optional<SequenceStep> previousStep_;
  std::optional<SequenceStep> currentStep_;
  SequenceEnumerator underlyingEnumerator_;
};

}  // namespace tarnovel
