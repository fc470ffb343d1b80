#include "app/playback/SequenceStepsEnumerator.h"

#include "platform/log/Log.h"

#include <algorithm>

namespace tarnovel {

SequenceStepsEnumerator::SequenceStepsEnumerator(const SequencePlaybackView& sequence,
                                                 std::vector<SequenceStep> steps)
    : SequenceStepsEnumerator(sequence.repeatCount(), sequence.freezesAtEnd(), std::move(steps),
                              SequenceEnumerator(sequence.numberOfSteps(), sequence.isReversed(),
                                                 sequence.isAutoreversing(), sequence.isRandom())) {}

SequenceStepsEnumerator::SequenceStepsEnumerator(std::int64_t repeatCount, bool freezesAtEnd,
                                                 std::vector<SequenceStep> steps, SequenceEnumerator order)
    : repeatCount_(repeatCount),
      freezesAtEnd_(freezesAtEnd),
      steps_(std::move(steps)),
      underlyingEnumerator_(std::move(order)) {}

const SequenceStep* SequenceStepsEnumerator::stepAt(std::optional<std::int64_t> index) const {
  // An index beyond the steps (the sequence gained children after the steps
  // were taken) gives no candidate.
  if (!index || *index < 0 || *index >= static_cast<std::int64_t>(steps_.size())) return nullptr;
  return &steps_[static_cast<std::size_t>(*index)];
}

SequenceStepsEnumerator::Advance SequenceStepsEnumerator::advance() {
  const SequenceEnumerator::Next next = underlyingEnumerator_.next();
  const SequenceStep* candidate = stepAt(next.index);

  const bool finished =
      next.completedLoop && repeatCount_ > 0 && underlyingEnumerator_.loopCount().value_or(0) >= repeatCount_;
  if (finished) {
    if (!freezesAtEnd_) {
      previousStep_ = std::move(currentStep_);
      currentStep_.reset();
    }
    return {Outcome::finished, std::nullopt, true};
  }
  if (!candidate && freezesAtEnd_) return {Outcome::heldWithoutCandidate, std::nullopt, next.completedLoop};

  previousStep_ = std::move(currentStep_);
  currentStep_.reset();
  if (candidate) currentStep_ = *candidate;
  return {Outcome::moved, currentStep_, next.completedLoop};
}

SequenceStepsEnumerator::Next SequenceStepsEnumerator::next() {
  Advance advanced = advance();
  return {std::move(advanced.step), advanced.completedLoop};
}

bool SequenceStepsEnumerator::hasSamePresets(const SequenceStepsEnumerator& other) const {
  const std::size_t count = std::min(steps_.size(), other.steps_.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (steps_[i].preset != other.steps_[i].preset) return false;
  }
  return true;
}

bool SequenceStepsEnumerator::adoptState(const SequenceStepsEnumerator& old) {
  if (steps_.size() != old.steps_.size() || !hasSamePresets(old)) {
    platform::Logger::main().debug(
        "Could not adapt sequence runner state because the subsources don't match. This can happen if the "
        "sequence "
        "has been modified after it was started. Will restart the sequence instead.");
    return false;
  }
  auto sameIndex = [this](const std::optional<SequenceStep>& step) -> std::optional<SequenceStep> {
    const SequenceStep* mine = step ? stepAt(step->index) : nullptr;
    return mine ? std::optional<SequenceStep>(*mine) : std::nullopt;
  };
  previousStep_ = sameIndex(old.previousStep_);
  currentStep_ = sameIndex(old.currentStep_);
  underlyingEnumerator_ = old.underlyingEnumerator_;
  return true;
}

std::vector<SequenceStep> SequenceStepsEnumerator::stepsOfCurrentLoop() {
  std::vector<SequenceStep> steps;
  while (true) {
    const Advance advanced = advance();
    if (advanced.outcome != Outcome::moved || !currentStep_) break;
    steps.push_back(*currentStep_);
    if (underlyingEnumerator_.standsAtEndOfPass()) break;
  }
  return steps;
}

}  // namespace tarnovel
