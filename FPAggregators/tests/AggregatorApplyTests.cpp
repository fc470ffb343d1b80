// Edits through the aggregators: absolute and relative applies reach the
// overrides, each undone and redone as one step; locked overrides and
// running effects leave the store alone; the summary follows once per turn.

#include "FPAggregators/CustomAggregator.h"
#include "FPAggregators/IntensityAggregator.h"
#include "FPAggregators/OnOffAggregator.h"
#include "FPAggregators/SingleValueAggregators.h"
#include "FPAggregators/tests/AggregatorTestRig.h"
#include "TarnovelBase/SharedEnumerations.h"
#include "platform/notify/NotificationCenter.h"

#include <gtest/gtest.h>

#include <map>

namespace tarnovel {
namespace aggregator_apply_tests {

using namespace test::project_fixtures;
using test::HeadlessProject;

constexpr auto kOpen = static_cast<std::int8_t>(ShutterState::open);
constexpr auto kStrobe = static_cast<std::int8_t>(ShutterState::strobe);
constexpr auto kClosed = static_cast<std::int8_t>(ShutterState::closed);

// The project with the values of a loaded project (no undo).
struct ApplyProject : HeadlessProject {
  ApplyProject() {
    undoManager.disableUndoRegistration();
    define(dimmer, Feature::intensity, [](auto& node) { node.setIntensityPayload({0.8}); });
    define(rgbPar, Feature::intensity, [](auto& node) { node.setIntensityPayload({0.3}); });
    define(spot, Feature::focus, [](auto& node) { node.setFocusPayload({0.25}); });
    define(spot, Feature::zoom, [](auto& node) { node.setZoomPayload({20}); });
    define(spot2, Feature::zoom, [](auto& node) { node.setZoomPayload({14}); });
    undoManager.enableUndoRegistration();
    turn();
  }
  template <class Write>
  void define(std::size_t fixture, const Feature& feature, Write write) {
    container(fixture).setDefined(true, feature);
    auto fixtureNode = node(fixture);
    write(fixtureNode);
  }
  bool defines(std::size_t fixture, const Feature& feature) const {
    return container(fixture).featureIsDefined(feature);
  }
  double zoom(std::size_t fixture) const { return node(fixture).zoomPayload().zoomAngle; }
  double focus(std::size_t fixture) const { return node(fixture).focusPayload().focus; }
  double intensity(std::size_t fixture) const { return node(fixture).intensityPayload().intensity; }
  std::int8_t shutter(std::size_t fixture) const { return node(fixture).shutterPayload().shutterState; }
  // Undoes and redoes the last edit, checking the state before and after.
  template <class State>
  void expectUndoRedo(State state, const decltype(state())& before, const decltype(state())& after) {
    EXPECT_EQ(state(), after);
    undoManager.undo();
    turn();
    EXPECT_EQ(state(), before) << "after undo";
    undoManager.redo();
    turn();
    EXPECT_EQ(state(), after) << "after redo";
  }
};

TEST(AggregatorApply, ZoomAbsoluteThenRelativeStepKeepsOffsetsAndUndoes) {
  ApplyProject project;
  project.select({spot, spot2});
  auto zoom = project.aggregator<ZoomAggregator>(Feature::zoom);
  auto zooms = [&] { return std::pair(project.zoom(spot), project.zoom(spot2)); };

  project.edit([&] { zoom->applyZoomAngle(25); });
  project.expectUndoRedo(zooms, {20.0, 14.0}, {25.0, 25.0});
  project.undoManager.undo();
  project.turn();
  EXPECT_EQ(zoom->zoomAngle(), 14);

  // One relative step moves both by the difference to the summary (14).
  project.setChangeMode(*zoom, 1);
  project.edit([&] { zoom->applyZoomAngle(17); });
  EXPECT_FALSE(zoom->isWithinRelativeChanges());
  project.expectUndoRedo(zooms, {20.0, 14.0}, {23.0, 17.0});
  EXPECT_EQ(zoom->zoomAngle(), 17);
}

TEST(AggregatorApply, RelativeStepFromReferenceFixtureAndNewlyDefinedMiddle) {
  ApplyProject project;
  project.select({spot, spot2});
  auto focus = project.aggregator<FocusAggregator>(Feature::focus);
  project.setChangeMode(*focus, 1);
  focus->setReferenceFixture(project.fixtures[spot]->uuid(), std::nullopt);
  EXPECT_EQ(focus->focus(), 0.25);

  // spot2 is defined in the middle of its range (0.5) before the step of 0.1.
  project.edit([&] { focus->applyFocus(0.35); });
  EXPECT_DOUBLE_EQ(project.focus(spot), 0.35);
  EXPECT_DOUBLE_EQ(project.focus(spot2), 0.6);
  project.undoManager.undo();
  project.turn();
  EXPECT_FALSE(project.defines(spot2, Feature::focus));
  EXPECT_EQ(project.focus(spot), 0.25);
}

TEST(AggregatorApply, GestureComputesEveryStepFromItsStart) {
  ApplyProject project;
  project.select({spot, spot2});
  auto zoom = project.aggregator<ZoomAggregator>(Feature::zoom);
  project.setChangeMode(*zoom, 1);
  zoom->beginRelativeChanges();
  for (double step : {15.0, 18.0, 16.0}) project.edit([&] { zoom->applyZoomAngle(step); });
  zoom->endRelativeChanges();
  EXPECT_EQ(project.zoom(spot), 22);
  EXPECT_EQ(project.zoom(spot2), 16);
}

TEST(AggregatorApply, FogAndIrisAreAbsolute) {
  ApplyProject project;
  project.select({fogMachine, lampBox});
  auto fog = project.aggregator<FogAggregator>(Feature::fog);
  auto iris = project.aggregator<IrisAggregator>(Feature::iris);
  // Relative mode means nothing to fog.
  project.setChangeMode(*fog, 1);
  EXPECT_FALSE(fog->supportsRelativeChanges());
  project.edit([&] { fog->applyFogAmount(0.7); });
  project.expectUndoRedo(
      [&] {
        return std::pair(project.defines(fogMachine, Feature::fog),
                         project.node(fogMachine).fogPayload().fogAmount);
      },
      {false, 0.0}, {true, 0.7});
  project.edit([&] { iris->applyIrisSize(0.4); });
  EXPECT_DOUBLE_EQ(project.node(lampBox).irisPayload().irisSize, 0.4);
  EXPECT_DOUBLE_EQ(iris->irisSize(), 0.4);
  EXPECT_EQ(iris->definedState(), 1);
}

TEST(AggregatorApply, IntensityKeepsTheSharedShutterInStep) {
  ApplyProject project;
  project.select({dimmer, rgbPar, spot});
  auto intensity = project.aggregator<IntensityAggregator>(Feature::intensity);
  // The spot's dimmer and shutter share a channel; its shutter strobes.
  project.undoManager.disableUndoRegistration();
  project.define(spot, Feature::shutter, [](auto& node) { node.setShutterPayload({kStrobe, 5, 0}); });
  project.undoManager.enableUndoRegistration();
  ASSERT_TRUE(project.specs[spot]->intensityAndShutterCompete());

  auto state = [&] {
    return std::tuple(project.intensity(dimmer), project.intensity(rgbPar),
                      project.defines(spot, Feature::intensity), project.intensity(spot),
                      project.shutter(spot));
  };
  project.edit([&] { intensity->applyIntensity(0.6); });
  project.expectUndoRedo(state, {0.8, 0.3, false, 0.0, kStrobe}, {0.6, 0.6, true, 0.6, kOpen});
  EXPECT_EQ(intensity->intensity(), 0.6);
}

TEST(AggregatorApply, RelativeIntensityStartsNewFixturesFromZeroWithoutClamping) {
  ApplyProject project;
  project.select({dimmer, rgbPar, rgbwPar});
  auto intensity = project.aggregator<IntensityAggregator>(Feature::intensity);
  project.setChangeMode(*intensity, 1);
  EXPECT_EQ(intensity->intensity(), 0.3);
  project.edit([&] { intensity->applyIntensity(0.5); });
  EXPECT_DOUBLE_EQ(project.intensity(dimmer), 1.0);
  EXPECT_DOUBLE_EQ(project.intensity(rgbPar), 0.5);
  EXPECT_DOUBLE_EQ(project.intensity(rgbwPar), 0.2);
  project.undoManager.undo();
  project.turn();
  EXPECT_FALSE(project.defines(rgbwPar, Feature::intensity));
}

TEST(AggregatorApply, LitFixtureWithClosedShutterOpensItUnlessDark) {
  struct Case {
    double level;
    std::int8_t expectedShutter;
  };
  for (Case c : {Case{0.4, kOpen}, Case{0.0, kClosed}}) {
    ApplyProject project;
    project.select({spot2});
    project.undoManager.disableUndoRegistration();
    project.define(spot2, Feature::shutter, [](auto& node) { node.setShutterPayload({kClosed, 0, 0}); });
    project.define(spot2, Feature::intensity, [&](auto& node) { node.setIntensityPayload({c.level}); });
    project.undoManager.enableUndoRegistration();
    project.edit([&] { project.aggregator<IntensityAggregator>(Feature::intensity)->openClosedShutters(); });
    EXPECT_EQ(project.shutter(spot2), c.expectedShutter) << "intensity " << c.level;
  }
}

TEST(AggregatorApply, UndefiningIntensityRemovesTheSharedShutterAndLeavesEffects) {
  ApplyProject project;
  project.select({spot, spot2});
  auto intensity = project.aggregator<IntensityAggregator>(Feature::intensity);
  project.edit([&] { intensity->setDefined(true); });
  EXPECT_EQ(project.intensity(spot), 1.0) << "a newly defined intensity starts at full";
  EXPECT_TRUE(project.defines(spot, Feature::shutter));
  auto effect = MutableEffect::make(EffectClass::pattern, Feature::intensity, {});
  project.edit([&] {
    project.overrides->addEffect(effect, EffectExtent::allBeamsOfFixtures({project.fixtures[spot]->uuid()}));
  });
  EXPECT_EQ(intensity->numberOfEffects(), 1u);

  project.edit([&] { intensity->setDefined(false); });
  EXPECT_FALSE(project.defines(spot, Feature::intensity));
  EXPECT_FALSE(project.defines(spot, Feature::shutter));
  EXPECT_FALSE(effect->extent().includesFixture(project.fixtures[spot]->uuid()));
  EXPECT_EQ(intensity->definedState(), 0);
  EXPECT_FALSE(intensity->effects());
}

TEST(AggregatorApply, DefiningWithBeamsSelectedElsewhereSkipsTheFixtureButNotItsFade) {
  ApplyProject project;
  project.select({pixelBar, rgbwPar});
  project.selection->setSelectedBeams(platform::IndexSet(platform::IndexRange{3, 1}),
                                      project.fixtures[pixelBar]->uuid());
  project.fadeDurationCalls.clear();
  project.edit([&] { project.aggregator(Feature::intensity)->setDefined(true); });
  EXPECT_TRUE(project.defines(pixelBar, Feature::intensity));
  EXPECT_FALSE(project.defines(rgbwPar, Feature::intensity));
  ASSERT_EQ(project.fadeDurationCalls.size(), 1u);
  EXPECT_EQ(project.fadeDurationCalls[0], (std::vector<platform::UUID>{project.fixtures[pixelBar]->uuid(),
                                                                       project.fixtures[rgbwPar]->uuid()}));
}

TEST(AggregatorApply, OnOffWritesOneStateToEveryFixture) {
  test::AggregatorRig rig;
  rig.add(test::lampBoxProfile(), 0);
  rig.add(test::lampBoxProfile(), 0);
  rig.setUp();
  rig.select({0, 1});
  rig.undoManager.disableUndoRegistration();
  rig.container(0).setDefined(true, Feature::onOff);
  rig.node(0).setOnOffPayload({1});
  rig.undoManager.enableUndoRegistration();
  rig.turn();
  auto onOff = rig.aggregator<OnOffAggregator>(Feature::onOff);
  EXPECT_EQ(onOff->onValues(), std::set<std::int8_t>{1});
  EXPECT_EQ(onOff->definedState(), -1);

  rig.edit([&] { onOff->applyOn(0); });
  EXPECT_EQ(onOff->onValues(), std::set<std::int8_t>{0});
  EXPECT_EQ(onOff->commonOn(), 0);
  rig.undoManager.undo();
  rig.turn();
  EXPECT_EQ(onOff->onValues(), std::set<std::int8_t>{1});
  EXPECT_FALSE(rig.container(1).featureIsDefined(Feature::onOff));
  rig.undoManager.redo();
  rig.turn();
  EXPECT_EQ(onOff->commonOn(), 0);
}

TEST(AggregatorApply, CustomOptionsKeepValuesOfFixturesAlreadyThere) {
  test::AggregatorRig rig;
  for (int i = 0; i < 3; ++i) rig.add(BuiltInFixtureProfiles::kCustomFeatures, 0);
  rig.setUp();
  rig.select({0, 1, 2});
  const Feature pattern = HeadlessProject::customFeature("Pattern");
  auto custom = rig.aggregator<CustomAggregator>(pattern);
  auto setPattern = [&](std::size_t fixture, CustomValue value) {
    rig.container(fixture).setDefined(true, pattern);
    rig.node(fixture).setCustomPayload(CustomPayload{value}, pattern.customIdentifier(), *rig.specs[fixture]);
  };
  auto patternOf = [&](std::size_t fixture) {
    return rig.node(fixture).customPayload(pattern.customIdentifier(), *rig.specs[fixture]).value;
  };
  rig.undoManager.disableUndoRegistration();
  setPattern(0, {2, 0.3});
  setPattern(1, {2, 0.6});
  setPattern(2, {5, 0.9});
  rig.undoManager.enableUndoRegistration();
  rig.turn();
  EXPECT_EQ(custom->selectedOptionIndexes(), (std::set<std::int64_t>{2, 5}));
  EXPECT_EQ(custom->optionValue(), 0.3);
  EXPECT_FALSE(custom->singleSelectedOption());

  rig.edit([&] { custom->applyOptionIndex(2); });
  EXPECT_EQ(patternOf(0), (CustomValue{2, 0.3}));
  EXPECT_EQ(patternOf(1), (CustomValue{2, 0.6}));
  EXPECT_EQ(patternOf(2), (CustomValue{2, 0}));
  ASSERT_TRUE(custom->singleSelectedOption());
  EXPECT_EQ(custom->singleSelectedOption()->name(), "Triangle");

  // The continuous "Pattern Cycle" option, with its value.
  rig.edit([&] { custom->applyOptionIndexValue(8, 0.7); });
  for (std::size_t fixture : {0u, 1u, 2u}) EXPECT_EQ(patternOf(fixture), (CustomValue{8, 0.7}));
  rig.undoManager.undo();
  rig.turn();
  EXPECT_EQ(patternOf(2), (CustomValue{2, 0}));
}

TEST(AggregatorApply, NegativeOptionIndexIsRefusedBeforeAnythingIsWritten) {
  ApplyProject project;
  project.select({laser});
  const Feature pattern = HeadlessProject::customFeature("Pattern");
  auto custom = project.aggregator<CustomAggregator>(pattern);
  custom->applyOptionIndex(-1);
  custom->applyOptionIndexValue(-3, 0.5);
  EXPECT_FALSE(project.defines(laser, pattern));
  EXPECT_FALSE(project.undoManager.canUndo());
}

TEST(AggregatorApply, LockedOverridesAndRunningEffectsLeaveTheStoreUnchanged) {
  ApplyProject project;
  project.select({dimmer, spot, fogMachine, laser, lampBox});
  const Feature pattern = HeadlessProject::customFeature("Pattern");
  auto applyEverything = [&] {
    project.aggregator<ZoomAggregator>(Feature::zoom)->applyZoomAngle(30);
    project.aggregator<FocusAggregator>(Feature::focus)->applyFocus(0.9);
    project.aggregator<IrisAggregator>(Feature::iris)->applyIrisSize(0.3);
    project.aggregator<FogAggregator>(Feature::fog)->applyFogAmount(0.5);
    project.aggregator<IntensityAggregator>(Feature::intensity)->applyIntensity(0.1);
    project.aggregator<OnOffAggregator>(Feature::onOff)->applyOn(1);
    project.aggregator<CustomAggregator>(pattern)->applyOptionIndex(3);
    project.aggregator<CustomAggregator>(pattern)->applyOptionIndexValue(8, 0.2);
  };
  FPAggregator::setOverridesLocked(true);
  applyEverything();
  FPAggregator::setOverridesLocked(false);
  project.turn();
  EXPECT_FALSE(project.undoManager.canUndo()) << "nothing was written while locked";

  // An effect on each feature of the selection.
  project.undoManager.disableUndoRegistration();
  std::vector<platform::UUID> all;
  for (std::size_t fixture : {dimmer, spot, fogMachine, laser, lampBox})
    all.push_back(project.fixtures[fixture]->uuid());
  for (const Feature& feature : {Feature::zoom, Feature::focus, Feature::iris, Feature::fog,
                                 Feature::intensity, Feature::onOff, pattern})
    project.overrides->addEffect(MutableEffect::make(EffectClass::curve, feature, {}),
                                 EffectExtent::allBeamsOfFixtures(all));
  project.undoManager.enableUndoRegistration();
  project.turn();
  applyEverything();
  project.turn();
  EXPECT_FALSE(project.undoManager.canUndo()) << "nothing was written while effects run";
}

TEST(AggregatorApply, ABurstOfChangesRecomputesEachTouchedAggregatorOncePerTurn) {
  ApplyProject project;
  project.select({dimmer, rgbPar, rgbwPar, spot, spot2});
  std::map<std::string, int> posts;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      std::string(FPAggregator::aggregatorValuesDidChangeNotification), FPAggregator::classObject(),
      [&](const platform::Notification& notification) {
        ++posts[*notification.value<std::string>("Feature")];
      });
  int intensityRecomputations = 0;
  auto intensity = project.aggregator<IntensityAggregator>(Feature::intensity);
  intensity->willChange().addObserver([&](const FPAggregator*) { ++intensityRecomputations; });

  project.edit([&] {
    intensity->applyIntensity(0.4);
    intensity->applyIntensity(0.5);
    project.aggregator<ZoomAggregator>(Feature::zoom)->applyZoomAngle(22);
  });
  // The spot's shared shutter changed too.
  EXPECT_EQ(posts, (std::map<std::string, int>{{"Intensity", 1}, {"Shutter", 1}, {"Zoom", 1}}));
  EXPECT_EQ(intensityRecomputations, 1);
  EXPECT_EQ(intensity->intensity(), 0.5);
}

// Four beams, each with a dimmer of its own: four intensity segments.
std::shared_ptr<ZQFixtureProfile> quadDimmerProfile() {
  test::ModeBuilder builder;
  builder.setNumberOfBeams(4);
  for (std::uint64_t beam = 0; beam < 4; ++beam)
    builder.addSingle<ZQIntensityCapability>(beam)->setBeamIndexes(
        platform::IndexSet(platform::IndexRange{beam, 1}));
  return builder.finish();
}

TEST(AggregatorApply, IntensityReadsAndWritesOnlyTheSegmentsOfTheSelectedBeams) {
  test::AggregatorRig rig;
  rig.add(quadDimmerProfile(), 0);
  rig.setUp();
  ASSERT_EQ(rig.specs[0]->numberOfSegments(), 4u);
  rig.select({0});
  rig.undoManager.disableUndoRegistration();
  rig.container(0).setDefined(true, Feature::intensity);
  const double start[] = {0.1, 0.3, 0.5, 0.7};
  for (std::uint16_t segment = 0; segment < 4; ++segment)
    rig.node(0, FPCNodeSelector::segment(segment)).setIntensityPayload({start[segment]});
  rig.undoManager.enableUndoRegistration();
  rig.selection->setSelectedBeams(platform::IndexSet(platform::IndexRange{1, 2}), rig.fixtures[0]->uuid());
  auto intensity = rig.aggregator<IntensityAggregator>(Feature::intensity);
  EXPECT_DOUBLE_EQ(intensity->intensity(), 0.3) << "segments 1 and 2 only";

  rig.edit([&] { intensity->applyIntensity(0.5); });
  std::vector<double> levels;
  for (std::uint16_t segment = 0; segment < 4; ++segment)
    levels.push_back(rig.node(0, FPCNodeSelector::segment(segment)).intensityPayload().intensity);
  EXPECT_EQ(levels, (std::vector<double>{0.1, 0.5, 0.5, 0.7}));
}

TEST(AggregatorApply, ZoomSelectsTheOperatingModeItsChannelNeeds) {
  ApplyProject project;
  project.select({spot});
  // The spot's effect mode channel makes channel 13 frost, not zoom.
  const Feature mode = HeadlessProject::customFeature("Mode");
  project.undoManager.disableUndoRegistration();
  project.container(spot).setDefined(true, mode);
  project.node(spot).setCustomPayload(CustomPayload{{1, 0}}, mode.customIdentifier(), *project.specs[spot]);
  project.undoManager.enableUndoRegistration();
  project.edit([&] { project.aggregator<ZoomAggregator>(Feature::zoom)->applyZoomAngle(18); });
  EXPECT_EQ(project.node(spot).customPayload(mode.customIdentifier(), *project.specs[spot]).value.optionIndex,
            0);
}

TEST(AggregatorCopy, WritesTheSummaryOrTheEffectsIntoAnotherStore) {
  ApplyProject project;
  project.undoManager.disableUndoRegistration();
  project.define(lampBox, Feature::onOff, [](auto& node) { node.setOnOffPayload({1}); });
  project.setPattern(laser, 2, 0.5);
  project.overrides->addEffect(MutableEffect::make(EffectClass::curve, Feature::focus, {}),
                               EffectExtent::allBeamsOfFixtures({project.fixtures[spot]->uuid()}));
  project.undoManager.enableUndoRegistration();
  project.select({lampBox, laser, spot, spot2});

  auto scratch = PersistentFPStore::make(true);
  scratch->setDisablesUndo(true);
  scratch->setSpeculator(project.speculator());
  scratch->matchFixtures(
      {project.fixtures[lampBox]->uuid(), project.fixtures[laser]->uuid(), project.fixtures[spot]->uuid()});
  auto target = [&](std::size_t fixture) { return scratch->container(project.fixtures[fixture]->uuid()); };
  const Feature pattern = HeadlessProject::customFeature("Pattern");

  project.aggregator(Feature::onOff)->writeIntoContainer(*target(lampBox), *scratch);
  project.aggregator(pattern)->writeIntoContainer(*target(laser), *scratch);
  project.aggregator(Feature::zoom)->writeIntoContainer(*target(spot), *scratch);
  project.aggregator(Feature::focus)->writeIntoContainer(*target(spot), *scratch);

  EXPECT_EQ(target(lampBox)->node(FPCNodeSelector::fixture).onOffPayload().on, 1);
  EXPECT_EQ(target(laser)
                ->node(FPCNodeSelector::fixture)
                .customPayload(pattern.customIdentifier(), *project.specs[laser])
                .value,
            (CustomValue{2, 0.5}));
  EXPECT_TRUE(target(spot)->featureIsDefined(Feature::zoom));
  EXPECT_EQ(target(spot)->node(FPCNodeSelector::fixture).zoomPayload().zoomAngle, 14)
      << "the summary of 20 and 14";
  // Focus runs an effect: the effect is copied, limited to the container's fixture.
  ASSERT_EQ(scratch->effects(Feature::focus).size(), 1u);
  EXPECT_EQ(scratch->effects(Feature::focus)[0]->extent().fixtureIDs(),
            std::vector<platform::UUID>{project.fixtures[spot]->uuid()});
}

}  // namespace aggregator_apply_tests
}  // namespace tarnovel
