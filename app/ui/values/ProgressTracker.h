#pragma once

// The start of a timed run, kept so that the position within the run
// survives speed changes and pauses. The sequence timers, the pan/tilt paths
// and the progress displays each embed one in their own state; it has no
// synchronisation of its own.
//
//   ProgressTracker tracker;
//   tracker.start(t, /*normal duration*/ 3, /*speed*/ 2);    // one run lasts 1.5 s
//   tracker.changeSpeed(t + 0.75, 1);                       // halfway: now 1.5 s left
//   double elapsed = now - tracker.effectiveStartTime();
//
// The effective start is the start time plus the time spent paused since;
// the elapsed time at t is t minus that. A speed of 0 or less pauses the
// tracker; its owner freezes it besides (setFrozen) when the output freezes,
// and while either holds, the pause timer runs.

#include "TarnovelBase/Clock.h"
#include "TarnovelBase/WallClockTime.h"

namespace tarnovel {

struct ProgressTracker {
  WallClockTime startTime{0};
  // One run at speed 1, seconds.
  double normalDuration = 0;
  double speed = 1;
  bool isFrozen = false;
  // The speed is 0 or less.
  bool isPaused = false;
  // False until the first start.
  bool isActive = false;
  PauseTimer pauseTimer;
  // The speed in force when the start time was last set; changeSpeed keeps
  // the last positive one.
  double lastSpeed = 1;

  // Starts a run at t: paused when the speed is 0 or less, the pause timer
  // restarted at t (and running only while paused or frozen).
  void start(WallClockTime t, double duration, double newSpeed);

  // Changes the speed at t. While active, the position within the current
  // run is carried over as a fraction: with the last and the new speed and
  // the duration above 0, the start moves so that the same fraction of the
  // new, shorter or longer, run has passed (whole runs already passed are
  // dropped). From a standstill the run restarts at t; to a standstill the
  // start stays. The pause timer then restarts at t.
  void changeSpeed(WallClockTime t, double newSpeed);

  // Frozen: the pause timer runs from t. Unfrozen: it runs only while paused.
  void setFrozen(bool frozen, WallClockTime t);

  // Stops the run where it stands (a sequence holding its last step):
  // inactive, speed 0.
  void stopInPlace();

  WallClockTime effectiveStartTime() const { return startTime + pauseTimer.accumulatedPauseDuration; }

  friend bool operator==(const ProgressTracker&, const ProgressTracker&) = default;
};

}  // namespace tarnovel
