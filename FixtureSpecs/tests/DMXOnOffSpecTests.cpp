#include "FixtureSpecs/DMXOnOffSpec.h"

#include "FixtureSpecs/tests/support/FeatureSpecTestKit.h"
#include "profiles/ZQCapabilityKinds.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace dmx_on_off_spec_tests {

using namespace test;

const Feature kOnOff{StandardFeature::onOff};

SettingValues on(DMXRange range) {
  return {range, {{"on", true}}};
}
SettingValues off(DMXRange range) {
  return {range, {{"on", false}}};
}

TEST(DMXOnOffSpec, IsTheClassOfItsFeature) {
  for (const Feature& feature : std::initializer_list<Feature>{kOnOff})
    EXPECT_EQ(DMXFeatureSpec::specClass(feature), &dmxFeatureSpecClass<DMXOnOffSpec>())
        << feature.stringValue();
}

TEST(DMXOnOffSpec, SendsTheMiddleOfTheOnOrOffSetting) {
  TestMode mode(
      {makeCapability<ZQOnOffCapability>(4, {off({0, 127}), on({128, 255}), on({0, 9}), {{20, 30}, {}}})});
  auto spec = buildSpec<DMXOnOffSpec>(kOnOff, mode);
  EXPECT_EQ(spec->onValue(), 191);
  EXPECT_EQ(spec->offValue(), 63);
  EXPECT_FALSE(spec->isTemporary());
  EXPECT_FALSE(spec->supportsSegmentGranularity());

  TestState state(BeamSegmentsMap(1, {BeamIndexSet{0}}));
  FPCNode& node = state.state.node(FPCNodeSelector::fixture);
  for (auto [value, byte] : std::vector<std::pair<int, int>>{{1, 191}, {0, 63}, {2, 63}, {-1, 63}}) {
    node.setOnOffPayload({static_cast<std::int8_t>(value)});
    spec->writeChannelValues(state.state);
    EXPECT_EQ(bytesByChannel(*spec), (std::map<std::uint64_t, int>{{4, byte}})) << value;
  }

  DMXOnOffSpec::writeDefaultPayload(node);
  EXPECT_EQ(node.onOffPayload().on, 1);
  spec->writeDarkPayload(node, state.fixtureSpec);
  EXPECT_EQ(node.onOffPayload().on, 0);
  spec->writeHighlightPayload(node, state.fixtureSpec);
  EXPECT_EQ(node.onOffPayload().on, 1);
}

TEST(DMXOnOffSpec, ASettingWithoutTheParameterCountsAsOff) {
  TestMode mode({makeCapability<ZQOnOffCapability>(0, {{{0, 9}, {}}, on({10, 19})})});
  EXPECT_EQ(buildSpec<DMXOnOffSpec>(kOnOff, mode)->offValue(), 4);
}

TEST(DMXOnOffSpec, IncompleteSettingsAreReportedAndGiveNoSpec) {
  auto expectUnsupported = [](TestMode& mode, bool validating) {
    try {
      buildSpec<DMXOnOffSpec>(kOnOff, mode, validating);
      ADD_FAILURE() << "built";
    } catch (const FixtureSpecError& error) {
      EXPECT_TRUE(error.isFeatureNotSupported());
    }
  };
  TestMode allOn({makeCapability<ZQOnOffCapability>(0, {on({0, 127}), on({128, 255})})});
  expectUnsupported(allOn, true);
  EXPECT_EQ(errorTexts(allOn.validationHelper),
            std::vector<std::string>{validationText("FED-ValidationError-IncompleteOnOffSettings")});
  EXPECT_EQ(allOn.validationHelper.result.errors.front()->capability(),
            allOn.personality->capabilities().front());

  TestMode quiet({makeCapability<ZQOnOffCapability>(0, {off({0, 255})})});
  expectUnsupported(quiet, false);
  EXPECT_TRUE(quiet.validationHelper.result.errors.empty());

  TestMode none({});
  expectUnsupported(none, true);
  EXPECT_TRUE(none.validationHelper.result.errors.empty());
}

}  // namespace dmx_on_off_spec_tests
}  // namespace tarnovel
