#include "FixtureSpecs/DMXColorSpec.h"

#include "FixtureSpecs/tests/support/FeatureSpecTestKit.h"
#include "platform/strings/LocalizedStrings.h"
#include "profiles/ZQColorCapabilities.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace dmx_color_spec_tests {

using namespace test;

const Feature kColor{StandardFeature::color};
using Bytes = std::map<std::uint64_t, int>;

ZQCapabilityPtr component(std::uint64_t channel, std::string name,
                          std::optional<platform::IndexSet> beams = std::nullopt,
                          ZQSettingParameters more = {}) {
  more.emplace("componentName", std::move(name));
  return makeCapability<ZQColorComponentCapability>(channel, {{{0, 255}, std::move(more)}}, std::move(beams));
}

// Components of the names on consecutive channels from `first`.
std::vector<ZQCapabilityPtr> components(std::uint64_t first, std::initializer_list<std::string> names,
                                        std::optional<platform::IndexSet> beams = std::nullopt) {
  std::vector<ZQCapabilityPtr> made;
  for (const std::string& name : names) made.push_back(component(first++, name, beams));
  return made;
}

std::vector<ZQCapabilityPtr> operator+(std::vector<ZQCapabilityPtr> a,
                                       const std::vector<ZQCapabilityPtr>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::shared_ptr<DMXColorSpec> build(TestMode& mode, bool validating = true) {
  return buildSpec<DMXColorSpec>(kColor, mode, validating);
}

SettingValues withMode(DMXRange range, std::int64_t mode, ZQSettingParameters more = {}) {
  more.emplace("mode", mode);
  return {range, std::move(more)};
}

Bytes write(const DMXColorSpec& spec, TestState& state, const ColorPayload& payload,
            std::uint16_t segment = 0, double intensity = 1.0) {
  FPCNode& node = state.state.node(FPCNodeSelector::segment(segment));
  node.setColorPayload(payload);
  node.setIntensityPayload({intensity});
  spec.writeChannelValues(state.state);
  return bytesByChannel(spec);
}

ColorPayload rgb(double r, double g, double b) {
  ColorPayload payload;
  payload.color = ComponentColor::rgb(r, g, b);
  return payload;
}

TEST(DMXColorSpec, IsTheClassOfItsFeature) {
  for (const Feature& feature : std::initializer_list<Feature>{kColor})
    EXPECT_EQ(DMXFeatureSpec::specClass(feature), &dmxFeatureSpecClass<DMXColorSpec>())
        << feature.stringValue();
}

TEST(DMXColorSpec, MixesRGBWithFineChannelsAndEmitters) {
  TestMode mode(components(0, {"Red", "RedFine", "Green", "Blue", "Amber"}));
  auto spec = build(mode);
  EXPECT_TRUE(spec->supportsRGB());
  EXPECT_FALSE(spec->supportsCMY());
  EXPECT_TRUE(spec->supportsAdditionalColors());
  EXPECT_TRUE(spec->supportsAmber());
  EXPECT_FALSE(spec->supportsCoolWhite());
  EXPECT_TRUE(spec->beamGroupSpec(0).supportsRGB());
  EXPECT_TRUE(spec->beamGroupSpec(0).supportsAmber());

  TestState state(BeamSegmentsMap(1, {BeamIndexSet{0}}));
  ColorPayload payload = rgb(0.5, 1, 0);
  payload.amber = 0.25;
  EXPECT_EQ(write(*spec, state, payload), (Bytes{{0, 127}, {1, 255}, {2, 255}, {3, 0}, {4, 63}}));
  // A colour that is not RGB shows black on RGB channels.
  payload.color = ComponentColor::hsb(0.3, 1, 1);
  EXPECT_EQ(write(*spec, state, payload), (Bytes{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 63}}));
}

TEST(DMXColorSpec, RGBWinsOverCMYInOneGroup) {
  TestMode mode(components(0, {"Red", "Green", "Blue", "Cyan", "Magenta", "Yellow"}));
  auto spec = build(mode);
  EXPECT_TRUE(spec->supportsRGB());
  EXPECT_FALSE(spec->supportsCMY());
  TestState state(BeamSegmentsMap(1, {BeamIndexSet{0}}));
  ColorPayload payload;
  payload.color = ComponentColor::cmy(1, 1, 1);
  // The cyan, magenta and yellow channels are not driven at all.
  EXPECT_EQ(write(*spec, state, payload), (Bytes{{0, 0}, {1, 0}, {2, 0}}));
  EXPECT_TRUE(mode.validationHelper.result.errors.empty());
}

TEST(DMXColorSpec, GroupsOfTwoColourModelsAreReportedAndOnlyRGBIsDriven) {
  TestMode mode(components(0, {"Red", "Green", "Blue"}, platform::IndexSet{0}) +
                    components(3, {"Cyan", "Magenta", "Yellow"}, platform::IndexSet{1}),
                2);
  auto spec = build(mode);
  EXPECT_TRUE(spec->supportsRGB());
  EXPECT_TRUE(spec->supportsCMY());
  std::string models = platform::localizedString("FED-ValidationError-MultipleColorModels-RGB") + ", " +
                       platform::localizedString("FED-ValidationError-MultipleColorModels-CMY");
  EXPECT_EQ(errorTexts(mode.validationHelper),
            std::vector<std::string>(6, validationText("FED-ValidationError-MultipleColorModels", {models})));

  TestState state(BeamSegmentsMap(2, {BeamIndexSet{0}, BeamIndexSet{1}}));
  ColorPayload cmy;
  cmy.color = ComponentColor::cmy(1, 0.5, 0);
  write(*spec, state, cmy, 1);
  EXPECT_EQ(write(*spec, state, rgb(1, 0, 1), 0),
            (Bytes{{0, 255}, {1, 0}, {2, 255}, {3, 0}, {4, 0}, {5, 0}}));
}

TEST(DMXColorSpec, AMasterGroupFollowsTheMergeMode) {
  for (ZQMergeMode mergeMode : {ZQMergeMode::standard, ZQMergeMode::htp}) {
    TestMode mode(components(0, {"Red", "Green", "Blue"}) +
                      components(3, {"Red", "Green", "Blue"}, platform::IndexSet{0}) +
                      components(6, {"Red", "Green", "Blue"}, platform::IndexSet{1}),
                  2);
    mode.profile->setColorMergeMode(mergeMode);
    auto spec = build(mode);
    ASSERT_EQ(spec->beamGroupSpecs().size(), 3u);
    EXPECT_EQ(spec->beamGroups().size(), 2u);
    EXPECT_EQ(mode.validationHelper.result.masterColorCapabilities.size(), 3u);

    TestState state(BeamSegmentsMap(2, {BeamIndexSet{0}, BeamIndexSet{1}}));
    write(*spec, state, rgb(0, 0, 1), 1);
    int master = mergeMode == ZQMergeMode::htp ? 0 : 255;
    EXPECT_EQ(
        write(*spec, state, rgb(1, 0, 0), 0),
        (Bytes{{0, master}, {1, master}, {2, master}, {3, 255}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 255}}));
  }
}

TEST(DMXColorSpec, DimsThroughRGBAndEmittersButNeverThroughCMY) {
  TestMode mode(components(0, {"Red", "Green", "Blue", "CoolWhite"}));
  auto spec = buildSpec<DMXColorSpec>(
      kColor, mode, true, [](DMXFeatureSpecsCreationContext& c) { c.simulatesIntensityViaColor = true; });
  TestState state(BeamSegmentsMap(1, {BeamIndexSet{0}}));
  ColorPayload payload = rgb(1, 0, 0);
  payload.coolWhite = 1;
  EXPECT_EQ(write(*spec, state, payload, 0, 0.5), (Bytes{{0, 127}, {1, 0}, {2, 0}, {3, 127}}));

  TestMode cmyMode(components(0, {"Cyan", "Magenta", "Yellow"}));
  auto cmy = buildSpec<DMXColorSpec>(
      kColor, cmyMode, true, [](DMXFeatureSpecsCreationContext& c) { c.simulatesIntensityViaColor = true; });
  ColorPayload cyan;
  cyan.color = ComponentColor::cmy(1, 0, 0);
  EXPECT_EQ(write(*cmy, state, cyan, 0, 0.5), (Bytes{{0, 255}, {1, 0}, {2, 0}}));
  // An RGB colour on a CMY group opens fully (shows white).
  EXPECT_EQ(write(*cmy, state, rgb(1, 0, 0), 0, 0.5), (Bytes{{0, 255}, {1, 255}, {2, 255}}));
}

TEST(DMXColorSpec, CanSimulateIntensityWithRGBOrAnEmitterOnly) {
  auto canDim = [](std::vector<ZQCapabilityPtr> capabilities) {
    TestMode mode(std::move(capabilities));
    return DMXColorSpec::colorCanSimulateIntensity(
        DMXColorSpec::precursorBeamGroups(*mode.personality, 1)->groups);
  };
  EXPECT_TRUE(canDim(components(0, {"Red", "Green", "Blue"})));
  EXPECT_TRUE(canDim(components(0, {"Lime"})));
  EXPECT_FALSE(canDim(components(0, {"Cyan", "Magenta", "Yellow"})));
  EXPECT_FALSE(canDim({makeCapability<ZQXfadeToColorCapability>(0, {{{0, 255}, {}}})}));
  EXPECT_FALSE(DMXColorSpec::colorCanSimulateIntensity(std::nullopt));
}

TEST(DMXColorSpec, ColourTemperatureUsesTheOffSettingOrTheLinearRange) {
  auto filter = [](std::vector<SettingValues> settings) {
    return makeCapability<ZQColorFilterCapability>(0, std::move(settings));
  };
  TestState state(BeamSegmentsMap(1, {BeamIndexSet{0}}));
  ColorPayload off;  // temperature 0

  TestMode withOff({filter({withMode({30, 230}, 0, {{"minTemperature", 5600.0}, {"maxTemperature", 3200.0}}),
                            withMode({10, 20}, 1)})});
  auto spec = build(withOff);
  EXPECT_TRUE(spec->supportsColorTemperature());
  EXPECT_TRUE(spec->supportsColorTemperatureOff());
  EXPECT_EQ(spec->colorTemperatureRange(), (ClosedRange<double>{3200, 5600}));
  EXPECT_EQ(write(*spec, state, off), (Bytes{{0, 15}}));
  ColorPayload warm;
  warm.colorTemperature = 4400;
  EXPECT_EQ(write(*spec, state, warm), (Bytes{{0, 130}}));

  TestMode linearOnly({filter({withMode({30, 230}, 0)})});
  auto linear = build(linearOnly);
  EXPECT_FALSE(linear->supportsColorTemperatureOff());
  EXPECT_EQ(linear->colorTemperatureRange(), (ClosedRange<double>{3000, 7000}));
  EXPECT_EQ(write(*linear, state, off), (Bytes{{0, 30}}));
  EXPECT_TRUE(withOff.validationHelper.result.errors.empty());
}

TEST(DMXColorSpec, ReportsColourFilterFaults) {
  auto filterMode = [](std::vector<SettingValues> settings) {
    return TestMode({makeCapability<ZQColorFilterCapability>(0, std::move(settings)),
                     makeCapability<ZQXfadeToColorCapability>(1, {{{0, 255}, {}}})});
  };
  TestMode noLinear = filterMode({withMode({0, 20}, 1)});
  auto spec = build(noLinear);
  EXPECT_FALSE(spec->supportsColorTemperature());
  EXPECT_EQ(errorTexts(noLinear.validationHelper),
            std::vector<std::string>{validationText("FED-ValidationError-NoLinearColorFilterOption")});

  TestMode twoLinear = filterMode({withMode({100, 50}, 0), withMode({150, 200}, 0)});
  spec = build(twoLinear);
  EXPECT_TRUE(spec->supportsColorTemperature());
  EXPECT_EQ(
      errorTexts(twoLinear.validationHelper),
      (std::vector<std::string>{validationText("FED-ValidationError-InvalidRange",
                                               {platform::localizedString("ColorFilterMode-Linear")}),
                                validationText("FED-ValidationError-MultipleLinearColorFilterOptions")}));

  TestMode quiet = filterMode({withMode({100, 50}, 0), withMode({150, 200}, 0)});
  build(quiet, false);
  EXPECT_TRUE(quiet.validationHelper.result.errors.empty());
}

TEST(DMXColorSpec, GreenSaturationPicksItsSettingBySign) {
  TestMode mode({makeCapability<ZQGreenSaturationCapability>(
                     0, {withMode({0, 117}, -1), withMode({118, 138}, 0), withMode({139, 255}, 1)}),
                 makeCapability<ZQGreenSaturationFineCapability>(1, {{{0, 255}, {}}})});
  auto spec = build(mode);
  EXPECT_TRUE(spec->supportsGreenSaturation());
  TestState state(BeamSegmentsMap(1, {BeamIndexSet{0}}));
  auto at = [&](double value) {
    ColorPayload payload;
    payload.greenSaturation = value;
    return write(*spec, state, payload);
  };
  EXPECT_EQ(at(0.5), (Bytes{{0, 197}, {1, 0}}));
  EXPECT_EQ(at(0), (Bytes{{0, 128}, {1, 0}}));
  EXPECT_EQ(at(-1), (Bytes{{0, 0}, {1, 0}}));
  EXPECT_EQ(at(-0.5), (Bytes{{0, 58}, {1, 127}}));

  // Without a neutral setting zero goes through the positive side.
  TestMode positiveOnly({makeCapability<ZQGreenSaturationCapability>(0, {withMode({100, 200}, 1)})});
  auto positive = build(positiveOnly);
  EXPECT_EQ(write(*positive, state, ColorPayload{}), (Bytes{{0, 100}}));
}

TEST(DMXColorSpec, ACrossfadeAloneMakesAColourSpec) {
  TestMode mode({makeCapability<ZQXfadeToColorCapability>(0, {{{0, 255}, {{"transformation", 1}}}})});
  auto spec = build(mode);
  EXPECT_TRUE(spec->supportsXfadeToColor());
  EXPECT_FALSE(spec->supportsRGB() || spec->supportsCMY() || spec->supportsAdditionalColors() ||
               spec->supportsColorTemperature() || spec->supportsGreenSaturation());
  TestState state(BeamSegmentsMap(1, {BeamIndexSet{0}}));
  ColorPayload payload;
  payload.xfadeToColor = 1;
  EXPECT_EQ(write(*spec, state, payload), (Bytes{{0, 0}}));

  TestMode none({});
  EXPECT_THROW(build(none), FixtureSpecError);
}

TEST(DMXColorSpec, BeamGroupsNeedTheirLeadingComponentsComplete) {
  auto groupsOf = [](std::vector<ZQCapabilityPtr> capabilities, std::int64_t beams) {
    TestMode mode(std::move(capabilities), beams);
    return DMXColorSpec::precursorBeamGroups(*mode.personality, beams)->groups;
  };
  std::vector<ZQCapabilityPtr> perBeam;
  for (std::uint64_t beam = 0; beam < 4; ++beam)
    perBeam = perBeam + components(beam * 3, {"Red", "Green", "Blue"}, platform::IndexSet{beam});
  auto groups = groupsOf(perBeam, 4);
  ASSERT_EQ(groups.size(), 4u);
  for (std::uint64_t beam = 0; beam < 4; ++beam) {
    EXPECT_EQ(groups[beam].beamIndexes, platform::IndexSet{beam});
    EXPECT_EQ(groups[beam].colorCapabilities->size(), 3u);
    EXPECT_FALSE(groups[beam].isMaster);
  }

  // Beam 3 without blue has no colour.
  std::vector<ZQCapabilityPtr> missingBlue(perBeam.begin(), perBeam.end() - 1);
  groups = groupsOf(missingBlue, 4);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups.back().beamIndexes, platform::IndexSet{2});

  // A filter over all beams beside per-beam colours is a master section.
  groups = groupsOf(
      perBeam + std::vector{makeCapability<ZQColorFilterCapability>(12, {withMode({0, 255}, 0)})}, 4);
  ASSERT_EQ(groups.size(), 5u);
  EXPECT_TRUE(groups.back().isMaster);
  EXPECT_TRUE(groups.back().colorCapabilities->contains("ColorFilter"));
  EXPECT_EQ(groups.back().beamIndexes.count(), 4u);
}

TEST(DMXColorSpec, HighlightDarkDefaultAndZeroPayloads) {
  TestState state(BeamSegmentsMap(1, {BeamIndexSet{0}}));
  FPCNode& node = state.state.node(FPCNodeSelector::fixture);
  FakeFixtureSpec withWheel({StandardFeature::colorWheel0}, {}, BeamSegmentsMap(1, {BeamIndexSet{0}}));

  TestMode rgbMode(
      components(0, {"Red", "Green", "Blue"}) +
      std::vector{makeCapability<ZQColorFilterCapability>(
          3, {withMode({30, 230}, 0, {{"minTemperature", 2700.0}, {"maxTemperature", 6500.0}})})});
  auto spec = build(rgbMode);
  spec->writeHighlightPayload(node, state.fixtureSpec);
  EXPECT_EQ(node.colorPayload().color, ComponentColor::defaultBlue());
  EXPECT_EQ(node.colorPayload().colorTemperature, 2700);
  EXPECT_EQ(node.colorPayload().xfadeToColor, 1);
  spec->writeHighlightPayload(node, withWheel);
  EXPECT_EQ(node.colorPayload().color, ComponentColor::white());
  spec->writeDarkPayload(node, state.fixtureSpec);
  EXPECT_EQ(node.colorPayload().color, ComponentColor::defaultBlue());
  EXPECT_EQ(node.colorPayload().xfadeToColor, 0);
  spec->writeZeroPayload(node);
  EXPECT_EQ(node.colorPayload(), ColorPayload{});
  DMXColorSpec::writeDefaultPayload(node);
  EXPECT_EQ(node.colorPayload().color, ComponentColor::white());

  TestMode cmyMode(components(0, {"Cyan", "Magenta", "Yellow"}));
  auto cmy = build(cmyMode);
  cmy->writeHighlightPayload(node, state.fixtureSpec);
  EXPECT_EQ(node.colorPayload().color, ComponentColor::rgb(0.556, 0.914, 0.821));
  cmy->writeDarkPayload(node, state.fixtureSpec);
  EXPECT_EQ(node.colorPayload().color, ComponentColor::defaultBlue().convertedToCMY());

  TestMode emitters(components(0, {"WarmWhite", "Ultraviolet"}));
  auto leds = build(emitters);
  leds->writeHighlightPayload(node, state.fixtureSpec);
  ColorPayload expected;
  expected.warmWhite = 1;
  expected.ultraviolet = 1;
  expected.xfadeToColor = 1;
  EXPECT_EQ(node.colorPayload(), expected);
}

TEST(DMXColorSpec, ConstrainsToTheFixturesColourModelAndRanges) {
  TestMode cmyMode(components(0, {"Cyan", "Magenta", "Yellow"}));
  auto cmy = build(cmyMode);
  ColorPayload payload = rgb(0.2, 0.4, 0.6);
  payload.amber = 1.5;
  payload.greenSaturation = -3;
  payload.colorTemperature = 4000;
  AnyFeaturePayload value = payload;
  ASSERT_TRUE(cmy->constrainPayload(value));
  ColorPayload out = std::get<ColorPayload>(value);
  EXPECT_EQ(out.color, ComponentColor::cmy(0.8, 0.6, 0.4));
  EXPECT_EQ(out.amber, 1);
  EXPECT_EQ(out.greenSaturation, -1);
  EXPECT_EQ(out.colorTemperature, 0);

  TestMode filterMode(
      {makeCapability<ZQColorFilterCapability>(0, {withMode({30, 230}, 0), withMode({0, 20}, 1)})});
  auto filter = build(filterMode);
  value = ColorPayload{};
  ASSERT_TRUE(filter->constrainPayload(value));
  EXPECT_EQ(std::get<ColorPayload>(value).colorTemperature, 0);
  EXPECT_EQ(std::get<ColorPayload>(value).color, ComponentColor::white());
  ColorPayload hot;
  hot.colorTemperature = 9000;
  value = hot;
  ASSERT_TRUE(filter->constrainPayload(value));
  EXPECT_EQ(std::get<ColorPayload>(value).colorTemperature, 7000);

  TestMode rgbMode(components(0, {"Red", "Green", "Blue"}));
  value = ColorPayload{ComponentColor::hsb(0, 0, 1)};
  ASSERT_TRUE(build(rgbMode)->constrainPayload(value));
  EXPECT_EQ(std::get<ColorPayload>(value).color, ComponentColor::white());
}

// A channel the mode does not have (a damaged profile or archive) is
// dropped and reported; the other channels still work.
TEST(DMXColorSpec, AComponentBeyondTheFootprintIsDroppedAndReported) {
  TestMode mode(components(0, {"Red", "Green"}) + std::vector{component(9, "Blue")}, 1, 4);
  auto spec = build(mode);
  ASSERT_EQ(mode.validationHelper.result.errors.size(), 1u);
  EXPECT_EQ(mode.validationHelper.result.errors.front()->capability()->channel(), 9u);
  TestState state(BeamSegmentsMap(1, {BeamIndexSet{0}}));
  EXPECT_EQ(write(*spec, state, rgb(1, 0.5, 1)), (Bytes{{0, 255}, {1, 127}}));
}

TEST(DMXColorSpecDeathTest, AGroupIndexOutsideTheGroupsStopsTheProgram) {
  TestMode mode(components(0, {"Red", "Green", "Blue"}));
  auto spec = build(mode);
  EXPECT_DEATH(spec->beamGroupSpec(1), "out of range");
}

}  // namespace dmx_color_spec_tests
}  // namespace tarnovel
