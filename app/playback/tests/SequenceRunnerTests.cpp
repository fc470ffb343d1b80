#include "app/playback/SequenceRunner.h"
#include "app/playback/tests/support/BeatClockTestSupport.h"
#include "app/playback/tests/support/PlaybackTestSupport.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <fmt/core.h>

#include <cmath>
#include <string>
#include <vector>

namespace tarnovel {
namespace {

using test::FakeRunnerMixerSource;
using test::fakeSource;
using test::makeEnumerator;
using test::makePresets;
using test::makeSteps;
using test::Order;
using test::SwitchLog;

// "on 1 @2 /1" for a switch on of the source "1" at t + 2 with a 1 s fade.
std::string text(const test::StepSwitch& change, WallClockTime t0) {
  return fmt::format("{} {} @{:g} /{:g}", change.active ? "on" : "off", change.source, change.t - t0,
                     change.parameters.fadeParameters.duration);
}

std::string switches(const SwitchLog& log, WallClockTime t0, std::size_t from = 0) {
  std::string all;
  for (std::size_t i = from; i < log.size(); ++i) {
    if (!all.empty()) all += ", ";
    all += text(log[i], t0);
  }
  return all;
}

// One report of onAdvance.
struct Report {
  double at;
  std::string step;  // "-" for none
  SequenceRunningDirection direction;
  bool completedLoop, finished;
};

// A runner over fake mixer sources, driven by output ticks at 40 Hz on the
// beat clock's virtual time.
class SequenceRunnerTest : public test::BeatClockTest {
 protected:
  void SetUp() override {
    BeatClockTest::SetUp();
    makeRunner();
  }
  // A new runner reporting into fresh logs, from now.
  void makeRunner() {
    log = std::make_shared<SwitchLog>();
    reports.clear();
    finishedAt.clear();
    runner = std::make_unique<SequenceRunner>(source, clock);
    t0 = now();
    runner->onAdvance = [this](WallClockTime t, const std::optional<SequenceStep>& step,
                               SequenceRunningDirection direction, bool loop, bool finished) {
      reports.push_back({t - t0, step ? step->name : "-", direction, loop, finished});
    };
    runner->onFinished = [this](WallClockTime t) { finishedAt.push_back(t - t0); };
  }
  void TearDown() override {
    runner.reset();
    BeatClockTest::TearDown();
  }

  WallClockTime now() { return WallClockTime(time.wallNow()); }
  // Output ticks every 25 ms, on virtual time, up to `seconds` after t0.
  void tickUntil(double seconds) {
    while (now() - t0 < seconds - 1e-9) {
      time.advanceBy(25 * platform::kNanosPerSecond / 1000);
      runner->advance(now());
    }
  }
  void setSpeed(double speed) { source->modifiers[Modifier::sequenceSpeed] = speed; }

  std::shared_ptr<FakeRunnerMixerSource> source = std::make_shared<FakeRunnerMixerSource>();
  std::shared_ptr<SwitchLog> log = std::make_shared<SwitchLog>();
  std::unique_ptr<SequenceRunner> runner;
  WallClockTime t0;
  std::vector<Report> reports;
  std::vector<double> finishedAt;
};

TEST_F(SequenceRunnerTest, ClockTimedStepsCrossfadeWithTheFadeOfTheStepBeingLeft) {
  const struct {
    double speed;
    const char* expected;
  } rows[]{
      {1, "on 0 @0 /0, off 0 @2 /1, on 1 @2 /1, off 1 @5 /1, on 2 @5 /1, off 2 @8 /1, on 0 @8 /1"},
      {2,
       "on 0 @0 /0, off 0 @1 /0.5, on 1 @1 /0.5, off 1 @2.5 /0.5, on 2 @2.5 /0.5, off 2 @4 /0.5, on 0 @4 "
       "/0.5"},
  };
  for (const auto& row : rows) {
    makeRunner();
    setSpeed(row.speed);
    runner->start(TimingMode::clock, {}, makeEnumerator(makeSteps(makePresets(3, 2, 1), log), {}), t0);
    tickUntil(8.1 / row.speed);
    EXPECT_EQ(switches(*log, t0), row.expected) << row.speed;
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_FALSE(reports[2].completedLoop);
    EXPECT_TRUE(reports[3].completedLoop);
    EXPECT_EQ(reports[3].step, "0");
    EXPECT_FALSE(reports[3].finished);
  }
}

TEST_F(SequenceRunnerTest, TheCrossfadeTakesTheCurvesOfTheStepBeingLeft) {
  auto presets = makePresets(2, 1, 1);
  presets[0]->effectiveCurves = FadeConfiguration::makeDefault(Curve::sine());
  runner->start(TimingMode::clock, {}, makeEnumerator(makeSteps(presets, log), {}), t0);
  tickUntil(2.5);
  ASSERT_EQ(log->size(), 3u);  // 0 on; 0 off and 1 on at t + 1
  // The first step comes on with the rising line.
  EXPECT_EQ((*log)[0].parameters.fadeParameters.curves.items.front().curve, FadeConfiguration::risingLine());
  const FadeCurves& out = (*log)[1].parameters.fadeParameters.curves;
  const FadeCurves& in = (*log)[2].parameters.fadeParameters.curves;
  EXPECT_EQ(in.items, presets[0]->effectiveCurves->items());
  EXPECT_EQ(out.items, FadeConfiguration::mirroredItems(presets[0]->effectiveCurves->items()));
  for (const auto& change : *log) {
    EXPECT_TRUE(change.parameters.fadeParameters.cancelFades);
    EXPECT_FALSE(change.parameters.fadeParameters.isManual);
    EXPECT_FALSE(change.parameters.priority);
    EXPECT_FALSE(change.parameters.panTiltCalculator);
  }
}

TEST_F(SequenceRunnerTest, ASpeedChangeRetimesTheRunningCrossfadeAndTheNextAdvancement) {
  auto steps = makeSteps(makePresets(3, 2, 1), log);
  runner->start(TimingMode::clock, {}, makeEnumerator(steps, {}), t0);
  tickUntil(2.5);  // halfway through the crossfade from 0 to 1
  setSpeed(2);
  runner->retime(TimingMode::clock, {24, 0, 0}, now());
  const auto& enumerator = *runner->stepsEnumerator();
  for (const auto* step : {&*enumerator.previousStep(), &*enumerator.currentStep()}) {
    ASSERT_EQ(fakeSource(*step).fadeChanges.size(), 1u) << step->name;
    EXPECT_EQ(fakeSource(*step).fadeChanges[0].first, 0.5);
    EXPECT_EQ(fakeSource(*step).fadeChanges[0].second - t0, 2.5);
  }
  // Step 1 lasts 3 s in sequence time: 0.5 s of it at speed 1, the rest at 2.
  EXPECT_NEAR(runner->manualTimer().nextAdvancementTime() - t0, 2.5 + 2.5 / 2, 1e-9);
  tickUntil(4);
  EXPECT_EQ(text(log->back(), t0), "on 2 @3.75 /0.5");
}

TEST_F(SequenceRunnerTest, SpeedZeroPausesTheClockAndTheRunResumesWhereItStopped) {
  runner->start(TimingMode::clock, {}, makeEnumerator(makeSteps(makePresets(2, 2, 1), log), {}), t0);
  tickUntil(1);
  setSpeed(0);
  runner->retime(TimingMode::clock, {24, 0, 0}, now());
  EXPECT_TRUE(runner->isPaused());
  tickUntil(100);
  EXPECT_EQ(log->size(), 1u);
  setSpeed(1);
  runner->retime(TimingMode::clock, {24, 0, 0}, now());
  EXPECT_FALSE(runner->isPaused());
  ASSERT_EQ(source->clockPauses.size(), 2u);
  EXPECT_EQ(source->clockPauses[0], std::pair(true, t0 + 1));
  EXPECT_EQ(source->clockPauses[1], std::pair(false, t0 + 100));
  tickUntil(102);
  EXPECT_EQ(switches(*log, t0, 1), "off 0 @101 /1, on 1 @101 /1");
}

TEST_F(SequenceRunnerTest, AdvancingAtSpeedZeroWithoutRetimingIsReportedAndSwitchesNothing) {
  runner->start(TimingMode::clock, {}, makeEnumerator(makeSteps(makePresets(3, 2, 1), log), {}), t0);
  setSpeed(0);  // the owner missed the retime
  platform::LogCapture capture;
  tickUntil(3);
  EXPECT_TRUE(capture.contains("*** Caught error while advancing sequence:"));
  EXPECT_TRUE(capture.contains("_advanceSequence() was called but the effectiveSpeed is 0."));
  EXPECT_EQ(switches(*log, t0), "on 0 @0 /0");
  EXPECT_EQ(reports.size(), 1u);
  // The enumerator moved on; the next retime and advance proceed normally.
  EXPECT_EQ(runner->stepsEnumerator()->currentStep()->name, "1");
  // Step 1 never came on and step 0 stays on; step 1's time (3 s) ran from
  // the failed advancement at t + 2, paused until the speed came back at t + 3.
  setSpeed(1);
  runner->retime(TimingMode::clock, {24, 0, 0}, now());
  tickUntil(7);
  EXPECT_EQ(switches(*log, t0, 1), "on 2 @6 /1");
}

TEST_F(SequenceRunnerTest, TheLastPassEndsTheRunWithOrWithoutFreezeAtEnd) {
  for (const bool freezes : {true, false}) {
    makeRunner();
    runner->start(
        TimingMode::clock, {},
        makeEnumerator(makeSteps(makePresets(2, 2, 1), log), {.repeatCount = 1, .freezesAtEnd = freezes}),
        t0);
    tickUntil(20);
    ASSERT_EQ(reports.size(), 3u) << freezes;
    EXPECT_EQ(reports[2].step, "-");
    EXPECT_TRUE(reports[2].finished);
    EXPECT_TRUE(reports[2].completedLoop);
    EXPECT_EQ(finishedAt, std::vector<double>{5});
    EXPECT_EQ(runner->hasFinished(), freezes);
    if (freezes) {
      EXPECT_EQ(switches(*log, t0), "on 0 @0 /0, off 0 @2 /1, on 1 @2 /1");
      EXPECT_TRUE(fakeSource(*runner->stepsEnumerator()->currentStep()).active);
    } else {
      EXPECT_EQ(switches(*log, t0), "on 0 @0 /0, off 0 @2 /1, on 1 @2 /1, off 1 @5 /1");
    }
  }
}

TEST_F(SequenceRunnerTest, FreezingDelaysTheNextAdvancementByTheFrozenSpan) {
  runner->start(TimingMode::clock, {}, makeEnumerator(makeSteps(makePresets(2, 2, 1), log), {}), t0);
  tickUntil(1);
  runner->freeze(now());
  tickUntil(11);
  runner->unfreeze(now());
  EXPECT_EQ(source->clockPauses,
            (std::vector<std::pair<bool, WallClockTime>>{{true, t0 + 1}, {false, t0 + 11}}));
  tickUntil(13);
  EXPECT_EQ(switches(*log, t0), "on 0 @0 /0, off 0 @12 /1, on 1 @12 /1");
}

// ---- Beat timing: 120 BPM, half a second a beat, 24 ticks a beat

class BeatTimedSequenceRunnerTest : public SequenceRunnerTest {
 protected:
  void SetUp() override {
    SequenceRunnerTest::SetUp();
    intake().setTempo(120);
    time.runUntilIdle();
    t0 = now();
  }
  // The clock time of a tick, relative to t0.
  double atTick(std::int64_t tick) { return clockTimeOfBeatTick(*clock, tick) - t0; }
  std::int64_t ticksNow() { return beatTicksAt(*clock, now()); }
};

TEST_F(BeatTimedSequenceRunnerTest, StepsStartOnTheQuantisedGridAndLastTheirLengthInBeats) {
  auto presets = makePresets(2, 9, 9);
  presets[1]->length = 2;
  // Requested a little after a bar line: caught up at the bar just passed.
  time.advanceBy(2100 * platform::kNanosPerSecond / 1000);
  const std::int64_t requested = ticksNow();
  runner->start(TimingMode::beat, {24, 4, 0}, makeEnumerator(makeSteps(presets, log), {}), now());
  EXPECT_TRUE(log->empty());  // nothing until the grid point is due
  const std::int64_t start = quantizedStartTicks(requested, 24, 4, 0);
  ASSERT_LE(start, requested);
  tickUntil(atTick(start + 24 + 48) + 0.01);
  EXPECT_EQ(switches(*log, t0),
            fmt::format("on 0 @{0:g} /0, off 0 @{1:g} /9, on 1 @{1:g} /9, off 1 @{2:g} /9, on 0 @{2:g} /9",
                        atTick(start), atTick(start + 24), atTick(start + 72)));
  EXPECT_FALSE(source->clockPauses.size());
}

TEST_F(BeatTimedSequenceRunnerTest, ChangingTheTimingModeRestartsOrRequantisesTheCurrentStep) {
  runner->start(TimingMode::clock, {}, makeEnumerator(makeSteps(makePresets(2, 2, 1), log), {}), t0);
  tickUntil(1);
  // To beat: the current step stays on until the next bar (quantum 4).
  runner->retime(TimingMode::beat, {24, 4, 0}, now());
  const std::int64_t bar = quantizedStartTicks(ticksNow(), 24, 4, 0);
  EXPECT_EQ(runner->beatTimer().nextAdvancementTicks(), bar);
  tickUntil(atTick(bar) + 0.01);
  EXPECT_EQ(switches(*log, t0, 1), fmt::format("off 0 @{0:g} /1, on 1 @{0:g} /1", atTick(bar)));
  // Back to clock: the current step's full duration (fade 1 + hold 2) starts again.
  const WallClockTime back = now();
  runner->retime(TimingMode::clock, {24, 0, 0}, back);
  EXPECT_DOUBLE_EQ(runner->manualTimer().nextAdvancementTime() - back, 3);
}

TEST_F(BeatTimedSequenceRunnerTest, UnfreezingResumesOnTheStartGrid) {
  runner->start(TimingMode::beat, {24, 4, 0}, makeEnumerator(makeSteps(makePresets(2, 0, 0), log), {}),
                now());
  tickUntil(0.1);
  ASSERT_EQ(log->size(), 1u);
  runner->freeze(now());
  tickUntil(5.3);
  runner->unfreeze(now());
  const std::int64_t bar = quantizedStartTicks(ticksNow(), 24, 4, 0);
  EXPECT_GT(atTick(bar), 5.3);
  tickUntil(atTick(bar) - 0.03);  // the last output tick before the bar
  EXPECT_EQ(log->size(), 1u);
  tickUntil(atTick(bar) + 0.01);
  EXPECT_EQ(switches(*log, t0, 1), fmt::format("off 0 @{0:g} /0, on 1 @{0:g} /0", atTick(bar)));
}

TEST_F(BeatTimedSequenceRunnerTest, AnEndedRunStaysEndedAcrossAFreeze) {
  runner->start(
      TimingMode::beat, {24, 0, 0},
      makeEnumerator(makeSteps(makePresets(2, 0, 0), log), {.repeatCount = 1, .freezesAtEnd = true}), now());
  tickUntil(2);
  ASSERT_TRUE(runner->hasFinished());
  const std::size_t switched = log->size();
  runner->freeze(now());
  runner->unfreeze(now());
  tickUntil(6);
  EXPECT_EQ(log->size(), switched);
  EXPECT_EQ(finishedAt.size(), 1u);
}

// ---- A new output session

TEST_F(SequenceRunnerTest, ANewSessionsRunnerContinuesTheRunOrRestartsAChangedSequence) {
  auto presets = makePresets(3, 2, 1);
  runner->start(TimingMode::clock, {}, makeEnumerator(makeSteps(presets, log), {.random = true}), t0);
  tickUntil(2.5);
  const auto oldEnumerator = *runner->stepsEnumerator();

  // The same sequence: same step, order and deadline; the new sources adopt the old ones.
  auto newLog = std::make_shared<SwitchLog>();
  SequenceRunner same(source, clock);
  same.adoptState(*runner, makeEnumerator(makeSteps(presets, newLog), {.random = true, .seed = 99}));
  EXPECT_EQ(same.stepsEnumerator()->currentStep()->index, oldEnumerator.currentStep()->index);
  EXPECT_EQ(fakeSource(*same.stepsEnumerator()->currentStep()).adoptedFrom,
            oldEnumerator.currentStep()->mixerSource.get());
  EXPECT_EQ(fakeSource(*same.stepsEnumerator()->previousStep()).adoptedFrom,
            oldEnumerator.previousStep()->mixerSource.get());
  EXPECT_EQ(same.manualTimer().nextAdvancementTime(), runner->manualTimer().nextAdvancementTime());
  EXPECT_TRUE(newLog->empty());
  auto copy = oldEnumerator;
  for (int i = 0; i < 6; ++i) {
    auto expected = copy.next();
    const WallClockTime due = same.manualTimer().nextAdvancementTime();
    same.advance(due);
    EXPECT_EQ(same.stepsEnumerator()->currentStep()->index, expected.step->index);
  }

  // A preset added: the run starts again from the first step.
  presets.push_back(test::FakeStepPreset::make("3", 2, 1));
  platform::LogCapture capture;
  SequenceRunner changed(source, clock);
  changed.adoptState(*runner, makeEnumerator(makeSteps(presets, newLog), {}));
  EXPECT_TRUE(capture.contains("WARNING: SequenceStepsEnumerator failed to adopt state."));
  EXPECT_EQ(changed.stepsEnumerator()->currentStep()->name, "0");
  EXPECT_EQ(text(newLog->back(), t0), "on 0 @2.5 /0");
}

}  // namespace
}  // namespace tarnovel
