#include "app/effects/curves/CurveApplier.h"
#include "app/effects/curves/CurveEffectRunner.h"
#include "app/effects/runtime/tests/EffectTestStage.h"

#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "TarnovelBase/WrappedCurve.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Scheduler.h"
#include "tests/support/AllocationMeter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarnovel;
using namespace tarnovel::effect_test;
namespace Files = BuiltInFixtureProfiles;

namespace curve_runner_tests {

// y = x: the value written is the place in the cycle.
Curve ramp() {
  return *Curve::initValidating({{0, 0}, {1, 1}}, {Curve::SegmentType::straight});
}

class CurveEffectTest : public ::testing::Test {
 protected:
  CurveEffectTest() {
    environment.mixingQueue = mixingQueue;
    environment.scheduler = &scheduler;
    environment.currentSessionDocument = [this] { return project.document; };
    environment.beatGrid = [] { return BeatGrid(); };
    project.patch(
        {test::newDMXFixture(Files::kDimmer, "Dim 1", 0), test::newDMXFixture(Files::kDimmer, "Dim 2", 1),
         test::newDMXFixture(Files::kDimmer, "Dim 3", 2), test::newDMXFixture(Files::kMovingHead, "Spot", 10),
         test::newDMXFixture(Files::kRGBPAR, "PAR", 40)});
    for (int i = 0; i < 3; ++i) project.place(dimmers[i], {static_cast<double>(i), 0});
    project.place("Spot", {5, 0});
    project.place("PAR", {6, 0});
  }

  // A fresh container of the fixture, prepared by the body, after the write.
  template <class Prepare>
  std::shared_ptr<IntermediateFPContainer> written(const std::string& name, const CurveApplier& applier,
                                                   const EffectRunnerBase::Timing& timing, double location,
                                                   Prepare prepare) {
    auto spec = project.fixture(name)->spec();
    auto container = IntermediateFPContainer::makeForFixtureSpec(*spec);
    IntermediateFPCNode node(*container, FPCNodeSelector::fixture);
    prepare(node);
    applier.apply(node, timing, *spec, location);
    return container;
  }

  std::shared_ptr<MutableEffect> intensityEffect(EffectParameters more = {}) {
    more["wrappedCurve0"] = platform::ArchiveValue(std::make_shared<WrappedCurve>(ramp()));
    auto effect = MutableEffect::make(EffectClass::curve, Feature::intensity, std::move(more));
    effect->setExtent(project.allOf({dimmers[0], dimmers[1], dimmers[2]}));
    return effect;
  }
  std::shared_ptr<CurveEffectRunner> runnerFor(std::shared_ptr<Effect> effect) {
    auto runner = EffectRunnerBase::make<CurveEffectRunner>(std::move(effect), 1, environment);
    runner->setGetModifierValue([this](std::int32_t modifier) {
      if (modifier == static_cast<std::int32_t>(Modifier::effectSpeed)) return speed;
      if (modifier == static_cast<std::int32_t>(Modifier::beatMultiplier)) return 24.0;
      return 0.0;
    });
    return runner;
  }
  void prepare(CurveEffectRunner& runner, double time, std::int64_t tree = 1) {
    mixingQueue->sync([&] { runner.prepare(tree, 1, time); });
  }
  std::vector<double> intensities(CurveEffectRunner& runner) {
    std::vector<double> result;
    for (const auto& name : dimmers) {
      auto spec = project.fixture(name)->spec();
      auto container = IntermediateFPContainer::makeForFixtureSpec(*spec);
      runner.applyToFixture(*spec, *container);
      result.push_back(
          IntermediateFPCNode(*container, FPCNodeSelector::fixture).intensityPayload().intensity);
    }
    return result;
  }
  void edit(MutableEffect& effect, platform::ArchiveValue value, std::string_view key) {
    setEffectParameter(effect, std::move(value), key);
    scheduler.runUntilIdle();
  }

  const std::string dimmers[3] = {"Dim 1", "Dim 2", "Dim 3"};
  platform::VirtualScheduler scheduler;
  std::shared_ptr<platform::Queue> mixingQueue = scheduler.makeSerialQueue(platform::queueLabel(".mixing"));
  EffectProject project;
  EffectRunnerEnvironment environment;
  double speed = 1;
};

const EffectRunnerBase::Timing kQuarterOfTheCycle = EffectRunnerBase::ClockTiming{2.5, 1, 10, 10};

TEST_F(CurveEffectTest, TheCyclePositionAndTheTimeOffsets) {
  auto applier =
      CurveApplier::make(Feature::intensity, EffectColorModel::hsb, {ramp()}, {0.25}, false, false);
  ASSERT_TRUE(applier);
  struct Case {
    EffectRunnerBase::Timing timing;
    double location;
    double expected;
  };
  const std::vector<Case> cases = {
      {kQuarterOfTheCycle, 0, 0.25},
      {kQuarterOfTheCycle, 1, 0},  // frac(-0.25) = 0.75, 0.25 + 0.75 = 1 -> 0
      {kQuarterOfTheCycle, 2, 0.75},
      {kQuarterOfTheCycle, -2, 0.75},
      {EffectRunnerBase::ClockTiming{12.5, 1, 10, 10}, 0, 0.25},  // not reduced, but fmod reduces
      {EffectRunnerBase::ClockTiming{3, 0, 10, 0}, 0, 0},         // no period
      // Beat timing past the end of its period holds at 1, which is x = 0.
      {EffectRunnerBase::BeatTiming{5, 24, 1, 4, 0.5}, 0, 0},
      {EffectRunnerBase::BeatTiming{4.25, 24, 1, 4, 0.5}, 0, 0.5},
  };
  for (const auto& c : cases) {
    auto container = written("Dim 1", *applier, c.timing, c.location, [](IntermediateFPCNode&) {});
    EXPECT_NEAR(IntermediateFPCNode(*container, FPCNodeSelector::fixture).intensityPayload().intensity,
                c.expected, 1e-12)
        << c.location;
  }
  // The intensity adds to what the node holds, capped at 1.
  auto full = written("Dim 1", *applier, kQuarterOfTheCycle, 2,
                      [](IntermediateFPCNode& node) { node.setIntensityPayload(IntensityPayload{0.8}); });
  EXPECT_EQ(IntermediateFPCNode(*full, FPCNodeSelector::fixture).intensityPayload().intensity, 1);
  // A curve outside 0...1 is cut before it is written.
  auto wild = *Curve::initValidating({{0, -0.5}, {1, 1.5}}, {Curve::SegmentType::straight});
  auto cut = CurveApplier::make(Feature::intensity, EffectColorModel::hsb, {wild}, {0}, false, false);
  std::array<double, kMaxCurveSubfeatures> values{};
  cut->subfeatureValues(0.1, 0, values);
  EXPECT_EQ(values[0], 0);
  cut->subfeatureValues(0.9, 0, values);
  EXPECT_EQ(values[0], 1);
}

TEST_F(CurveEffectTest, WritersOfPanTiltColourAndRangedFeatures) {
  auto spec = project.fixture("Spot")->spec();
  const auto* panTilt = dynamic_cast<const PanTiltSpec*>(spec->featureSpecForFeature(Feature::panTilt));
  ASSERT_TRUE(panTilt);
  const auto pan = panTilt->physicalPanRange();
  const auto tilt = panTilt->physicalTiltRange();
  const auto threeQuarters = *Curve::initValidating({{0, 0.75}, {1, 0.75}}, {Curve::SegmentType::straight});
  auto mirrored = CurveApplier::make(Feature::panTilt, EffectColorModel::hsb, {threeQuarters, ramp()}, {0, 0},
                                     true, false);
  auto container = written("Spot", *mirrored, kQuarterOfTheCycle, -1, [](IntermediateFPCNode& node) {
    PanTiltPayload payload;
    payload.panAngle = 0.1;
    payload.infinitePanSpeed = 0.3;
    node.setPanTiltPayload(payload);
  });
  const auto payload = IntermediateFPCNode(*container, FPCNodeSelector::fixture).panTiltPayload();
  EXPECT_NEAR(payload.panAngle, -(pan.lowerBound + 0.75 * (pan.upperBound - pan.lowerBound)) + 0.1, 1e-12);
  EXPECT_NEAR(payload.tiltAngle, tilt.lowerBound + 0.25 * (tilt.upperBound - tilt.lowerBound), 1e-12);
  EXPECT_EQ(payload.infinitePanSpeed, 0.3);

  // CMY 0, 0, 0 is white, written in RGB on an RGB PAR; levels cut at 1.
  std::vector<Curve> zeros(8, *Curve::initValidating({{0, 0}, {1, 0}}, {Curve::SegmentType::straight}));
  zeros[5] = threeQuarters;
  auto cmy = CurveApplier::make(Feature::color, EffectColorModel::cmy, zeros, std::vector<double>(8, 0),
                                false, false);
  auto par = written("PAR", *cmy, kQuarterOfTheCycle, 0, [](IntermediateFPCNode&) {});
  const auto color = IntermediateFPCNode(*par, FPCNodeSelector::fixture).colorPayload();
  EXPECT_EQ(color.color, ComponentColor::white());
  EXPECT_EQ(color.amber, 0.75);

  // Focus over the spec's range, added to the current value and capped.
  ASSERT_TRUE(spec->featureSpecForFeature(Feature::focus));
  {
    auto half = *Curve::initValidating({{0, 0.5}, {1, 0.5}}, {Curve::SegmentType::straight});
    auto focus = CurveApplier::make(Feature::focus, EffectColorModel::hsb, {half}, {0}, false, false);
    auto once = written("Spot", *focus, kQuarterOfTheCycle, 0, [](IntermediateFPCNode&) {});
    const double first = IntermediateFPCNode(*once, FPCNodeSelector::fixture).focusPayload().focus;
    auto twice = written("Spot", *focus, kQuarterOfTheCycle, 0, [&](IntermediateFPCNode& node) {
      node.setFocusPayload(FocusPayload{first * 4 + 1});
    });
    EXPECT_LE(IntermediateFPCNode(*twice, FPCNodeSelector::fixture).focusPayload().focus, first * 4 + 1);
    EXPECT_GT(first, 0);
  }

  // A custom curve on a fixture without that feature writes nothing; a
  // feature without a writer has no applier.
  auto custom =
      CurveApplier::make(Feature::custom("customHaze"), EffectColorModel::hsb, {ramp()}, {0}, false, false);
  ASSERT_TRUE(custom);
  auto untouched = written("Dim 1", *custom, kQuarterOfTheCycle, 0, [](IntermediateFPCNode&) {});
  EXPECT_EQ(IntermediateFPCNode(*untouched, FPCNodeSelector::fixture).intensityPayload().intensity, 0);
  auto gobo = CurveApplier::make(Feature::goboWheel0, EffectColorModel::hsb, {ramp()}, {0}, false, false);
  ASSERT_FALSE(gobo);
  EXPECT_EQ(gobo.error().text(), "Feature \"GoboWheel0\" is not supported.");
}

TEST_F(CurveEffectTest, TheRunnerSpreadsTheCurveOverThePixelsOnTheClock) {
  auto effect = intensityEffect({{"shift0", 1.0 / 3}});
  auto runner = runnerFor(effect);
  const double start = runner->clock().baseTime;
  prepare(*runner, start + 2.5);
  ASSERT_TRUE(runner->applier());
  auto values = intensities(*runner);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_NEAR(values[0], 0.25, 1e-12);
  EXPECT_NEAR(values[1], 0.25 + 2.0 / 3, 1e-12);
  EXPECT_NEAR(values[2], 0.25 + 1.0 / 3, 1e-12);

  // A time offset edit rebuilds without a restart.
  edit(*effect, 0.0, "shift0");
  prepare(*runner, start + 2.5);
  EXPECT_EQ(runner->applierBuildCount(), 2u);
  EXPECT_EQ(runner->clock().baseTime, start);
  for (double v : intensities(*runner)) EXPECT_NEAR(v, 0.25, 1e-12);

  // Speed 2 halfway through the cycle keeps the phase: the start moves to t - 2.5.
  speed = 2;
  mixingQueue->sync(
      [&] { runner->enqueueModifierChange(static_cast<std::int32_t>(MetaModifier::speed), start + 5); });
  prepare(*runner, start + 5);
  EXPECT_DOUBLE_EQ(runner->clock().baseTime, start + 2.5);
  for (double v : intensities(*runner)) EXPECT_NEAR(v, 0.5, 1e-12);

  // "duration" keeps the place; "beatMultiplier" restarts at the frame.
  edit(*effect, 20.0, "duration");
  prepare(*runner, start + 5);
  for (double v : intensities(*runner)) EXPECT_NEAR(v, 0.5, 1e-12);
  edit(*effect, 48, "beatMultiplier");
  prepare(*runner, start + 6);
  EXPECT_EQ(runner->clock().baseTime, start + 6);
}

TEST_F(CurveEffectTest, StillEffectsBadCurvesAndFeaturesWithoutWriters) {
  speed = 0;
  auto still = runnerFor(intensityEffect());
  const double start = still->clock().baseTime;
  const std::vector<std::pair<std::int64_t, bool>> frames = {{1, true}, {1, false}, {3, true}, {3, false}};
  for (const auto& [tree, expected] : frames) {
    still->clearNeedsUpdate();
    prepare(*still, start + 1, tree);
    EXPECT_EQ(still->needsUpdate(), expected) << tree;
  }

  // A stored value that is not a curve plays the default sine.
  auto damaged = intensityEffect();
  damaged->setParameters({{"wrappedCurve0", platform::ArchiveValue("not a curve")}});
  auto runner = runnerFor(damaged);
  prepare(*runner, start);
  ASSERT_TRUE(runner->applier());
  EXPECT_EQ(runner->applier()->curves[0], Curve::sine());

  // Colour reads eight curves, pan/tilt two, a wheel gets no applier.
  auto color = runnerFor(MutableEffect::make(EffectClass::curve, Feature::color, {}));
  prepare(*color, start);
  ASSERT_TRUE(color->applier());
  EXPECT_EQ(color->applier()->curves.size(), 8u);
  auto gobo = runnerFor(MutableEffect::make(EffectClass::curve, Feature::goboWheel0, {}));
  prepare(*gobo, start);
  EXPECT_FALSE(gobo->applier());
}

TEST_F(CurveEffectTest, TheFrameWalkAllocatesNothing) {
  auto effect = MutableEffect::make(EffectClass::curve, Feature::color, {{"shift0", 0.1}});
  effect->setExtent(project.allOf({"PAR"}));
  auto runner = runnerFor(effect);
  prepare(*runner, runner->clock().baseTime + 1.7);
  ASSERT_TRUE(runner->applier());
  auto spec = project.fixture("PAR")->spec();
  auto container = IntermediateFPContainer::makeForFixtureSpec(*spec);
  {
    test::PeakAllocation peak;
    for (int frame = 0; frame < 100; ++frame) runner->applyToFixture(*spec, *container);
    if (test::allocationsAreMetered()) EXPECT_EQ(peak.bytes(), 0u);
  }
  // The default sines at 0.17 of the cycle: a lit, non-grey colour.
  EXPECT_NE(IntermediateFPCNode(*container, FPCNodeSelector::fixture).colorPayload().color,
            ComponentColor::black());
}

}  // namespace curve_runner_tests
