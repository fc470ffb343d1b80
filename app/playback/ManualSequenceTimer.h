#pragma once

// When a clock-timed sequence advances to its next step. A step lasts the
// fade into it (the previous step's fade) plus its own hold, divided by the
// sequence's speed; speed changes, pauses (speed 0) and freezes move the
// deadline. The timer never fires by itself: the runner asks it on every
// output tick and advances as of the deadline it gets back, not as of the
// tick, so the ticks' granularity never adds up into drift.
//
//   timer.scheduleStep(step, previousStep, t, speed);
//   if (auto due = timer.takeDueAdvancement(now)) { advance at *due; timer.scheduleStep(next, step, *due,
//   speed); }
//
// A plain value inside the runner, on the mixing queue; it allocates nothing.

#include "TarnovelBase/WallClockTime.h"
#include "app/ui/values/ProgressTracker.h"

#include <optional>

namespace tarnovel {

struct SequenceStep;

// A speed as the timers use it: negative, infinite and NaN speeds are 0.
double sanitizedSequenceSpeed(double speed);

class ManualSequenceTimer {
 public:
  // Times the step from t: its previous step's effective fade (none: 0) plus
  // its own effective hold, at the speed (not scheduled at 0).
  void scheduleStep(const SequenceStep& step, const SequenceStep* previousStep, WallClockTime t,
                    double speed);
  // The speed changes at t; the elapsed fraction of the step is kept.
  void changeSpeed(WallClockTime t, double speed);
  // Freezing unschedules; unfreezing schedules again (with the frozen span
  // added to the step) only what was scheduled before.
  void freeze(WallClockTime t);
  void unfreeze(WallClockTime t);
  // The deadline when it is not later than now (and unschedules), else none.
  std::optional<WallClockTime> takeDueAdvancement(WallClockTime now);

  bool isScheduled() const { return nextAdvancementTime_ != WallClockTime::distantFuture(); }
  WallClockTime nextAdvancementTime() const { return nextAdvancementTime_; }
  const ProgressTracker& progressTracker() const { return progressTracker_; }

 private:
  // Start + accumulated pause + normal duration / speed while the speed is
  // above 0, the tracker is not frozen and the result is a finite time;
  // else not scheduled.
  WallClockTime deadline() const;

  ProgressTracker progressTracker_;
  WallClockTime nextAdvancementTime_ = WallClockTime::distantFuture();
  bool wasScheduledBeforeFreeze_ = false;
};

}  // namespace tarnovel
