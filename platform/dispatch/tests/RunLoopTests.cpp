#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/tests/support/TestTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace tarnovel::platform;

namespace {
using tarnovel::test::ms;

void expectDates(const std::vector<double>& dates, std::vector<double> expected) {
  ASSERT_EQ(dates.size(), expected.size());
  for (std::size_t i = 0; i < dates.size(); ++i) EXPECT_NEAR(dates[i], expected[i], 1e-9) << i;
}
}  // namespace

// Running the main loop in the event-tracking mode until a deadline (as the
// output curtain does): timers of the default mode only wait, common-mode
// timers fire, and main-queue work posted meanwhile from other queues runs.
TEST(RunLoop, EventTrackingRunSkipsDefaultModeTimersButDrainsTheMainQueue) {
  VirtualScheduler time;
  const HostTime t0 = time.now();
  RunLoop& loop = time.mainRunLoop();
  std::vector<std::string> log;
  auto stamp = [&](std::string what) { log.push_back(what + " " + std::to_string((time.now() - t0) / ms)); };

  auto defaultOnly = loop.addTimer(t0 + 10 * ms, 0, {kDefaultRunLoopMode}, [&](RunLoopTimer& timer) {
    stamp("default-timer");
    EXPECT_EQ(timer.fireTime(), t0 + 10 * ms);  // the scheduled time, although it fires late
  });
  std::vector<std::string> modes;
  auto common = loop.addTimer(t0 + 20 * ms, 30 * ms, {kCommonRunLoopModes}, [&](RunLoopTimer&) {
    stamp("common-timer");
    modes.push_back(loop.currentMode());
  });
  auto pulse = TimerSource::make(time.globalQueue());
  pulse->scheduleOneShot(t0 + 30 * ms);
  pulse->setEventHandler([&] { time.mainQueue()->async([&] { stamp("main-queue"); }); });
  pulse->activate();
  loop.perform([&] { stamp("default-perform"); }, {kDefaultRunLoopMode});

  const HostTime deadline = t0 + 100 * ms;
  while (time.now() < deadline) loop.runOnce(kEventTrackingRunLoopMode, deadline);
  EXPECT_EQ(time.now(), deadline);
  EXPECT_EQ(log, (std::vector<std::string>{"common-timer 20", "main-queue 30", "common-timer 50",
                                           "common-timer 80"}));
  EXPECT_EQ(modes, std::vector<std::string>(3, std::string(kEventTrackingRunLoopMode)));

  // Back in the default mode the waiting timer and perform run at once.
  log.clear();
  time.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"default-timer 100", "default-perform 100"}));
  EXPECT_FALSE(defaultOnly->isValid());
  common->invalidate();
  time.advanceBy(100 * ms);
  EXPECT_EQ(log.size(), 2u);
}

TEST(RunLoop, RunOnceReportsWhatHappened) {
  VirtualScheduler time;
  RunLoop& loop = time.mainRunLoop();
  const HostTime t0 = time.now();
  EXPECT_EQ(loop.runOnce(kDefaultRunLoopMode, t0 + 50 * ms), RunLoop::RunResult::timedOut);
  EXPECT_EQ(time.now(), t0 + 50 * ms);

  time.mainQueue()->async([] {});
  EXPECT_EQ(loop.runOnce(kDefaultRunLoopMode, kDistantFuture), RunLoop::RunResult::handledSource);

  auto timer = loop.addTimer(t0 + 70 * ms, 0, {kDefaultRunLoopMode}, [](RunLoopTimer&) {});
  EXPECT_EQ(loop.runOnce(kDefaultRunLoopMode, t0 + 200 * ms), RunLoop::RunResult::handledSource);
  EXPECT_EQ(time.now(), t0 + 70 * ms);

  loop.stop();
  EXPECT_EQ(loop.run(kDefaultRunLoopMode, kDistantFuture), RunLoop::RunResult::stopped);
}

// Repeating run-loop timers skip what they missed and report the scheduled
// wall-clock date of each firing exactly.
TEST(RunLoop, RepeatingTimerSkipsMissedFiringsAndKeepsItsDates) {
  VirtualScheduler time(kNanosPerSecond, Date{500.0});
  RunLoop& loop = time.mainRunLoop();
  std::vector<double> dates;
  auto timer =
      loop.addTimer(Date{500.25}, 100 * ms, {kDefaultRunLoopMode, kEventTrackingRunLoopMode},
                    [&](RunLoopTimer& t) { dates.push_back(t.fireDate().timeIntervalSinceReferenceDate); });
  time.advanceBy(400 * ms);
  expectDates(dates, {500.25, 500.35});
  // The loop is busy past the firings at 450, 550 and 650 ms: the timer fires
  // once, for 450 ms, and goes on at 750 ms.
  time.mainQueue()->async([&] { time.advanceBy(300 * ms); });
  time.runUntilIdle();
  expectDates(dates, {500.25, 500.35, 500.45});
  EXPECT_DOUBLE_EQ(timer->fireDate().timeIntervalSinceReferenceDate, 500.75);
}

// The main queue is serial: a run of the loop inside main-queue work leaves
// later main-queue work for after it.
TEST(RunLoop, NestedRunInsideMainQueueWorkDoesNotReenterTheMainQueue) {
  VirtualScheduler time;
  RunLoop& loop = time.mainRunLoop();
  std::vector<std::string> log;
  time.mainQueue()->async([&] {
    log.push_back("outer begins");
    time.mainQueue()->async([&] { log.push_back("inner"); });
    loop.perform([&] { log.push_back("perform"); });
    loop.run(kEventTrackingRunLoopMode, time.now() + 10 * ms);
    log.push_back("outer ends");
  });
  time.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"outer begins", "perform", "outer ends", "inner"}));
}

namespace {

class CountingDriver final : public MainLoopDriver {
 public:
  void wakeUp() override {
    wakeUps.fetch_add(1);
    woken.signal();
  }
  bool waitForEvents(std::string_view mode, HostTime deadline) override {
    return onWait ? onWait(mode, deadline) : false;
  }
  std::atomic<int> wakeUps{0};
  Semaphore woken{0};
  std::function<bool(std::string_view, HostTime)> onWait;
};

}  // namespace

// A user-interface loop drives the main run loop: it is woken from any
// thread and services the loop in its own mode.
TEST(RunLoop, DriverIsWokenAndServicesInItsMode) {
  RealScheduler scheduler(2);
  RunLoop& loop = scheduler.mainRunLoop();
  auto driver = std::make_shared<CountingDriver>();
  loop.setDriver(driver);
  EXPECT_EQ(driver->wakeUps.load(), 0);

  bool ran = false;
  std::thread poster([&] { scheduler.mainQueue()->async([&] { ran = true; }); });
  poster.join();
  driver->woken.wait();
  EXPECT_FALSE(ran);
  loop.serviceFromDriver();
  EXPECT_TRUE(ran);

  std::vector<std::string> log;
  loop.setDriverMode(kEventTrackingRunLoopMode);
  EXPECT_EQ(loop.currentMode(), kEventTrackingRunLoopMode);
  loop.perform([&] { log.push_back("default"); }, {kDefaultRunLoopMode});
  loop.perform([&] { log.push_back("tracking"); }, {kEventTrackingRunLoopMode});
  loop.serviceFromDriver();
  EXPECT_EQ(log, (std::vector<std::string>{"tracking"}));
  loop.setDriverMode(kDefaultRunLoopMode);
  loop.serviceFromDriver();
  EXPECT_EQ(log, (std::vector<std::string>{"tracking", "default"}));

  // A nested run lets the driver handle user-interface events while the
  // loop has nothing to do; what those events queue runs in the same run.
  const HostTime deadline = scheduler.now() + 3600 * kNanosPerSecond;
  driver->onWait = [&](std::string_view mode, HostTime until) {
    EXPECT_EQ(mode, kEventTrackingRunLoopMode);
    EXPECT_EQ(until, deadline);
    scheduler.mainQueue()->async([&] { log.push_back("event"); });
    return true;
  };
  EXPECT_EQ(loop.runOnce(kEventTrackingRunLoopMode, deadline), RunLoop::RunResult::handledSource);
  EXPECT_EQ(log.back(), "event");
  loop.setDriver(nullptr);
}

// Without a driver, whoever owns the main thread runs the loop; work and a
// stop posted from other threads wake it.
TEST(RunLoop, RealRunWakesForWorkFromOtherThreads) {
  RealScheduler scheduler(2);
  std::vector<int> order;
  auto worker = scheduler.makeSerialQueue(queueLabel(".poster"));
  worker->async([&] {
    for (int i = 0; i < 100; ++i) scheduler.mainQueue()->async([&order, i] { order.push_back(i); });
    scheduler.mainQueue()->async([&] { scheduler.mainRunLoop().stop(); });
  });
  EXPECT_EQ(scheduler.mainRunLoop().run(kEventTrackingRunLoopMode, kDistantFuture),
            RunLoop::RunResult::stopped);
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}
