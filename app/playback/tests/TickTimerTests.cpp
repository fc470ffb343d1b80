// The tick timer and the observances, on virtual time: each test states an
// invariant of the ticks and proves it at exact instants.

#include "app/playback/tests/support/BeatClockTestSupport.h"

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/tests/support/TestTime.h"

#include <gtest/gtest.h>

#include <optional>

namespace tarnovel {
namespace {

using test::BeatClockTest;
using test::TickCall;
using test::TimebaseOverride;

using tarnovel::test::kSecond;

TEST_F(BeatClockTest, ANewClockRunsAtNinetyBPMFromTheMomentItWasMade) {
  EXPECT_EQ(clock->grid(), (BeatGrid{clock->now(), 27'777'777}));
  EXPECT_EQ(intake().mode(), BeatIntake::Mode::internal);
  EXPECT_FALSE(intake().beatWasSetByUser());
  EXPECT_EQ(ticksCounter(), -1);
  const auto ticks = record(1);
  time.advanceBy(27'777'777 * 3);
  EXPECT_EQ(*ticks, (std::vector<TickCall>{
                        {1, time.now() - 2 * 27'777'777}, {2, time.now() - 27'777'777}, {3, time.now()}}));
  EXPECT_EQ(clock->tickQueue()->label(), "org.tarnovel.Tarnovel.tick");
  EXPECT_EQ(clock->tickQueue()->specific(tickQueueKey), "tickQueueIdentifierValue");
}

// At 120 BPM: a tick every 20.833 ms and a beat observance twice a second,
// in host units of either timebase.
class TicksAtOneHundredTwentyBPM
    : public BeatClockTest,
      public ::testing::WithParamInterface<std::pair<std::uint32_t, std::uint32_t>> {
 protected:
  void SetUp() override {
    timebase.emplace(GetParam().first, GetParam().second);
    BeatClockTest::SetUp();
  }
  void TearDown() override {
    BeatClockTest::TearDown();
    timebase.reset();
  }
  std::optional<TimebaseOverride> timebase;
};

TEST_P(TicksAtOneHundredTwentyBPM, FireOnEveryGridTick) {
  const std::uint64_t base = clock->now();
  intake().setExternalBaseTime(base, 120, true);
  const std::uint64_t interval = clock->grid().tickInterval;
  ASSERT_EQ(interval, tickIntervalFromBPM(120));
  const auto ticks = record(1);
  const auto beats = record(24);

  time.advanceBy(kSecond);

  ASSERT_EQ(ticks->size(), 48u);
  for (std::size_t i = 0; i < ticks->size(); ++i) {
    const TickCall& call = (*ticks)[i];
    EXPECT_EQ(call.tick, static_cast<std::int64_t>(i + 1));
    // On the tick's host time, never before it.
    EXPECT_EQ(hostTimeFromNanos(call.at), base + call.tick * interval);
    if (i > 0) {
      EXPECT_NEAR(call.at - (*ticks)[i - 1].at, 20'833'333, 50);
    }
  }
  ASSERT_EQ(beats->size(), 2u);
  EXPECT_EQ((*beats)[0].tick, 24);
  EXPECT_EQ((*beats)[1].tick, 48);
  EXPECT_NEAR((*beats)[1].at - (*beats)[0].at, kSecond / 2, 1'000);
}

INSTANTIATE_TEST_SUITE_P(Timebases, TicksAtOneHundredTwentyBPM,
                         ::testing::Values(std::pair<std::uint32_t, std::uint32_t>{1, 1},
                                           std::pair<std::uint32_t, std::uint32_t>{125, 3}));

TEST_F(BeatClockTest, ALateFiringSkipsCountsWithoutCatchingUp) {
  const std::uint64_t base = clock->now();
  intake().setExternalBaseTime(base, 120, true);
  const std::uint64_t interval = clock->grid().tickInterval;
  const auto ticks = record(1);

  // Every deadline arrives 50 ms late.
  time.advanceBy(kSecond / 5, 50'000'000);

  ASSERT_FALSE(ticks->empty());
  // The first firing was due at tick 1 and came at 70.8 ms, after tick 3.
  EXPECT_EQ(ticks->front().tick, 3);
  bool skipped = false;
  for (std::size_t i = 0; i < ticks->size(); ++i) {
    const TickCall& call = (*ticks)[i];
    EXPECT_EQ(call.tick, static_cast<std::int64_t>((call.at - base) / interval));
    if (i > 0) {
      EXPECT_GT(call.tick, (*ticks)[i - 1].tick);
      skipped = skipped || call.tick > (*ticks)[i - 1].tick + 1;
    }
  }
  EXPECT_TRUE(skipped);
  // Fewer calls than ticks: the missed ones are not made up.
  EXPECT_LT(static_cast<std::int64_t>(ticks->size()), ticks->back().tick);
}

TEST_F(BeatClockTest, WithoutATempoOrInMIDIClockModeNoTimerRuns) {
  const auto ticks = record(1);
  // Two taps at one moment: no tempo, the clock stands.
  const std::uint64_t now = clock->now();
  intake().setBeat(std::vector<std::uint64_t>{now, now});
  time.runUntilIdle();
  EXPECT_EQ(clock->grid(), (BeatGrid{now, 0}));
  ticks->clear();
  time.advanceBy(10 * kSecond);
  EXPECT_TRUE(ticks->empty());
  EXPECT_EQ(time.nextDeadline(), platform::kDistantFuture);

  intake().setExternalBaseTime(clock->now(), 120, true);
  time.advanceBy(kSecond);
  EXPECT_FALSE(ticks->empty());

  intake().startExternalTicks();
  time.runUntilIdle();
  ticks->clear();
  time.advanceBy(10 * kSecond);
  EXPECT_TRUE(ticks->empty());
  EXPECT_EQ(time.nextDeadline(), platform::kDistantFuture);
}

TEST_F(BeatClockTest, RepeatingObservancesRunUntilRemoved) {
  auto& observances = clock->observances();
  const std::uint64_t first = observances.issueObservanceID();
  EXPECT_EQ(observances.issueObservanceID(), first + 1);

  std::vector<std::int64_t> everyBeat;
  std::vector<std::int64_t> everyThird;
  observances.addRepeatingObservance(
      first, [&](std::int64_t tick) { everyBeat.push_back(tick); }, 24);
  observances.addRepeatingObservance(
      first + 1, [&](std::int64_t tick) { everyThird.push_back(tick); }, 3);
  observances.removeRepeatingObservance(first + 1000);  // never issued: nothing happens
  for (std::int64_t tick : {0, 3, 5, 24, 48}) observances.dispatchTick(tick);
  time.runUntilIdle();
  EXPECT_EQ(everyBeat, (std::vector<std::int64_t>{0, 24, 48}));
  EXPECT_EQ(everyThird, (std::vector<std::int64_t>{0, 3, 24, 48}));

  observances.removeRepeatingObservance(first);
  // Same id again: replaces the entry.
  observances.addRepeatingObservance(
      first + 1, [&](std::int64_t tick) { everyBeat.push_back(-tick); }, 1);
  observances.dispatchTick(72);
  time.runUntilIdle();
  EXPECT_EQ(everyBeat, (std::vector<std::int64_t>{0, 24, 48, -72}));
  EXPECT_EQ(everyThird, (std::vector<std::int64_t>{0, 3, 24, 48}));
}

TEST_F(BeatClockTest, AOnceObservanceIsCalledOnceWhenDueOrWhenTheBeatJumps) {
  intake().setExternalBaseTime(clock->now(), 120, true);
  const BeatGrid grid = clock->grid();
  auto& observances = clock->observances();
  std::vector<bool> due100;
  std::vector<bool> due200;
  observances.addOnceObservance(
      observances.issueObservanceID(), [&](bool cancelled) { due100.push_back(cancelled); }, 100);
  observances.addOnceObservance(
      observances.issueObservanceID(), [&](bool cancelled) { due200.push_back(cancelled); }, 200);

  advanceToHostTime(grid.baseTime + 99 * grid.tickInterval);
  EXPECT_TRUE(due100.empty());
  // Fired late, at tick 102: still called, and only once.
  time.advanceTo(nanosReachingHostTime(grid.baseTime + 100 * grid.tickInterval), 50'000'000);
  advanceToHostTime(grid.baseTime + 150 * grid.tickInterval);
  EXPECT_EQ(due100, std::vector<bool>{false});
  EXPECT_TRUE(due200.empty());

  // A Link update breaks the continuity before tick 200.
  const std::uint64_t counter = clock->beatContinuityCounter();
  intake().setExternalBaseTime(clock->now(), 120, true);
  time.runUntilIdle();
  EXPECT_EQ(clock->beatContinuityCounter(), counter + 1);
  EXPECT_EQ(due200, std::vector<bool>{true});
  time.advanceBy(10 * kSecond);
  EXPECT_EQ(due100, std::vector<bool>{false});
  EXPECT_EQ(due200, std::vector<bool>{true});
}

// Two ticks that reach the once store before the first one's callbacks have
// run still call a due observance only once.
TEST_F(BeatClockTest, BackToBackTicksCallADueOnceObservanceOnce) {
  auto& observances = clock->observances();
  int calls = 0;
  observances.addOnceObservance(
      observances.issueObservanceID(), [&](bool) { ++calls; }, 5);
  clock->tickQueue()->async([&] {
    clock->tickTimer().advance(5);
    clock->tickTimer().advance(6);
    clock->observances().cancelOnceObservances();
  });
  time.runUntilIdle();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace tarnovel
