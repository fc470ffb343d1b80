#include "app/playback/BeatSequenceTimer.h"
#include "app/playback/SequenceProgressCalculator.h"
#include "app/playback/tests/support/BeatClockTestSupport.h"
#include "app/playback/tests/support/PlaybackTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarnovel {
namespace {

constexpr double kTolerance = 1e-9;
using Direction = SequenceRunningDirection;

// The runner's reports are given at the instants the runner makes them
// (three steps of hold 2 and fade 1: step 0 at t, step 1 at t + 2 with a
// 1 s crossfade, step 2 at t + 5, step 0 again at t + 8).
class SequenceProgressCalculatorTest : public test::BeatClockTest {
 protected:
  void SetUp() override {
    BeatClockTest::SetUp();
    calculator = SequenceProgressCalculator::make(time.mainQueue(), controller, clock);
    calculator->progressStore = store;
    t0 = WallClockTime(time.wallNow());
  }

  void TearDown() override {
    calculator.reset();
    BeatClockTest::TearDown();
  }

  void start(SequenceTimingParameters timing, test::Order order = {}, std::size_t count = 3, double hold = 2,
             double fade = 1) {
    steps = test::makeSteps(test::makePresets(count, hold, fade));
    calculator->start(timing, test::makeEnumerator(steps, order));
  }

  void report(std::size_t step, double at, bool completedLoop = false,
              Direction direction = Direction::forward) {
    calculator->runnerAdvanced(steps[step], direction, completedLoop, false, t0 + at);
  }

  // A frame at t0 + at, and the main queue's writes.
  void frame(double at) {
    controller->frame(t0 + at);
    time.runUntilIdle();
  }

  test::FakeProgressStore::Values of(std::size_t step) const { return store->of(steps[step]); }

  std::shared_ptr<test::FakeProgressStore> store = std::make_shared<test::FakeProgressStore>();
  std::shared_ptr<test::FakeProgressController> controller = std::make_shared<test::FakeProgressController>();
  std::shared_ptr<SequenceProgressCalculator> calculator;
  std::vector<SequenceStep> steps;
  WallClockTime t0;
};

TEST_F(SequenceProgressCalculatorTest, TheStepBeingLeftProgressesThroughItsCrossfade) {
  start(SequenceClockTiming{1});
  EXPECT_TRUE(calculator->isRegistered());
  report(0, 0);
  frame(1);
  EXPECT_NEAR(of(0).progress, 1.0 / 3, kTolerance);
  EXPECT_EQ(of(0).hold, 1);
  EXPECT_EQ(of(0).fade, 0);
  EXPECT_NEAR(store->overallProgress, 1.0 / 9, kTolerance);
  EXPECT_EQ(of(2).hold, 2);  // the pass was pushed: every step shows its own times
  EXPECT_EQ(of(2).fade, 1);

  report(1, 2);
  frame(2.5);  // the crossfade from step 0 runs: step 0 still progresses
  EXPECT_NEAR(of(0).progress, 2.5 / 3, kTolerance);
  EXPECT_EQ(of(0).hold, 2);
  EXPECT_EQ(of(0).fade, 0.5);
  EXPECT_EQ(of(1).progress, 0);

  frame(3);  // step 1's span begins, step 0 is complete
  EXPECT_EQ(of(0).progress, 1);
  EXPECT_EQ(of(0).fade, 1);
  EXPECT_EQ(of(1).progress, 0);
  EXPECT_EQ(calculator->core()->progressingStepStartTime, t0 + 3);
  frame(4.5);
  EXPECT_NEAR(of(1).progress, 0.5, kTolerance);
  EXPECT_NEAR(store->overallProgress, 4.5 / 9, kTolerance);
  EXPECT_EQ(store->overallElapsedDuration, 4.5);
  EXPECT_EQ(store->resets, 1);
}

TEST_F(SequenceProgressCalculatorTest, ThePassOfTheLastRepeatEndsWithoutAFade) {
  start(SequenceClockTiming{1}, {.repeatCount = 1});
  report(0, 0);
  frame(0.5);
  const auto& loop = calculator->core()->currentLoop;
  ASSERT_TRUE(loop);
  EXPECT_TRUE(loop->isFirst && loop->isLast);
  EXPECT_EQ(loop->stepDurations, (std::map<std::int64_t, double>{{0, 3}, {1, 3}, {2, 2}}));
  EXPECT_EQ(loop->totalDuration, 8);
}

TEST_F(SequenceProgressCalculatorTest, AtDoubleSpeedFractionsHalveAndTimesStayInSequenceTime) {
  start(SequenceClockTiming{2}, {}, 3, 4, 2);
  report(0, 0);
  frame(0.5);
  EXPECT_NEAR(of(0).progress, 0.5 / 3, kTolerance);  // a 6 s step lasts 3 s
  EXPECT_EQ(of(0).hold, 1);
  EXPECT_EQ(store->overallElapsedDuration, 1);
  frame(2);  // the hold of 4 s is through after 2 s
  EXPECT_EQ(of(0).hold, 4);
  EXPECT_EQ(of(0).fade, 0);
  frame(2.5);
  EXPECT_EQ(of(0).hold, 4);
  EXPECT_EQ(of(0).fade, 1);
}

// Back and forth: the second pass runs backward from step 1; the store is
// reset and step 2, where the sequence turned, shows complete.
TEST_F(SequenceProgressCalculatorTest, ABackwardPassShowsTheTurningStepComplete) {
  start(SequenceClockTiming{1}, {.autoreverses = true});
  report(0, 0);
  frame(1);  // the pass begins when its first step is seen progressing
  report(1, 2);
  report(2, 5);
  frame(7);
  EXPECT_EQ(store->resets, 1);
  report(1, 8, true, Direction::backward);
  frame(8.5);  // still the crossfade out of step 2
  EXPECT_EQ(store->resets, 1);
  frame(9.5);
  EXPECT_EQ(store->resets, 2);
  EXPECT_EQ(calculator->core()->currentLoop->loopCount, 1);
  EXPECT_EQ(of(2).progress, 1);
  EXPECT_NEAR(of(1).progress, 0.5 / 3, kTolerance);
  EXPECT_EQ(of(0).progress, 0);
  std::vector<std::int64_t> passSteps;
  for (const auto& step : calculator->core()->currentLoop->steps) passSteps.push_back(step.index);
  EXPECT_EQ(passSteps, (std::vector<std::int64_t>{1, 0}));
}

// Started one beat after a grid point of a two-beat multiplier, without a
// start grid: the first step ends on the multiplier grid, one beat later.
TEST_F(SequenceProgressCalculatorTest, ABeatTimedFirstStepStartedBetweenGridPointsEndsOnTheGrid) {
  intake().setExternalBaseTime(clock->now(), 120, true);
  time.runUntilIdle();
  time.advanceTo(nanosReachingHostTime(clock->grid().baseTime + 24 * clock->grid().tickInterval) + 1'000'000);
  t0 = WallClockTime(time.wallNow());
  start(SequenceBeatTiming{{48, 0, 0}}, {}, 3, 0, 0);
  report(0, 0);
  frame(0.25);
  const auto& loop = calculator->core()->currentLoop;
  ASSERT_TRUE(loop);
  EXPECT_NEAR(loop->stepDurations.at(0), 0.5, 1e-6);  // one beat, not two
  EXPECT_NEAR(loop->stepDurations.at(1), 1, 1e-6);
  EXPECT_NEAR(of(0).progress, 0.5, 1e-6);
}

// Beat-timed steps two units long with a quarter-second fade: the step being
// left spans its whole length, so when it is first seen during its
// crossfade it shows the progress it would have had all along.
TEST_F(SequenceProgressCalculatorTest, ABeatTimedStepBeingLeftSpansItsWholeLength) {
  intake().setExternalBaseTime(clock->now(), 120, true);
  time.runUntilIdle();
  t0 = clockTimeOfBeatTick(*clock, 0);
  start(SequenceBeatTiming{{24, 0, 0}}, {}, 3, 0, 0.25);
  for (auto& step : steps) step.effectiveLength = 2;
  calculator->start(SequenceBeatTiming{{24, 0, 0}}, test::makeEnumerator(steps, {}));
  report(0, 0);
  frame(0.1);
  report(1, 1);
  report(2, 2);
  frame(2.1);  // in the crossfade out of step 1, whose span began at 1.25
  EXPECT_EQ(calculator->core()->progressingStep, steps[1]);
  EXPECT_NEAR(calculator->core()->progressingStepStartTime - t0, 1.25, 1e-6);
  EXPECT_NEAR(of(1).progress, 0.85, 1e-6);
}

TEST_F(SequenceProgressCalculatorTest, FreezingForgetsTheStepAndUnfreezingFindsItAgain) {
  start(SequenceClockTiming{1});
  report(0, 0);
  frame(1);
  calculator->freeze(t0 + 1);
  EXPECT_FALSE(calculator->isRegistered());
  EXPECT_FALSE(calculator->core()->progressingStep);
  calculator->unfreeze(t0 + 4);  // three frozen seconds
  EXPECT_TRUE(calculator->isRegistered());
  frame(4.5);
  EXPECT_NEAR(of(0).progress, 1.5 / 3, kTolerance);
  EXPECT_EQ(store->resets, 1);
}

TEST_F(SequenceProgressCalculatorTest, TheEndCompletesTheLastStepAndStopsTheFrames) {
  start(SequenceClockTiming{1}, {.repeatCount = 1});
  report(0, 0);
  frame(1);
  report(1, 2);
  report(2, 5);
  frame(6);
  calculator->runnerAdvanced(std::nullopt, Direction::forward, true, true, t0 + 7);
  EXPECT_TRUE(calculator->isRegistered());
  frame(7.5);
  EXPECT_EQ(of(2).progress, 1);
  EXPECT_EQ(of(2).hold, 2);
  EXPECT_EQ(of(2).fade, 1);
  EXPECT_FALSE(calculator->isRegistered());
  EXPECT_TRUE(controller->clients.empty());
}

TEST_F(SequenceProgressCalculatorTest, RegistrationFollowsWhetherAnythingMoves) {
  start(SequenceClockTiming{0});
  EXPECT_FALSE(calculator->isRegistered());
  calculator->retime(SequenceClockTiming{1}, t0);
  EXPECT_TRUE(calculator->isRegistered());
  EXPECT_EQ(controller->clients.size(), 1u);
  calculator->retime(SequenceClockTiming{0}, t0 + 1);
  EXPECT_FALSE(calculator->isRegistered());
  calculator->retime(SequenceClockTiming{2}, t0 + 2);
  report(0, 2);
  calculator->stop();
  EXPECT_FALSE(calculator->isRegistered());
  EXPECT_FALSE(calculator->core());
  time.runUntilIdle();
  EXPECT_EQ(of(0).hold, 2);  // the store shows every step's own times again
  EXPECT_EQ(of(0).progress, 0);
  EXPECT_EQ(store->overallProgress, 0);
}

// A rebuilt output session: the new controller's calculator continues with
// the same pass; a changed sequence starts afresh, as its runner does.
TEST_F(SequenceProgressCalculatorTest, AReplacingCalculatorContinuesOrStartsAfresh) {
  start(SequenceClockTiming{1});
  report(0, 0);
  frame(1);
  report(1, 2);
  frame(3.5);
  auto rebuiltSteps = test::makeSteps({std::static_pointer_cast<test::FakeStepPreset>(steps[0].preset),
                                       std::static_pointer_cast<test::FakeStepPreset>(steps[1].preset),
                                       std::static_pointer_cast<test::FakeStepPreset>(steps[2].preset)});
  auto replacement = SequenceProgressCalculator::make(time.mainQueue(), controller, clock);
  replacement->progressStore = store;
  replacement->adoptState(*calculator, test::makeEnumerator(rebuiltSteps, {}));
  calculator->stop();
  time.runUntilIdle();
  ASSERT_TRUE(replacement->core());
  EXPECT_EQ(replacement->core()->currentRunnerStep, rebuiltSteps[1]);
  EXPECT_EQ(replacement->core()->runnerLoopCount, 0);
  EXPECT_TRUE(replacement->isRegistered());
  const int resets = store->resets;
  controller->frame(t0 + 4);
  time.runUntilIdle();
  EXPECT_EQ(store->resets, resets);  // the same pass goes on
  EXPECT_NEAR(store->of(rebuiltSteps[1]).progress, 1.0 / 3, kTolerance);

  auto changed = SequenceProgressCalculator::make(time.mainQueue(), controller, clock);
  changed->adoptState(*replacement, test::makeEnumerator(test::makeSteps(test::makePresets(4)), {}));
  ASSERT_TRUE(changed->core());
  EXPECT_EQ(changed->core()->runnerLoopCount, -1);
  EXPECT_FALSE(changed->core()->currentRunnerStep);
  EXPECT_EQ(changed->core()->stepsEnumerator.steps().size(), 4u);
}

TEST_F(SequenceProgressCalculatorTest, OnlyAFreshCalculatorAdoptsAnothersState) {
  start(SequenceClockTiming{1});
  auto other = SequenceProgressCalculator::make(time.mainQueue(), controller, clock);
  EXPECT_DEATH(calculator->adoptState(*other, test::makeEnumerator(steps, {})), "can only adopt the state");
}

}  // namespace
}  // namespace tarnovel
