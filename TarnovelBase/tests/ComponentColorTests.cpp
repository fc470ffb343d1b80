#include "TarnovelBase/ComponentColor.h"

#include "TarnovelBase/TarnovelError.h"
#include "platform/coding/Coding.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>
#include <QColor>

#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>

namespace tarnovel {
namespace {

using tarnovel::test::kInfinity;
using tarnovel::test::kNaN;

void expectComponents(const ComponentColor& color, ColorModel model, double a, double b, double c,
                      double tolerance = 1e-12) {
  EXPECT_EQ(color.model(), model) << color;
  EXPECT_NEAR(color.components()[0], a, tolerance) << color;
  EXPECT_NEAR(color.components()[1], b, tolerance) << color;
  EXPECT_NEAR(color.components()[2], c, tolerance) << color;
}

TEST(ComponentColor, ConvertsBetweenModels) {
  using enum ColorModel;
  expectComponents(ComponentColor::hsb(0.3, 0, 0.7).convertedToRGB(), rgb, 0.7, 0.7, 0.7);
  expectComponents(ComponentColor::hsb(1, 1, 1).convertedToRGB(), rgb, 1, 0, 0);
  expectComponents(ComponentColor::hsb(0.5, 1, 1).convertedToRGB(), rgb, 0, 1, 1);
  // Out-of-range and NaN inputs are clamped before the sector is chosen.
  expectComponents(ComponentColor::hsb(kNaN, 2, -1).convertedToRGB(), rgb, 0, 0, 0);
  expectComponents(ComponentColor::hsb(1.5, 1, 1).convertedToRGB(), rgb, 1, 0, 0);
  expectComponents(ComponentColor::rgb(0, 0, 0).convertedToHSB(), hsb, 0, 0, 0);
  expectComponents(ComponentColor::rgb(0.2, 0.2, 0.2).convertedToHSB(), hsb, 0, 0, 0.2);
  expectComponents(ComponentColor::rgb(0, 0, 1).convertedToHSB(), hsb, 2.0 / 3, 1, 1);
  expectComponents(ComponentColor::rgb(1, 0, 1).convertedToHSB(), hsb, 5.0 / 6, 1, 1);  // negative hue wraps
  expectComponents(ComponentColor::rgb(1, 1, 0).convertedToHSB(), hsb, 1.0 / 6, 1, 1);  // tie goes to red
  expectComponents(ComponentColor::rgb(0.2, 0.5, 0.7).convertedToCMY(), cmy, 0.8, 0.5, 0.3);
  expectComponents(ComponentColor::cmy(0.8, 0.5, 0.3).convertedToRGB(), rgb, 0.2, 0.5, 0.7);
  expectComponents(ComponentColor::cmy(1, 0, 1).convertedToHSB(), hsb, 1.0 / 3, 1, 1);
  expectComponents(ComponentColor::hsb(0.5, 1, 1).convertedToCMY(), cmy, 1, 0, 0);
  // A colour already in the model comes back unchanged, even out of range.
  expectComponents(ComponentColor::hsb(1.5, 2, -1).convertedToHSB(), hsb, 1.5, 2, -1);
}

TEST(ComponentColor, PredefinedColours) {
  using enum ColorModel;
  const double third = 1.0 / 3, sixth = 1.0 / 6;
  expectComponents(ComponentColor::red(), rgb, 1, 0, 0);
  expectComponents(ComponentColor::orange(), rgb, 1, 0.5, 0);
  expectComponents(ComponentColor::yellow(), rgb, 1, 1, 0);
  expectComponents(ComponentColor::green(), rgb, sixth, 1, 0);
  expectComponents(ComponentColor::turquoise(), rgb, 0, 1, 5 * sixth);
  expectComponents(ComponentColor::blue(), rgb, 0, third, 1);
  expectComponents(ComponentColor::violet(), rgb, 2 * third, 0, 1);
  expectComponents(ComponentColor::pink(), rgb, 1, 0, 2 * third);
  EXPECT_EQ(ComponentColor::defaultBlue(), ComponentColor::blue());
  EXPECT_TRUE(ComponentColor::white().isWhite());
  EXPECT_TRUE(ComponentColor::black().isBlack());
  EXPECT_EQ(ComponentColor(), ComponentColor::black());
}

TEST(ComponentColor, IndexingByPosition) {
  ComponentColor color = ComponentColor::cmy(0.1, 0.2, 0.3);
  EXPECT_EQ(color[0], 0.1);
  EXPECT_EQ(color[2], 0.3);
  EXPECT_DEATH((void)color[3], "Bad index 3!");
  EXPECT_DEATH((void)color[-1], "Bad index -1!");
}

// Equality works on components quantised to multiples of 1/65535, so it is
// transitive and hashing the quanta agrees with it.
TEST(ComponentColor, EqualityAndHashUseQuantisedComponents) {
  struct Case {
    ComponentColor a, b;
    bool equal;
  };
  const double unit = 1.0 / 65535;
  const Case cases[] = {
      {ComponentColor::rgb(0.5, 0.2, 0.1), ComponentColor::rgb(0.500001, 0.2, 0.1), true},
      {ComponentColor::rgb(0.5, 0.2, 0.1), ComponentColor::rgb(0.5001, 0.2, 0.1), false},
      {ComponentColor::rgb(0.4 * unit, 0, 0), ComponentColor::rgb(0.9 * unit, 0, 0), false},
      {ComponentColor::rgb(0.9 * unit, 0, 0), ComponentColor::rgb(1.4 * unit, 0, 0), true},
      {ComponentColor::rgb(0.5 * unit, 0, 0), ComponentColor::rgb(1 * unit, 0, 0),
       true},  // half away from zero
      {ComponentColor::rgb(0, 0, 0), ComponentColor::rgb(-0.0, -0.4 * unit, 0), true},
      {ComponentColor::rgb(kNaN, 0, 0), ComponentColor::rgb(kNaN, 0, 0), true},
      {ComponentColor::rgb(kNaN, 0, 0), ComponentColor::rgb(0, 0, 0), false},
      {ComponentColor::rgb(1, 0, 0), ComponentColor::hsb(0, 1, 1), false},
      {ComponentColor::rgb(0, 0, 0), ComponentColor::cmy(0, 0, 0), false},
      {ComponentColor::hsb(0.2, 0.5, 3), ComponentColor::hsb(0.2, 0.5, 3.000001), true},
      {ComponentColor::rgb(0.49 * unit, 0, 0), ComponentColor::rgb(2.51 * unit, 0, 0), false},
      {ComponentColor::rgb(kInfinity, 0, 0), ComponentColor::rgb(kInfinity, 0, 0), true},
      {ComponentColor::rgb(kInfinity, 0, 0), ComponentColor::rgb(-kInfinity, 0, 0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a << " " << c.b;
    if (c.equal) {
      EXPECT_EQ(c.a.hashValue(), c.b.hashValue()) << c.a;
    }
  }
  std::unordered_set<ComponentColor> set{ComponentColor::rgb(0.5, 0, 0), ComponentColor::rgb(0.5000001, 0, 0),
                                         ComponentColor::hsb(0.5, 0, 0), ComponentColor::rgb(kNaN, 0, 0),
                                         ComponentColor::rgb(kNaN, 0, 0)};
  EXPECT_EQ(set.size(), 3u);
}

TEST(ComponentColor, StoredWordTruncatesAndClamps) {
  struct Case {
    ComponentColor color;
    std::uint64_t word;
  };
  const Case cases[] = {
      {ComponentColor::rgb(1, 0.5, 0), 281472829161472u},
      {ComponentColor::hsb(0.5, 1, 1), (1ull << 48) + (32767ull << 32) + (65535ull << 16) + 65535},
      {ComponentColor::cmy(0, 1, 0.2), 562954248336179u},
      {ComponentColor::rgb(1.5, -0.2, kNaN), 65535ull << 32},
      {ComponentColor::rgb(std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           1e-9),
       65535ull << 32},
  };
  for (const Case& c : cases) EXPECT_EQ(c.color.storedWord(), c.word) << c.color;

  // Truncation: HSB (0.5, 1, 1) reads back with hue 32767/65535, which no
  // longer equals the colour it was made from.
  ComponentColor back = *ComponentColor::initFromStoredWord(cases[1].word);
  EXPECT_EQ(back[0], 32767.0 / 65535);
  EXPECT_NE(back, cases[1].color);
  EXPECT_EQ(*ComponentColor::initFromStoredWord(cases[0].word), ComponentColor::rgb(1, 32767.0 / 65535, 0));
  EXPECT_FALSE(ComponentColor::initFromStoredWord(3ull << 48));
  EXPECT_FALSE(ComponentColor::initFromStoredWord(~0ull));
}

TEST(ComponentColor, SerialisedFormIsTheStoredWord) {
  auto tree = platform::encodeToValue(ComponentColor::hsb(0.5, 1, 1));
  ASSERT_TRUE(tree);
  EXPECT_EQ(*tree, *platform::readJSON("[422212465065983]"));
  auto back = platform::decodeFromJSON<ComponentColor>("[562954248336179, 7]");
  ASSERT_TRUE(back) << back.error().description();
  EXPECT_EQ(*back, ComponentColor::cmy(0, 1, 0.2));

  auto unknown = platform::decodeFromJSON<ComponentColor>("[844424930131968]");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().kind, platform::CodingErrorKind::custom);
  EXPECT_EQ(unknown.error().debugDescription, "Unknown ComponentColor type.");
  const auto* error = std::any_cast<TarnovelError>(&unknown.error().customError);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(*error, TarnovelError::decodingError("Unknown ComponentColor type."));

  for (const char* bad : {"[]", "422212465065983", "[-1]", "[\"ff8000\"]", "{\"rgb\": [1, 0, 0]}"})
    EXPECT_FALSE(platform::decodeFromJSON<ComponentColor>(bad)) << bad;
}

TEST(ComponentColor, TextForms) {
  EXPECT_EQ(ComponentColor::rgb(1, 0.5, 0).description(), "rgb(ff8000)");
  EXPECT_EQ(ComponentColor::rgb(1, 0.5, 0).hexString(), "ff8000");
  EXPECT_EQ(ComponentColor::rgb(1.003, kNaN, -0.5).hexString(), "000000");
  EXPECT_EQ(ComponentColor::rgb(1.001, 0.002, -0.001).hexString(), "ff0100");
  EXPECT_EQ(ComponentColor::hsb(0.5, 1, 0.2).description(), "hsb(80ff33)");
  EXPECT_EQ(ComponentColor::cmy(0, 0, 1).description(), "cmy(0000ff)");

  for (const char* text : {"FF8000", "ff8000"}) {
    auto color = ComponentColor::initFromHexString(text);
    ASSERT_TRUE(color) << text;
    expectComponents(*color, ColorModel::rgb, 1, 128.0 / 255, 0);
  }
  for (const char* text : {"#ff8000", "ff800", " ff800", "ffxx00", "ff8000 ", "", "+f8000", "ff 800"})
    EXPECT_FALSE(ComponentColor::initFromHexString(text)) << '"' << text << '"';
}

TEST(ComponentColor, BlendingScreenBlendAndProximity) {
  ComponentColor hsbColor = ComponentColor::hsb(0.9, 1, 1);
  ComponentColor rgbColor = ComponentColor::rgb(0, 1, 1);  // HSB hue 0.5
  expectComponents(hsbColor.blended(0.5, rgbColor), ColorModel::hsb, 0.7, 1, 1);
  EXPECT_EQ(hsbColor.blended(-0.2, rgbColor), hsbColor);
  EXPECT_EQ(hsbColor.blended(1.7, rgbColor), rgbColor);
  EXPECT_EQ(hsbColor.blended(1.7, rgbColor).model(), ColorModel::rgb);
  // Hues mix as plain numbers: 0.9 towards 0.1 passes through 0.5.
  expectComponents(hsbColor.blended(0.5, ComponentColor::hsb(0.1, 1, 1)), ColorModel::hsb, 0.5, 1, 1);

  expectComponents(ComponentColor::rgb(0.5, 0, 0.2).screenBlend(ComponentColor::cmy(0.5, 1, 1)),
                   ColorModel::rgb, 0.75, 0, 0.2);

  EXPECT_DOUBLE_EQ(ComponentColor::hsb(0, 1, 1).proximity(ComponentColor::hsb(0.5, 1, 1)), 2.5);
  EXPECT_DOUBLE_EQ(ComponentColor::hsb(0.1, 1, 1).proximity(ComponentColor::hsb(0.9, 1, 1)), 5 * 0.2);
  EXPECT_DOUBLE_EQ(ComponentColor::rgb(0.2, 0.2, 0.2).proximity(ComponentColor::rgb(0.7, 0.7, 0.7)), 0.5);
  EXPECT_DOUBLE_EQ(ComponentColor::rgb(1, 0, 0).proximity(ComponentColor::hsb(1, 1, 1)), 0);
}

// Untinted white ignores brightness: a dimmed white still shows as white.
TEST(ComponentColor, WhiteAndBlackInEachModel) {
  struct Case {
    ComponentColor color;
    bool white, untintedWhite, black;
  };
  const Case cases[] = {
      {ComponentColor::rgb(1, 1, 1), true, true, false},
      {ComponentColor::rgb(0, 0, 0), false, false, true},
      {ComponentColor::rgb(1, 1, 0.99999), false, false, false},
      {ComponentColor::hsb(0.4, 0, 1), true, true, false},
      {ComponentColor::hsb(0.4, 0.7, 0), false, false, true},
      {ComponentColor::hsb(0.4, 0, 0.5), false, true, false},
      {ComponentColor::hsb(0.4, 0.01, 1), false, false, false},
      {ComponentColor::cmy(0, 0, 0), true, true, false},
      {ComponentColor::cmy(1, 1, 1), false, false, true},
      {ComponentColor::cmy(0, 0.2, 0), false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.color.isWhite(), c.white) << c.color;
    EXPECT_EQ(c.color.isUntintedWhite(), c.untintedWhite) << c.color;
    EXPECT_EQ(c.color.isBlack(), c.black) << c.color;
  }
}

TEST(ComponentColor, PasteboardFormIsTheJSONArray) {
  EXPECT_EQ(ComponentColor::pasteboardType(), "org.tarnovel.tarnovel.componentcolor");
  ComponentColor color = ComponentColor::rgb(1, 0.5, 0);
  auto data = color.pasteboardData();
  ASSERT_TRUE(data);
  EXPECT_EQ(std::string(data->begin(), data->end()), "[281472829161472]");
  auto back = ComponentColor::initFromPasteboardData(*data);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, ComponentColor::rgb(1, 32767.0 / 65535, 0));
  std::string garbage = "[1,";
  EXPECT_FALSE(ComponentColor::initFromPasteboardData(
      std::span(reinterpret_cast<const std::uint8_t*>(garbage.data()), garbage.size())));
}

TEST(ComponentColor, DisplayColour) {
  QColor rgb = ComponentColor::rgb(1, 0.5, 0).displayColor();
  EXPECT_EQ(rgb.spec(), QColor::Rgb);
  EXPECT_NEAR(rgb.redF(), 1, 1e-4);
  EXPECT_NEAR(rgb.greenF(), 0.5, 1e-4);
  EXPECT_EQ(rgb.alphaF(), 1);
  QColor hsb = ComponentColor::hsb(0.5, 1, 1).displayColor();
  EXPECT_EQ(hsb.spec(), QColor::Hsv);
  EXPECT_NEAR(hsb.toRgb().greenF(), 1, 1e-4);
  EXPECT_NEAR(hsb.toRgb().redF(), 0, 1e-4);
  QColor cmy = ComponentColor::cmy(0.2, 1, 0).displayColor();
  EXPECT_EQ(cmy.spec(), QColor::Rgb);
  EXPECT_NEAR(cmy.redF(), 0.8, 1e-4);
  EXPECT_NEAR(cmy.blueF(), 1, 1e-4);
  EXPECT_TRUE(ComponentColor::rgb(kNaN, 2, -1).displayColor().isValid());
}

TEST(CorrectionColor, DescriptionEqualityAndForm) {
  using Kind = CorrectionColor::Kind;
  EXPECT_EQ((CorrectionColor{Kind::ctb, 5600}).description(), "CTB 5600.0K");
  EXPECT_EQ((CorrectionColor{Kind::cto, 3200.5}).description(), "CTO 3200.5K");
  EXPECT_NE((CorrectionColor{Kind::cto, 3200}), (CorrectionColor{Kind::cto, 3200.0000001}));
  EXPECT_NE((CorrectionColor{Kind::cto, 3200}), (CorrectionColor{Kind::ctb, 3200}));
  EXPECT_EQ((CorrectionColor{Kind::cto, 0}), (CorrectionColor{Kind::cto, -0.0}));
  EXPECT_EQ((CorrectionColor{Kind::cto, 0}).hashValue(), (CorrectionColor{Kind::cto, -0.0}).hashValue());
  EXPECT_EQ((CorrectionColor{Kind::cto, kNaN}), (CorrectionColor{Kind::cto, kNaN}));
  EXPECT_EQ((CorrectionColor{Kind::cto, kNaN}).hashValue(), (CorrectionColor{Kind::cto, -kNaN}).hashValue());

  auto tree = platform::encodeToValue(CorrectionColor{Kind::ctb, 5600});
  ASSERT_TRUE(tree);
  EXPECT_EQ(*tree, *platform::readJSON(R"({"kind": {"ctb": {}}, "temperature": 5600.0})"));
  auto read =
      platform::decodeFromJSON<CorrectionColor>(R"({"kind": {"cto": {}, "other": 1}, "temperature": 3200})");
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (CorrectionColor{Kind::cto, 3200}));
  for (const char* bad :
       {R"({"kind": {"cto": {}, "ctb": {}}, "temperature": 1})", R"({"kind": {}, "temperature": 1})",
        R"({"kind": {"CTO": {}}, "temperature": 1})"}) {
    auto result = platform::decodeFromJSON<CorrectionColor>(bad);
    ASSERT_FALSE(result) << bad;
    EXPECT_EQ(result.error().kind, platform::CodingErrorKind::typeMismatch);
    EXPECT_EQ(result.error().debugDescription, "Invalid number of keys found, expected one.");
  }
  EXPECT_FALSE(platform::decodeFromJSON<CorrectionColor>(R"({"kind": {"cto": {}}})"));
  EXPECT_FALSE(platform::decodeFromJSON<CorrectionColor>(R"({"kind": {"cto": 1}, "temperature": 1})"));
}

}  // namespace
}  // namespace tarnovel
