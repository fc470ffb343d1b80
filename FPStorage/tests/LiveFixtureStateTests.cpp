#include "FPStorage/LiveFixtureState.h"

#include "FPStorage/MixingSessionStore.h"
#include "FPStorage/tests/support/SessionTestFixtureSpec.h"
#include "TarnovelBase/ExtendedComponentColor.h"
#include "platform/dispatch/Scheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tarnovel {
namespace live_fixture_state_tests {

using test::FakeColorGroup;
using test::FakeColorOptions;
using test::FakeFixtureSpec;
using test::makeSessionTestSpec;
using test::SessionTestSpecOptions;

FPCNodeSelector segment(std::uint16_t index) {
  return FPCNodeSelector::segment(index);
}
const FPCNodeSelector kFixture = FPCNodeSelector::fixture;
constexpr FeatureMask bit(std::uint8_t index) {
  return FeatureMask{1} << index;
}
constexpr FeatureMask kAll = ~FeatureMask{0};

// Intensity and colour per segment, colour wheel 0 and focus at the fixture
// level, two custom features; the feature spec types write intensity 0.25
// and focus 0.5 as defaults.
SessionTestSpecOptions standardOptions(std::int64_t segments) {
  SessionTestSpecOptions options;
  options.features = {StandardFeature::intensity, StandardFeature::colorWheel0, StandardFeature::focus};
  options.color = FakeColorOptions{};
  options.customFeatures = {{"custom--strobe", 0}, {"custom--macro", 1}};
  options.numberOfSegments = segments;
  options.defaults = {
      {StandardFeature::intensity, [](FPCNode& node) { node.setIntensityPayload(IntensityPayload{0.25}); }},
      {StandardFeature::focus, [](FPCNode& node) { node.setFocusPayload(FocusPayload{0.5}); }}};
  return options;
}

std::shared_ptr<FixtureState> makeState(SessionTestSpecOptions options,
                                        OutputDesignation designation = OutputDesignation::output) {
  return FixtureState::make(designation, makeSessionTestSpec(std::move(options)));
}

bool colorChanged(const FixtureState& state) {
  // Raising nothing returns what is raised.
  return (static_cast<std::uint64_t>(state.changeFlags().insert(FixtureState::ChangeFlags::none)) & 2) != 0;
}

TEST(LiveFixtureStateTests, ANewStateHoldsDefaultsTheLampOnAndAFullUpdateMask) {
  const auto state = makeState(standardOptions(3));
  EXPECT_EQ(state->featuresNeedingUpdate(), kAll);
  EXPECT_EQ(state->featuresNeedingDisplayDuringStagePulse(), 0u);
  state->latchFeaturesForStagePulse();
  EXPECT_EQ(state->featuresNeedingDisplayDuringStagePulse(), 0u);
  EXPECT_TRUE(state->isEmpty());
  EXPECT_FALSE(colorChanged(*state));
  EXPECT_EQ(state->node(kFixture).lampPayload().lampState, 1);
  for (std::uint16_t index = 0; index < 3; ++index)
    EXPECT_EQ(state->node(segment(index)).intensityPayload().intensity, 0.25);
  EXPECT_EQ(state->node(kFixture).focusPayload().focus, 0.5);
  EXPECT_EQ(state->numberOfSegments(), 3);
  EXPECT_EQ(state->description(), "[FakeFixtureSpec] [output]");
  EXPECT_EQ(state->node(segment(2)).description(), "[FixtureStateNode: " + segment(2).description() + "]");
  EXPECT_DEATH(state->node(segment(3)), "Segment index 3 out of range");

  // Every standard feature has a slot, also those the fixture lacks.
  state->takeFeaturesNeedingUpdate();
  state->node(kFixture).setZoomPayload(ZoomPayload{0.3});
  EXPECT_EQ(state->node(kFixture).zoomPayload().zoomAngle, 0.3);
  EXPECT_EQ(state->featuresNeedingUpdate(), bit(16));
}

TEST(LiveFixtureStateTests, NodeWritesMarkRealChangesOnly) {
  const auto state = makeState(standardOptions(3));
  const auto spec = state->sharedFixtureSpec();
  state->takeFeaturesNeedingUpdate();

  state->node(kFixture).setIntensityPayload(IntensityPayload{0.7});
  for (std::uint16_t index = 0; index < 3; ++index)
    EXPECT_EQ(state->node(segment(index)).intensityPayload().intensity, 0.7);
  EXPECT_EQ(state->takeFeaturesNeedingUpdate(), bit(2));
  EXPECT_EQ(state->takeFeaturesNeedingUpdate(), 0u);
  state->latchFeaturesForStagePulse();
  EXPECT_EQ(state->featuresNeedingDisplayDuringStagePulse(), bit(2));

  // Equal payloads mark nothing; colour wheel and intensity raise no colour flag.
  state->node(kFixture).setIntensityPayload(IntensityPayload{0.7});
  state->node(kFixture).setFocusPayload(FocusPayload{0.5});
  state->node(kFixture).setColorWheel0Payload(ColorWheelPayload{Color::rgb(1, 0, 0), 0});
  EXPECT_EQ(state->takeFeaturesNeedingUpdate(), bit(4));
  EXPECT_FALSE(colorChanged(*state));
  state->node(segment(1)).setColorPayload(ColorPayload{ComponentColor::rgb(0, 1, 0)});
  EXPECT_EQ(state->takeFeaturesNeedingUpdate(), bit(3));
  EXPECT_TRUE(colorChanged(*state));

  // Custom features by index and identifier mark 24 + cfIndex; unknown ones
  // read as the default and mark nothing; 40 traps.
  state->node(kFixture).setPayload(1, CustomPayload{CustomValue{2, 0.5}});
  EXPECT_EQ(state->node(kFixture).customPayload("custom--macro", *spec).value.optionIndex, 2);
  state->node(kFixture).setCustomPayload(CustomPayload{CustomValue{5, 0}}, "custom--unknown", *spec);
  EXPECT_EQ(state->node(kFixture).customPayload("custom--unknown", *spec), CustomPayload::zero);
  EXPECT_EQ(state->takeFeaturesNeedingUpdate(), bit(25));
  EXPECT_DEATH(state->node(kFixture).setPayload(40, CustomPayload{}), "");

  // A segment write of a fixture-level feature is dropped.
  state->node(segment(0)).setFocusPayload(FocusPayload{0.9});
  EXPECT_EQ(state->node(kFixture).focusPayload().focus, 0.5);
  EXPECT_EQ(state->featuresNeedingUpdate(), 0u);
}

TEST(LiveFixtureStateTests, DefinedFeaturesFollowTheFixtureSpec) {
  const auto state = makeState(standardOptions(1));
  const FixtureSpec& spec = state->fixtureSpec();
  state->setDefined(true, Feature::focus, spec);
  state->setDefined(true, Feature::custom("custom--strobe"), spec);
  state->setDefined(true, Feature::zoom, spec);  // the fixture has no zoom
  EXPECT_EQ(state->definedFeatures(), bit(15) | bit(24));
  EXPECT_TRUE(state->featureIsDefined(Feature::focus, spec));
  EXPECT_FALSE(state->featureIsDefined(Feature::zoom, spec));
  state->setDefined(false, Feature::focus, spec);
  EXPECT_EQ(state->definedFeatures(), bit(24));
  state->clear();
  EXPECT_TRUE(state->isEmpty());
  EXPECT_EQ(state->node(kFixture).focusPayload().focus, 0.5);  // payloads stay
}

TEST(LiveFixtureStateTests, MasksAndTheStageLatch) {
  const auto state = makeState(standardOptions(1));
  state->setFeatureNeedsUpdate(5, false);
  EXPECT_EQ(state->takeFeaturesNeedingUpdate(), kAll & ~bit(5));
  state->setFeatureNeedsUpdate(9, true);
  EXPECT_EQ(state->featuresNeedingUpdate(), bit(9));
  state->markAllFeaturesNeedingUpdate();
  EXPECT_EQ(state->featuresNeedingUpdate(), kAll);

  // A feature marked between two latches is in exactly one latched mask.
  state->markFeatureChanged(15);
  state->latchFeaturesForStagePulse();
  EXPECT_TRUE(state->featureNeedsDisplayDuringStagePulse(15));
  state->markFeatureChanged(4);
  EXPECT_EQ(state->featuresNeedingDisplayDuringStagePulse(), bit(15));
  state->latchFeaturesForStagePulse();
  EXPECT_EQ(state->featuresNeedingDisplayDuringStagePulse(), bit(4));
  state->markAllFeaturesForContinuousDisplay();
  state->latchFeaturesForStagePulse();
  EXPECT_EQ(state->featuresNeedingDisplayDuringStagePulse(), kAll);
}

TEST(LiveFixtureStateTests, UpdateFromAMixingContainerCopiesAndMarksTheChangedDefinedFeatures) {
  const auto state = makeState(standardOptions(3));
  auto container = IntermediateFPContainer::makeForFixtureSpec(state->fixtureSpec());
  container->node(kFixture).setIntensityPayload(IntensityPayload{0.8});
  container->node(kFixture).setFocusPayload(FocusPayload{0.1});
  container->node(segment(2)).setColorPayload(ColorPayload{ComponentColor::rgb(0, 0, 1)});
  container->setDefinedFeatures(bit(2) | bit(3) | bit(15));
  state->takeFeaturesNeedingUpdate();

  ASSERT_TRUE(state->updateFromContainer(bit(4) | bit(16), *container));
  EXPECT_TRUE(state->isEmpty());
  EXPECT_EQ(state->featuresNeedingUpdate(), 0u);

  ASSERT_TRUE(state->updateFromContainer(bit(2) | bit(3), *container));
  EXPECT_EQ(state->definedFeatures(), bit(2) | bit(3) | bit(15));
  EXPECT_EQ(state->takeFeaturesNeedingUpdate(), bit(2) | bit(3));
  EXPECT_TRUE(colorChanged(*state));
  EXPECT_EQ(state->node(segment(1)).intensityPayload().intensity, 0.8);
  EXPECT_EQ(state->node(segment(2)).colorPayload().color, ComponentColor::rgb(0, 0, 1));
  EXPECT_EQ(state->node(kFixture).focusPayload().focus, 0.5);  // defined, but not changed
}

TEST(LiveFixtureStateTests, AHueStateSkipsPayloadsItAlreadyHolds) {
  SessionTestSpecOptions options = standardOptions(1);
  options.isHue = true;
  const auto state = makeState(options);
  auto container = IntermediateFPContainer::makeForFixtureSpec(state->fixtureSpec());
  container->node(kFixture).setIntensityPayload(IntensityPayload{0.25});  // what the state holds
  container->setDefinedFeatures(bit(2));
  state->takeFeaturesNeedingUpdate();
  ASSERT_TRUE(state->updateFromContainer(bit(2), *container));
  EXPECT_EQ(state->featuresNeedingUpdate(), 0u);
  EXPECT_EQ(state->definedFeatures(), bit(2));

  container->node(kFixture).setIntensityPayload(IntensityPayload{0.3});
  ASSERT_TRUE(state->updateFromContainer(bit(2), *container));
  EXPECT_EQ(state->featuresNeedingUpdate(), bit(2));
  EXPECT_EQ(state->node(kFixture).intensityPayload().intensity, 0.3);
}

TEST(LiveFixtureStateTests, UpdateOfAFeatureTheStateLacksFailsWithoutMarking) {
  const auto state = makeState(standardOptions(1));
  SessionTestSpecOptions wider = standardOptions(1);
  wider.customFeatures.push_back({"custom--extra", 2});
  auto container = IntermediateFPContainer::makeForFixtureSpec(*makeSessionTestSpec(wider));
  container->setDefinedFeatures(bit(26));
  state->takeFeaturesNeedingUpdate();
  const auto result = state->updateFromContainer(bit(26), *container);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code(), TarnovelError::Code::internalInconsistency);
  EXPECT_EQ(state->featuresNeedingUpdate(), 0u);
}

TEST(LiveFixtureStateTests, AdoptionTakesOverPayloadsAndDefinedFeaturesWithoutMarking) {
  const auto previous = makeState(standardOptions(2));
  previous->node(segment(0)).setIntensityPayload(IntensityPayload{0.6});
  previous->node(segment(1)).setIntensityPayload(IntensityPayload{0.7});
  previous->node(kFixture).setFocusPayload(FocusPayload{0.9});
  previous->node(kFixture).setPayload(1, CustomPayload{CustomValue{3, 0}});
  previous->setDefinedFeatures(bit(2) | bit(15) | bit(25));

  const auto next = makeState(standardOptions(3), OutputDesignation::preview);
  next->setDefinedFeatures(bit(4) | bit(50));
  next->takeFeaturesNeedingUpdate();
  next->adoptStateFromPreviousSession(*previous);
  EXPECT_EQ(next->node(segment(0)).intensityPayload().intensity, 0.6);
  EXPECT_EQ(next->node(segment(1)).intensityPayload().intensity, 0.7);
  EXPECT_EQ(next->node(segment(2)).intensityPayload().intensity, 0.25);  // beyond the previous segments
  EXPECT_EQ(next->node(kFixture).focusPayload().focus, 0.9);
  EXPECT_EQ(next->node(kFixture).payload(1).value.optionIndex, 3);
  // Bits of the fixture's features follow the previous state; others stay.
  EXPECT_EQ(next->definedFeatures(), bit(2) | bit(15) | bit(25) | bit(50));
  EXPECT_EQ(next->featuresNeedingUpdate(), 0u);

  // A custom feature the previous fixture lacked ends the copy quietly.
  SessionTestSpecOptions wider = standardOptions(1);
  wider.customFeatures.push_back({"custom--extra", 2});
  const auto grown = makeState(wider);
  grown->adoptStateFromPreviousSession(*previous);
  EXPECT_EQ(grown->node(kFixture).focusPayload().focus, 0.9);
  EXPECT_EQ(grown->node(kFixture).payload(2), CustomPayload::zero);
}

// Storing the live look: the snapshot shares the buffer until the state writes.
TEST(LiveFixtureStateTests, ASnapshotKeepsTheLookOfItsMoment) {
  const auto state = makeState(standardOptions(2));
  state->node(segment(1)).setIntensityPayload(IntensityPayload{0.9});
  const auto stored = PersistentFPContainer::makeSnapshot(*state, true);
  state->node(segment(1)).setIntensityPayload(IntensityPayload{0.1});
  EXPECT_EQ(stored->node(segment(1)).intensityPayload().intensity, 0.9);
  EXPECT_EQ(stored->node(kFixture).focusPayload().focus, 0.5);
  EXPECT_EQ(state->node(segment(1)).intensityPayload().intensity, 0.1);

  // So does taking a mixing frame over.
  const auto again = PersistentFPContainer::makeSnapshot(*state, true);
  auto container = IntermediateFPContainer::makeForFixtureSpec(state->fixtureSpec());
  container->node(kFixture).setIntensityPayload(IntensityPayload{0.4});
  container->setDefinedFeatures(bit(2));
  ASSERT_TRUE(state->updateFromContainer(bit(2), *container));
  EXPECT_EQ(again->node(segment(1)).intensityPayload().intensity, 0.1);
  EXPECT_EQ(state->node(segment(1)).intensityPayload().intensity, 0.4);
}

// ---- Resulting colour

struct ColorCase {
  const char* name;
  std::optional<FakeColorOptions> color;
  std::vector<StandardFeature> features;
  ColorPayload colorPayload;
  std::optional<Color> wheel0;
  std::optional<Color> wheel1;
  FPCNodeSelector selector;
  Color expected;
};

ColorPayload colorPayload(ComponentColor color, double amber = 0) {
  ColorPayload payload;
  payload.color = color;
  payload.amber = amber;
  return payload;
}

TEST(LiveFixtureStateTests, ResultingColor) {
  FakeColorOptions rgb;
  FakeColorOptions perSegment;
  perSegment.perSegment = true;
  FakeColorOptions amberOnly;
  amberOnly.groups = {FakeColorGroup{.rgb = false, .amber = true}};
  FakeColorOptions noGroup;
  noGroup.groupOfSegment = {std::nullopt};
  const std::vector<StandardFeature> wheel{StandardFeature::colorWheel0};
  const std::vector<StandardFeature> wheels{StandardFeature::colorWheel0, StandardFeature::colorWheel1};
  const ComponentColor red = ComponentColor::rgb(1, 0, 0);
  const Color amber = Color(ExtendedComponentColor::approximateRGB(
      std::nullopt, std::nullopt, std::nullopt, 1.0, std::nullopt, std::nullopt, std::nullopt));
  const ColorCase cases[] = {
      {"nothing colours", std::nullopt, {}, {}, {}, {}, kFixture, Color::white()},
      {"colour alone", rgb, {}, colorPayload(red), {}, {}, kFixture, Color(red)},
      {"colour and wheel",
       rgb,
       wheel,
       colorPayload(red),
       Color::rgb(0.5, 0.5, 0.5),
       {},
       kFixture,
       Color::rgb(0.5, 0, 0)},
      {"white colour, dynamic wheel",
       rgb,
       wheel,
       colorPayload(ComponentColor::white()),
       Color::rainbowCW(),
       {},
       kFixture,
       Color::rainbowCW()},
      {"HSB without saturation is white",
       rgb,
       wheel,
       colorPayload(ComponentColor::hsb(0.3, 0, 0.4)),
       Color::cmy(0, 0, 0),
       {},
       kFixture,
       Color::white()},
      {"two wheels multiply, dynamic skipped",
       std::nullopt,
       wheels,
       {},
       Color::rgb(0.5, 1, 1),
       Color::rainbowCCW(),
       kFixture,
       Color::rgb(0.5, 1, 1)},
      {"per-segment colour beside a wheel is skipped",
       perSegment,
       wheel,
       colorPayload(red),
       {},
       {},
       kFixture,
       Color::white()},
      {"segment with RGB",
       rgb,
       {},
       colorPayload(red),
       {},
       {},
       segment(0),
       Color(ExtendedComponentColor::approximateRGB(red, {}, {}, {}, {}, {}, {}))},
      {"segment with only an amber emitter", amberOnly, {}, colorPayload(red, 1), {}, {}, segment(0), amber},
      {"segment of no group", noGroup, {}, colorPayload(red), {}, {}, segment(0), Color::white()},
  };
  for (const ColorCase& test : cases) {
    SessionTestSpecOptions options;
    options.features = test.features;
    options.color = test.color;
    const auto state = makeState(options);
    FixtureStateNode& node = state->node(kFixture);
    node.setColorPayload(test.colorPayload);
    if (test.wheel0) node.setColorWheel0Payload(ColorWheelPayload{*test.wheel0, 0});
    if (test.wheel1) node.setColorWheel1Payload(ColorWheelPayload{*test.wheel1, 0});
    EXPECT_EQ(state->node(test.selector).resultingColor(), test.expected) << test.name;
  }
}

// ---- Lamp and command activity on the virtual clock

constexpr std::uint64_t millis(std::uint64_t value) {
  return value * 1'000'000;
}

TEST(LiveFixtureStateTests, ATemporaryLampStaysActiveTenSecondsAfterItsLastActivation) {
  platform::VirtualScheduler time;
  SessionTestSpecOptions options = standardOptions(1);
  options.temporaryLamp = true;
  const auto state = FixtureState::make(OutputDesignation::output, makeSessionTestSpec(options), time);
  state->takeFeaturesNeedingUpdate();
  int lampMarks = 0;
  const auto countLampMark = [&] {
    lampMarks += containsBit(state->takeFeaturesNeedingUpdate(), 20) ? 1 : 0;
  };

  state->activateLamp();
  EXPECT_TRUE(state->lampIsActive());
  countLampMark();
  time.advanceBy(millis(6000));
  state->activateLamp();
  countLampMark();
  time.advanceBy(millis(9900));
  EXPECT_TRUE(state->lampIsActive());
  countLampMark();
  time.advanceBy(millis(100));
  EXPECT_FALSE(state->lampIsActive());
  countLampMark();
  EXPECT_EQ(lampMarks, 2);
  EXPECT_EQ(time.nextDeadline(), platform::kDistantFuture);
}

TEST(LiveFixtureStateTests, ALampThatIsNotTemporaryIsNeverHeld) {
  platform::VirtualScheduler time;
  for (std::optional<bool> lamp : {std::optional<bool>(false), std::optional<bool>()}) {
    SessionTestSpecOptions options = standardOptions(1);
    options.temporaryLamp = lamp;
    const auto state = FixtureState::make(OutputDesignation::output, makeSessionTestSpec(options), time);
    state->activateLamp();
    EXPECT_FALSE(state->lampIsActive());
    EXPECT_EQ(time.nextDeadline(), platform::kDistantFuture);
  }
}

TEST(LiveFixtureStateTests, ACommandIsHeldForItsHoldTimePlusHalfASecond) {
  struct Case {
    std::optional<double> holdTime;
    std::uint64_t activeForMillis;
  };
  for (const Case& test : {Case{std::nullopt, 1500}, Case{2.0, 2500}}) {
    platform::VirtualScheduler time;
    SessionTestSpecOptions options = standardOptions(1);
    options.commandHoldTime = test.holdTime;
    const auto state = FixtureState::make(OutputDesignation::output, makeSessionTestSpec(options), time);
    state->takeFeaturesNeedingUpdate();
    state->activateCommand(CommandPayload{4});
    EXPECT_EQ(state->node(kFixture).commandPayload().commandIndex, 4);
    EXPECT_TRUE(state->commandIsActive());
    EXPECT_EQ(state->takeFeaturesNeedingUpdate(), bit(21));
    time.advanceBy(millis(test.activeForMillis) - 1);
    EXPECT_TRUE(state->commandIsActive()) << test.activeForMillis;
    time.advanceBy(1);
    EXPECT_FALSE(state->commandIsActive()) << test.activeForMillis;
    EXPECT_EQ(state->takeFeaturesNeedingUpdate(), bit(21));
  }
}

TEST(LiveFixtureStateTests, CancelledTimersNeverFire) {
  platform::VirtualScheduler time;
  SessionTestSpecOptions options = standardOptions(1);
  options.temporaryLamp = true;
  std::weak_ptr<FixtureState> weak;
  {
    const auto state = FixtureState::make(OutputDesignation::output, makeSessionTestSpec(options), time);
    weak = state;
    state->activateLamp();
    state->activateCommand(CommandPayload{1});
    state->cancelTimers();
    time.advanceBy(millis(20000));
    EXPECT_TRUE(state->lampIsActive());
    EXPECT_TRUE(state->commandIsActive());
  }
  // The cancelled timers released the state.
  EXPECT_TRUE(weak.expired());
}

// ---- Stores

TEST(LiveFixtureStateTests, AStoreFindsStatesByIndexAndFixtureIDAndSetsHueFadeDurations) {
  SessionTestSpecOptions dmx = standardOptions(1);
  SessionTestSpecOptions hue = standardOptions(1);
  hue.isHue = true;
  const std::vector<std::shared_ptr<const FixtureSpec>> specs{makeSessionTestSpec(dmx),
                                                              makeSessionTestSpec(hue)};
  FixtureStatesStore store(specs, OutputDesignation::preview, 9);
  EXPECT_EQ(store.designation(), OutputDesignation::preview);
  EXPECT_EQ(store.sessionID(), 9u);
  ASSERT_EQ(store.count(), 2u);
  EXPECT_EQ(&store.stateAtIndex(1).fixtureSpec(), specs[1].get());
  EXPECT_EQ(store.stateForFixtureID(*specs[0]->fixtureID()).get(), &store.stateAtIndex(0));
  EXPECT_EQ(store.stateForFixtureID(platform::UUID::random()), nullptr);
  EXPECT_EQ(store.stateAtIndex(0).designation(), OutputDesignation::preview);

  const std::vector<platform::UUID> ids{*specs[0]->fixtureID(), platform::UUID::random(),
                                        *specs[1]->fixtureID()};
  store.setFixtureFadeDuration(ids, "test", 2.5);
  EXPECT_EQ(store.stateAtIndex(0).fixtureFadeDuration(), 0.0);
  EXPECT_EQ(store.stateAtIndex(1).fixtureFadeDuration(), 2.5);
  EXPECT_DEATH(store.stateAtIndex(2), "Fixture index 2 out of range");
}

TEST(LiveFixtureStateTests, AStoreNeedsOneDistinctFixtureIDPerSpec) {
  SessionTestSpecOptions options = standardOptions(1);
  const auto first = makeSessionTestSpec(options);
  const std::vector<std::shared_ptr<const FixtureSpec>> twice{first, makeSessionTestSpec(options)};
  EXPECT_DEATH(FixtureStatesStore(twice, OutputDesignation::output, 1), "Two fixture states of one fixture");
  options.fixtureID.reset();
  const std::vector<std::shared_ptr<const FixtureSpec>> none{makeSessionTestSpec(options)};
  EXPECT_DEATH(FixtureStatesStore(none, OutputDesignation::output, 1), "has no fixture ID");
}

}  // namespace live_fixture_state_tests
}  // namespace tarnovel
