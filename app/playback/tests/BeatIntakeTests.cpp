// Every source of the beat on virtual time: taps, sync, typed tempo, MIDI
// clock and refused tempos. Expected grids are worked out from the grid
// arithmetic by hand, in host units (timebase 1/1: nanoseconds).

#include "app/playback/tests/support/BeatClockTestSupport.h"

#include "platform/dispatch/tests/support/TestTime.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tarnovel {
namespace {

using test::BeatClockTest;
using test::TimebaseOverride;

using tarnovel::test::kSecond;
constexpr std::uint64_t k120 = 20'833'333;  // a tick at 120 BPM
constexpr std::uint64_t k90 = 27'777'777;   // a tick at 90 BPM

// Four taps half a second apart (120 BPM) ending at `last`.
std::vector<std::uint64_t> tapsEndingAt(std::uint64_t last) {
  return {last - 3 * kSecond / 2, last - kSecond, last - kSecond / 2, last};
}

class BeatIntakeTest : public BeatClockTest {
 protected:
  // A 120 BPM grid from Link with tick 0 now; returns its base time.
  std::uint64_t startLinkGrid() {
    const std::uint64_t base = clock->now();
    intake().setExternalBaseTime(base, 120, true);
    time.runUntilIdle();
    return base;
  }
};

TEST_F(BeatIntakeTest, ALateTapReachesItsBeatAtOnce) {
  const std::uint64_t base = startLinkGrid();
  const auto beats = record(24);
  // 16 ticks into beat 10: two thirds of a beat, more than half.
  const std::uint64_t tap = base + 256 * k120;
  advanceToHostTime(tap);
  beats->clear();
  const int changesBefore = gridChanges;
  const std::uint64_t counter = clock->beatContinuityCounter();

  intake().setBeat(tapsEndingAt(tap));
  time.runUntilIdle();

  // The tap becomes beat 11 (tick 264) of a 120 BPM grid.
  EXPECT_EQ(clock->grid(), (BeatGrid{tap - 264 * k120, k120}));
  EXPECT_EQ(ticksCounter(), 264);
  ASSERT_EQ(beats->size(), 1u);
  EXPECT_EQ(beats->front().tick, 264);
  EXPECT_EQ(beats->front().at, time.now());
  EXPECT_EQ(intake().mode(), BeatIntake::Mode::internal);
  EXPECT_TRUE(intake().beatWasSetByUser());
  EXPECT_EQ(gridChanges, changesBefore + 1);
  // From Link to taps: the beat jumped.
  EXPECT_EQ(clock->beatContinuityCounter(), counter + 1);
}

TEST_F(BeatIntakeTest, AnEarlyTapBecomesTheNextBeatWithoutFiringIt) {
  const std::uint64_t base = startLinkGrid();
  // 7 ticks into beat 10: less than half a beat.
  const std::uint64_t tap = base + 247 * k120;
  advanceToHostTime(tap);
  const std::int64_t countBefore = ticksCounter();
  const auto ticks = record(1);

  intake().setBeat(tapsEndingAt(tap));
  time.runUntilIdle();

  EXPECT_EQ(clock->grid(), (BeatGrid{tap - 264 * k120, k120}));
  EXPECT_EQ(ticksCounter(), countBefore);
  EXPECT_TRUE(ticks->empty());
  // The timer carries on from the tap, which is tick 264.
  advanceToHostTime(tap + k120);
  ASSERT_EQ(ticks->size(), 1u);
  EXPECT_EQ(ticks->front().tick, 265);
}

TEST_F(BeatIntakeTest, TapsOutOfOrderLeaveTheGridButTakeTheBeatFromOtherSources) {
  startLinkGrid();
  const BeatGrid before = clock->grid();
  platform::LogCapture log;
  const std::uint64_t now = clock->now();
  intake().setBeat(std::vector<std::uint64_t>{now, now - 1});
  time.runUntilIdle();
  EXPECT_EQ(clock->grid(), before);
  EXPECT_EQ(intake().mode(), BeatIntake::Mode::internal);
  EXPECT_TRUE(log.contains("*** ERROR: Caught error in setBeat(withTimes:). Beat will remain unchanged."));
}

TEST_F(BeatIntakeTest, SyncMovesTheBeatOrBarToTheSyncTime) {
  struct Case {
    const char* name;
    std::uint64_t ticksIntoGrid;  // when the sync comes (now and the sync time)
    std::optional<BeatIntake::SyncTarget> target;
    std::uint64_t syncTick;  // the tick the sync time becomes
  };
  using Target = BeatIntake::SyncTarget;
  for (const Case& c : std::vector<Case>{
           // 0.3 beats after beat 10: that beat.
           {"0.3 beat", 240 + 7, Target::beat, 240},
           // 0.6 beats after it: the next beat.
           {"0.6 beat", 240 + 15, Target::beat, 264},
           // A bar is 96 ticks: 0.4 bars into bar 2, then 0.6 bars.
           {"0.4 bar", 192 + 38, Target::downbeat, 192},
           {"0.6 bar", 192 + 58, Target::downbeat, 288},
           // No target: the sync time is tick 0.
           {"exact", 240 + 7, std::nullopt, 0},
       }) {
    SCOPED_TRACE(c.name);
    const std::uint64_t base = startLinkGrid();
    const std::uint64_t syncTime = base + c.ticksIntoGrid * k120;
    advanceToHostTime(syncTime);
    const auto ticks = record(1);
    const int changesBefore = gridChanges;

    intake().syncBeat(syncTime, c.target);
    time.runUntilIdle();

    EXPECT_EQ(clock->grid(), (BeatGrid{syncTime - c.syncTick * k120, k120}));
    EXPECT_EQ(gridChanges, changesBefore + 1);
    // The sync tick is dispatched at once.
    ASSERT_FALSE(ticks->empty());
    EXPECT_EQ(ticks->back().tick, static_cast<std::int64_t>(c.syncTick));
    EXPECT_EQ(intake().mode(), BeatIntake::Mode::internal);
  }
}

TEST_F(BeatIntakeTest, SyncWithoutATempoChangesNothing) {
  intake().startExternalTicks();
  time.runUntilIdle();
  const int changesBefore = gridChanges;
  intake().syncBeat(clock->now(), BeatIntake::SyncTarget::beat);
  time.runUntilIdle();
  EXPECT_EQ(clock->grid(), (BeatGrid{0, 0}));
  EXPECT_EQ(intake().mode(), BeatIntake::Mode::externalTicks);
  EXPECT_FALSE(intake().beatWasSetByUser());
  EXPECT_EQ(gridChanges, changesBefore);
}

TEST_F(BeatIntakeTest, ATypedTempoKeepsThePhaseOfTheTwelveBeatCycle) {
  // The clock's own 90 BPM grid: a 12-beat cycle is 288 ticks.
  const BeatGrid initial = clock->grid();
  const std::uint64_t cycle = 288 * k90;
  const std::uint64_t now = initial.baseTime + 2 * cycle + cycle / 3;
  advanceToHostTime(now);
  const std::uint64_t counter = clock->beatContinuityCounter();

  intake().setTempo(120);
  time.runUntilIdle();

  // Two whole cycles of 6 s and 333 thousandths of one.
  const std::uint64_t newCycle = 6 * kSecond;
  EXPECT_EQ(clock->grid(), (BeatGrid{now - (2 * newCycle + newCycle * 333 / 1000), k120}));
  EXPECT_EQ(clock->beatContinuityCounter(), counter);
  EXPECT_EQ(gridChanges, 1);

  // From an external source the new grid starts now, and the beat jumps.
  startLinkGrid();
  advanceToHostTime(clock->now() + 5 * k120 + 3);
  intake().setTempo(120);
  time.runUntilIdle();
  EXPECT_EQ(clock->grid(), (BeatGrid{clock->now(), k120}));
  EXPECT_EQ(intake().mode(), BeatIntake::Mode::internal);
  EXPECT_EQ(clock->beatContinuityCounter(), counter + 2);
}

TEST_F(BeatIntakeTest, MIDIClockTicksCountFromStartAndTakeTheirTempoFromTheWindow) {
  const auto ticks = record(1);
  const std::uint64_t counter = clock->beatContinuityCounter();
  intake().startExternalTicks();
  time.runUntilIdle();
  EXPECT_EQ(intake().mode(), BeatIntake::Mode::externalTicks);
  EXPECT_FALSE(intake().beatWasSetByUser());
  EXPECT_EQ(ticksCounter(), -1);
  EXPECT_EQ(clock->grid(), (BeatGrid{0, 0}));
  EXPECT_EQ(clock->beatContinuityCounter(), counter + 1);

  // 125 BPM: a clock message every 20 ms.
  const std::uint64_t start = clock->now();
  const auto messageTime = [&](std::uint64_t i) { return start + i * 20'000'000; };
  intake().receiveClockTick(messageTime(0));
  time.runUntilIdle();
  // Tick 0 is a beat, but one message gives no tempo yet.
  EXPECT_EQ(ticksCounter(), 0);
  EXPECT_EQ(clock->grid(), (BeatGrid{0, 0}));
  EXPECT_TRUE(intake().beatWasSetByUser());

  const int changesBefore = gridChanges;
  for (std::uint64_t i = 1; i <= 30; ++i) {
    intake().receiveClockTick(messageTime(i));
    time.runUntilIdle();
    const BeatGrid grid = clock->grid();
    EXPECT_NEAR(static_cast<double>(grid.tickInterval), 20'000'000, 1);
    // Each message is its tick on the grid.
    EXPECT_EQ(grid.baseTime + i * grid.tickInterval, messageTime(i));
  }
  EXPECT_EQ(gridChanges, changesBefore + 30);
  EXPECT_EQ(ticksCounter(), 30);
  ASSERT_EQ(ticks->size(), 31u);
  for (std::size_t i = 0; i < ticks->size(); ++i) EXPECT_EQ((*ticks)[i].tick, static_cast<std::int64_t>(i));
  // The clock drives the ticks: no timer between messages.
  time.advanceBy(10 * kSecond);
  EXPECT_EQ(ticks->size(), 31u);

  // Stop: the clock stands at the message time; the next message is tick 0.
  intake().receiveClockStop(messageTime(31));
  time.runUntilIdle();
  EXPECT_EQ(ticksCounter(), -1);
  EXPECT_EQ(clock->grid(), (BeatGrid{messageTime(31), 0}));
  EXPECT_EQ(clock->beatContinuityCounter(), counter + 2);
  intake().receiveClockTick(messageTime(40));
  time.runUntilIdle();
  EXPECT_EQ(ticksCounter(), 0);
}

TEST_F(BeatIntakeTest, TheClockWindowKeepsTheLast150Times) {
  intake().startExternalTicks();
  // One message, a second's pause, then 150 messages 20 ms apart (125 BPM).
  std::uint64_t messageTime = clock->now();
  intake().receiveClockTick(messageTime);
  messageTime += kSecond;
  for (int i = 0; i < 149; ++i) {
    intake().receiveClockTick(messageTime);
    messageTime += 20'000'000;
  }
  time.runUntilIdle();
  // With the pause in the window the tempo is slower than 125 BPM.
  EXPECT_GT(clock->grid().tickInterval, 20'000'001u);
  intake().receiveClockTick(messageTime);
  time.runUntilIdle();
  // The 151st message pushed the pause out.
  EXPECT_NEAR(static_cast<double>(clock->grid().tickInterval), 20'000'000, 1);
}

TEST_F(BeatIntakeTest, AClockMessageThatIsNotAfterThePreviousOneIsCountedAndDropped) {
  intake().startExternalTicks();
  const std::uint64_t start = clock->now();
  intake().receiveClockTick(start);
  intake().receiveClockTick(start + 20'000'000);
  time.runUntilIdle();
  const BeatGrid grid = clock->grid();
  platform::LogCapture log;
  intake().receiveClockTick(start + 20'000'000);
  intake().receiveClockTick(start + 10'000'000);
  time.runUntilIdle();
  EXPECT_EQ(ticksCounter(), 3);
  EXPECT_EQ(clock->grid(), grid);
  EXPECT_TRUE(log.contains(
      "*** ERROR: Encountered MIDI Clock msg with bad timestamp (delta to previous timestamp is 0)."));
  EXPECT_TRUE(log.contains("(delta to previous timestamp is -10000000)."));
}

TEST_F(BeatIntakeTest, ATempoThatIsNotAFiniteNumberAboveZeroIsRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  for (double bpm :
       {nan, infinity, -infinity, 0.0, -0.0, -120.0, -std::numeric_limits<double>::denorm_min()}) {
    SCOPED_TRACE(bpm);
    const BeatGrid before = clock->grid();
    const std::uint64_t counter = clock->beatContinuityCounter();
    const int changesBefore = gridChanges;
    platform::LogCapture log;

    intake().setTempo(bpm);
    intake().setExternalBaseTime(clock->now() + 5, bpm, true);
    time.runUntilIdle();

    EXPECT_EQ(clock->grid(), before);
    EXPECT_EQ(intake().mode(), BeatIntake::Mode::internal);
    EXPECT_FALSE(intake().beatWasSetByUser());
    EXPECT_EQ(clock->beatContinuityCounter(), counter);
    EXPECT_EQ(gridChanges, changesBefore);
    EXPECT_TRUE(log.contains("*** WARNING: Refused the tempo"));
  }
}

// With a timebase of 1/1000 a host unit is a picosecond: two clock messages
// one unit apart are in order but no time apart, which estimates 0 BPM.
TEST_F(BeatIntakeTest, AMIDIClockEstimateOfZeroIsRefused) {
  TimebaseOverride timebase(1, 1000);
  intake().startExternalTicks();
  intake().receiveClockTick(5'000);
  intake().receiveClockTick(5'001);
  platform::LogCapture log;
  time.runUntilIdle();
  EXPECT_EQ(clock->grid(), (BeatGrid{0, 0}));
  EXPECT_EQ(ticksCounter(), 1);
  EXPECT_TRUE(log.contains("*** WARNING: Refused the tempo 0 from MIDI clock"));
}

}  // namespace
}  // namespace tarnovel
