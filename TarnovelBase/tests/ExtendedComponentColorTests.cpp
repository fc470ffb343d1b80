#include "TarnovelBase/ExtendedComponentColor.h"

#include "TarnovelBase/Color.h"
#include "TarnovelBase/ColorApproximations.h"
#include "TarnovelBase/TarnovelError.h"
#include "platform/coding/Coding.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <unordered_set>

namespace tarnovel {
namespace {

using std::nullopt;
using tarnovel::test::kNaN;

void expectRGB(const ComponentColor& color, double r, double g, double b) {
  EXPECT_EQ(color.model(), ColorModel::rgb) << color;
  EXPECT_NEAR(color[0], r, 1e-12) << color;
  EXPECT_NEAR(color[1], g, 1e-12) << color;
  EXPECT_NEAR(color[2], b, 1e-12) << color;
}

TEST(ExtendedComponentColor, DefaultsAndConstants) {
  ExtendedComponentColor color(ComponentColor::hsb(0.2, 0.4, 0.6));
  EXPECT_EQ(color.coolWhite + color.warmWhite + color.amber + color.lime + color.ultraviolet +
                color.colorTemperature + color.greenSaturation,
            0);
  EXPECT_EQ(color.xfadeToColor, 1);
  EXPECT_EQ(ExtendedComponentColor(ComponentColor::rgb(1, 1, 1)), ExtendedComponentColor::white());
  EXPECT_EQ(ExtendedComponentColor(), ExtendedComponentColor::neutralBlack());
  EXPECT_TRUE(ExtendedComponentColor::neutralBlack().componentColor.isBlack());
  EXPECT_EQ(ExtendedComponentColor::neutralBlack().xfadeToColor, 1);
}

TEST(ExtendedComponentColor, EqualityAtOneIn65535) {
  auto withCoolWhite = [](double level) {
    return ExtendedComponentColor(ComponentColor::rgb(1, 0, 0), level);
  };
  EXPECT_EQ(withCoolWhite(0.5), withCoolWhite(0.500005));
  EXPECT_EQ(withCoolWhite(0.5).hashValue(), withCoolWhite(0.500005).hashValue());
  EXPECT_NE(withCoolWhite(0.5), withCoolWhite(0.49999));
  EXPECT_EQ(withCoolWhite(0), withCoolWhite(-0.0));
  EXPECT_EQ(withCoolWhite(0).hashValue(), withCoolWhite(-0.0).hashValue());
  EXPECT_EQ(withCoolWhite(kNaN), withCoolWhite(kNaN));
  EXPECT_NE(withCoolWhite(kNaN), withCoolWhite(0));

  ExtendedComponentColor base(ComponentColor::rgb(1, 0, 0));
  double ExtendedComponentColor::*fields[] = {
      &ExtendedComponentColor::coolWhite,       &ExtendedComponentColor::warmWhite,
      &ExtendedComponentColor::amber,           &ExtendedComponentColor::lime,
      &ExtendedComponentColor::ultraviolet,     &ExtendedComponentColor::colorTemperature,
      &ExtendedComponentColor::greenSaturation, &ExtendedComponentColor::xfadeToColor};
  std::unordered_set<ExtendedComponentColor> set{base};
  for (auto field : fields) {
    ExtendedComponentColor changed = base;
    changed.*field += 0.000001;
    EXPECT_EQ(changed, base);
    changed.*field += 0.001;
    EXPECT_NE(changed, base);
    set.insert(changed);
  }
  EXPECT_EQ(set.size(), 9u);
  ExtendedComponentColor otherModel = base;
  otherModel.componentColor = ComponentColor::hsb(0, 1, 1);
  EXPECT_NE(otherModel, base);
}

TEST(ExtendedComponentColor, Blending) {
  ExtendedComponentColor a(ComponentColor::rgb(1, 0, 0), 0.2, 0, 0, 0, 0, 2000, 0, 1);
  ExtendedComponentColor b(ComponentColor::hsb(2.0 / 3, 1, 1), 0.6, 1, 0, 0, 0, 6000, 1, 0);
  ExtendedComponentColor mixed = a.blended(b, 0.25);
  EXPECT_DOUBLE_EQ(mixed.coolWhite, 0.3);
  EXPECT_DOUBLE_EQ(mixed.warmWhite, 0.25);
  EXPECT_DOUBLE_EQ(mixed.colorTemperature, 3000);
  EXPECT_DOUBLE_EQ(mixed.greenSaturation, 0.25);
  EXPECT_DOUBLE_EQ(mixed.xfadeToColor, 0.75);
  expectRGB(mixed.componentColor, 0.75, 0, 0.25);

  // The ends give either colour exactly, model and every level included.
  for (double fraction : {-1.0, 0.0}) {
    ExtendedComponentColor result = a.blended(b, fraction);
    EXPECT_EQ(result.componentColor.model(), ColorModel::rgb);
    EXPECT_EQ(result.coolWhite, 0.2);
    EXPECT_EQ(result.colorTemperature, 2000);
  }
  for (double fraction : {1.0, 2.0}) {
    ExtendedComponentColor result = a.blended(b, fraction);
    EXPECT_EQ(result.componentColor.model(), ColorModel::hsb);
    EXPECT_EQ(result.componentColor[0], 2.0 / 3);
    EXPECT_EQ(result.coolWhite, 0.6);
  }
}

TEST(ExtendedComponentColor, PureComponentColour) {
  struct Case {
    ExtendedComponentColor color;
    bool pure;
  };
  const ComponentColor red = ComponentColor::rgb(1, 0, 0);
  const Case cases[] = {
      {ExtendedComponentColor(red), true},
      {ExtendedComponentColor(red, 0, 0, 0.01), false},
      {ExtendedComponentColor(red, 0, 0, 0, 0, 0, 0, 0, 0.99), false},
      {ExtendedComponentColor(red, 0, 0, 0, 0, 0, 0, 0, 1.5), true},
      {ExtendedComponentColor(red, 0, 0, 0, 0, 0, 0.7, 0.3), true},
      {ExtendedComponentColor(red, -0.5, 0, 0, 0, 0.001), false},
      {ExtendedComponentColor(red, -0.5), true},
      {ExtendedComponentColor(ComponentColor::rgb(0, 0, 0)), false},
      {ExtendedComponentColor(ComponentColor::hsb(0.5, 1, 0)), false},
      {ExtendedComponentColor(ComponentColor::cmy(1, 1, 1)), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.color.isPureComponentColor(), c.pure) << c.color;
}

TEST(ExtendedComponentColor, DecodingNeedsAllNineKeys) {
  auto read = platform::decodeFromJSON<ExtendedComponentColor>(
      R"({"componentColor": [0], "coolWhite": 1, "warmWhite": 0, "amber": 0, "lime": 0, "ultraviolet": 0,
          "colorTemperature": 0, "greenSaturation": 0, "xfadeToColor": 0.5, "brightness": 3})");
  ASSERT_TRUE(read) << read.error().description();
  EXPECT_EQ(*read, ExtendedComponentColor(ComponentColor::black(), 1, 0, 0, 0, 0, 0, 0, 0.5));

  auto missing = platform::decodeFromJSON<ExtendedComponentColor>(
      R"({"componentColor": [0], "coolWhite": 1, "warmWhite": 0, "amber": 0, "lime": 0, "ultraviolet": 0,
          "colorTemperature": 0, "xfadeToColor": 0.5})");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, platform::CodingErrorKind::keyNotFound);
  EXPECT_EQ(platform::codingPathString(missing.error().codingPath), "greenSaturation");

  auto badModel = platform::decodeFromJSON<ExtendedComponentColor>(
      R"({"componentColor": [844424930131968], "coolWhite": 1, "warmWhite": 0, "amber": 0, "lime": 0,
          "ultraviolet": 0, "colorTemperature": 0, "greenSaturation": 0, "xfadeToColor": 0.5})");
  ASSERT_FALSE(badModel);
  EXPECT_EQ(badModel.error().kind, platform::CodingErrorKind::custom);
  EXPECT_NE(std::any_cast<TarnovelError>(&badModel.error().customError), nullptr);

  auto wrongType = platform::decodeFromJSON<ExtendedComponentColor>(
      R"({"componentColor": [0], "coolWhite": "1", "warmWhite": 0, "amber": 0, "lime": 0, "ultraviolet": 0,
          "colorTemperature": 0, "greenSaturation": 0, "xfadeToColor": 0.5})");
  ASSERT_FALSE(wrongType);
  EXPECT_EQ(wrongType.error().kind, platform::CodingErrorKind::typeMismatch);
}

TEST(ExtendedComponentColor, PasteboardForm) {
  EXPECT_EQ(ExtendedComponentColor::pasteboardType(), "org.tarnovel.tarnovel.extendedcomponentcolor");
  ExtendedComponentColor color(ComponentColor::hsb(0.5, 1, 1), 0.25, 0, 0.5, 0, 1, 3200, 0.1, 0.75);
  auto data = color.pasteboardData();
  ASSERT_TRUE(data);
  auto tree = platform::readJSON(std::string(data->begin(), data->end()));
  ASSERT_TRUE(tree);
  EXPECT_EQ(*tree->dictionaryValue()->find("componentColor"), *platform::readJSON("[422212465065983]"));
  auto back = ExtendedComponentColor::initFromPasteboardData(*data);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->componentColor, ComponentColor::hsb(32767.0 / 65535, 1, 1));
  EXPECT_EQ(back->amber, 0.5);
  EXPECT_EQ(back->colorTemperature, 3200);
  std::string text = "{}";
  EXPECT_FALSE(ExtendedComponentColor::initFromPasteboardData(
      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
}

TEST(ColorApproximations, OneRGBColourForExtendedColours) {
  const ComponentColor red = ComponentColor::rgb(1, 0, 0);
  const ComponentColor& amber = *Color::amber().componentColor();
  using Levels = std::optional<double>;
  struct Case {
    std::optional<ComponentColor> base;
    Levels cool, warm, amber, lime, uv, xfade;
    double r, g, b;
  };
  const Case cases[] = {
      {nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, 1, 1, 1},
      {nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, 0.3, 1, 1, 1},
      {red, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, 1, 0, 0},
      {ComponentColor::rgb(0.5, 0, 0), nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, 0.25, 0, 0},
      {ComponentColor::hsb(0, 1, 0.5), nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, 0.25, 0, 0},
      {red, 1.0, nullopt, nullopt, nullopt, nullopt, nullopt, 1, 0.5, 0.5},
      {nullopt, 1.0, nullopt, nullopt, nullopt, nullopt, nullopt, 1, 1, 1},
      {nullopt, nullopt, 0.5, nullopt, nullopt, nullopt, nullopt, 0.5, 0.5, 0.5},
      {nullopt, nullopt, nullopt, nullopt, nullopt, 1.0, nullopt, 0.125, 0.032, 0.169},
      {ComponentColor::black(), nullopt, nullopt, nullopt, nullopt, 1.0, nullopt, 0.125, 0.032, 0.169},
      {nullopt, nullopt, nullopt, 1.0, nullopt, nullopt, nullopt, amber[0], amber[1], amber[2]},
      {nullopt, 0.0, 0.0, 0.0, 0.0, 0.0, nullopt, 0, 0, 0},
      {nullopt, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1, 1, 1},
      {red, nullopt, nullopt, nullopt, nullopt, nullopt, 0.5, 1, 0.5, 0.5},
      {red, nullopt, nullopt, nullopt, nullopt, nullopt, 1.7, 1, 0, 0},
      {red, nullopt, nullopt, nullopt, nullopt, nullopt, -0.3, 1, 1, 1},
  };
  for (const Case& c : cases) {
    ComponentColor result =
        ExtendedComponentColor::approximateRGB(c.base, c.cool, c.warm, c.amber, c.lime, c.uv, c.xfade);
    expectRGB(result, c.r, c.g, c.b);
  }
  // The value form passes everything but colour temperature and green saturation.
  expectRGB(ExtendedComponentColor(red, 1, 0, 0, 0, 0, 9000, 1, 1).approximateRGB(), 1, 0.5, 0.5);
  const ComponentColor& lime = *Color::lime().componentColor();
  expectRGB(ExtendedComponentColor(ComponentColor::black(), 0, 0, 0, 1).approximateRGB(), lime[0], lime[1],
            lime[2]);
}

TEST(ColorApproximations, ComponentColoursForEveryKind) {
  using Kind = CorrectionColor::Kind;
  const ComponentColor cto = ComponentColor::rgb(1, 245.0 / 255, 224.0 / 255);
  const ComponentColor ctb = ComponentColor::rgb(0.92, 0.957, 1);
  const ComponentColor uv = ComponentColor::hsb(248.0 / 360, 1, 0.5).convertedToRGB();
  const ComponentColor hsb = ComponentColor::hsb(0.1, 0.2, 0.3);
  const IndexedColor gel{IndexedColor::Manufacturer::lee, 106};
  struct Case {
    Color color;
    std::vector<ComponentColor> colors;
  };
  const Case cases[] = {
      {Color(hsb), {hsb}},
      {Color(CorrectionColor{Kind::ctb, 5600}), {ctb}},
      {Color(CorrectionColor{Kind::cto, 0}), {cto}},
      {Color::ultraviolet(), {uv}},
      {Color(SplitColor{CorrectionColor{Kind::cto, 3200}, hsb}), {cto, hsb}},
      {Color(SplitColor{BuiltInColor::ultraviolet, CorrectionColor{Kind::ctb, 1}}), {uv, ctb}},
      {Color(SplitColor{hsb, gel}), {}},
      {Color(gel), {}},
      {Color::rainbowCW(), {}},
      {Color(NumericColor{2}), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(approximateComponentColors(c.color), c.colors) << c.color;
  expectRGB(uv, 0.5 * 2.0 / 15, 0, 0.5);  // hue 248/360 lies 2/15 into the blue-to-magenta sector
}

}  // namespace
}  // namespace tarnovel
