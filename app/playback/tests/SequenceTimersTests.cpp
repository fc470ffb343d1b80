#include "app/playback/BeatSequenceTimer.h"
#include "app/playback/ManualSequenceTimer.h"
#include "app/playback/tests/support/BeatClockTestSupport.h"
#include "app/playback/tests/support/PlaybackTestSupport.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/tests/support/TestTime.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace tarnovel {
namespace {

using tarnovel::test::ms;

TEST(BeatSequenceTimer, QuantisedStartsCatchUpLessThanAQuarterPeriodLate) {
  const struct {
    std::int64_t T;
    std::uint64_t multiplier, quantum;
    std::int64_t offset, start;
  } rows[]{
      {100, 24, 4, 0, 96},   // 4 ticks late (< 24): the point just passed
      {130, 24, 4, 0, 192},  // 34 ticks late: the next point
      {10, 24, 4, 1, 24},    // the grid shifted by a beat
      {5, 24, 4, 0, 0},      //
      {77, 24, 0, 0, 77},    // no quantum: at once
      {-1, 24, 4, 0, 0},     //
      {200, 48, 2, 3, 264},  // period 96, phase 72: 168 is 32 late (>= 24)
      {10, 24, 4, -1, 72},   // a negative offset shifts the other way
  };
  for (const auto& row : rows)
    EXPECT_EQ(quantizedStartTicks(row.T, row.multiplier, row.quantum, row.offset), row.start) << row.T;
}

TEST(BeatSequenceTimer, StepsEndOnTheMultiplierGrid) {
  EXPECT_EQ(stepEndTicks(100, 2, 24, 0), 144);
  EXPECT_EQ(stepEndTicks(96, 2, 24, 0), 144);
  EXPECT_EQ(stepEndTicks(100, 1, 48, 1), 72 + 48);  // grid 24, 72, 120 ...
  EXPECT_EQ(stepEndTicks(0, 3, 8, 0), 24);
}

TEST(BeatSequenceTimer, TheModifierScalesTheMultiplierWithinItsRange) {
  const struct {
    std::uint64_t multiplier;
    double modifier;
    std::uint64_t effective;
    bool logged;
  } rows[]{
      {24, 24, 24, false},  {24, 48, 48, false},   {288, 48, 288, false},    {24, 1, 2, false},
      {24, -0.5, 2, false}, {12, 36.9, 18, false}, {24, NAN, 24, true},      {48, INFINITY, 48, true},
      {24, -1, 24, true},   {24, 2e19, 24, true},  {24, 1.8e19, 288, false},
  };
  for (const auto& row : rows) {
    platform::LogCapture log;
    const auto effective = effectiveBeatTimingParameters({row.multiplier, 4, 1}, row.modifier);
    EXPECT_EQ(effective.multiplier, row.effective) << row.modifier;
    EXPECT_EQ(effective.quantum, 4u);
    EXPECT_EQ(effective.offset, 1);
    EXPECT_EQ(log.contains("is out of range; using 24."), row.logged) << row.modifier;
  }
}

// ---- The manual timer

constexpr double kT = 700'000'000;
WallClockTime at(double seconds) {
  return WallClockTime(kT + seconds);
}

TEST(ManualSequenceTimer, AStepLastsTheFadeIntoItPlusItsHoldAtTheSpeed) {
  const auto steps =
      test::makeSteps({test::FakeStepPreset::make("a", 1, 2), test::FakeStepPreset::make("b", 4, 1)});
  ManualSequenceTimer timer;
  timer.scheduleStep(steps[1], &steps[0], at(0), 2);
  EXPECT_EQ(timer.nextAdvancementTime(), at(3));  // (2 + 4) / 2
  timer.scheduleStep(steps[1], nullptr, at(0), 2);
  EXPECT_EQ(timer.nextAdvancementTime(), at(2));  // no previous step: no fade

  // Frozen for 5 s: the deadline moves by 5 s.
  timer.scheduleStep(steps[1], &steps[0], at(0), 2);
  timer.freeze(at(1));
  EXPECT_FALSE(timer.isScheduled());
  EXPECT_FALSE(timer.takeDueAdvancement(at(100)));
  timer.unfreeze(at(6));
  EXPECT_EQ(timer.nextAdvancementTime(), at(8));
  EXPECT_FALSE(timer.takeDueAdvancement(at(7.9)));
  EXPECT_EQ(timer.takeDueAdvancement(at(8.4)), at(8));  // as of the deadline, not of the late tick
  EXPECT_FALSE(timer.isScheduled());
  // Unfreezing schedules only what was scheduled before.
  timer.freeze(at(9));
  timer.unfreeze(at(10));
  EXPECT_FALSE(timer.isScheduled());
}

TEST(ManualSequenceTimer, SpeedChangesKeepTheElapsedFractionAndSpeedZeroPauses) {
  const auto steps = test::makeSteps({test::FakeStepPreset::make("a", 4, 0)});
  ManualSequenceTimer timer;
  timer.scheduleStep(steps[0], nullptr, at(0), 1);
  timer.changeSpeed(at(1), 2);  // a quarter done: 3 s of work left at double speed
  EXPECT_EQ(timer.nextAdvancementTime(), at(2.5));
  for (double bad : {0.0, -1.0, double(NAN), double(INFINITY)}) {
    timer.changeSpeed(at(2), bad);
    EXPECT_FALSE(timer.isScheduled()) << bad;
  }
  // Back to speed 1 after 10 s of standstill: it resumes where it stopped
  // (three quarters done at 2 s), with the pause added.
  timer.changeSpeed(at(12), 1);
  EXPECT_EQ(timer.nextAdvancementTime(), at(13));
}

TEST(ManualSequenceTimer, ADurationThatIsNoNumberNeverFallsDue) {
  auto preset = test::FakeStepPreset::make("a", 1, 0);
  preset->effectiveHold = NAN;
  const auto steps = test::makeSteps({preset});
  ManualSequenceTimer timer;
  timer.scheduleStep(steps[0], nullptr, at(0), 1);
  EXPECT_FALSE(timer.isScheduled());
  EXPECT_FALSE(timer.takeDueAdvancement(at(1e6)));
}

// ---- Both timers on virtual time, asked by an output tick

class SequenceTimersTest : public test::BeatClockTest {
 protected:
  WallClockTime now() { return WallClockTime(time.wallNow()); }

  // Calls `tick` with the time on every output tick of a serial queue, as
  // the output engine asks the runners, for `duration` of virtual time,
  // each tick delivered `lateness` late.
  void runOutputTicks(std::uint64_t period, std::uint64_t duration, std::uint64_t lateness,
                      const std::function<void(WallClockTime)>& tick) {
    auto mixing = time.makeSerialQueue(platform::queueLabel(".mixing"));
    auto timer = platform::TimerSource::make(mixing);
    timer->scheduleRepeating(time.now() + period, period);
    timer->setEventHandler([this, &tick] { tick(now()); });
    timer->activate();
    time.advanceBy(duration, lateness);
    timer->cancel();
    time.runUntilIdle();
  }

  // 120 BPM with tick 0 at the host time, the beat re-based.
  void setGrid(std::uint64_t baseHostTime, double bpm = 120) {
    intake().setExternalBaseTime(baseHostTime, bpm, true);
    time.runUntilIdle();
  }
};

// Advancing as of the deadline and timing the next step from it: the steps
// keep their exact lengths however late and coarse the output ticks are.
TEST_F(SequenceTimersTest, ClockTimedStepsAdvanceFromTheirDeadlinesWithoutDrift) {
  const auto steps = test::makeSteps(test::makePresets(3, /*hold*/ 0.2, /*fade*/ 0.07));
  ManualSequenceTimer timer;
  const WallClockTime start = now();
  std::size_t current = 0;
  timer.scheduleStep(steps[0], nullptr, start, 1);
  std::vector<WallClockTime> advancements;
  runOutputTicks(16'666'667, 60 * platform::kNanosPerSecond, 3 * ms, [&](WallClockTime tickTime) {
    const auto due = timer.takeDueAdvancement(tickTime);
    if (!due) return;
    EXPECT_LE(*due, tickTime);
    EXPECT_GT(*due, tickTime - 0.021);  // taken at the first tick at or after it
    advancements.push_back(*due);
    const std::size_t next = (current + 1) % steps.size();
    timer.scheduleStep(steps[next], &steps[current], *due, 1);
    current = next;
  });
  // Clock times are seconds since 2001 in doubles (about 0.1 µs apart):
  // only their rounding remains, far below the 16.7 ms of an output tick.
  ASSERT_GT(advancements.size(), 200u);
  for (std::size_t k = 0; k < advancements.size(); ++k)
    EXPECT_NEAR(advancements[k] - start, 0.2 + 0.27 * static_cast<double>(k), 1e-5) << k;
}

// Quantum 4 at multiplier 24: nothing until the next bar-long grid point,
// then each step lasts its length in beats, every advancement on its tick.
TEST_F(SequenceTimersTest, BeatTimedStepsStartOnTheGridAndLastTheirLength) {
  setGrid(clock->now());
  const SequenceBeatTimingParameters parameters{24, 4, 0};
  const auto steps = test::makeSteps(
      {test::FakeStepPreset::make("one", 0, 0, 1), test::FakeStepPreset::make("two", 0, 0, 2)});
  time.advanceBy(2 * platform::kNanosPerSecond +
                 100 * ms);  // 4.2 beats: tick 100, one bar point 96 just passed
  BeatSequenceTimer timer;
  ASSERT_EQ(beatTicksAt(*clock, now()), 100);
  timer.start(beatTicksAt(*clock, now()), parameters, *clock);
  EXPECT_EQ(timer.nextAdvancementTicks(), 96);

  std::vector<std::int64_t> ticks;
  std::size_t next = 0;
  runOutputTicks(22'675'737, 10 * platform::kNanosPerSecond, 0, [&](WallClockTime tickTime) {
    const auto due = timer.takeDueAdvancement(tickTime, *clock);
    if (!due) return;
    EXPECT_LE(clockTimeOfBeatTick(*clock, *due) - tickTime, 1e-6);
    ticks.push_back(*due);
    timer.scheduleStep(steps[next], *due, parameters, *clock);
    next = (next + 1) % steps.size();
  });
  // 96 (caught up at once), then one beat, two beats, one beat, ...
  ASSERT_GE(ticks.size(), 8u);
  std::int64_t expected = 96;
  for (std::size_t k = 0; k < ticks.size(); ++k) {
    EXPECT_EQ(ticks[k], expected) << k;
    expected += (k % 2 == 0 ? 1 : 2) * 24;
  }
}

TEST_F(SequenceTimersTest, ABeatTimedSequenceRequestedLateWaitsForTheNextBar) {
  setGrid(clock->now());
  BeatSequenceTimer timer;
  time.advanceBy(2 * platform::kNanosPerSecond + 650 * ms);  // tick 127
  timer.start(beatTicksAt(*clock, now()), {24, 4, 0}, *clock);
  EXPECT_EQ(timer.nextAdvancementTicks(), 192);
  EXPECT_FALSE(timer.takeDueAdvancement(now(), *clock));
  time.advanceTo(nanosReachingHostTime(clock->grid().baseTime + 191 * clock->grid().tickInterval));
  EXPECT_FALSE(timer.takeDueAdvancement(now(), *clock));
  time.advanceTo(nanosReachingHostTime(clock->grid().baseTime + 192 * clock->grid().tickInterval));
  EXPECT_EQ(timer.takeDueAdvancement(now(), *clock), 192);
}

// The beat re-based in the middle of a two-beat step: the step counts its
// full length again from the grid point at or before the re-base.
TEST_F(SequenceTimersTest, AReBasedBeatRestartsTheStepFromTheNewGrid) {
  setGrid(clock->now());
  const auto steps = test::makeSteps({test::FakeStepPreset::make("long", 0, 0, 2)});
  BeatSequenceTimer timer;
  timer.scheduleStep(steps[0], 0, {24, 0, 0}, *clock);
  EXPECT_EQ(timer.nextAdvancementTicks(), 48);
  time.advanceBy(600 * ms);  // tick 28
  // A new grid whose tick 0 lay 10 ticks ago.
  const std::uint64_t interval = clock->grid().tickInterval;
  setGrid(clock->now() - 10 * interval);
  EXPECT_FALSE(timer.takeDueAdvancement(now(), *clock));
  EXPECT_EQ(timer.nextAdvancementTicks(), 48);  // grid point 0 of the new grid + 2 beats
  time.advanceTo(nanosReachingHostTime(clock->grid().baseTime + 47 * interval));
  EXPECT_FALSE(timer.takeDueAdvancement(now(), *clock));
  time.advanceTo(nanosReachingHostTime(clock->grid().baseTime + 48 * interval));
  EXPECT_EQ(timer.takeDueAdvancement(now(), *clock), 48);
}

TEST_F(SequenceTimersTest, AFrozenBeatTimedSequenceResumesOnTheStartGrid) {
  setGrid(clock->now());
  const auto steps = test::makeSteps({test::FakeStepPreset::make("step", 0, 0, 1)});
  BeatSequenceTimer timer;
  timer.start(0, {24, 2, 0}, *clock);
  timer.scheduleStep(steps[0], 0, {24, 2, 0}, *clock);
  timer.freeze();
  EXPECT_FALSE(timer.isScheduled());
  time.advanceBy(1 * platform::kNanosPerSecond + 200 * ms);  // tick 57
  EXPECT_FALSE(timer.takeDueAdvancement(now(), *clock));
  timer.unfreeze(beatTicksAt(*clock, now()), *clock);
  // Start grid of 48 ticks: 9 ticks late, less than a quarter period, so the
  // sequence catches up at 48.
  EXPECT_EQ(timer.nextAdvancementTicks(), 48);
}

TEST_F(SequenceTimersTest, WithoutATempoABeatTimedSequenceStaysOnItsFirstStep) {
  intake().startExternalTicks();
  time.runUntilIdle();
  ASSERT_EQ(clock->grid().tickInterval, 0u);
  const auto steps = test::makeSteps({test::FakeStepPreset::make("only", 0, 0, 1)});
  BeatSequenceTimer timer;
  timer.start(beatTicksAt(*clock, now()), {24, 4, 0}, *clock);
  const auto first = timer.takeDueAdvancement(now(), *clock);
  ASSERT_EQ(first, 0);
  timer.scheduleStep(steps[0], *first, {24, 4, 0}, *clock);
  time.advanceBy(30 * platform::kNanosPerSecond);
  EXPECT_EQ(beatTicksAt(*clock, now()), 0);
  EXPECT_FALSE(timer.takeDueAdvancement(now(), *clock));
}

}  // namespace
}  // namespace tarnovel
