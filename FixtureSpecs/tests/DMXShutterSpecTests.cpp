#include "FixtureSpecs/DMXShutterSpec.h"

#include "FixtureSpecs/tests/support/FeatureSpecTestKit.h"
#include "TarnovelBase/BaseFunctions.h"
#include "profiles/ZQBasicCapabilities.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarnovel {
namespace dmx_shutter_spec_tests {

using namespace test;

const Feature kShutter{StandardFeature::shutter};

SettingValues mode(DMXRange range, std::int64_t code, ZQSettingParameters more = {}) {
  more.emplace("mode", code);
  return {range, std::move(more)};
}

// Closed 0-9, open 10-19, steady strobe 20-200 at 1 ... 25 Hz, sound-active
// strobe 201-255.
std::vector<SettingValues> typicalSettings() {
  return {mode({0, 9}, 0), mode({10, 19}, 1), mode({20, 200}, 2, {{"minSpeed", 1.0}, {"maxSpeed", 25.0}}),
          mode({201, 255}, 2, {{"style", 2}})};
}

std::shared_ptr<DMXShutterSpec> build(TestMode& testMode, bool validating = true) {
  return buildSpec<DMXShutterSpec>(kShutter, testMode, validating);
}

int byteFor(const DMXShutterSpec& spec, TestState& state, ShutterPayload payload, std::uint16_t segment = 0) {
  state.state.node(FPCNodeSelector::segment(segment)).setShutterPayload(payload);
  spec.writeChannelValues(state.state);
  return bytesByChannel(spec).at(0);
}

TEST(DMXShutterSpec, IsTheClassOfItsFeature) {
  for (const Feature& feature : std::initializer_list<Feature>{kShutter})
    EXPECT_EQ(DMXFeatureSpec::specClass(feature), &dmxFeatureSpecClass<DMXShutterSpec>())
        << feature.stringValue();
}

TEST(DMXShutterSpec, ATypicalChannelPublishesItsStatesAndSpeedRanges) {
  TestMode testMode({makeCapability<ZQShutterStrobeCapability>(0, typicalSettings())});
  auto spec = build(testMode);

  EXPECT_TRUE(spec->supportsClosed());
  EXPECT_TRUE(spec->supportsOpen());
  EXPECT_TRUE(spec->supportsSteadyStrobe());
  EXPECT_TRUE(spec->supportsSoundActiveStrobe());
  EXPECT_TRUE(spec->supportsSteadyStrobeSpeed());
  for (ShutterModeKey key :
       {ShutterModeKey::syncStrobe, ShutterModeKey::randomStrobe, ShutterModeKey::lightningStrobe,
        ShutterModeKey::pulseOpening, ShutterModeKey::randomBurstPulse})
    EXPECT_FALSE(spec->supports(key)) << static_cast<int>(key);
  EXPECT_FALSE(spec->supportsSyncStrobeSpeed());
  EXPECT_EQ(spec->strobeSpeedRange(), (ClosedRange<double>{1, 25}));
  EXPECT_EQ(spec->pulseSpeedRange(), (ClosedRange<double>{0, 0}));
  EXPECT_FALSE(spec->supportsSegmentGranularity());
  EXPECT_TRUE(testMode.validationHelper.result.errors.empty());
  EXPECT_TRUE(spec->supportsShutterState(2, 2));
  EXPECT_FALSE(spec->supportsShutterState(7, 0));
}

TEST(DMXShutterSpec, TurnsEachStateIntoItsChannelValue) {
  TestMode testMode({makeCapability<ZQShutterStrobeCapability>(0, typicalSettings())});
  auto spec = build(testMode);
  TestState state(BeamSegmentsMap(1, {BeamIndexSet{0}}));

  struct Case {
    ShutterPayload payload;
    int byte;
  };
  for (const Case& c : std::vector<Case>{{{0, 0, 0}, 4},
                                         {{1, 0, 0}, 14},
                                         {{2, -2.0, 0}, 228},
                                         {{2, 13, 0}, 110},
                                         {{2, 1, 0}, 20},
                                         {{2, 25, 0}, 200},
                                         {{2, 40, 0}, 200}})
    EXPECT_EQ(byteFor(*spec, state, c.payload), c.byte) << c.payload;

  // A state the channel lacks leaves the last value.
  EXPECT_EQ(byteFor(*spec, state, {9, 5, 0}), 200);
  EXPECT_EQ(byteFor(*spec, state, {7, 0, 0}), 200);
}

TEST(DMXShutterSpec, HighlightsOpenAndDarkensClosed) {
  TestMode testMode({makeCapability<ZQShutterStrobeCapability>(0, typicalSettings())});
  auto spec = build(testMode);
  TestState state(BeamSegmentsMap(1, {BeamIndexSet{0}}));
  FPCNode& node = state.state.node(FPCNodeSelector::segment(0));

  spec->writeHighlightPayload(node, state.fixtureSpec);
  EXPECT_EQ(node.shutterPayload(), (ShutterPayload{1, 0, 0}));
  spec->writeDarkPayload(node, state.fixtureSpec);
  EXPECT_EQ(node.shutterPayload(), (ShutterPayload{0, 0, 0}));
}

TEST(DMXShutterSpec, ConstrainsSpeedsAndRefusesStatesItCannotShow) {
  TestMode testMode({makeCapability<ZQShutterStrobeCapability>(0, typicalSettings())});
  auto spec = build(testMode);

  struct Case {
    ShutterPayload in;
    std::optional<ShutterPayload> out;  // none: refused, unchanged
  };
  for (const Case& c :
       std::vector<Case>{{{2, 50, 0}, ShutterPayload{2, 25, 0}},
                         {{2, -2.0, 0}, ShutterPayload{2, -2.0, 0}},
                         {{2, 0.5, 7}, ShutterPayload{2, 1, 7}},
                         // A speed that is not a number is clamped too, never sent as NaN.
                         {{2, std::numeric_limits<double>::quiet_NaN(), 0}, ShutterPayload{2, 1, 0}},
                         {{1, 3, 3}, ShutterPayload{1, 3, 3}},
                         {{9, 5, 0}, std::nullopt},
                         {{7, 0, 0}, std::nullopt}}) {
    AnyFeaturePayload payload = c.in;
    auto result = spec->constrainPayload(payload);
    if (c.out) {
      EXPECT_TRUE(result) << c.in;
      EXPECT_EQ(std::get<ShutterPayload>(payload), *c.out) << c.in;
    } else {
      ASSERT_FALSE(result) << c.in;
      EXPECT_EQ(result.error(), TarnovelError::badParameter());
      EXPECT_EQ(std::get<ShutterPayload>(payload), c.in);
    }
  }
}

TEST(DMXShutterSpec, WithoutASoundActiveSettingTheSoundActiveSpeedIsClamped) {
  auto settings = typicalSettings();
  settings.pop_back();
  TestMode testMode({makeCapability<ZQShutterStrobeCapability>(0, settings)});
  auto spec = build(testMode);
  AnyFeaturePayload payload = ShutterPayload{2, -2.0, 0};
  ASSERT_TRUE(spec->constrainPayload(payload));
  EXPECT_EQ(std::get<ShutterPayload>(payload), (ShutterPayload{2, 1, 0}));
}

TEST(DMXShutterSpec, AFixtureWithOnlyASoundActiveStrobeAcceptsThatStrobe) {
  TestMode testMode(
      {makeCapability<ZQShutterStrobeCapability>(0, {mode({0, 9}, 0), mode({201, 255}, 2, {{"style", 2}})})});
  auto spec = build(testMode);
  AnyFeaturePayload payload = ShutterPayload{2, -2.0, 0};
  EXPECT_TRUE(spec->constrainPayload(payload));
  AnyFeaturePayload steady = ShutterPayload{2, 5, 0};
  EXPECT_FALSE(spec->constrainPayload(steady));
}

TEST(DMXShutterSpec, OpenFallsBackToTheStrobeOrToTheSharedDimmer) {
  auto settings = typicalSettings();
  settings.erase(settings.begin() + 1);
  {
    TestMode testMode({makeCapability<ZQShutterStrobeCapability>(0, settings)});
    auto spec = build(testMode);
    TestState state(BeamSegmentsMap(1, {BeamIndexSet{0}}));
    EXPECT_FALSE(spec->supportsOpen());
    EXPECT_EQ(byteFor(*spec, state, {1, 0, 0}), 20);
  }
  {
    TestMode testMode({makeCapability<ZQShutterStrobeCapability>(0, settings),
                       makeCapability<ZQIntensityCapability>(0, {{{0, 255}, {}}})});
    auto spec = build(testMode);
    TestState state(BeamSegmentsMap(1, {BeamIndexSet{0}}));
    EXPECT_TRUE(spec->supportsOpen());
    EXPECT_EQ(byteFor(*spec, state, {2, 25, 0}), 200);
    EXPECT_EQ(byteFor(*spec, state, {1, 0, 0}), 0);
  }
}

TEST(DMXShutterSpec, ReadsSpeedRangesWithTheirDefaults) {
  TestMode testMode({makeCapability<ZQShutterStrobeCapability>(
      0,
      {mode({10, 49}, 2), mode({50, 99}, 9, {{"minSpeed", 30.0}, {"maxSpeed", 5.0}}), mode({100, 149}, 3),
       mode({150, 199}, 10, {{"minSpeed", 5.0}, {"maxSpeed", 30.0}}), mode({200, 220}, 2, {{"style", 1}})})});
  auto spec = build(testMode);
  const auto& group = spec->beamGroupSpecs().at(0);

  ASSERT_TRUE(group.transformer(ShutterModeKey::steadyStrobe));
  EXPECT_EQ(group.transformer(ShutterModeKey::steadyStrobe)->inputMax, 20);
  EXPECT_EQ(group.transformer(ShutterModeKey::syncStrobe)->inputMin, 5);
  EXPECT_EQ(group.transformer(ShutterModeKey::syncStrobe)->inputMax, 30);
  EXPECT_EQ(group.transformer(ShutterModeKey::pulseOpening)->inputMin, 1);
  EXPECT_EQ(group.transformer(ShutterModeKey::pulseOpening)->inputMax, 10);
  EXPECT_EQ(group.transformer(ShutterModeKey::randomStrobe)->inputMax, 1);
  // A strobe of style 1 defines nothing.
  EXPECT_FALSE(group.transformer(ShutterModeKey::soundActiveStrobe));
  EXPECT_EQ(spec->strobeSpeedRange(), (ClosedRange<double>{0, 30}));
  EXPECT_EQ(spec->pulseSpeedRange(), (ClosedRange<double>{1, 10}));
}

TEST(DMXShutterSpec, ReportsRepeatedStatesAndBadSpeedRanges) {
  TestMode testMode({makeCapability<ZQShutterStrobeCapability>(
      0, {mode({0, 4}, 1), mode({5, 9}, 1), mode({10, 19}, 9), mode({20, 29}, 9), mode({60, 50}, 3),
          mode({70, 70}, 4, {{"transformation", -1}})})});
  auto spec = build(testMode);
  std::string sync = *ZQLocalizedShutterStateName(9, false);
  std::string pulseOpening = *ZQLocalizedShutterStateName(3, false);
  EXPECT_EQ(
      errorTexts(testMode.validationHelper),
      (std::vector<std::string>{validationText("FED-ValidationError-MultipleShutterStateSettings", {sync}),
                                validationText("FED-ValidationError-InvalidRange", {pulseOpening})}));

  // The first of the repeated settings wins; a constant strobe shows its
  // middle whatever the speed.
  TestState state(BeamSegmentsMap(1, {BeamIndexSet{0}}));
  EXPECT_EQ(byteFor(*spec, state, {9, 0, 0}), 10);
  EXPECT_TRUE(spec->supportsPulseClosing());
  EXPECT_FALSE(spec->supportsPulseClosingSpeed());
  EXPECT_EQ(byteFor(*spec, state, {4, 0, 9}), 70);
  // Without a collector nothing is reported and the spec is the same.
  TestMode quiet({makeCapability<ZQShutterStrobeCapability>(0, {mode({0, 4}, 9), mode({5, 9}, 9)})});
  build(quiet, false);
  EXPECT_TRUE(quiet.validationHelper.result.errors.empty());
}

TEST(DMXShutterSpec, AFixtureWithOnlyARandomStrobe) {
  TestMode testMode({makeCapability<ZQShutterStrobeCapability>(0, {mode({10, 250}, 10)})});
  auto spec = build(testMode);
  TestState state(BeamSegmentsMap(1, {BeamIndexSet{0}}));
  FPCNode& node = state.state.node(FPCNodeSelector::segment(0));

  EXPECT_EQ(spec->strobeSpeedRange(), (ClosedRange<double>{0, 0}));
  spec->writeHighlightPayload(node, state.fixtureSpec);
  EXPECT_EQ(node.shutterPayload(), (ShutterPayload{10, 0, 0}));
  spec->writeDarkPayload(node, state.fixtureSpec);
  EXPECT_EQ(node.shutterPayload(), (ShutterPayload{0, 0, 0}));
}

// A state one beam group lacks must not stop the output of the groups after it.
TEST(DMXShutterSpec, AStateOneGroupCannotShowLeavesOnlyThatGroupUnwritten) {
  std::vector<SettingValues> plain{mode({0, 9}, 0), mode({10, 19}, 1)};
  std::vector<SettingValues> withRandom{mode({0, 9}, 0), mode({10, 19}, 1), mode({20, 220}, 10)};
  TestMode testMode({makeCapability<ZQShutterStrobeCapability>(0, plain, platform::IndexSet{0}),
                     makeCapability<ZQShutterStrobeCapability>(1, withRandom, platform::IndexSet{1})},
                    2);
  auto spec = build(testMode);
  ASSERT_EQ(spec->beamGroups().size(), 2u);
  EXPECT_TRUE(spec->supportsSegmentGranularity());
  TestState state(BeamSegmentsMap(2, {BeamIndexSet{0}, BeamIndexSet{1}}));

  for (std::uint16_t segment : {0, 1})
    state.state.node(FPCNodeSelector::segment(segment)).setShutterPayload({1, 0, 0});
  spec->writeChannelValues(state.state);
  EXPECT_EQ(bytesByChannel(*spec), (std::map<std::uint64_t, int>{{0, 14}, {1, 14}}));

  for (std::uint16_t segment : {0, 1})
    state.state.node(FPCNodeSelector::segment(segment)).setShutterPayload({10, 0.5, 0});
  spec->writeChannelValues(state.state);
  EXPECT_EQ(bytesByChannel(*spec), (std::map<std::uint64_t, int>{{0, 14}, {1, 120}}));
}

TEST(DMXShutterSpec, RefusesModesWithoutShutterStatesAndMalformedGroups) {
  TestMode none({});
  EXPECT_THROW(build(none), FixtureSpecError);
  TestMode noRow({makeCapability<ZQShutterStrobeCapability>(0, {mode({0, 255}, 7)})});
  try {
    build(noRow);
    FAIL() << "built a shutter without states";
  } catch (const FixtureSpecError& error) {
    EXPECT_TRUE(error.isFeatureNotSupported());
  }

  TestMode testMode({makeCapability<ZQShutterStrobeCapability>(0, typicalSettings())});
  auto groups = precursorBeamGroupsOf(testMode, {{kShutter, &dmxFeatureSpecClass<DMXShutterSpec>()}}, false);
  DMXFeatureSpecsCreationContext context = makeContext(testMode, groups, false);
  auto attempt = [&](PrecursorBeamGroup group) -> std::string {
    CapabilitySet used;
    try {
      const std::optional<std::vector<PrecursorBeamGroup>> groups =
          std::vector<PrecursorBeamGroup>{std::move(group)};
      DMXShutterSpec(DMXFeatureSpecInputs{kShutter, *testMode.profile, *testMode.personality, nullptr, groups,
                                          context, used});
    } catch (const FixtureSpecError& error) {
      return error.description();
    }
    return "built";
  };
  PrecursorBeamGroup group = groups.at(kShutter).at(0);
  EXPECT_EQ(attempt(group), "built");
  PrecursorBeamGroup master = group;
  master.isMaster = true;
  EXPECT_EQ(attempt(master), "Master capabilities are not supported!");
  PrecursorBeamGroup empty = group;
  empty.capabilities.clear();
  EXPECT_EQ(attempt(empty), "caps array is empty!");
  PrecursorBeamGroup noBeams = group;
  noBeams.beamIndexes = {};
  EXPECT_EQ(attempt(noBeams), "beamIndexes contains no index!");
}

}  // namespace dmx_shutter_spec_tests
}  // namespace tarnovel
