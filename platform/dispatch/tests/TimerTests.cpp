#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/tests/support/TestTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

using namespace tarnovel::platform;

namespace {
using tarnovel::test::ms;
}

// While a run of the handler is in progress the timer keeps ticking; those
// ticks neither re-enter the handler nor queue a burst, they arrive as one
// run that counts them.
TEST(TimerSource, HandlerRunsNeverOverlapAndMissedTicksMerge) {
  VirtualScheduler time;
  const HostTime t0 = time.now();
  auto timer = TimerSource::make(time.globalQueue());
  int depth = 0;
  std::vector<std::pair<HostTime, std::uint64_t>> runs;
  timer->scheduleRepeating(t0 + 10 * ms, 10 * ms);
  timer->setEventHandler([&] {
    ++depth;
    EXPECT_EQ(depth, 1);
    runs.emplace_back(time.now() - t0, timer->data());
    // The first run takes "35 ms": ticks at 20, 30 and 40 ms fall due meanwhile.
    if (runs.size() == 1) time.advanceTo(t0 + 45 * ms);
    --depth;
  });
  timer->activate();
  time.advanceTo(t0 + 50 * ms);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0], (std::pair<HostTime, std::uint64_t>{10 * ms, 1}));
  EXPECT_EQ(runs[1], (std::pair<HostTime, std::uint64_t>{45 * ms, 3}));
  EXPECT_EQ(runs[2], (std::pair<HostTime, std::uint64_t>{50 * ms, 1}));
}

// Cancelling while the handler runs on another thread: the cancel handler
// waits for that run to return and runs exactly once. The timer fires on a
// concurrent queue, so nothing but the timer itself orders the two.
TEST(TimerSource, CancelHandlerRunsOnceAfterTheRunningHandlerReturns) {
  std::vector<std::string> log;  // ordered by the timer alone
  std::atomic<int> cancelRuns{0};
  {
    RealScheduler scheduler(4);
    auto timer = TimerSource::make(scheduler.globalQueue());
    Semaphore entered(0, scheduler), release(0, scheduler), cancelled(0, scheduler);
    timer->scheduleRepeating(timer->now(), 1 * ms);
    timer->setEventHandler([&log, entered, release] {
      log.push_back("handler");
      if (log.size() == 1) {
        entered.signal();
        release.wait();
      }
      log.push_back("handler returns");
    });
    timer->setCancelHandler([&log, &cancelRuns, cancelled] {
      log.push_back("cancel");
      ++cancelRuns;
      cancelled.signal();
    });
    timer->activate();

    entered.wait();
    timer->cancel();
    timer->cancel();
    EXPECT_TRUE(timer->isCancelled());
    EXPECT_EQ(cancelRuns.load(), 0);
    release.signal();
    cancelled.wait();
    timer.reset();
  }  // every thread of the scheduler has ended here
  EXPECT_EQ(cancelRuns.load(), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"handler", "handler returns", "cancel"}));
}

TEST(TimerSource, CancelFromInsideTheHandlerAndBeforeActivation) {
  VirtualScheduler time;
  auto timer = TimerSource::make(time.globalQueue());
  std::vector<std::string> log;
  timer->scheduleRepeating(time.now(), 10 * ms);
  timer->setEventHandler([&] {
    log.push_back("handler");
    timer->cancel();
    log.push_back("after cancel");
  });
  timer->setCancelHandler([&] { log.push_back("cancel"); });
  timer->activate();
  time.advanceBy(100 * ms);
  EXPECT_EQ(log, (std::vector<std::string>{"handler", "after cancel", "cancel"}));

  // A timer cancelled before it ever ran still reports its cancellation;
  // the handlers are released afterwards, so holding the timer in them
  // leaves no cycle.
  auto idle = TimerSource::make(time.mainQueue());
  std::weak_ptr<TimerSource> weak = idle;
  bool cancelRan = false;
  idle->setEventHandler([idle] {});
  idle->setCancelHandler([&cancelRan, idle] { cancelRan = true; });
  idle->cancel();
  idle.reset();
  time.runUntilIdle();
  EXPECT_TRUE(cancelRan);
  EXPECT_TRUE(weak.expired());
}

TEST(TimerSource, ScheduleAndHandlerCanBeReplacedWhileRunning) {
  VirtualScheduler time;
  const HostTime t0 = time.now();
  auto timer = TimerSource::make(time.makeSerialQueue(queueLabel(".replace")));
  std::vector<std::string> log;
  timer->scheduleRepeating(t0, 10 * ms);
  timer->setEventHandler([&] { log.push_back("a" + std::to_string((time.now() - t0) / ms)); });
  timer->activate();
  time.advanceTo(t0 + 20 * ms);

  timer->setEventHandler([&] { log.push_back("b" + std::to_string((time.now() - t0) / ms)); });
  time.advanceTo(t0 + 30 * ms);
  timer->scheduleOneShot(t0 + 45 * ms);
  time.advanceTo(t0 + 100 * ms);
  EXPECT_EQ(log, (std::vector<std::string>{"a0", "a10", "a20", "b30", "b45"}));

  // A one-shot timer can be scheduled again after it fired.
  timer->scheduleRepeating(t0 + 150 * ms, 50 * ms);
  time.advanceTo(t0 + 250 * ms);
  EXPECT_EQ(log.back(), "b250");
  EXPECT_EQ(log.size(), 8u);
}

TEST(TimerSource, SuspendedTimerDeliversMissedTicksAsOneRunOnResume) {
  VirtualScheduler time;
  const HostTime t0 = time.now();
  auto timer = TimerSource::make(time.globalQueue());
  std::vector<std::pair<HostTime, std::uint64_t>> runs;
  timer->scheduleRepeating(t0 + 10 * ms, 10 * ms);
  timer->setEventHandler([&] { runs.emplace_back(time.now() - t0, timer->data()); });

  time.advanceTo(t0 + 30 * ms);  // not yet activated
  EXPECT_TRUE(runs.empty());
  timer->resume();  // resuming an inactive timer activates it
  time.runUntilIdle();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], (std::pair<HostTime, std::uint64_t>{30 * ms, 3}));

  timer->suspend();
  timer->suspend();
  time.advanceTo(t0 + 75 * ms);
  timer->resume();
  time.runUntilIdle();
  EXPECT_EQ(runs.size(), 1u);
  timer->resume();
  time.runUntilIdle();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1], (std::pair<HostTime, std::uint64_t>{75 * ms, 4}));  // 40, 50, 60, 70
  time.advanceTo(t0 + 80 * ms);
  EXPECT_EQ(runs.back(), (std::pair<HostTime, std::uint64_t>{80 * ms, 1}));
}

// An active one-shot timer nobody holds still fires, then goes away.
TEST(TimerSource, ActiveTimerKeepsItselfAliveUntilItFired) {
  VirtualScheduler time;
  std::weak_ptr<TimerSource> weak;
  bool fired = false;
  {
    auto timer = TimerSource::make(time.mainQueue());
    timer->scheduleOneShot(time.now() + 20 * ms);
    timer->setEventHandler([&] { fired = true; });
    timer->activate();
    weak = timer;
  }
  EXPECT_FALSE(weak.expired());
  time.advanceBy(20 * ms);
  EXPECT_TRUE(fired);
  EXPECT_TRUE(weak.expired());
}

TEST(TimerSourceDeathTest, MisuseStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        VirtualScheduler time;
        auto timer = TimerSource::make(time.globalQueue());
        timer->scheduleRepeating(time.now(), 0);
      },
      "needs an interval above zero");
  EXPECT_DEATH(
      {
        VirtualScheduler time;
        auto timer = TimerSource::make(time.globalQueue());
        timer->activate();
        timer->resume();
      },
      "resumed more often than suspended");
}
