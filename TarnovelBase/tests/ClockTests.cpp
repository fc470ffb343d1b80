#include "TarnovelBase/Clock.h"
#include "TarnovelBase/WallClock.h"
#include "TarnovelBase/WallClockTime.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_set>
#include <vector>

using namespace tarnovel;

namespace {

using tarnovel::test::kInfinity;
using tarnovel::test::kNaN;
constexpr std::uint64_t kMaxTicks = std::numeric_limits<std::uint64_t>::max();

// One step on a clock: an action at a time, then what the clock reads.
struct ClockStep {
  enum Action { pause, resume, movePause, read } action;
  double at;
  double expectedReading;  // time(at) after the action
  double expectedBase;
  bool expectedPaused;
};

struct ClockCase {
  const char* name;
  double base;
  std::vector<ClockStep> steps;
};

}  // namespace

TEST(ClockTest, PausingResumingAndMovingThePause) {
  const std::vector<ClockCase> cases = {
      {"paused at 10 with base 2 reads 8 later; resumed at 15 keeps reading 8",
       2,
       {{ClockStep::pause, 10, 8, 2, true},
        {ClockStep::read, 12, 8, 2, true},
        {ClockStep::read, 1000, 8, 2, true},
        {ClockStep::resume, 15, 8, 7, false},
        {ClockStep::read, 20, 13, 7, false}}},
      {"pausing a paused clock keeps the first pause time",
       0,
       {{ClockStep::pause, 5, 5, 0, true},
        {ClockStep::pause, 9, 5, 0, true},
        {ClockStep::resume, 10, 5, 5, false}}},
      {"resuming a running clock changes nothing",
       1,
       {{ClockStep::resume, 4, 3, 1, false}, {ClockStep::read, 6, 5, 1, false}}},
      {"moving the pause time only acts while paused",
       0,
       {{ClockStep::movePause, 3, 7, 0, false},
        {ClockStep::pause, 4, 4, 0, true},
        {ClockStep::movePause, 6, 6, 0, true},
        {ClockStep::resume, 10, 6, 4, false}}},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.name);
    Clock clock(c.base);
    EXPECT_FALSE(clock.isPaused());
    for (const ClockStep& step : c.steps) {
      double readAt = step.at;
      switch (step.action) {
        case ClockStep::pause:
          clock.setPaused(true, step.at);
          break;
        case ClockStep::resume:
          clock.setPaused(false, step.at);
          break;
        case ClockStep::movePause:
          clock.movePauseTime(step.at);
          readAt = 7;  // a "now" that only a running clock reads
          break;
        case ClockStep::read:
          break;
      }
      EXPECT_EQ(clock.time(readAt), step.expectedReading) << "at " << step.at;
      EXPECT_EQ(clock.baseTime, step.expectedBase) << "at " << step.at;
      EXPECT_EQ(clock.isPaused(), step.expectedPaused) << "at " << step.at;
    }
  }
  EXPECT_EQ(Clock().baseTime, 0);
}

TEST(ClockTest, PauseTimerAddsUpPausedSpans) {
  PauseTimer timer;
  timer.setPaused(true, 3);
  timer.setPaused(true, 4);  // already paused: the pause still began at 3
  timer.setPaused(false, 5);
  timer.setPaused(false, 6);  // already running: nothing
  timer.setPaused(true, 9);
  timer.setPaused(false, 10);
  EXPECT_EQ(timer.accumulatedPauseDuration, 3);

  PauseTimer resetWhilePaused;
  resetWhilePaused.setPaused(true, 1);
  resetWhilePaused.setPaused(false, 2);
  resetWhilePaused.setPaused(true, 4);
  resetWhilePaused.reset(6);
  EXPECT_EQ(resetWhilePaused.accumulatedPauseDuration, 0);
  EXPECT_TRUE(resetWhilePaused.isPaused());
  resetWhilePaused.setPaused(false, 8);  // paused since 6, not 4
  EXPECT_EQ(resetWhilePaused.accumulatedPauseDuration, 2);
}

namespace {

// Installs a timebase and a boot reference for one test.
class WallClockTest : public ::testing::Test {
 protected:
  static constexpr double kBoot = 700'000'000.0;
  void install(HostTimebase timebase) {
    WallClock::setTimebaseForTesting(timebase);
    WallClock::setBootReferenceForTesting(kBoot);
  }
  void TearDown() override { WallClock::resetForTesting(); }
};

}  // namespace

TEST_F(WallClockTest, ConversionsWithTimebaseOneToOne) {
  install({1, 1});
  EXPECT_EQ(WallClock::machDurationFromSeconds(1.0), 1'000'000'000u);
  EXPECT_EQ(WallClock::secondsFromMachDuration(1'000'000'000u), 1.0);
  EXPECT_EQ(WallClock::timeIntervalFromMachTime(0), kBoot);
  EXPECT_EQ(WallClock::timeIntervalFromMachTime(2'500'000'000u), kBoot + 2.5);
  EXPECT_EQ(WallClock::machTimeFromTimeInterval(kBoot + 2.5), 2'500'000'000u);
  EXPECT_EQ(WallClock::machTimeFromTimeInterval(kBoot - 0.001), 0u);
  // Durations round half away from zero; points in time truncate.
  EXPECT_EQ(WallClock::machDurationFromSeconds(2.5e-9), 3u);
  EXPECT_EQ(WallClock::machDurationFromSeconds(1.0000000005), 1'000'000'001u);
  EXPECT_EQ(WallClock::machTimeFromTimeInterval(kBoot + 0.75), 750'000'000u);
  WallClockTime time = WallClockTime::withMachTime(4'000'000'000u);
  EXPECT_EQ(time.time, kBoot + 4);
  EXPECT_EQ(time.machTime(), 4'000'000'000u);
}

TEST_F(WallClockTest, ConversionsWithTimebase125To3) {
  install({125, 3});  // one tick is 41⅔ ns
  EXPECT_EQ(WallClock::machDurationFromSeconds(1.0), 24'000'000u);
  EXPECT_EQ(WallClock::secondsFromMachDuration(24'000'000u), 1.0);
  EXPECT_EQ(WallClock::timeIntervalFromMachTime(48'000'000u), kBoot + 2);
  EXPECT_EQ(WallClock::machTimeFromTimeInterval(kBoot + 2), 48'000'000u);
  // 125 ticks are 5208 ns (remainder dropped); 5208 ns are 124 ticks.
  EXPECT_EQ(WallClock::secondsFromMachDuration(125), 5208e-9);
  EXPECT_EQ(WallClock::machDurationFromSeconds(5208e-9), 124u);
  // The product is taken before the division without overflowing 64 bits:
  // 2e17 ticks × 125 does not fit, the result does.
  EXPECT_DOUBLE_EQ(WallClock::secondsFromMachDuration(200'000'000'000'000'000u), 8333333333.333333);
  const WallClockTime start = WallClockTime::withMachTime(std::uint64_t{24'000'000} * 3600);
  EXPECT_EQ(start - WallClockTime(kBoot), 3600.0);
  EXPECT_EQ(start.machTime(), std::uint64_t{24'000'000} * 3600);
}

TEST_F(WallClockTest, UnrepresentableValuesSaturate) {
  for (HostTimebase timebase : {HostTimebase{1, 1}, HostTimebase{125, 3}, HostTimebase{3, 125}}) {
    SCOPED_TRACE(testing::Message() << timebase.numer << "/" << timebase.denom);
    install(timebase);
    for (double seconds : {kNaN, -kInfinity, -1.0, -1e300}) {
      EXPECT_EQ(WallClock::machTimeFromTimeInterval(seconds), 0u) << seconds;
      EXPECT_EQ(WallClock::machDurationFromSeconds(seconds), 0u) << seconds;
    }
    for (double seconds : {kInfinity, 1e300, std::numeric_limits<double>::max(), 2e10}) {
      EXPECT_EQ(WallClock::machTimeFromTimeInterval(seconds), kMaxTicks) << seconds;
      EXPECT_EQ(WallClock::machDurationFromSeconds(seconds), kMaxTicks) << seconds;
    }
    EXPECT_EQ(WallClockTime::distantFuture().machTime(), kMaxTicks);
    EXPECT_EQ(WallClockTime::invalid().machTime(), 0u);
    // The largest tick count gives a large finite time, never a wrapped small one.
    double latest = WallClock::secondsFromMachDuration(kMaxTicks);
    EXPECT_TRUE(std::isfinite(latest));
    EXPECT_GE(latest, WallClock::secondsFromMachDuration(kMaxTicks / 2));
  }
}

TEST(WallClockRealTest, BootReferenceAndDateConversionsMatchTheRealClocks) {
  EXPECT_EQ(WallClock::timebase(), (HostTimebase{1, 1}));
  // The machine clock read through the boot reference is the calendar time.
  EXPECT_NEAR(WallClock::timeIntervalFromMachTime(WallClock::machAbsoluteTime()), WallClock::now(), 0.5);
  platform::Date now{WallClock::now()};
  EXPECT_NEAR(dateWithMachTime(machTime(now)).timeIntervalSinceReferenceDate,
              now.timeIntervalSinceReferenceDate, 1e-3);
  EXPECT_NEAR(systemBootDate().timeIntervalSinceReferenceDate, WallClock::bootReference(), 0.5);
  platform::Date beforeBoot{systemBootDate().timeIntervalSinceReferenceDate - 10};
  EXPECT_EQ(machTime(beforeBoot), 0u);
  EXPECT_EQ(machTime(platform::Date{kNaN}), 0u);
  EXPECT_EQ(machTime(platform::Date{kInfinity}), kMaxTicks);
}

TEST(WallClockTimeTest, InvalidDistantFutureOrderAndArithmetic) {
  const WallClockTime invalid = WallClockTime::invalid();
  EXPECT_TRUE(invalid.isInvalid());
  EXPECT_FALSE(invalid == invalid);
  EXPECT_FALSE(WallClockTime(1).isInvalid());
  EXPECT_FALSE(invalid < WallClockTime(1) || invalid > WallClockTime(1) || invalid <= invalid);

  const WallClockTime far = WallClockTime::distantFuture();
  EXPECT_TRUE(WallClockTime(1e12) < far);
  EXPECT_TRUE(far >= far);

  EXPECT_EQ(WallClockTime(0.0), WallClockTime(-0.0));
  EXPECT_EQ(std::hash<WallClockTime>{}(WallClockTime(0.0)), std::hash<WallClockTime>{}(WallClockTime(-0.0)));
  std::unordered_set<WallClockTime> set{WallClockTime(0.0), WallClockTime(-0.0), WallClockTime(2)};
  EXPECT_EQ(set.size(), 2u);

  WallClockTime t(10);
  t += 2.5;
  EXPECT_EQ(t, WallClockTime(12.5));
  t -= 0.5;
  EXPECT_EQ(t - WallClockTime(2), 10.0);
  EXPECT_EQ(WallClockTime(platform::Date{42}).time, 42);
}

TEST(WallClockTimeTest, TextIsTimeOfDayWithMillisecondsInTheLocalZone) {
  const char* previous = std::getenv("TZ");
  std::string saved = previous ? previous : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  struct Case {
    double time;
    const char* text;
  };
  const Case cases[] = {
      {0, "00:00:00.000"},          {3661.5, "01:01:01.500"},
      {86399.9999, "23:59:59.999"},  // milliseconds are cut, never rounded up into the next second
      {-0.001, "23:59:59.999"},      // before the reference date
      {kNaN, "--:--:--.---"},       {std::numeric_limits<double>::max(), "--:--:--.---"},
      {-kInfinity, "--:--:--.---"},
  };
  for (const Case& c : cases) EXPECT_EQ(WallClockTime(c.time).text(), c.text) << c.time;
  ::setenv("TZ", "XYZ-2", 1);  // two hours east of UTC
  ::tzset();
  EXPECT_EQ(WallClockTime(0).text(), "02:00:00.000");
  if (previous)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}
