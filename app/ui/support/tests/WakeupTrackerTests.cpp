#include "app/ui/support/ZQWakeupTracker.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tarnovel {
namespace {

using Counts = ZQWakeupTracker::WakeupCounts;

TEST(ZQWakeupTracker, AveragesTheIncreaseOverTheLastNineteenIntervals) {
  Counts next{};
  ZQWakeupTracker tracker([&] { return std::optional<Counts>(next); });
  EXPECT_EQ(tracker.averageTimerWakeupCount(), 0);

  // One reading: the oldest are still 0, so the newest is divided by 19.
  next = {.interrupt = 190, .idle = 38, .timer = 19};
  tracker.update();
  EXPECT_EQ(tracker.averageInterruptWakeupCount(), 10);
  EXPECT_EQ(tracker.averageIdleWakeupCount(), 2);
  EXPECT_EQ(tracker.averageTimerWakeupCount(), 1);

  // Counts rising by 3, 0 and 5 per reading settle once the 20 readings are full.
  for (int i = 1; i <= 19; ++i) {
    next = {.interrupt = 190 + 3 * i, .idle = 38, .timer = 19 + 5 * i};
    tracker.update();
  }
  EXPECT_EQ(tracker.averageInterruptWakeupCount(), 3);
  EXPECT_EQ(tracker.averageIdleWakeupCount(), 0);
  EXPECT_EQ(tracker.averageTimerWakeupCount(), 5);
  next = {.interrupt = 190 + 3 * 20 + 19, .idle = 38, .timer = 19 + 5 * 20};
  tracker.update();
  EXPECT_EQ(tracker.averageInterruptWakeupCount(), 4);
}

TEST(ZQWakeupTracker, AFailedReadingRecordsZeros) {
  bool fails = false;
  ZQWakeupTracker tracker([&]() -> std::optional<Counts> {
    if (fails) return std::nullopt;
    return Counts{.interrupt = 0, .idle = 0, .timer = 0};
  });
  for (int i = 0; i < 19; ++i) tracker.update();
  fails = true;
  tracker.update();
  EXPECT_EQ(tracker.averageTimerWakeupCount(), 0);
  // Readings of 0 after real counts read as a fall, which the panel shows as it is.
  ZQWakeupTracker dropping([&]() -> std::optional<Counts> { return std::nullopt; });
  dropping.update();
  EXPECT_EQ(dropping.averageInterruptWakeupCount(), 0);
}

TEST(ZQWakeupTracker, TheProcessCountsKeepTheSwitchesOfThreadsThatEnded) {
  const auto before = ZQWakeupTracker::readWakeupCounts();
  ASSERT_TRUE(before);
  EXPECT_EQ(before->idle, 0);
  // A thread that waits until this one wakes it, then ends: whatever it
  // switched still counts, so the cumulative counts never fall.
  std::mutex mutex;
  std::condition_variable woken;
  bool go = false;
  std::thread waiter([&] {
    std::unique_lock lock(mutex);
    woken.wait(lock, [&] { return go; });
  });
  {
    std::lock_guard lock(mutex);
    go = true;
  }
  woken.notify_one();
  waiter.join();
  const auto after = ZQWakeupTracker::readWakeupCounts();
  ASSERT_TRUE(after);
  EXPECT_GE(after->timer, before->timer);
  EXPECT_GE(after->interrupt, before->interrupt);

  ZQWakeupTracker real;
  real.update();
  EXPECT_GE(real.averageTimerWakeupCount(), 0);
}

}  // namespace
}  // namespace tarnovel
