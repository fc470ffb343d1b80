#include "app/ui/values/ProgressTracker.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

constexpr double kT0 = 1000;

WallClockTime at(double seconds) {
  return WallClockTime(kT0 + seconds);
}
double elapsed(const ProgressTracker& tracker, double seconds) {
  return at(seconds) - tracker.effectiveStartTime();
}

TEST(ProgressTracker, ASpeedChangeKeepsTheFractionOfTheCurrentRun) {
  ProgressTracker tracker;
  tracker.start(at(0), 2, 1);
  tracker.changeSpeed(at(2.5), 2);                // 0.5 s of a 2 s run: 25 %
  EXPECT_DOUBLE_EQ(elapsed(tracker, 2.5), 0.25);  // 25 % of the new 1 s run
  EXPECT_EQ(tracker.lastSpeed, 2);

  tracker.changeSpeed(at(3), 0);  // standstill at 75 %: paused, the start stays
  EXPECT_TRUE(tracker.isPaused);
  EXPECT_EQ(tracker.startTime, at(2.25));
  EXPECT_EQ(tracker.lastSpeed, 2);
  tracker.changeSpeed(at(10), 1);  // resumes at 75 %, of a 2 s run now
  EXPECT_FALSE(tracker.isPaused);
  EXPECT_DOUBLE_EQ(elapsed(tracker, 10), 1.5);
  EXPECT_EQ(tracker.pauseTimer.accumulatedPauseDuration, 0);

  // A run started at a standstill has no fraction to keep: it restarts.
  ProgressTracker still;
  still.start(at(0), 2, 0);
  still.changeSpeed(at(4), 1);
  EXPECT_EQ(still.startTime, at(4));
  EXPECT_DOUBLE_EQ(elapsed(still, 4), 0);
}

TEST(ProgressTracker, PausedAndFrozenTimeIsAddedToTheEffectiveStart) {
  ProgressTracker tracker;
  tracker.start(at(0), 4, 1);
  tracker.setFrozen(true, at(1));
  tracker.setFrozen(false, at(6));
  EXPECT_DOUBLE_EQ(elapsed(tracker, 7), 2);

  ProgressTracker paused;
  paused.start(at(0), 4, 0);
  EXPECT_TRUE(paused.isPaused);
  EXPECT_TRUE(paused.pauseTimer.isPaused());
  // Unfreezing a paused tracker leaves its pause timer running.
  paused.setFrozen(true, at(1));
  paused.setFrozen(false, at(2));
  EXPECT_TRUE(paused.pauseTimer.isPaused());
}

TEST(ProgressTracker, AnInactiveTrackerOnlyStoresTheSpeed) {
  ProgressTracker tracker;
  tracker.changeSpeed(at(5), 3);
  EXPECT_EQ(tracker.speed, 3);
  EXPECT_FALSE(tracker.isActive);
  EXPECT_EQ(tracker.startTime, WallClockTime(0));

  tracker.start(at(0), 1, 1);
  tracker.stopInPlace();
  EXPECT_FALSE(tracker.isActive);
  EXPECT_EQ(tracker.speed, 0);
  EXPECT_EQ(tracker.lastSpeed, 0);
}

}  // namespace
}  // namespace tarnovel
