#include "app/effects/curves/CurveEffectRunner.h"
#include "app/effects/movement/MovementEffectRunner.h"
#include "app/effects/patterns/EffectRunnerFactories.h"
#include "app/effects/patterns/PatternEffectRunner.h"
#include "app/effects/runtime/FanningEffectRunner.h"
#include "app/effects/runtime/tests/EffectTestStage.h"

#include "FixtureSpecs/FixtureSpec.h"
#include "app/playback/BeatClock.h"
#include "app/playback/BeatIntake.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::effect_test;
namespace Files = BuiltInFixtureProfiles;

namespace pattern_runner_tests {

using Array = platform::ArchiveValue::Array;
constexpr double A = 0.1, B = 0.5, C = 0.9;

// Three dimmers in a row, a virtual clock and the runner's surroundings.
class PatternRunnerTest : public ::testing::Test {
 protected:
  PatternRunnerTest() {
    environment.mixingQueue = mixingQueue;
    environment.scheduler = &scheduler;
    environment.currentSessionDocument = [this] { return project.document; };
    environment.beatGrid = [] { return BeatGrid(); };
    project.patch({test::newDMXFixture(Files::kDimmer, "Dim 1", 0),
                   test::newDMXFixture(Files::kDimmer, "Dim 2", 1),
                   test::newDMXFixture(Files::kDimmer, "Dim 3", 2)});
    for (int i = 0; i < 3; ++i) project.place(names[i], {static_cast<double>(i), 0});
  }

  std::shared_ptr<MutableEffect> chaseEffect(EffectParameters more = {}) {
    more["pattern"] = 1000;
    more["values"] = Array{A, B, C};
    more["duration"] = 3.0;
    if (!more.contains("chaseShift")) more["chaseShift"] = 1.0;
    auto effect = MutableEffect::make(EffectClass::pattern, Feature::intensity, std::move(more));
    effect->setExtent(project.allOf({names[0], names[1], names[2]}));
    return effect;
  }
  std::shared_ptr<PatternEffectRunner> runnerFor(std::shared_ptr<Effect> effect) {
    auto runner = EffectRunnerBase::make<PatternEffectRunner>(std::move(effect), 1, environment);
    runner->setGetModifierValue([this](std::int32_t modifier) {
      if (modifier == static_cast<std::int32_t>(Modifier::effectSpeed)) return speed;
      if (modifier == static_cast<std::int32_t>(Modifier::beatMultiplier)) return 24.0;
      if (modifier == static_cast<std::int32_t>(Modifier::timeOffset)) return timeOffset;
      return 0.0;
    });
    return runner;
  }
  void prepare(PatternEffectRunner& runner, double time, std::int64_t tree = 1) {
    mixingQueue->sync([&] { runner.prepare(tree, 1, time); });
  }
  // The intensities the runner writes into empty containers of the dimmers.
  std::vector<double> frame(PatternEffectRunner& runner) {
    std::vector<double> result;
    for (const auto& name : names) {
      auto spec = project.fixture(name)->spec();
      auto container = IntermediateFPContainer::makeForFixtureSpec(*spec);
      runner.applyToFixture(*spec, *container);
      result.push_back(
          IntermediateFPCNode(*container, FPCNodeSelector::fixture).intensityPayload().intensity);
    }
    return result;
  }
  double now() const { return scheduler.wallNow().timeIntervalSinceReferenceDate; }
  void edit(MutableEffect& effect, platform::ArchiveValue value, std::string_view key) {
    setEffectParameter(effect, std::move(value), key);
    scheduler.runUntilIdle();
  }

  const std::string names[3] = {"Dim 1", "Dim 2", "Dim 3"};
  platform::VirtualScheduler scheduler;
  std::shared_ptr<platform::Queue> mixingQueue = scheduler.makeSerialQueue(platform::queueLabel(".mixing"));
  EffectProject project;
  EffectRunnerEnvironment environment;
  double speed = 1;
  double timeOffset = 0;
};

TEST_F(PatternRunnerTest, AChaseRunsOverTheDimmersOnTheClock) {
  auto runner = runnerFor(chaseEffect());
  const double start = runner->clock().baseTime;
  prepare(*runner, start);
  ASSERT_TRUE(runner->applier());
  EXPECT_EQ(runner->applier()->pixelCount(), 3);
  EXPECT_EQ(frame(*runner), (std::vector<double>{A, C, B}));
  prepare(*runner, start + 1);
  EXPECT_EQ(frame(*runner), (std::vector<double>{B, A, C}));
  prepare(*runner, start + 5.5);  // a second cycle
  EXPECT_EQ(frame(*runner), (std::vector<double>{C, B, A}));
  EXPECT_TRUE(runner->needsUpdate());
  EXPECT_EQ(runner->applierBuildCount(), 1u);

  // The intensity is added to what the node holds, capped at full.
  auto spec = project.fixture("Dim 1")->spec();
  auto container = IntermediateFPContainer::makeForFixtureSpec(*spec);
  IntermediateFPCNode node(*container, FPCNodeSelector::fixture);
  node.setIntensityPayload(IntensityPayload{0.05});
  runner->applyToFixture(*spec, *container);
  EXPECT_DOUBLE_EQ(node.intensityPayload().intensity, 0.05 + C);
  runner->applyToFixture(*spec, *container);
  EXPECT_EQ(node.intensityPayload().intensity, 1);
}

TEST_F(PatternRunnerTest, ParameterEditsRebuildAndRestartAsTheKeyAsks) {
  auto effect = chaseEffect();
  auto runner = runnerFor(effect);
  const double start = runner->clock().baseTime;
  prepare(*runner, start);
  const auto builds = runner->applierBuildCount();

  // "chaseShift" rebuilds but keeps the clock: the chase goes on in place.
  scheduler.advanceBy(platform::nanosFromSeconds(1));
  edit(*effect, 0.0, "chaseShift");
  prepare(*runner, start + 1);
  EXPECT_EQ(runner->applierBuildCount(), builds + 1);
  EXPECT_EQ(runner->clock().baseTime, start);
  EXPECT_EQ(frame(*runner), (std::vector<double>{B, B, B}));

  // "duration" moves the base time so that cycle and phase stay: one cycle
  // of 3 s plus a third is one cycle of 6 s plus a third.
  edit(*effect, 6.0, "duration");
  prepare(*runner, start + 4);
  EXPECT_EQ(runner->applierBuildCount(), builds + 1) << "no rebuild for the duration";
  EXPECT_DOUBLE_EQ(runner->clock().baseTime, start + 4 - 6 - 2);
  EXPECT_EQ(frame(*runner), (std::vector<double>{B, B, B}));

  // "pattern" rebuilds and restarts: effect time 0 at the change's frame.
  edit(*effect, 1100, "pattern");
  prepare(*runner, start + 7);
  EXPECT_EQ(runner->applierBuildCount(), builds + 2);
  EXPECT_EQ(runner->clock().baseTime, start + 7);
  ASSERT_TRUE(runner->applier());
  EXPECT_EQ(frame(*runner), (std::vector<double>{B, A, A})) << "a fill's first drop over the first sample";

  // Beat control: a beat timing at once, rebuilt and restarted.
  edit(*effect, 1000, "pattern");
  prepare(*runner, start + 8);
  edit(*effect, true, "beatControlled");
  prepare(*runner, start + 9);
  ASSERT_TRUE(std::holds_alternative<EffectRunnerBase::BeatTiming>(runner->timing()));
  EXPECT_EQ(std::get<EffectRunnerBase::BeatTiming>(runner->timing()).effectiveBeatMultiplier, 24u)
      << "the default multiplier of one beat, times the neutral factor";
  EXPECT_EQ(runner->clock().baseTime, start + 9);
  const auto beforeDuration = runner->applierBuildCount();
  edit(*effect, 2.0, "duration");
  prepare(*runner, start + 10);
  EXPECT_EQ(runner->applierBuildCount(), beforeDuration) << "a duration means nothing on the beat";
}

TEST_F(PatternRunnerTest, OnTheBeatAt120BPMTheChaseStepsOncePerBeat) {
  platform::NotificationCenter center;
  auto beatClock = BeatClock::make(scheduler, center);
  beatClock->intake().setTempo(120);
  scheduler.runUntilIdle();
  environment.beatGrid = [beatClock] { return beatClock->grid(); };
  const double base = scheduler.wallTime(beatClock->grid().baseTime).timeIntervalSinceReferenceDate;

  auto runner = runnerFor(chaseEffect({{"beatControlled", true}, {"beatMultiplier", 24}}));
  runner->setClockTime(base);
  // Beats of 0.5 s; each dimmer a step behind its left neighbour, for two
  // cycles of three beats.
  for (int beat = 0; beat < 6; ++beat) {
    prepare(*runner, base + 0.5 * beat + 0.25);
    const double row[] = {A, B, C};
    std::vector<double> expected;
    for (int p = 0; p < 3; ++p) expected.push_back(row[((beat - p) % 3 + 3) % 3]);
    EXPECT_EQ(frame(*runner), expected) << "beat " << beat;
  }
  const auto& timing = std::get<EffectRunnerBase::BeatTiming>(runner->timing());
  EXPECT_EQ(timing.effectiveBeatMultiplier, 24u);
  EXPECT_NEAR(timing.period, 0.5, 1e-6);
}

TEST_F(PatternRunnerTest, ASpeedChangeKeepsCycleAndPhase) {
  auto effect = chaseEffect({{"duration", 4.0}});
  auto runner = runnerFor(effect);
  const double start = runner->clock().baseTime;
  prepare(*runner, start);  // the first speed is only stored
  EXPECT_EQ(runner->clock().baseTime, start);
  speed = 2;
  runner->enqueueModifierChange(static_cast<std::int32_t>(MetaModifier::speed), start + 5);
  prepare(*runner, start + 5);
  EXPECT_DOUBLE_EQ(runner->clock().baseTime, start + 5 - 2 - 0.5);
  EXPECT_DOUBLE_EQ(std::get<EffectRunnerBase::ClockTiming>(runner->timing()).speed, 2);
  // A change below a thousandth only stores the speed.
  speed = 2.0005;
  runner->enqueueModifierChange(static_cast<std::int32_t>(MetaModifier::speed), start + 6);
  prepare(*runner, start + 6);
  EXPECT_DOUBLE_EQ(runner->clock().baseTime, start + 2.5);
}

TEST_F(PatternRunnerTest, AStaticEffectAsksForAnUpdateOncePerMixingTree) {
  speed = 0;
  auto runner = runnerFor(chaseEffect());
  const double start = runner->clock().baseTime;
  prepare(*runner, start);
  EXPECT_TRUE(runner->needsUpdate());
  runner->clearNeedsUpdate();
  prepare(*runner, start + 1);
  EXPECT_FALSE(runner->needsUpdate());
  prepare(*runner, start + 1, 2);
  EXPECT_TRUE(runner->needsUpdate()) << "the first frame of another tree";
}

TEST_F(PatternRunnerTest, ACopyForAnotherSessionContinuesTheRunningApplier) {
  timeOffset = 0;
  auto runner = runnerFor(chaseEffect());
  const double start = runner->clock().baseTime;
  prepare(*runner, start + 1);
  auto copy = std::static_pointer_cast<PatternEffectRunner>(runner->copyForSession(2));
  for (const auto& change : copy->pendingChanges())
    EXPECT_NE(change.kind, EffectRunnerBase::Change::Kind::initialization);
  ASSERT_TRUE(copy->applier());
  copy->setGetModifierValue([](std::int32_t) { return 0.0; });
  // Only time offset makes a chase rebuild.
  copy->enqueueModifierChange(static_cast<std::int32_t>(MetaModifier::timeOffset), start + 1);
  prepare(*copy, start + 1);
  EXPECT_EQ(copy->applierBuildCount(), 1u) << "the time offset rebuilt the taken-over chase";
  EXPECT_EQ(frame(*copy), frame(*runner));
}

TEST_F(PatternRunnerTest, BadEffectsWriteNothingAndLogOnce) {
  struct Case {
    const char* what;
    Feature feature;
    EffectParameters parameters;
    bool buildsApplier;
  };
  const Case cases[] = {
      {"empty values", Feature::intensity, {{"pattern", 1000}, {"values", Array{}}}, false},
      {"colours for an intensity effect",
       Feature::intensity,
       {{"pattern", 1000}, {"values", Array{"red"}}},
       false},
      {"no steps per value", Feature::intensity, {{"values", Array{A}}, {"chaseStepsPerValue", 0}}, false},
      {"unknown pattern", Feature::intensity, {{"pattern", 2000}, {"values", Array{A}}}, false},
      {"feature without pattern", Feature::panTilt, {{"values", Array{A}}}, false},
      {"fill on the beat",
       Feature::intensity,
       {{"pattern", 1100}, {"values", Array{A, B}}, {"beatControlled", true}},
       true},
  };
  for (const auto& c : cases) {
    platform::LogCapture log;
    auto effect = MutableEffect::make(EffectClass::pattern, c.feature, c.parameters);
    effect->setExtent(project.allOf({names[0], names[1], names[2]}));
    auto runner = runnerFor(effect);
    for (int i = 0; i < 3; ++i) prepare(*runner, runner->clock().baseTime + i);
    EXPECT_EQ(runner->applier().has_value(), c.buildsApplier) << c.what;
    // A generator whose preparation fails shows the state it had: here the
    // fill's first step.
    EXPECT_EQ(frame(*runner),
              c.buildsApplier ? (std::vector<double>{B, A, A}) : (std::vector<double>{0, 0, 0}))
        << c.what;
    std::size_t faults = 0;
    for (const auto& record : log.records())
      if (record.level == platform::LogLevel::fault) ++faults;
    EXPECT_EQ(faults, c.buildsApplier ? 2u : 0u) << c.what;
    if (c.buildsApplier) {
      EXPECT_TRUE(
          log.contains("*** Caught error while preparing PatternEffectRunner. This warning appears only "
                       "once per effect."));
      EXPECT_TRUE(log.contains("*** Here's the error: Unexpected timing parameter."));
    }
  }
  // No pixels at all: no applier, nothing written.
  auto empty =
      runnerFor(MutableEffect::make(EffectClass::pattern, Feature::intensity, {{"values", Array{A}}}));
  prepare(*empty, now());
  EXPECT_FALSE(empty->applier());
}

TEST(EffectRunnerFactories, EachClassGetsItsRunnerAndEveryCallANewOne) {
  platform::VirtualScheduler scheduler;
  EffectRunnerEnvironment environment;
  environment.mixingQueue = scheduler.makeSerialQueue(platform::queueLabel(".mixing"));
  environment.scheduler = &scheduler;
  StoredEffectRunnerFactory factory(environment);
  auto pattern = MutableEffect::make(EffectClass::pattern, Feature::intensity, {});
  auto first = factory.makeRunner(pattern, 1);
  auto second = factory.makeRunner(pattern, 1);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->get(), second->get());
  EXPECT_TRUE(dynamic_cast<PatternEffectRunner*>(first->get()));
  EXPECT_TRUE(dynamic_cast<FanningEffectRunner*>(
      factory.makeRunner(MutableEffect::make(EffectClass::fanning, Feature::intensity, {}), 1)->get()));
  EXPECT_TRUE(dynamic_cast<MovementEffectRunner*>(
      factory.makeRunner(MutableEffect::make(EffectClass::movement, Feature::panTilt, {}), 1)->get()));
  EXPECT_TRUE(dynamic_cast<CurveEffectRunner*>(
      factory.makeRunner(MutableEffect::make(EffectClass::curve, Feature::intensity, {}), 1)->get()));
}

}  // namespace pattern_runner_tests
