#include "app/ui/values/ProgressTracker.h"

#include <cmath>

namespace tarnovel {

void ProgressTracker::start(WallClockTime t, double duration, double newSpeed) {
  startTime = t;
  normalDuration = duration;
  speed = newSpeed;
  isPaused = newSpeed <= 0;
  pauseTimer.setPaused(isPaused || isFrozen, t.time);
  isActive = true;
  lastSpeed = newSpeed;
  pauseTimer.reset(t.time);
}

void ProgressTracker::changeSpeed(WallClockTime t, double newSpeed) {
  speed = newSpeed;
  if (!isActive) return;
  isPaused = newSpeed <= 0;
  pauseTimer.setPaused(isPaused || isFrozen, t.time);
  if (lastSpeed > 0 && newSpeed > 0 && normalDuration > 0) {
    const double oldPeriod = normalDuration / lastSpeed;
    const double newPeriod = normalDuration / newSpeed;
    const double phase = std::fmod(t - startTime - pauseTimer.accumulatedPauseDuration, oldPeriod);
    startTime = t - phase / oldPeriod * newPeriod;
  } else if (newSpeed > 0) {
    startTime = t;
  }
  pauseTimer.reset(t.time);
  if (newSpeed > 0) lastSpeed = newSpeed;
}

void ProgressTracker::setFrozen(bool frozen, WallClockTime t) {
  isFrozen = frozen;
  pauseTimer.setPaused(frozen || isPaused, t.time);
}

void ProgressTracker::stopInPlace() {
  isActive = false;
  speed = 0;
  lastSpeed = 0;
}

}  // namespace tarnovel
