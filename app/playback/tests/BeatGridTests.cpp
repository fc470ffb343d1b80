// The grid arithmetic and the tempo estimators, checked against numbers
// worked out by hand and, for a timebase other than 1/1, against an
// independent 128-bit calculation.

#include "app/playback/tests/support/BeatClockTestSupport.h"
#include "platform/dispatch/tests/support/TestTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarnovel {
namespace {

using test::TimebaseOverride;

using tarnovel::test::kSecond;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

TEST(BeatGrid, ConvertsTempoAndTickIntervalInNanoseconds) {
  struct Case {
    double bpm;
    std::uint64_t tickInterval;
  };
  for (const Case& c : std::vector<Case>{{90, 27'777'777},
                                         {120, 20'833'333},
                                         {60, 41'666'666},
                                         {0, 0},
                                         {-120, 0},
                                         {std::nan(""), 0},
                                         {std::numeric_limits<double>::infinity(), 0},
                                         // 60 ÷ 24 seconds a tick: more than 2^63 ns, saturated.
                                         {1e-12, std::numeric_limits<std::int64_t>::max()}}) {
    SCOPED_TRACE(c.bpm);
    EXPECT_EQ(tickIntervalFromBPM(c.bpm), c.tickInterval);
  }
  EXPECT_EQ(bpmFromTickInterval(0), 0);
  EXPECT_NEAR(bpmFromTickInterval(20'833'333), 120, 1e-5);
  EXPECT_NEAR(bpmFromTickInterval(27'777'777), 90, 1e-5);
}

TEST(BeatGrid, AnotherTimebaseMultipliesFirstInOneHundredTwentyEightBits) {
  TimebaseOverride timebase(125, 3);
  const auto wide = [](std::uint64_t value, std::uint64_t mul, std::uint64_t div) {
    const unsigned __int128 result = static_cast<unsigned __int128>(value) * mul / div;
    return result > kMax ? kMax : static_cast<std::uint64_t>(result);
  };
  // Values whose product with 125 leaves 64 bits, where dividing first
  // would lose the remainder.
  for (std::uint64_t units :
       {std::uint64_t{1}, std::uint64_t{7}, std::uint64_t{666'666}, std::uint64_t{1} << 60, kMax / 3, kMax}) {
    SCOPED_TRACE(units);
    EXPECT_EQ(nanosFromHostTime(units), wide(units, 125, 3));
    EXPECT_EQ(hostTimeFromNanos(units), wide(units, 3, 125));
    const std::uint64_t reaching = nanosReachingHostTime(units);
    if (reaching != kMax) {
      EXPECT_GE(hostTimeFromNanos(reaching), units);
      EXPECT_LT(hostTimeFromNanos(reaching - 1), units);
    }
  }
  // 27,777,777 ns a tick at 90 BPM: 666,666.6 units, truncated.
  EXPECT_EQ(tickIntervalFromBPM(90), 666'666u);
  EXPECT_NEAR(bpmFromTickInterval(666'666), 90, 1e-3);
}

TEST(BeatGrid, LatestGridTimeFloorsOntoTheGridOfTheStep) {
  const BeatGrid grid{1000, 10};
  EXPECT_EQ(grid.latestGridTime(999, 1), 1000u);    // before the base
  EXPECT_EQ(grid.latestGridTime(1000, 24), 1000u);  // on tick 0
  EXPECT_EQ(grid.latestGridTime(1239, 24), 1000u);  // one tick short of beat 1
  EXPECT_EQ(grid.latestGridTime(1240, 24), 1240u);
  EXPECT_EQ(grid.latestGridTime(1259, 1), 1250u);
  EXPECT_EQ((BeatGrid{1000, 0}.latestGridTime(5000, 1)), 1000u);  // no tempo
  // A period of more than 64 bits still floors: only tick 0 lies before the time.
  EXPECT_EQ((BeatGrid{5, kMax / 2}.latestGridTime(kMax, 24)), 5u);
}

TEST(BeatGrid, TapTempoTakesTheFirstAndLastTapsAndTheirCount) {
  const std::uint64_t t = 1'000 * kSecond;
  struct Case {
    std::vector<std::uint64_t> taps;
    double bpm;
  };
  for (const Case& c : std::vector<Case>{
           // Four taps half a second apart.
           {{t, t + kSecond / 2, t + kSecond, t + 3 * kSecond / 2}, 120},
           // Uneven taps in between change nothing.
           {{t, t + kSecond / 10, t + 13 * kSecond / 10, t + 3 * kSecond / 2}, 120},
           // 10 ms apart would be 6000 BPM.
           {{t, t + kSecond / 100, t + kSecond / 50}, 1000},
           // No time between first and last: no tempo.
           {{t, t + kSecond, t}, 0},
       }) {
    const auto bpm = tapTempo(c.taps);
    ASSERT_TRUE(bpm.has_value());
    EXPECT_DOUBLE_EQ(*bpm, c.bpm);
  }
  for (const std::vector<std::uint64_t>& bad : {std::vector<std::uint64_t>{}, {t}, {t, t - 1}}) {
    const auto bpm = tapTempo(bad);
    ASSERT_FALSE(bpm.has_value());
    EXPECT_EQ(bpm.error(), TarnovelError::badParameter());
  }
}

TEST(BeatGrid, ClockTempoCountsTwentyFourTicksToABeat) {
  std::vector<std::uint64_t> ticks;
  for (std::uint64_t i = 0; i < 25; ++i) ticks.push_back(1'000 * kSecond + i * 20'000'000);
  const auto bpm = clockTempo(ticks);
  ASSERT_TRUE(bpm.has_value());
  EXPECT_NEAR(*bpm, 125, 1e-9);
  // Ticks 1 µs apart would be 2,500,000 BPM.
  EXPECT_EQ(clockTempo(std::vector<std::uint64_t>{0, 1000}), 1000);
  // Equal times are refused, unlike equal taps.
  EXPECT_FALSE(clockTempo(std::vector<std::uint64_t>{5, 5}).has_value());
  EXPECT_FALSE(clockTempo(std::vector<std::uint64_t>{5}).has_value());
}

}  // namespace
}  // namespace tarnovel
