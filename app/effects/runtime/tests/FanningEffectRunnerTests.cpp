#include "app/effects/runtime/FanningEffectRunner.h"
#include "app/effects/runtime/tests/EffectTestStage.h"

#include "FixtureSpecs/FixtureSpec.h"
#include "TarnovelBase/ZQExtendedColor.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Scheduler.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::effect_test;
namespace Files = BuiltInFixtureProfiles;

namespace fanning_runner_tests {

using Dictionary = platform::ArchiveValue::Dictionary;

std::vector<FanningStop<double>> stops(std::initializer_list<std::pair<std::int64_t, double>> entries) {
  std::vector<FanningStop<double>> result;
  for (auto [index, value] : entries) result.push_back({index, value});
  return result;
}

TEST(FanningValues, InterpolationFollowsPositionsAndEndsRepeatTheirStop) {
  struct Case {
    const char* what;
    std::vector<FanningStop<double>> stops;
    std::vector<double> locations;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"even spacing", stops({{0, 0.0}, {2, 1.0}}), {0, 1, 2}, {0, 0.5, 1}},
      {"by position, not rank", stops({{0, 0.0}, {2, 1.0}}), {0, 0.5, 2}, {0, 0.25, 1}},
      {"one stop everywhere", stops({{1, 0.7}}), {0, 1, 2, 3}, {0.7, 0.7, 0.7, 0.7}},
      {"every stop past the groups: the first alone", stops({{5, 1.0}, {7, 0.0}}), {0, 1, 2}, {1, 1, 1}},
      {"a negative stop is never reached", stops({{-1, 0.2}, {1, 0.8}}), {0, 1, 2}, {0.2, 0.2, 0.2}},
      {"a stop past the groups is left out", stops({{0, 0.0}, {1, 0.4}, {9, 1.0}}), {0, 1, 2}, {0, 0.4, 0.4}},
      {"no stops", {}, {0, 1}, {}},
      {"no groups", stops({{0, 1.0}}), {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(fanningPixelGroupValues(c.stops, c.locations), c.expected) << c.what;

  // Colours blend; positions interpolate both angles.
  std::vector<FanningStop<ExtendedComponentColor>> colours{
      {0, ExtendedComponentColor(ComponentColor::rgb(1, 0, 0))},
      {2, ExtendedComponentColor(ComponentColor::rgb(0, 0, 1))}};
  auto blended = fanningPixelGroupValues(colours, {0, 1, 2});
  ASSERT_EQ(blended.size(), 3u);
  EXPECT_EQ(blended[1].componentColor, ComponentColor::rgb(0.5, 0, 0.5));
  std::vector<FanningStop<FixturePosition>> positions{{0, {-90, 10}}, {2, {90, 50}}};
  EXPECT_EQ(fanningPixelGroupValues(positions, {0, 0.25, 1})[1], (FixturePosition{-45, 20}));
}

TEST(FanningValues, AppliersByFeatureAndBadValues) {
  EXPECT_EQ(fanningApplierType(Feature::custom("customHaze")).value(), FanningApplierType::custom);
  EXPECT_EQ(fanningApplierType(Feature::fog).value(), FanningApplierType::fog);
  auto shutter = fanningApplierType(Feature::shutter);
  ASSERT_FALSE(shutter);
  EXPECT_EQ(shutter.error().text(), "Feature \"Shutter\" is not supported.");

  auto bad = makeFanningApplier(Feature::intensity, {{0, platform::ArchiveValue("bright")}}, {0}, false,
                                false, FanningApplierType::intensity);
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().text()->starts_with("IntensityFanningApplier encountered bad value type "));
  auto colourGivenNumber =
      makeFanningApplier(Feature::color, {{0, 0.5}}, {0}, false, false, FanningApplierType::color);
  EXPECT_FALSE(colourGivenNumber);
}

// Three dimmers and a moving head in a row on a virtual clock.
class FanningRunnerTest : public ::testing::Test {
 protected:
  FanningRunnerTest() {
    environment.mixingQueue = mixingQueue;
    environment.scheduler = &scheduler;
    environment.currentSessionDocument = [this] { return project.document; };
    environment.beatGrid = [] { return BeatGrid(); };
    project.patch(
        {test::newDMXFixture(Files::kDimmer, "Dim 1", 0), test::newDMXFixture(Files::kDimmer, "Dim 2", 1),
         test::newDMXFixture(Files::kDimmer, "Dim 3", 2), test::newDMXFixture(Files::kRGBPAR, "PAR", 10),
         test::newDMXFixture(Files::kMovingHead, "Spot", 100)});
    for (int i = 0; i < 3; ++i) project.place(dimmers[i], {static_cast<double>(i), 0});
    project.place("PAR", {3, 0});
  }

  std::shared_ptr<FanningEffectRunner> runnerFor(const Feature& feature, EffectParameters parameters,
                                                 std::vector<std::string> names) {
    auto effect = MutableEffect::make(EffectClass::fanning, feature, std::move(parameters));
    effect->setExtent(project.allOf(names));
    lastEffect = effect;
    return EffectRunnerBase::make<FanningEffectRunner>(effect, 1, environment);
  }
  void prepare(FanningEffectRunner& runner, std::int64_t tree = 1) {
    mixingQueue->sync([&] { runner.prepare(tree, 1, now()); });
  }
  IntermediateFPCNode written(FanningEffectRunner& runner, const std::string& name) {
    auto spec = project.fixture(name)->spec();
    containers.push_back(IntermediateFPContainer::makeForFixtureSpec(*spec));
    runner.applyToFixture(*spec, *containers.back());
    return IntermediateFPCNode(*containers.back(), FPCNodeSelector::fixture);
  }
  std::vector<double> intensities(FanningEffectRunner& runner) {
    std::vector<double> result;
    for (const auto& name : dimmers) result.push_back(written(runner, name).intensityPayload().intensity);
    return result;
  }
  double now() const { return scheduler.wallNow().timeIntervalSinceReferenceDate; }

  const std::string dimmers[3] = {"Dim 1", "Dim 2", "Dim 3"};
  platform::VirtualScheduler scheduler;
  std::shared_ptr<platform::Queue> mixingQueue = scheduler.makeSerialQueue(platform::queueLabel(".mixing"));
  EffectProject project;
  EffectRunnerEnvironment environment;
  std::shared_ptr<MutableEffect> lastEffect;
  std::vector<std::shared_ptr<IntermediateFPContainer>> containers;
};

TEST_F(FanningRunnerTest, IntensityFanIsComputedOncePerChangeAndTree) {
  auto runner =
      runnerFor(Feature::intensity, {{"stops", Dictionary{{std::int64_t{0}, 0.0}, {std::int64_t{2}, 1.0}}}},
                {dimmers[0], dimmers[1], dimmers[2]});
  prepare(*runner);
  EXPECT_EQ(intensities(*runner), (std::vector<double>{0, 0.5, 1}));
  EXPECT_TRUE(runner->needsUpdate());
  runner->clearNeedsUpdate();
  prepare(*runner);
  EXPECT_FALSE(runner->needsUpdate()) << "no motion, no change";
  prepare(*runner, 2);
  EXPECT_TRUE(runner->needsUpdate()) << "another tree computes once";
  runner->clearNeedsUpdate();

  setEffectParameter(*lastEffect, platform::ArchiveValue(Dictionary{{std::int64_t{1}, 0.3}}), "stops");
  scheduler.runUntilIdle();
  prepare(*runner);
  EXPECT_TRUE(runner->needsUpdate());
  EXPECT_EQ(intensities(*runner), (std::vector<double>{0.3, 0.3, 0.3}));
}

TEST_F(FanningRunnerTest, BadStopsWriteNothing) {
  const std::pair<const char*, platform::ArchiveValue> cases[] = {
      {"text keys", Dictionary{{std::string("first"), 1.0}}},
      {"not a dictionary", platform::ArchiveValue::Array{1.0}},
      {"a value of the wrong type", Dictionary{{std::int64_t{0}, "full"}}},
  };
  for (const auto& [what, stops] : cases) {
    auto runner = runnerFor(Feature::intensity, {{"stops", stops}}, {dimmers[0], dimmers[1], dimmers[2]});
    prepare(*runner);
    EXPECT_EQ(intensities(*runner), (std::vector<double>{0, 0, 0})) << what;
  }
  auto empty = runnerFor(Feature::intensity, {{"stops", Dictionary{{std::int64_t{0}, 1.0}}}}, {});
  prepare(*empty);
  ASSERT_TRUE(empty->applier());
  EXPECT_TRUE(empty->applier()->pixelGroupLocations.empty());
}

TEST_F(FanningRunnerTest, ColourFanWritesTheFixturesColourModel) {
  auto red = ExtendedComponentColor(ComponentColor::hsb(0, 1, 1), 0.4).makeZQExtendedColor();
  auto runner = runnerFor(Feature::color,
                          {{"stops", Dictionary{{std::int64_t{0}, platform::ArchiveValue(red)}}}}, {"PAR"});
  prepare(*runner);
  auto payload = written(*runner, "PAR").colorPayload();
  EXPECT_EQ(payload.color, ComponentColor::rgb(1, 0, 0));
  EXPECT_EQ(payload.coolWhite, 0.4);

  // A fixture without colour keeps the extra levels but gets black.
  auto blank = effectColorPayload(ExtendedComponentColor(ComponentColor::hsb(0, 1, 1), 0.4),
                                  *project.fixture("Dim 1")->spec());
  EXPECT_EQ(blank.color, ComponentColor::rgb(0, 0, 0));
  EXPECT_EQ(blank.coolWhite, 0.4);
}

TEST_F(FanningRunnerTest, PanTiltMirrorsOnTheNegativeSideAndCustomNeedsItsFeature) {
  auto spec = project.fixture("Spot")->spec();
  for (auto [pan, tilt, expected] :
       {std::tuple{true, false, FixturePosition{-90, 30}}, std::tuple{true, true, FixturePosition{-90, -30}},
        std::tuple{false, false, FixturePosition{90, 30}}}) {
    auto applier =
        makeFanningApplier(Feature::panTilt,
                           {{0, platform::ArchiveValue(FixturePosition{0, 0}.makeZQFixturePosition())},
                            {1, platform::ArchiveValue(FixturePosition{90, 30}.makeZQFixturePosition())}},
                           {0, 1}, pan, tilt, FanningApplierType::panTilt);
    ASSERT_TRUE(applier);
    applier->updatePixelGroupValues();
    auto container = IntermediateFPContainer::makeForFixtureSpec(*spec);
    IntermediateFPCNode node(*container, FPCNodeSelector::fixture);
    applier->apply(FPCNodeSelector::fixture, node, *spec, -1);
    EXPECT_EQ(node.panTiltPayload().position(), expected) << pan << tilt;
    applier->apply(FPCNodeSelector::fixture, node, *spec, 1);
    EXPECT_EQ(node.panTiltPayload().position(), (FixturePosition{90, 30})) << "the positive side as it is";
  }

  // A custom fan on fixtures without that custom feature writes nothing.
  auto custom = makeFanningApplier(Feature::custom("customHaze"), {{0, 0.6}}, {0}, false, false,
                                   FanningApplierType::custom);
  ASSERT_TRUE(custom);
  custom->updatePixelGroupValues();
  EXPECT_EQ(custom->valueCount(), 1u);
  auto container = IntermediateFPContainer::makeForFixtureSpec(*spec);
  IntermediateFPCNode node(*container, FPCNodeSelector::fixture);
  const auto before = node.customPayload("customHaze", *spec);
  custom->apply(FPCNodeSelector::fixture, node, *spec, 0);
  EXPECT_EQ(node.customPayload("customHaze", *spec), before);
}

}  // namespace fanning_runner_tests
