#include "app/playback/ManualSequenceTimer.h"

#include "app/playback/SequenceStep.h"

#include <cmath>

namespace tarnovel {

double sanitizedSequenceSpeed(double speed) {
  return std::isfinite(speed) && speed > 0 ? speed : 0;
}

WallClockTime ManualSequenceTimer::deadline() const {
  const ProgressTracker& tracker = progressTracker_;
  if (!(tracker.speed > 0) || tracker.isFrozen) return WallClockTime::distantFuture();
  const WallClockTime due = tracker.effectiveStartTime() + tracker.normalDuration / tracker.speed;
  // A duration that is no number (a damaged preset) never falls due rather
  // than at every tick.
  return std::isfinite(due.time) ? due : WallClockTime::distantFuture();
}

void ManualSequenceTimer::scheduleStep(const SequenceStep& step, const SequenceStep* previousStep,
                                       WallClockTime t, double speed) {
  const double fadeIn = previousStep ? previousStep->effectiveFadeDuration : 0;
  progressTracker_.start(t, fadeIn + step.effectiveHoldDuration, sanitizedSequenceSpeed(speed));
  nextAdvancementTime_ = deadline();
}

void ManualSequenceTimer::changeSpeed(WallClockTime t, double speed) {
  progressTracker_.changeSpeed(t, sanitizedSequenceSpeed(speed));
  nextAdvancementTime_ = deadline();
}

void ManualSequenceTimer::freeze(WallClockTime t) {
  progressTracker_.setFrozen(true, t);
  wasScheduledBeforeFreeze_ = isScheduled();
  nextAdvancementTime_ = WallClockTime::distantFuture();
}

void ManualSequenceTimer::unfreeze(WallClockTime t) {
  progressTracker_.setFrozen(false, t);
  if (wasScheduledBeforeFreeze_) nextAdvancementTime_ = deadline();
}

std::optional<WallClockTime> ManualSequenceTimer::takeDueAdvancement(WallClockTime now) {
  if (nextAdvancementTime_ > now) return std::nullopt;
  const WallClockTime due = nextAdvancementTime_;
  nextAdvancementTime_ = WallClockTime::distantFuture();
  return due;
}

}  // namespace tarnovel
