#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/tests/support/TestTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace tarnovel::platform;

namespace {

using tarnovel::test::ms;

const QueueSpecificKey mixingKey{"mixingQueueKey"};

struct Tick {
  HostTime at;
  std::uint64_t ticks;
};

}  // namespace

// Everything below runs on the test's thread on virtual time: a 40 Hz
// repeating timer on a global queue feeding a serial queue that reports to
// the main queue, a one-shot timer on the main queue, a delayed item, and a
// late delivery that merges the missed ticks.
TEST(VirtualTime, TimersQueuesAndMainQueueRunInDeadlineOrder) {
  VirtualScheduler time;
  const HostTime t0 = time.now();
  auto mixing = time.makeSerialQueue(queueLabel(".mixing"));
  mixing->setSpecific(mixingKey, "mixingQueueIdentifierValue");

  std::vector<Tick> ticks;
  std::vector<HostTime> mixed;
  std::vector<std::string> mainLog;

  auto pulse = TimerSource::make(time.globalQueue());
  pulse->scheduleRepeating(t0, 25 * ms);
  pulse->setEventHandler([&] {
    ticks.push_back({time.now() - t0, pulse->data()});
    mixing->async([&] {
      EXPECT_TRUE(Queue::currentSpecificEquals(mixingKey, "mixingQueueIdentifierValue"));
      mixed.push_back(time.now() - t0);
      time.mainQueue()->async([&] {
        EXPECT_TRUE(time.mainQueue()->isCurrent());
        mainLog.push_back("frame " + std::to_string((time.now() - t0) / ms));
      });
    });
  });
  pulse->activate();

  auto once = TimerSource::make(time.mainQueue());
  once->scheduleOneShot(t0 + 60 * ms);
  once->setEventHandler([&] { mainLog.push_back("one-shot " + std::to_string((time.now() - t0) / ms)); });
  once->activate();

  mixing->asyncAfter(t0 + 30 * ms,
                     [&] { mainLog.push_back("after " + std::to_string((time.now() - t0) / ms)); });

  // Nothing runs until the test moves time.
  EXPECT_TRUE(ticks.empty());
  EXPECT_EQ(time.nextDeadline(), t0);

  time.advanceTo(t0 + 100 * ms);
  ASSERT_EQ(ticks.size(), 5u);
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    EXPECT_EQ(ticks[i].at, i * 25 * ms);
    EXPECT_EQ(ticks[i].ticks, 1u);
  }
  EXPECT_EQ(mixed, (std::vector<HostTime>{0, 25 * ms, 50 * ms, 75 * ms, 100 * ms}));
  EXPECT_EQ(mainLog, (std::vector<std::string>{"frame 0", "frame 25", "after 30", "frame 50", "one-shot 60",
                                               "frame 75", "frame 100"}));
  EXPECT_EQ(time.now(), t0 + 100 * ms);

  // The tick due at 125 ms is delivered 55 ms late, at 180 ms: the handler
  // runs once for the three ticks 125, 150 and 175, and the timer stays on
  // its grid (next at 200 ms).
  ticks.clear();
  time.advanceTo(t0 + 150 * ms, 55 * ms);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_EQ(ticks[0].at, 180 * ms);
  EXPECT_EQ(ticks[0].ticks, 3u);
  EXPECT_EQ(time.now(), t0 + 180 * ms);
  EXPECT_EQ(time.nextDeadline(), t0 + 200 * ms);

  time.advanceTo(t0 + 200 * ms);
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_EQ(ticks[1].at, 200 * ms);
  EXPECT_EQ(ticks[1].ticks, 1u);

  pulse->cancel();
  time.advanceBy(1000 * ms);
  EXPECT_EQ(ticks.size(), 2u);
  EXPECT_EQ(time.nextDeadline(), kDistantFuture);
}

TEST(VirtualTime, WallTimeFollowsTheVirtualClock) {
  VirtualScheduler time(5 * kNanosPerSecond, Date{1000.0});
  EXPECT_DOUBLE_EQ(time.wallNow().timeIntervalSinceReferenceDate, 1000.0);
  time.advanceBy(2500 * ms);
  EXPECT_DOUBLE_EQ(time.wallNow().timeIntervalSinceReferenceDate, 1002.5);
  EXPECT_EQ(time.hostTime(Date{1010.0}), time.now() + 7500 * ms);
  EXPECT_DOUBLE_EQ(time.wallTime(time.now() - 500 * ms).timeIntervalSinceReferenceDate, 1002.0);
}

// A virtual scheduler stops only its own time: work on the real scheduler
// in the same process runs on real threads while virtual work waits.
TEST(VirtualTime, RealSchedulerKeepsRunningBesideAVirtualOne) {
  VirtualScheduler time;
  RealScheduler real(2);
  bool virtualRan = false;
  time.globalQueue()->async([&] { virtualRan = true; });

  auto queue = real.makeSerialQueue(queueLabel(".real"));
  Group done(real);
  int value = 0;
  queue->async(done, [&] { value = 42; });
  done.wait();
  EXPECT_EQ(value, 42);
  EXPECT_FALSE(virtualRan);
  EXPECT_GT(real.now(), 0u);

  EXPECT_EQ(time.runUntilIdle(), 1u);
  EXPECT_TRUE(virtualRan);
}

TEST(VirtualTime, SecondsToNanoseconds) {
  struct Case {
    double seconds;
    std::uint64_t nanos;
  };
  const Case cases[] = {{1.0 / 40, 25 * ms},    {0.4, 400 * ms},       {0, 0}, {-1, 0}, {std::nan(""), 0},
                        {1e30, kDistantFuture}, {1.0 / 30, 33'333'333}};
  for (const auto& c : cases) EXPECT_EQ(nanosFromSeconds(c.seconds), c.nanos) << c.seconds;
}
