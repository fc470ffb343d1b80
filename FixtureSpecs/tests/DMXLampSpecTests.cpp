#include "FixtureSpecs/DMXLampSpec.h"

#include "FixtureSpecs/tests/support/FeatureSpecTestKit.h"
#include "profiles/ZQCapabilityKinds.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace dmx_lamp_spec_tests {

using namespace test;

const Feature kLamp{StandardFeature::lamp};

SettingValues on(DMXRange range) {
  return {range, {{"on", true}}};
}
SettingValues off(DMXRange range) {
  return {range, {{"on", false}}};
}

TEST(DMXLampSpec, IsTheClassOfItsFeature) {
  for (const Feature& feature : std::initializer_list<Feature>{kLamp})
    EXPECT_EQ(DMXFeatureSpec::specClass(feature), &dmxFeatureSpecClass<DMXLampSpec>())
        << feature.stringValue();
}

TEST(DMXLampSpec, CollectsTheSettingsOfAllLampCapabilitiesOnTheFirstChannel) {
  TestMode mode({makeCapability<ZQLampCapability>(2, {off({0, 99})}),
                 makeCapability<ZQLampCapability>(2, {on({200, 255})})});
  CapabilitySet used;
  auto spec = buildSpec<DMXLampSpec>(kLamp, mode, true, {}, &used);
  EXPECT_EQ(spec->lampOnValue(), 227);
  EXPECT_EQ(spec->lampOffValue(), 49);
  EXPECT_EQ(used.size(), 2u);
  EXPECT_EQ(spec->channelsManager().outputChannels().size(), 1u);
  EXPECT_TRUE(spec->isTemporary());  // two capabilities share the channel
  EXPECT_TRUE(mode.validationHelper.result.errors.empty());

  TestState state(BeamSegmentsMap(1, {BeamIndexSet{0}}));
  FPCNode& node = state.state.node(FPCNodeSelector::fixture);
  for (auto [value, byte] : std::vector<std::pair<int, int>>{{1, 227}, {0, 49}, {3, 49}}) {
    node.setLampPayload({static_cast<std::int8_t>(value)});
    spec->writeChannelValues(state.state);
    EXPECT_EQ(bytesByChannel(*spec), (std::map<std::uint64_t, int>{{2, byte}})) << value;
  }

  // The lamp writes no payload of its own.
  node.setLampPayload({1});
  spec->writeHighlightPayload(node, state.fixtureSpec);
  spec->writeDarkPayload(node, state.fixtureSpec);
  spec->writeZeroPayload(node);
  EXPECT_EQ(node.lampPayload().lampState, 1);
}

TEST(DMXLampSpec, IsTemporaryOnlyOnASharedChannelAndActiveByTheStatesFlag) {
  TestMode alone({makeCapability<ZQLampCapability>(0, {off({0, 99}), on({100, 255})})});
  EXPECT_FALSE(buildSpec<DMXLampSpec>(kLamp, alone)->isTemporary());

  TestMode shared({makeCapability<ZQLampCapability>(0, {off({0, 99}), on({100, 199})}),
                   makeCapability<ZQCommandCapability>(0, {{{200, 255}, {{"name", "Reset"}}}})});
  auto spec = buildSpec<DMXLampSpec>(kLamp, shared);
  EXPECT_TRUE(spec->isTemporary());
  TestState test(BeamSegmentsMap(1, {BeamIndexSet{0}}));
  EXPECT_FALSE(spec->isTemporaryValueActive(test.state));
  test.state.lampActive = true;
  EXPECT_TRUE(spec->isTemporaryValueActive(test.state));
}

TEST(DMXLampSpec, DrivesOnlyTheFirstOfSeveralLampChannels) {
  TestMode mode({makeCapability<ZQLampCapability>(9, {off({0, 99}), on({100, 255})}),
                 makeCapability<ZQLampCapability>(5, {off({0, 9}), on({10, 19})})});
  auto spec = buildSpec<DMXLampSpec>(kLamp, mode);
  EXPECT_EQ(bytesByChannel(*spec).begin()->first, 5u);
  EXPECT_EQ(spec->lampOnValue(), 14);
  auto lamps = mode.personality->capabilitiesOfClass(ZQLampCapability::staticCapabilityClass());
  std::string first = lamps.front()->displayName();
  EXPECT_EQ(errorTexts(mode.validationHelper),
            std::vector<std::string>(2, validationText("FED-ValidationError-MultipleCapabilities", {first})));
  EXPECT_EQ(mode.validationHelper.result.errors[1]->capability(), lamps[1]);
}

TEST(DMXLampSpec, IncompleteSettingsAreReportedForEachCapabilityOnTheChannel) {
  TestMode mode({makeCapability<ZQLampCapability>(1, {on({0, 99})}),
                 makeCapability<ZQLampCapability>(1, {on({100, 255})})});
  EXPECT_THROW(buildSpec<DMXLampSpec>(kLamp, mode), FixtureSpecError);
  EXPECT_EQ(errorTexts(mode.validationHelper),
            std::vector<std::string>(2, validationText("FED-ValidationError-IncompleteLampSettings")));

  TestMode none({});
  EXPECT_THROW(buildSpec<DMXLampSpec>(kLamp, none), FixtureSpecError);
  EXPECT_TRUE(none.validationHelper.result.errors.empty());
}

}  // namespace dmx_lamp_spec_tests
}  // namespace tarnovel
