// Fixture refs, the keeper, the segments an edit addresses, and how the
// manager makes, orders and refreshes the aggregators.

#include "FPAggregators/FixtureRefs.h"
#include "FPAggregators/IntensityAggregator.h"
#include "FPAggregators/tests/AggregatorTestRig.h"
#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"
#include "platform/notify/NotificationCenter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarnovel {
namespace fixture_refs_tests {

using namespace test::project_fixtures;
using test::HeadlessProject;

platform::IndexSet range(std::uint64_t first, std::uint64_t count) {
  return platform::IndexSet(platform::IndexRange{first, count});
}

TEST(FixtureRefs, KeeperCollapsesRefsOfOneFixtureAndEmpties) {
  HeadlessProject project;
  FixtureRef first{project.specs[spot], project.overrides->container(project.fixtures[spot]->uuid())};
  FixtureRef other{project.specs[spot], project.defaults->container(project.fixtures[spot]->uuid())};
  EXPECT_EQ(first, other) << "refs compare by fixture";
  FixtureRefsKeeper& keeper = FixtureRefsKeeper::shared();
  keeper.setSelectedFixtureRefs({first, other});
  ASSERT_EQ(keeper.selectedFixtureRefs().size(), 1u);
  EXPECT_EQ(keeper.selectedFixtureRefs()[0].overrides, first.overrides) << "the first ref wins";
  EXPECT_EQ(keeper.selectedFixtureRefsInPatchingOrder().size(), 2u);
  // A spec without fixture ID cannot be found in any store: left out.
  auto anonymous = std::make_shared<test::FakeFixtureSpec>(
      test::FakeFixtureSpecOptions{.features = {StandardFeature::intensity}});
  keeper.setSelectedFixtureRefs({FixtureRef{anonymous, first.overrides}, first});
  ASSERT_EQ(keeper.selectedFixtureRefs().size(), 1u);
  EXPECT_EQ(keeper.selectedFixtureRefsInPatchingOrder().size(), 1u);
  keeper.setSelectedFixtureRefs({});
  EXPECT_TRUE(keeper.selectedFixtureRefs().empty());
  EXPECT_TRUE(keeper.selectedFixtureRefsInPatchingOrder().empty());
}

TEST(FixtureRefs, FixtureWithoutOverridesContainerIsNotPublished) {
  HeadlessProject project;
  project.overrides->matchFixtures({project.fixtures[dimmer]->uuid()});
  project.select({dimmer, spot});
  ASSERT_EQ(FixtureRefsKeeper::shared().selectedFixtureRefs().size(), 1u);
  EXPECT_EQ(FixtureRefsKeeper::shared().selectedFixtureRefs()[0].fixtureID(),
            project.fixtures[dimmer]->uuid());
  EXPECT_FALSE(project.aggregator(Feature::zoom)->supportsFeature());
}

TEST(FixtureRefs, SelectedSegmentsFollowTheBeamSelectionByBeamGroup) {
  HeadlessProject project;
  project.select({pixelBar, rgbPar});
  const FixtureRef bar = FixtureRefsKeeper::shared().selectedFixtureRefs()[0];
  const FixtureRef par = FixtureRefsKeeper::shared().selectedFixtureRefs()[1];
  const platform::UUID barID = project.fixtures[pixelBar]->uuid();

  EXPECT_EQ(selectedSegments(bar, Feature::color), range(0, 8)) << "no beam selected anywhere";
  EXPECT_EQ(selectedSegments(bar, Feature::zoom), platform::IndexSet()) << "a feature the fixture lacks";
  project.selection->setSelectedBeams(range(2, 2), barID);
  EXPECT_EQ(selectedSegments(bar, Feature::color), range(2, 2));
  // The master dimmer is one group over every pixel.
  EXPECT_EQ(selectedSegments(bar, Feature::intensity), range(0, 8));
  EXPECT_EQ(selectedSegments(par, Feature::intensity), platform::IndexSet())
      << "beams selected elsewhere only";

  FPAggregator::setFixtureSelectionKeeper(nullptr);
  EXPECT_EQ(selectedSegments(bar, Feature::color), platform::IndexSet()) << "no selection keeper";
}

// ---- The manager

std::vector<std::string> classesAndFeatures() {
  std::vector<std::string> rows;
  for (const auto& aggregator : FPAggregator::allAggregators())
    rows.push_back(std::string(aggregator->runtimeClassName()) + " " +
                   (aggregator->feature().isCustom() ? "custom" : aggregator->zqFeature()));
  return rows;
}

TEST(AggregatorsManager, OneAggregatorPerFeatureFoundByRuntimeName) {
  test::AggregatorRig rig;
  rig.add(BuiltInFixtureProfiles::kFogMachine, 1);
  rig.add(BuiltInFixtureProfiles::kFogMachine, 1);
  rig.add(BuiltInFixtureProfiles::kMovingHead, 0);
  rig.setUp();
  // Lamp and command have no class, nor (in this module) the wheels,
  // pan/tilt and frost.
  EXPECT_EQ(
      classesAndFeatures(),
      (std::vector<std::string>{"ZQIntensityAggregator Intensity", "ZQShutterAggregator Shutter",
                                "ZQFocusAggregator Focus", "ZQZoomAggregator Zoom", "ZQFogAggregator Fog",
                                "ZQCustomAggregator custom", "ZQCustomAggregator custom"}));
  EXPECT_EQ(FPAggregator::runtimeClassNameForFeature(Feature::colorWheel2), "ZQColorWheelAggregator");
  EXPECT_FALSE(FPAggregator::findAggregator(Feature::command));
  // Two fog machines share one fan aggregator.
  auto fan = std::dynamic_pointer_cast<CustomAggregator>(
      FPAggregator::findAggregator(rig.specs[0]->customSpecAtIndex(0).feature()));
  ASSERT_TRUE(fan);
  EXPECT_EQ(&fan->customSpec(), &rig.specs[0]->customSpecAtIndex(0));
  EXPECT_EQ(FPAggregator::aggregatorForFeature("Zoom"), FPAggregator::findAggregator(Feature::zoom));
  EXPECT_EQ(FPAggregator::aggregatorForFeature(fan->zqFeature()), fan);
  EXPECT_FALSE(FPAggregator::aggregatorForFeature("Zooming"));
  EXPECT_EQ(FPAggregator::findAggregator(Feature::zoom)->description(),
            "[ZQZoomAggregator: Zoom (session 7)]");
}

TEST(AggregatorsManager, SetUpPostsOnceEachInOrderAndResetKeepsTheSessionID) {
  test::AggregatorRig rig;
  rig.add(BuiltInFixtureProfiles::kDimmer, 0);
  rig.setUp();
  std::vector<std::string> posted;
  auto& center = platform::NotificationCenter::defaultCenter();
  auto record = [&](std::string_view name) {
    return center.addObserver(std::string(name), FPAggregator::classObject(),
                              [&](const platform::Notification& n) { posted.push_back(n.name); });
  };
  auto a = record(FPAggregator::aggregatorsDidChangeNotification);
  auto b = record(FPAggregator::aggregatorsSelectedFixturesDidChangeNotification);
  auto c = record(FPAggregator::aggregatorValuesDidChangeNotification);
  auto before = FPAggregator::findAggregator(Feature::intensity);

  rig.sessionID = 8;
  FPAggregator::setUpAggregators(rig.specs, rig.creationInfo());
  EXPECT_EQ(posted,
            (std::vector<std::string>{"aggregatorValuesDidChange", "aggregatorsDidChange",
                                      "aggregatorValuesDidChange", "aggregatorsSelectedFixturesDidChange"}));
  EXPECT_NE(FPAggregator::findAggregator(Feature::intensity), before)
      << "a new session makes new aggregators";

  posted.clear();
  FPAggregator::resetAggregators();
  EXPECT_EQ(posted, std::vector<std::string>{"aggregatorsDidChange"});
  EXPECT_TRUE(FPAggregator::allAggregators().empty());
  EXPECT_FALSE(FPAggregator::findAggregator(Feature::intensity));
  EXPECT_EQ(FPAggregatorsManager::shared().currentSessionID(), 8u);

  // Overrides changes of features without an aggregator post nothing.
  posted.clear();
  FPAggregatorsManager::shared().handleOverridesChange(
      {OverridesNotifier::Change::Kind::overridesChanged, {Feature::lamp, Feature::intensity}});
  EXPECT_TRUE(posted.empty());
}

TEST(AggregatorsManager, APaneFailingWhileItRebuildsDoesNotStopTheSetUp) {
  test::AggregatorRig rig;
  rig.add(BuiltInFixtureProfiles::kDimmer, 0);
  auto& center = platform::NotificationCenter::defaultCenter();
  auto failing = center.addObserver(std::string(FPAggregator::aggregatorsDidChangeNotification),
                                    FPAggregator::classObject(),
                                    [](const platform::Notification&) { throw std::runtime_error("pane"); });
  int selectionPosts = 0;
  auto selection = center.addObserver(
      std::string(FPAggregator::aggregatorsSelectedFixturesDidChangeNotification),
      FPAggregator::classObject(), [&](const platform::Notification&) { ++selectionPosts; });
  rig.setUp();
  EXPECT_EQ(selectionPosts, 1);
  EXPECT_TRUE(FPAggregator::findAggregator(Feature::intensity));
}

TEST(AggregatorsManager, BeamSelectionRecomputesOnlyPerBeamFeatures) {
  HeadlessProject project;
  project.select({pixelBar, spot});
  std::vector<std::string> features;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      std::string(FPAggregator::aggregatorValuesDidChangeNotification), FPAggregator::classObject(),
      [&](const platform::Notification& n) { features.push_back(*n.value<std::string>("Feature")); });
  project.selection->setSelectedBeams(range(0, 1), project.fixtures[pixelBar]->uuid());
  // Zoom, focus and the custom features of the spot are left alone.
  EXPECT_EQ(features, (std::vector<std::string>{"Intensity", "Color", "Shutter"}));
}

TEST(AggregatorsManager, ReferenceFixtureUnchangedDoesNotRecompute) {
  HeadlessProject project;
  project.select({spot});
  auto zoom = project.aggregator(Feature::zoom);
  int recomputations = 0;
  zoom->willChange().addObserver([&](const FPAggregator*) { ++recomputations; });
  zoom->setReferenceFixture(project.fixtures[spot]->uuid(), std::nullopt);
  zoom->setReferenceFixture(project.fixtures[spot]->uuid(), std::nullopt);
  EXPECT_EQ(recomputations, 1);
}

TEST(Aggregators, EmptySelectionSummaryAndStops) {
  HeadlessProject project;
  project.select({spot});
  auto zoom = project.aggregator(Feature::zoom);
  auto stops = zoom->defaultFanningStops(std::nullopt);
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(std::any_cast<double>(stops[0]), 12.0);
  EXPECT_EQ(std::any_cast<double>(stops[1]), 32.0);
  EXPECT_EQ(zoom->copySourceFixtureID(), project.fixtures[spot]->uuid());
  EXPECT_EQ(zoom->changeMode(), 0) << "a key never written means absolute";

  project.select({dimmer});
  EXPECT_FALSE(zoom->supportsFeature());
  EXPECT_EQ(zoom->definedState(), 0);
  EXPECT_FALSE(zoom->effects());
  EXPECT_FALSE(zoom->copySourceFixtureID());
  EXPECT_EQ(
      std::any_cast<double>(project.aggregator(Feature::intensity)->defaultFanningStops(std::nullopt)[1]),
      1.0);
  project.select({});
  EXPECT_EQ(project.aggregator<IntensityAggregator>(Feature::intensity)->currentIntensity(), 0.0);
}

TEST(Aggregators, CurrentIntensityReadsThePreviewStates) {
  HeadlessProject project;
  project.select({dimmer, rgbPar});
  auto intensity = project.aggregator<IntensityAggregator>(Feature::intensity);
  project.preview->stateAtIndex(dimmer).node(FPCNodeSelector::segment(0)).setIntensityPayload({0.7});
  project.preview->stateAtIndex(rgbPar).node(FPCNodeSelector::segment(0)).setIntensityPayload({0.4});
  EXPECT_DOUBLE_EQ(intensity->currentIntensity(), 0.4);
}

}  // namespace fixture_refs_tests
}  // namespace tarnovel
