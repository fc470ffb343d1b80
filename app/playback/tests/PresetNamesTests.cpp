#include "app/playback/tests/support/PresetTestSupport.h"

#include "FixtureSpecs/tests/support/FakeFeatureSpecs.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQExtendedColor.h"
#include "app/document/DetachedPresetsStore.h"
#include "app/document/Fixture.h"
#include "app/playback/PresetNames.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tarnovel;
using namespace tarnovel::test;
namespace Files = BuiltInFixtureProfiles;

namespace {

std::string text(std::string_view key) {
  return platform::localizedString(key);
}

TEST(ColorNames, TheHueRuleNamesByHueSaturationAndBrightness) {
  struct Row {
    ComponentColor color;
    const char* key;
  };
  const Row rows[] = {
      {ComponentColor::rgb(1, 0, 0), "ColorName-Red"},
      {ComponentColor::rgb(1, 0.5, 0.5), "ColorName-LightRed"},
      {ComponentColor::rgb(0, 0.5, 1), "ColorName-Blue"},
      {ComponentColor::rgb(0.5, 0.75, 1), "ColorName-LightBlue"},
      {ComponentColor::hsb(0.8, 0.3, 1), "ColorName-Lavender"},
      {ComponentColor::hsb(0.5, 0.05, 0.08), "ColorName-Black"},
      {ComponentColor::hsb(0.5, 0.05, 0.5), "ColorName-White"},
      {ComponentColor::hsb(190.0 / 360, 1, 1), "ColorName-LightBlue"},
      {ComponentColor::hsb(20.0 / 360, 1, 1), "ColorName-Orange"},
      {ComponentColor::hsb(20.0 / 360, 0.5, 1), "ColorName-LightOrange"},
      {ComponentColor::hsb(0.3, 0.6, 1), "ColorName-Green"},
      {ComponentColor::hsb(0.3, 0.1, 1), "ColorName-LightGreen"},
      {ComponentColor::hsb(0.3, 0.1, 0.1), "ColorName-LightGreen"},
      {ComponentColor::hsb(340.0 / 360, 1, 1), "ColorName-Red"},
      {ComponentColor::hsb(330.0 / 360, 1, 1), "ColorName-Magenta"},
      {ComponentColor::hsb(240.0 / 360, 1, 1), "ColorName-DarkBlue"},
      {ComponentColor::cmy(0, 0, 0), "ColorName-White"},
  };
  for (const auto& row : rows) EXPECT_EQ(hueColorName(row.color), text(row.key)) << row.key;
}

TEST(ColorNames, RuntimeColorsAreNamedByTheirKind) {
  const auto red = ZQColor::colorWithRed(1, 0, 0);
  const auto uv = ZQColor::builtInColorWithName("Ultraviolet");
  struct Row {
    std::shared_ptr<const ZQColor> color;
    std::optional<std::string> name;
  };
  std::vector<Row> rows{
      {red, text("ColorName-Red")},
      {ZQColor::correctionColorWithType(0, 0), "CTO"},
      {ZQColor::correctionColorWithType(1, 3200), "CTB 3,200 K"},
      {ZQColor::correctionColorWithType(2, 0), std::nullopt},
      {uv, text("ColorName-Ultraviolet")},
      {ZQColor::numericColorWithNumber(7), "Colour 7"},
      {ZQColor::specialColorWithName("Random2"), text("ColorName-Random")},
      {ZQColor::specialColorWithName("Rainbow CCW"), text("ColorName-RainbowCCW")},
  };
  for (const auto& row : rows) {
    ASSERT_NE(row.color, nullptr);
    EXPECT_EQ(runtimeColorName(*row.color), row.name) << row.color->description();
  }
  ZQColor::ensureIndexedColors();
  if (const auto* gels = ZQColor::indexedColorsForManufacturer("LEE"); gels && !gels->empty()) {
    const auto& gel = gels->front();
    EXPECT_EQ(runtimeColorName(*gel), ZQColor::shortNameForManufacturer("LEE").value_or("LEE") + " " +
                                          std::to_string(gel->index()) + " \u2013 " + gel->name());
  }
}

TEST(ColorNames, PayloadsAreNamedAsTheFixtureShowsThem) {
  const FakeColorSpec rgbWarmAmber({"rgb", "warmWhite", "amber"});
  const FakeColorSpec rgbWarm({"rgb", "warmWhite"});
  FakeColorOptions temperatureOptions;
  temperatureOptions.colorTemperatures = ClosedRange<double>{2700, 6500};
  const FakeColorSpec rgbTemperature(temperatureOptions);
  const FakeColorSpec rgbOnly(FakeColorOptions{});
  ColorPayload warmAmber;
  warmAmber.warmWhite = 0.5;
  warmAmber.amber = 0.3;
  ColorPayload tungsten;
  tungsten.color = ComponentColor::white();
  tungsten.colorTemperature = 3200;
  struct Row {
    const char* what;
    ColorPayload payload;
    const ColorSpec* spec;
    std::optional<std::string> name;
  };
  const Row rows[] = {
      {"emitters", warmAmber, &rgbWarmAmber,
       text("ColorComponentName-WarmWhite") + "/" + text("ColorComponentName-Amber")},
      {"emitters without amber", warmAmber, &rgbWarm, text("ColorComponentName-WarmWhite")},
      {"white with temperature", tungsten, &rgbTemperature, "3,200 K"},
      {"white without temperature", tungsten, &rgbOnly, text("ColorName-White")},
      {"black without emitters", ColorPayload{}, &rgbOnly, std::nullopt},
      {"no colour spec", tungsten, nullptr, std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(payloadColorName(row.payload, row.spec), row.name) << row.what;
}

// ---- Default names

using DefaultNameTest = PresetContentTest;

TEST_F(DefaultNameTest, ContentIsNamedFromColoursOnwardsWithProminentPartsAfter) {
  const std::string red = text("ColorName-Red");
  const std::string blue = text("ColorName-Blue");
  const std::string panTiltName = text("FeatureName-PanTilt");
  const auto redFull = both(color(ComponentColor::rgb(1, 0, 0)), intensity(1));
  struct Row {
    const char* what;
    std::vector<std::pair<std::string, Write>> writes;
    std::optional<std::string> name;
  };
  const std::vector<Row> rows{
      {"red at full", {{"Par 1", redFull}, {"Par 2", redFull}}, red},
      {"red at half", {{"Par 1", both(color(ComponentColor::rgb(1, 0, 0)), intensity(0.5))}}, red + ", 50%"},
      {"pan and tilt at full", {{"Spot", both(panTilt(), intensity(1))}}, panTiltName},
      {"pan and tilt dimmed", {{"Spot", both(panTilt(), intensity(0.75))}}, panTiltName + ", 75%"},
      {"two intensities", {{"Par 1", intensity(0.2)}, {"Dim", intensity(0.4)}}, std::nullopt},
      {"three colours",
       {{"Par 1", color(ComponentColor::rgb(1, 0, 0))},
        {"Par 2", color(ComponentColor::rgb(0, 0, 1))},
        {"Par 3", color(ComponentColor::rgb(0, 1, 0))}},
       std::nullopt},
      {"two colours",
       {{"Par 1", color(ComponentColor::rgb(1, 0, 0))}, {"Par 2", color(ComponentColor::rgb(0, 0.5, 1))}},
       blue + "/" + red},
      {"shutter closed alone", {{"Spot", shutter(0)}}, text("DefaultPresetNames-ShutterClosed")},
      {"shutter closed beside a colour",
       {{"Par 1", color(ComponentColor::rgb(1, 0, 0))}, {"Spot", shutter(0)}},
       red},
      {"random strobe beside a colour",
       {{"Par 1", color(ComponentColor::rgb(1, 0, 0))}, {"Spot", shutter(10)}},
       red + ", " + text("DefaultPresetNames-RandomStrobe")},
      {"nothing", {}, text("DefaultPresetNames-Empty")},
  };
  for (const auto& row : rows) EXPECT_EQ(nameOf(row.writes), row.name) << row.what;
}

TEST_F(DefaultNameTest, EffectsAreNamedByTheirKindAndStandOut) {
  const std::string red = text("ColorName-Red");
  const std::string intensityEffect =
      platform::localizedStringIfPresent("FeatureEffectName-Intensity")
          .value_or(platform::formatString(text("FeatureEffectName-GenericFormat"),
                                           {Feature::intensity.localizedName()}));
  EXPECT_EQ(nameOf({{"Par 1", color(ComponentColor::rgb(1, 0, 0))}},
                   {effectOn("Par 1", EffectClass::pattern, Feature::intensity)}),
            red + ", " + intensityEffect);

  auto stop = [](std::shared_ptr<const ZQColor> color) {
    return platform::ArchiveValue(std::make_shared<ZQExtendedColor>(std::move(color)));
  };
  platform::ArchiveValue::Dictionary three{{std::int64_t{0}, stop(ZQColor::colorWithRed(1, 0, 0))},
                                           {std::int64_t{1}, stop(ZQColor::colorWithRed(1, 1, 1))},
                                           {std::int64_t{2}, stop(ZQColor::colorWithRed(0, 0.5, 1))}};
  EXPECT_EQ(nameOf({}, {effectOn("Par 1", EffectClass::fanning, Feature::color,
                                 {{"stops", platform::ArchiveValue(three)}})}),
            text("DefaultPresetNames-FanningPrefix") + red + " \u2192 " + text("ColorName-White") +
                " \u2192 " + text("ColorName-Blue"));
  auto four = three;
  four.emplace(std::int64_t{3}, stop(ZQColor::colorWithRed(0, 1, 0)));
  const std::string colorFanning =
      platform::localizedStringIfPresent("FeatureFanningName-Color")
          .value_or(platform::formatString(text("FeatureFanningName-GenericFormat"),
                                           {Feature::color.localizedName()}));
  EXPECT_EQ(nameOf({}, {effectOn("Par 1", EffectClass::fanning, Feature::color,
                                 {{"stops", platform::ArchiveValue(four)}})}),
            colorFanning);
}

}  // namespace
