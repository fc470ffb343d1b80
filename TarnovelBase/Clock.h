#pragma once

#include "TarnovelBase/WallClock.h"

#include <cmath>
#include <limits>

namespace tarnovel {

// A clock that can be paused: a running sequence or effect freezes while
// paused and continues from where it stopped. Times are seconds; "now"
// defaults to the current time since the reference date. A plain value: its
// owner guards it.
struct Clock {
  // The moment from which the clock counts.
  double baseTime = 0;

  Clock() = default;
  explicit Clock(double baseTime) : baseTime(baseTime) {}

  bool isPaused() const { return !std::isnan(pauseTime_); }

  // (The pause time if paused, else now) minus the base time.
  double time(double now = WallClock::now()) const { return (isPaused() ? pauseTime_ : now) - baseTime; }

  // Pausing records now; resuming moves the base time on by the paused span.
  // Asking for the current state changes nothing.
  void setPaused(bool paused, double now = WallClock::now()) {
    if (paused == isPaused()) return;
    if (paused) {
      pauseTime_ = now;
    } else {
      baseTime += now - pauseTime_;
      pauseTime_ = kNotPaused;
    }
  }

  // While paused, makes the pause start at another time; does nothing while running.
  void movePauseTime(double time) {
    if (isPaused()) pauseTime_ = time;
  }

  friend bool operator==(const Clock& a, const Clock& b) {
    return a.baseTime == b.baseTime &&
           (a.pauseTime_ == b.pauseTime_ || (std::isnan(a.pauseTime_) && std::isnan(b.pauseTime_)));
  }

 private:
  static constexpr double kNotPaused = std::numeric_limits<double>::quiet_NaN();
  // NaN while running.
  double pauseTime_ = kNotPaused;
};

// Adds up the time spent paused. A plain value: its owner guards it.
struct PauseTimer {
  double accumulatedPauseDuration = 0;

  bool isPaused() const { return !std::isnan(pauseTime_); }

  // Pausing records the time unless already paused; resuming adds the paused
  // span to the accumulated duration. Asking for the current state changes nothing.
  void setPaused(bool paused, double time = WallClock::now()) {
    if (paused == isPaused()) return;
    if (paused) {
      pauseTime_ = time;
    } else {
      accumulatedPauseDuration += time - pauseTime_;
      pauseTime_ = kNotPaused;
    }
  }

  // Forgets the accumulated duration; a pause in progress restarts at the time.
  void reset(double time) {
    accumulatedPauseDuration = 0;
    if (isPaused()) pauseTime_ = time;
  }

  friend bool operator==(const PauseTimer& a, const PauseTimer& b) {
    return a.accumulatedPauseDuration == b.accumulatedPauseDuration &&
           (a.pauseTime_ == b.pauseTime_ || (std::isnan(a.pauseTime_) && std::isnan(b.pauseTime_)));
  }

 private:
  static constexpr double kNotPaused = std::numeric_limits<double>::quiet_NaN();
  double pauseTime_ = kNotPaused;
};

}  // namespace tarnovel
