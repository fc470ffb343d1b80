#include "FixtureSpecs/DMXColorWheelSpec.h"

#include "FixtureSpecs/FPCNode+More.h"
#include "FixtureSpecs/tests/support/FeatureSpecTestKit.h"
#include "TarnovelBase/ZQColor.h"
#include "profiles/ZQColorCapabilities.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace dmx_color_wheel_spec_tests {

using namespace test;

const Feature kWheel0 = Feature::colorWheel(0);

SettingValues slot(DMXRange range, std::shared_ptr<const ZQColor> color, std::string name = "") {
  ZQSettingParameters parameters{{"mode", 0}, {"color", ZQParameterValue(std::move(color))}};
  if (!name.empty()) parameters.emplace("name", name);
  return {range, std::move(parameters)};
}

SettingValues rainbow(DMXRange range, int direction, ZQSettingParameters more = {}) {
  more.emplace("mode", 1);
  more.emplace("direction", direction);
  return {range, std::move(more)};
}

std::shared_ptr<const ZQColor> red() {
  return ZQColor::colorWithRed(1, 0, 0);
}
std::shared_ptr<const ZQColor> blue() {
  return ZQColor::colorWithRed(0, 0, 1);
}
std::shared_ptr<const ZQColor> white() {
  return ZQColor::colorWithRed(1, 1, 1);
}

ZQCapabilityPtr wheel(std::uint64_t channel, std::vector<SettingValues> settings) {
  return makeCapability<ZQColorWheelCapability>(channel, std::move(settings));
}

int byteFor(const DMXColorWheelSpec& spec, TestState& state, ColorWheelPayload payload) {
  setColorWheelPayload(state.state.node(FPCNodeSelector::fixture), payload, spec.wheelIndex());
  spec.writeChannelValues(state.state);
  return bytesByChannel(spec).begin()->second;
}

TEST(DMXColorWheelSpec, IsTheClassOfItsFeature) {
  for (int wheel : {0, 1, 2})
    EXPECT_EQ(DMXFeatureSpec::specClass(Feature::colorWheel(wheel)),
              &dmxFeatureSpecClass<DMXColorWheelSpec>());
}

TEST(DMXColorWheelSpec, TakesTheWheelsInTheModesOrder) {
  TestMode mode({wheel(3, {slot({0, 9}, red())}), wheel(1, {slot({0, 9}, blue()), slot({10, 19}, white())})});
  auto first = buildSpec<DMXColorWheelSpec>(Feature::colorWheel(0), mode);
  auto second = buildSpec<DMXColorWheelSpec>(Feature::colorWheel(1), mode);
  EXPECT_EQ(first->wheelIndex(), 0);
  EXPECT_EQ(second->wheelIndex(), 1);
  EXPECT_EQ(bytesByChannel(*first).begin()->first, 1u);
  EXPECT_EQ(bytesByChannel(*second).begin()->first, 3u);
  EXPECT_EQ(first->colors().size(), 2u);
  EXPECT_FALSE(first->supportsSegmentGranularity());
  try {
    buildSpec<DMXColorWheelSpec>(Feature::colorWheel(2), mode);
    FAIL() << "a third wheel";
  } catch (const FixtureSpecError& error) {
    EXPECT_TRUE(error.isFeatureNotSupported());
  }
  EXPECT_TRUE(mode.validationHelper.result.errors.empty());
}

TEST(DMXColorWheelSpec, TheNeutralSlotIsTheFirstWhiteOne) {
  struct Case {
    std::vector<std::shared_ptr<const ZQColor>> colors;
    std::size_t neutral;
  };
  for (const Case& c :
       std::vector<Case>{{{white(), red(), blue()}, 0}, {{red(), white()}, 1}, {{red(), blue()}, 0}}) {
    std::vector<SettingValues> settings;
    std::uint8_t start = 0;
    for (const auto& color : c.colors) {
      settings.push_back(slot({start, static_cast<std::uint8_t>(start + 9)}, color));
      start += 10;
    }
    TestMode mode({wheel(0, settings)});
    EXPECT_EQ(buildSpec<DMXColorWheelSpec>(kWheel0, mode)->neutralSlotIndex(), c.neutral);
  }
}

TEST(DMXColorWheelSpec, ReadsSlotsNamesAndRainbows) {
  TestMode mode({wheel(0, {slot({0, 9}, white(), "Open"),
                           slot({10, 19}, red(), "Red"),
                           {{20, 29}, {{"mode", 0}}},
                           {{30, 39}, {{"mode", 2}}},
                           rainbow({100, 200}, 0, {{"minSpeed", 2.0}, {"maxSpeed", 0.5}}),
                           rainbow({201, 255}, 1)})});
  auto spec = buildSpec<DMXColorWheelSpec>(kWheel0, mode);
  ASSERT_EQ(spec->colors().size(), 4u);
  EXPECT_EQ(spec->colorNames(), (std::vector<std::string>{"Open", "Red", "", ""}));
  EXPECT_TRUE(spec->colors()[2]->isEqual(*ZQColor::specialColorWithName("Rainbow CW")));
  EXPECT_TRUE(spec->colors()[3]->isEqual(*ZQColor::specialColorWithName("Rainbow CCW")));
  EXPECT_TRUE(spec->supportsRainbowCW());
  EXPECT_TRUE(spec->supportsRainbowCCW());
  EXPECT_EQ(spec->rainbowSpeedRange(), (ClosedRange<double>{0, 2}));

  TestMode onlyClockwise({wheel(0, {slot({0, 9}, red()), rainbow({100, 200}, 0)})});
  auto clockwise = buildSpec<DMXColorWheelSpec>(kWheel0, onlyClockwise);
  EXPECT_EQ(clockwise->rainbowSpeedRange(), (ClosedRange<double>{0, 1}));
  EXPECT_FALSE(clockwise->supportsRainbowCCW());

  TestMode noSlot({wheel(0, {{{0, 255}, {{"mode", 2}}}})});
  EXPECT_THROW(buildSpec<DMXColorWheelSpec>(kWheel0, noSlot), FixtureSpecError);
}

TEST(DMXColorWheelSpec, OutputsTheSlotMiddleOrTheRainbowSpeed) {
  TestMode mode({wheel(
      0, {slot({0, 9}, red()), slot({10, 19}, white()), slot({20, 29}, blue()), rainbow({100, 200}, 0)})});
  auto spec = buildSpec<DMXColorWheelSpec>(kWheel0, mode);
  TestState state(BeamSegmentsMap(1, {BeamIndexSet{0}}));

  struct Case {
    Color color;
    double speed;
    int byte;
  };
  for (const Case& c : std::vector<Case>{{Color::rgb(0, 0, 1), 0, 24},
                                         {Color::rgb(1, 0, 0), 0, 4},
                                         {Color::white(), 0, 14},
                                         {Color::rgb(0, 1, 0), 0, 14},  // no such slot: neutral
                                         {Color::hsb(0, 1, 1), 0, 14},  // not an RGB slot
                                         {Color::rainbowCW(), 0.5, 150},
                                         {Color::rainbowCCW(), 0.5, 14}})  // no such rainbow
    EXPECT_EQ(byteFor(*spec, state, {c.color, c.speed}), c.byte) << c.color.description();
}

TEST(DMXColorWheelSpec, ConstrainsToTheClosestSlot) {
  TestMode mode({wheel(0, {slot({0, 9}, white()), slot({10, 19}, red()), slot({20, 29}, blue()),
                           rainbow({100, 200}, 0, {{"minSpeed", 0.5}, {"maxSpeed", 2.0}})})});
  auto spec = buildSpec<DMXColorWheelSpec>(kWheel0, mode);

  struct Case {
    ColorWheelPayload in;
    std::optional<ColorWheelPayload> out;
  };
  for (const Case& c : std::vector<Case>{
           {{Color::rgb(0.9, 0.1, 0.1), 0}, ColorWheelPayload{Color::rgb(1, 0, 0), 0.5}},
           {{Color::cmy(0, 1, 1), 1}, ColorWheelPayload{Color::rgb(1, 0, 0), 1}},
           {{Color::rainbowCW(), 5}, ColorWheelPayload{Color::rainbowCW(), 2}},
           {{Color::hsb(0, 1, 1), 0}, std::nullopt},
           {{Color::rainbowCCW(), 0}, std::nullopt},
       }) {
    AnyFeaturePayload payload = c.in;
    auto result = spec->constrainPayload(payload);
    if (c.out) {
      ASSERT_TRUE(result) << c.in;
      EXPECT_EQ(std::get<ColorWheelPayload>(payload), *c.out) << c.in;
    } else {
      ASSERT_FALSE(result) << c.in;
      EXPECT_EQ(result.error(), TarnovelError::badParameter());
      EXPECT_EQ(std::get<ColorWheelPayload>(payload), c.in);
    }
  }
}

TEST(DMXColorWheelSpec, HighlightAndDarkShowTheNeutralSlot) {
  TestMode mode({wheel(0, {slot({0, 9}, red()), slot({10, 19}, white())}),
                 wheel(1, {slot({0, 9}, blue()), slot({10, 19}, red())})});
  auto second = buildSpec<DMXColorWheelSpec>(Feature::colorWheel(1), mode);
  TestState state(BeamSegmentsMap(1, {BeamIndexSet{0}}));
  FPCNode& node = state.state.node(FPCNodeSelector::fixture);

  node.setColorWheel1Payload({Color::rainbowCW(), 3});
  second->writeHighlightPayload(node, state.fixtureSpec);
  EXPECT_EQ(node.colorWheel1Payload(), (ColorWheelPayload{Color::rgb(0, 0, 1), 0}));
  node.setColorWheel1Payload({Color::rainbowCW(), 3});
  second->writeDarkPayload(node, state.fixtureSpec);
  EXPECT_EQ(node.colorWheel1Payload(), (ColorWheelPayload{Color::rgb(0, 0, 1), 0}));
  EXPECT_EQ(node.colorWheel0Payload(), ColorWheelPayload{});
}

}  // namespace dmx_color_wheel_spec_tests
}  // namespace tarnovel
