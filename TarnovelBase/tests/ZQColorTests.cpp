#include "TarnovelBase/ZQColor.h"

#include "platform/log/Log.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>
#include <QColor>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace tarnovel;

namespace {

using tarnovel::test::kNaN;

void expectNear3(const ZQVector3& actual, const ZQVector3& expected, double tolerance = 1e-12) {
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

std::shared_ptr<const ZQColor> gel106() {
  return ZQColor::indexedColorWithManufacturer("Lee Filters", 106);
}

}  // namespace

// ---- Conversions between the models

TEST(ZQColorConversions, HSBToRGBTable) {
  struct Case {
    ZQVector3 hsb;
    ZQVector3 rgb;
  };
  const Case cases[] = {
      {{0, 1, 1}, {1, 0, 0}},
      {{1, 1, 1}, {1, 0, 0}},  // hue 1 is red again
      {{0.5, 1, 1}, {0, 1, 1}},
      {{1.0 / 3, 1, 1}, {0, 1, 0}},
      {{2.0 / 3, 1, 1}, {0, 0, 1}},
      {{5.0 / 6, 1, 1}, {1, 0, 1}},
      {{0.25, 0, 0.3}, {0.3, 0.3, 0.3}},  // no saturation: grey of the brightness
      {{0, 2, 0.5}, {0.5, 0, 0}},         // saturation clamped
      {{1.5, 1, 1}, {1, 0, 0}},           // hue clamped to 1, which is red
      {{-0.2, 1, 1}, {1, 0, 0}},
      {{kNaN, 1, 1}, {1, 0, 0}},  // NaN counts as 0 instead of a garbage sector
      {{0.1, 0.5, kNaN}, {0, 0, 0}},
      {{1.0 / 12, 1, 1}, {1, 0.5, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "hsb " << c.hsb[0] << " " << c.hsb[1] << " " << c.hsb[2]);
    expectNear3(ZQHSBToRGB(c.hsb), c.rgb);
  }
}

TEST(ZQColorConversions, RGBToHSBTable) {
  struct Case {
    ZQVector3 rgb;
    ZQVector3 hsb;
  };
  const Case cases[] = {
      {{0.5, 0.5, 0.5}, {0, 0, 0.5}},  {{0, 0, 0}, {0, 0, 0}},
      {{0, 0, 1}, {2.0 / 3, 1, 1}},    {{1, 0, 1}, {5.0 / 6, 1, 1}},  // negative h' wraps round
      {{1, 1, 0}, {1.0 / 6, 1, 1}},                                   // red and green tie: red wins
      {{0, 1, 1}, {0.5, 1, 1}},                                       // green and blue tie: green wins
      {{1, 0.5, 0}, {1.0 / 12, 1, 1}}, {{0.2, 0.1, 0.1}, {0, 0.5, 0.2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "rgb " << c.rgb[0] << " " << c.rgb[1] << " " << c.rgb[2]);
    expectNear3(ZQRGBToHSB(c.rgb), c.hsb);
  }
}

TEST(ZQColorConversions, CMYAndCMYK) {
  expectNear3(ZQRGBToCMY(ZQVector3{0.2, 0.5, 1}), {0.8, 0.5, 0});
  expectNear3(ZQCMYToRGB(ZQVector3{0.8, 0.5, 0}), {0.2, 0.5, 1});

  ZQCMYKComponents cmyk = ZQCMYToCMYK({0.2, 0.5, 0.7});
  expectNear3({cmyk.cyan, cmyk.magenta, cmyk.yellow}, {0, 0.375, 0.625});
  EXPECT_DOUBLE_EQ(cmyk.black, 0.2);
  EXPECT_EQ(ZQCMYToCMYK({1, 1, 1}), (ZQCMYKComponents{0, 0, 0, 1}));  // all black: nothing left to scale

  expectNear3(ZQCMYKToCMY({0, 0.375, 0.625, 0.2}), {0.2, 0.5, 0.7});
}

// ---- Component colours

TEST(ZQComponentColor, FactoriesClampComponents) {
  auto rgb = ZQColor::colorWithRed(1.2, -0.1, kNaN);
  EXPECT_EQ(rgb->components(), (ZQVector3{1, 0, 0}));
  EXPECT_EQ(ZQColor::colorWithHue(-3, 7, 0.5)->components(), (ZQVector3{0, 1, 0.5}));
  EXPECT_EQ(ZQColor::colorWithCyan(kNaN, 0.25, 2)->components(), (ZQVector3{0, 0.25, 1}));
  const double raw[3] = {0.5, 1.5, -2};
  EXPECT_EQ(ZQHSBColor::initWithComponents(raw)->components(), (ZQVector3{0.5, 1, 0}));
  EXPECT_EQ(std::make_shared<ZQCMYColor>()->components(), (ZQVector3{0, 0, 0}));
}

TEST(ZQComponentColor, MissingArraysAreReportedAndMakeNothing) {
  platform::LogCapture capture;
  EXPECT_EQ(ZQRGBColor::initWithComponents(nullptr), nullptr);
  EXPECT_TRUE(capture.contains("No components were given"));
  EXPECT_EQ(ZQCMYColor::initWithByteComponents(nullptr), nullptr);
  EXPECT_TRUE(capture.contains("No byte components were given"));
}

TEST(ZQComponentColor, ByteComponentsRoundHalvesToEven) {
  auto color = ZQColor::colorWithRed(1, 0.5, 0.3);  // 127.5 -> 128, 76.5 -> 76
  EXPECT_EQ(color->byteComponents(), (std::array<std::uint8_t, 3>{255, 128, 76}));
  const std::uint8_t input[3] = {255, 0, 51};
  EXPECT_EQ(ZQRGBColor::initWithByteComponents(input)->components(), (ZQVector3{1, 0, 0.2}));
}

TEST(ZQComponentColor, HexStrings) {
  auto orange = ZQColor::colorWithRed(1, 0.5, 0);
  EXPECT_EQ(orange->hexString(), "ff8000");
  EXPECT_EQ(orange->description(), "ff8000");
  EXPECT_EQ(ZQColor::colorWithCyan(0, 0, 1)->hexString(), "0000ff");

  auto parsed = ZQRGBColor::initWithHexString("FF8000");
  ASSERT_NE(parsed, nullptr);
  EXPECT_EQ(parsed->components(), (ZQVector3{1, 128.0 / 255, 0}));
  auto hsb = ZQHSBColor::initWithHexString(" 80\tff 0 and more");
  ASSERT_NE(hsb, nullptr);
  EXPECT_EQ(hsb->components(), (ZQVector3{128.0 / 255, 1, 0}));
  // Up to two digits per field: "f80" is the fields "f8" and "0".
  EXPECT_EQ(ZQCMYColor::initWithHexString("f 8 0")->components(), (ZQVector3{15.0 / 255, 8.0 / 255, 0}));
  EXPECT_EQ(ZQCMYColor::initWithHexString("f80"), nullptr);

  for (const char* bad : {"#ff8000", "ff80", "", "zz8000", "ff8000\xc3\xa9"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ZQRGBColor::initWithHexString(bad), nullptr);
  }
}

TEST(ZQComponentColor, ModelsAndConversions) {
  auto red = ZQColor::colorWithRed(1, 0, 0);
  EXPECT_EQ(red->RGBColor(), red);
  expectNear3(red->HSBColor()->components(), {0, 1, 1});
  expectNear3(red->CMYColor()->components(), {0, 1, 1});

  auto cyanHSB = ZQColor::colorWithHue(0.5, 1, 1);
  EXPECT_EQ(cyanHSB->HSBColor(), cyanHSB);
  expectNear3(cyanHSB->RGBColor()->components(), {0, 1, 1});
  expectNear3(cyanHSB->CMYColor()->components(), {1, 0, 0});

  auto cmy = ZQColor::colorWithCyan(0.2, 0.5, 0.7);
  EXPECT_EQ(cmy->CMYColor(), cmy);
  expectNear3(cmy->RGBColor()->components(), {0.8, 0.5, 0.3});
  expectNear3(cmy->HSBColor()->components(), ZQRGBToHSB(ZQVector3{0.8, 0.5, 0.3}));

  expectNear3(cyanHSB->rgbComponents(), {0, 1, 1});
  EXPECT_NEAR(red->hue(), 0, 1e-12);
  EXPECT_EQ(cyanHSB->saturation(), 1);
  EXPECT_EQ(cmy->cmyComponents(), (ZQVector3{0.2, 0.5, 0.7}));
}

TEST(ZQComponentColorDeathTest, WrongModelsStopTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto cmy = ZQColor::colorWithCyan(0.2, 0.5, 0.7);
  EXPECT_DEATH((void)cmy->rgbComponents(),
               "ZQBadColorSpaceException: This method must only be invoked on RGB or HSB colors!");
  EXPECT_DEATH((void)cmy->hue(), "ZQBadColorSpaceException");
  EXPECT_DEATH((void)ZQColor::colorWithRed(1, 0, 0)->cmyComponents(),
               "ZQBadColorSpaceException: This method must only be invoked on CMY colors!");
  EXPECT_DEATH((void)ZQColor::colorWithHue(1, 0, 0)->cmyComponents(), "only be invoked on CMY colors");
}

TEST(ZQColor, ModelQuestionsToOtherColorsAreReportedAndGiveZero) {
  platform::LogCapture capture;
  auto cto = ZQColor::correctionColorWithType(ZQCorrectionColor::kCTO, 3200);
  EXPECT_EQ(cto->hue(), 0);
  EXPECT_TRUE(
      capture.contains("ZQColor::hsbComponents must only sent to a concrete subclass of ZQComponentColor."));
  EXPECT_EQ(cto->rgbComponents(), (ZQVector3{0, 0, 0}));
  EXPECT_TRUE(capture.contains("ZQColor::rgbComponents must only"));
}

TEST(ZQColor, BlackWhiteAndRainbow) {
  struct Case {
    std::shared_ptr<const ZQColor> color;
    bool black, white;
  };
  const Case cases[] = {
      {ZQColor::colorWithRed(0, 0, 0), true, false},
      {ZQColor::colorWithRed(1, 1, 1), false, true},
      {ZQColor::colorWithRed(1e-9, 0, 0), false, false},
      {ZQColor::colorWithHue(0.7, 0.4, 0), true, false},
      {ZQColor::colorWithHue(0.7, 0, 1), false, true},
      {ZQColor::colorWithCyan(1, 1, 1), true, false},
      {ZQColor::colorWithCyan(0, 0, 0), false, true},
      {ZQColor::correctionColorWithType(0, 0), false, false},
      {ZQColor::builtInColorWithName("Ultraviolet"), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.color->description());
    EXPECT_EQ(c.color->isBlack(), c.black);
    EXPECT_EQ(c.color->isWhite(), c.white);
    EXPECT_FALSE(c.color->isRainbowColor());
  }
  EXPECT_TRUE(ZQColor::specialColorWithName("Rainbow CW")->isRainbowColor());
  EXPECT_TRUE(ZQColor::specialColorWithName("Rainbow CCW")->isRainbowColor());
  EXPECT_FALSE(ZQColor::specialColorWithName("Random")->isRainbowColor());
}

TEST(ZQColor, Descriptions) {
  EXPECT_EQ(ZQColor::correctionColorWithType(0, 3200)->description(), "CTO 3200K");
  EXPECT_EQ(ZQColor::correctionColorWithType(1, 5600.4)->description(), "CTB 5600K");
  EXPECT_EQ(ZQColor::correctionColorWithType(7, 100)->description(), "Unknown (7) 100K");
  EXPECT_EQ(ZQColor::numericColorWithNumber(3)->description(), "#3");
  EXPECT_EQ(ZQColor::specialColorWithName("Sound-Controlled")->description(), "Sound-Controlled");
  EXPECT_EQ(ZQColor::builtInColorWithName("Ultraviolet")->description(), "Ultraviolet");
  EXPECT_EQ(ZQColor::splitColorWithColor1(ZQColor::colorWithRed(1, 0, 0), ZQColor::colorWithRed(1, 1, 1))
                ->description(),
            "(ff0000 / ffffff)");
  ASSERT_NE(gel106(), nullptr);
  EXPECT_EQ(gel106()->description(), "Lee Filters 106");
}

// ---- Shared instances and factories

TEST(ZQColor, SharedInstancesPerName) {
  EXPECT_EQ(ZQColor::builtInColorWithName("Ultraviolet"), ZQColor::builtInColorWithName("Ultraviolet"));
  EXPECT_EQ(ZQColor::builtInColorWithName("Infrared"), nullptr);
  for (const char* name : {"Random1", "Random2", "Random", "Sound-Controlled", "Rainbow CW", "Rainbow CCW"}) {
    auto color = ZQColor::specialColorWithName(name);
    ASSERT_NE(color, nullptr) << name;
    EXPECT_EQ(color, ZQColor::specialColorWithName(name));
    EXPECT_EQ(color->name(), name);
  }
  EXPECT_EQ(ZQColor::specialColorWithName("Random3"), nullptr);
  EXPECT_EQ(ZQColor::specialColorWithName("random"), nullptr);

  auto fallback = ZQColor::fixtureFallbackColor();
  EXPECT_EQ(fallback, ZQColor::fixtureFallbackColor());
  expectNear3(fallback->components(), ZQHSBToRGB(ZQVector3{220.0 / 360, 1, 1}));
}

TEST(ZQSplitColor, MissingHalvesAreReportedAndStayAbsent) {
  platform::LogCapture capture;
  auto split = ZQColor::splitColorWithColor1(nullptr, ZQColor::colorWithRed(1, 0, 0));
  EXPECT_TRUE(capture.contains("A split colour is missing its first half"));
  EXPECT_EQ(split->color1(), nullptr);
  EXPECT_EQ(split->description(), "((null) / ff0000)");
  EXPECT_DOUBLE_EQ(split->ordinalForSorting(), 102);
}

// ---- Equality and hashing

TEST(ZQColorEquality, TableOfPairs) {
  auto red = ZQColor::colorWithRed(1, 0, 0);
  struct Case {
    const char* what;
    std::shared_ptr<const ZQColor> a, b;
    bool equal;
  };
  const Case cases[] = {
      {"rgb 1e-5 apart", ZQColor::colorWithRed(0.3, 0.3, 0.3), ZQColor::colorWithRed(0.30001, 0.3, 0.3),
       true},
      {"rgb 1e-3 apart", ZQColor::colorWithRed(0.3, 0.3, 0.3), ZQColor::colorWithRed(0.301, 0.3, 0.3), false},
      {"cmy 1e-5 apart", ZQColor::colorWithCyan(0.3, 0.3, 0.3), ZQColor::colorWithCyan(0.3, 0.30001, 0.3),
       true},
      // A rounding step of 1/65535 lies between them, 2e-7 x 65535 apart.
      {"rgb less than a step apart across a step", ZQColor::colorWithRed(45874.4 / 65535, 0, 0),
       ZQColor::colorWithRed(45874.6 / 65535, 0, 0), false},
      {"hsb blacks of different hues", ZQColor::colorWithHue(0.1, 0.4, 0), ZQColor::colorWithHue(0.7, 1, 0),
       true},
      {"hsb whites of different hues", ZQColor::colorWithHue(0.1, 0, 1), ZQColor::colorWithHue(0.7, 0, 1),
       true},
      {"hsb greys of different hues", ZQColor::colorWithHue(0.1, 0, 0.5), ZQColor::colorWithHue(0.7, 0, 0.5),
       false},
      {"hsb hue 0 and 1", ZQColor::colorWithHue(0, 1, 1), ZQColor::colorWithHue(1, 1, 1), false},
      {"rgb and hsb of the same red", red, ZQColor::colorWithHue(0, 1, 1), false},
      {"rgb and a gel", ZQColor::colorWithRed(0.9, 0, 0.05), gel106(), false},
      {"the same gel", gel106(), gel106(), true},
      {"corrections", ZQColor::correctionColorWithType(0, 3200), ZQColor::correctionColorWithType(0, 3200),
       true},
      {"corrections of other types", ZQColor::correctionColorWithType(0, 3200),
       ZQColor::correctionColorWithType(1, 3200), false},
      {"corrections a kelvin apart", ZQColor::correctionColorWithType(0, 3200),
       ZQColor::correctionColorWithType(0, 3201), false},
      {"built-in made anew", ZQColor::builtInColorWithName("Ultraviolet"),
       std::make_shared<ZQBuiltInColor>("Ultraviolet"), true},
      {"special and built-in of one name", std::make_shared<ZQSpecialColor>("Ultraviolet"),
       ZQColor::builtInColorWithName("Ultraviolet"), false},
      {"numbered", ZQColor::numericColorWithNumber(3), ZQColor::numericColorWithNumber(3), true},
      {"numbered apart", ZQColor::numericColorWithNumber(3), ZQColor::numericColorWithNumber(4), false},
      {"splits", ZQColor::splitColorWithColor1(red, ZQColor::colorWithRed(1, 1, 1)),
       ZQColor::splitColorWithColor1(ZQColor::colorWithRed(1, 0, 0), ZQColor::colorWithRed(1, 1, 1)), true},
      {"splits swapped", ZQColor::splitColorWithColor1(red, ZQColor::colorWithRed(1, 1, 1)),
       ZQColor::splitColorWithColor1(ZQColor::colorWithRed(1, 1, 1), red), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.a, nullptr);
    ASSERT_NE(c.b, nullptr);
    EXPECT_EQ(c.a->isEqual(*c.b), c.equal);
    EXPECT_EQ(c.b->isEqual(*c.a), c.equal);
    if (c.equal) {
      EXPECT_EQ(c.a->hash(), c.b->hash());
    }
  }
  EXPECT_TRUE(ZQColorsEqual(nullptr, nullptr));
  EXPECT_FALSE(ZQColorsEqual(red, nullptr));
}

// Equality compares quantised components, so it is an equivalence and the
// hash agrees with it even between colours that lie within a step of
// 1/65535 of each other in a chain.
TEST(ZQColorEquality, IsTransitiveAndAgreesWithTheHash) {
  std::vector<std::shared_ptr<const ZQColor>> colors;
  for (int i = 0; i < 40; ++i) {
    const double v = 0.5 + i * 0.45 / 65535;  // neighbours less than a step apart
    colors.push_back(ZQColor::colorWithRed(v, 0.25, 0.75));
    colors.push_back(ZQColor::colorWithHue(v, 0.25, 0.75));
    colors.push_back(ZQColor::colorWithHue(v, 0.3, i * 0.2 / 65535));  // blacks and near-blacks
    colors.push_back(
        ZQColor::colorWithHue(0.2, i * 0.2 / 65535, 1 - i * 0.2 / 65535));  // whites and near-whites
  }
  for (const auto& a : colors) {
    for (const auto& b : colors) {
      if (!a->isEqual(*b)) continue;
      EXPECT_EQ(a->hash(), b->hash()) << a->description() << " " << b->description();
      for (const auto& c : colors) {
        if (b->isEqual(*c)) {
          EXPECT_TRUE(a->isEqual(*c));
        }
      }
    }
  }
}

TEST(ZQColorEquality, CorrectionHashesOfOddTemperatures) {
  for (double temperature : {kNaN, std::numeric_limits<double>::infinity(), -1e300, 1e300, -2.5}) {
    auto color = ZQColor::correctionColorWithType(1, temperature);
    EXPECT_EQ(color->hash(), ZQColor::correctionColorWithType(1, temperature)->hash());
    EXPECT_TRUE(color->isEqual(*color));
  }
  EXPECT_EQ(ZQColor::correctionColorWithType(1, 3200.7)->hash(), 3201u);
}

// ---- Sort order

TEST(ZQColorOrder, OneOrderAcrossAllKinds) {
  auto red = ZQColor::colorWithRed(1, 0, 0);
  auto white = ZQColor::colorWithRed(1, 1, 1);
  std::vector<std::shared_ptr<const ZQColor>> expected{
      red,
      ZQColor::builtInColorWithName("Ultraviolet"),
      ZQColor::splitColorWithColor1(red, white),
      gel106(),
      ZQColor::correctionColorWithType(0, 3200),
      ZQColor::numericColorWithNumber(3),
      ZQColor::specialColorWithName("Random"),
  };
  const double ordinals[] = {2, 99, 104, 201.06, 300.32, 403, 922};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_NE(expected[i], nullptr);
    EXPECT_NEAR(expected[i]->ordinalForSorting(), ordinals[i], 1e-9) << i;
  }
  auto shuffled = expected;
  std::mt19937 random(7);
  for (int round = 0; round < 5; ++round) {
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    std::sort(shuffled.begin(), shuffled.end(), ZQColorLess());
    EXPECT_EQ(shuffled, expected);
  }
  EXPECT_EQ(red->compare(*white), 1);  // white: 3 x 0 + 2 x 0 + 0
  EXPECT_EQ(white->compare(*red), -1);
  EXPECT_EQ(red->compare(*ZQColor::colorWithHue(0, 1, 1)), 0);
  // CMY colours sort by their HSB form.
  EXPECT_NEAR(ZQColor::colorWithCyan(0, 1, 1)->ordinalForSorting(), 2, 1e-12);
  EXPECT_EQ(ZQColor::specialColorWithName("Rainbow CCW")->ordinalForSorting(), 931);
  EXPECT_EQ(std::make_shared<ZQSpecialColor>("Strobe")->ordinalForSorting(), 900);
}

// ---- Blending, proximity

TEST(ZQComponentColor, Blending) {
  auto red = ZQColor::colorWithRed(1, 0, 0);
  std::shared_ptr<const ZQColor> blue = ZQColor::colorWithHue(2.0 / 3, 1, 1);

  auto half = std::dynamic_pointer_cast<const ZQRGBColor>(red->blendedColorWithFraction(0.5, blue));
  ASSERT_NE(half, nullptr);
  expectNear3(half->components(), {0.5, 0, 0.5});
  EXPECT_EQ(red->blendedColorWithFraction(1.5, blue), blue);  // exactly as passed
  EXPECT_EQ(red->blendedColorWithFraction(0, blue), red);
  EXPECT_EQ(red->blendedColorWithFraction(-1, nullptr), red);
  EXPECT_EQ(red->blendedColorWithFraction(1, nullptr), nullptr);
  EXPECT_EQ(red->blendedColorWithFraction(0.5, nullptr), nullptr);
  EXPECT_EQ(red->blendedColorWithFraction(0.5, ZQColor::correctionColorWithType(0, 0)), nullptr);

  // The hue mixes linearly, not the short way round.
  auto hues = std::dynamic_pointer_cast<const ZQHSBColor>(
      ZQColor::colorWithHue(0.9, 1, 1)->blendedColorWithFraction(0.5, ZQColor::colorWithHue(0.1, 1, 1)));
  ASSERT_NE(hues, nullptr);
  expectNear3(hues->components(), {0.5, 1, 1});

  auto cmy = std::dynamic_pointer_cast<const ZQCMYColor>(
      ZQColor::colorWithCyan(0, 0, 0)->blendedColorWithFraction(0.25, ZQColor::colorWithRed(0, 0, 0)));
  ASSERT_NE(cmy, nullptr);
  expectNear3(cmy->components(), {0.25, 0.25, 0.25});

  // A gel colour is only made from the gel table.
  ASSERT_NE(gel106(), nullptr);
  auto gel = std::dynamic_pointer_cast<const ZQComponentColor>(gel106());
  EXPECT_EQ(gel->blendedColorWithFraction(0.5, red), nullptr);
  EXPECT_EQ(gel->colorWithComponents({1, 0, 0}), nullptr);
}

TEST(ZQComponentColor, ScreenBlend) {
  auto a = ZQColor::colorWithRed(0.5, 0, 0);
  auto screened = std::dynamic_pointer_cast<const ZQRGBColor>(
      a->screenBlendWithColor(ZQColor::colorWithCyan(0.5, 0.5, 1)));
  ASSERT_NE(screened, nullptr);
  expectNear3(screened->components(), {0.75, 0.5, 0});
  EXPECT_EQ(a->screenBlendWithColor(nullptr), a);
  EXPECT_EQ(a->screenBlendWithColor(ZQColor::numericColorWithNumber(2)), nullptr);
  // The result is RGB whatever the receiver's model.
  EXPECT_NE(std::dynamic_pointer_cast<const ZQRGBColor>(
                ZQColor::colorWithHue(0, 1, 1)->screenBlendWithColor(ZQColor::colorWithRed(0, 0, 1))),
            nullptr);
}

TEST(ZQComponentColor, ProximityAndClosestColor) {
  auto red = ZQColor::colorWithRed(1, 0, 0);
  EXPECT_NEAR(red->proximityToColor(*ZQColor::colorWithHue(0.5, 1, 1)), 2.5, 1e-12);
  // The hue distance goes round the circle.
  EXPECT_NEAR(ZQColor::colorWithHue(0.95, 1, 1)->proximityToColor(*ZQColor::colorWithHue(0.05, 1, 1)), 0.5,
              1e-9);
  // Unsaturated colours: only brightness and saturation count.
  EXPECT_NEAR(ZQColor::colorWithHue(0.1, 0, 0.5)->proximityToColor(*ZQColor::colorWithHue(0.6, 0, 0.7)), 0.2,
              1e-12);

  std::vector<std::shared_ptr<const ZQColor>> candidates{
      ZQColor::colorWithCyan(0, 1, 1),          // skipped: CMY
      ZQColor::specialColorWithName("Random"),  // skipped
      nullptr,                                  // skipped
      ZQColor::colorWithRed(0, 0, 1),
      ZQColor::colorWithHue(0.02, 1, 1),
      ZQColor::colorWithHue(0.02, 1, 1),  // as close: the first one wins
  };
  EXPECT_EQ(red->indexOfClosestColor(candidates), 4);
  std::vector<std::shared_ptr<const ZQColor>> onlyCMY{ZQColor::colorWithCyan(0, 1, 1),
                                                      ZQColor::colorWithCyan(0, 0, 0)};
  EXPECT_EQ(red->indexOfClosestColor(onlyCMY), kNotFound);
  EXPECT_EQ(red->indexOfClosestColor({}), kNotFound);
  std::vector<std::shared_ptr<const ZQColor>> gels{ZQColor::colorWithRed(0, 1, 0), gel106()};
  EXPECT_EQ(red->indexOfClosestColor(gels), 1);
}

// ---- Platform colours

TEST(ZQColor, PlatformColors) {
  QColor cmyk = ZQColor::colorWithCyan(0.2, 0.5, 0.7)->qColor();
  ASSERT_EQ(cmyk.spec(), QColor::Cmyk);
  constexpr double k16 = 1.0 / 65535;
  EXPECT_NEAR(cmyk.blackF(), 0.2, k16);
  EXPECT_NEAR(cmyk.cyanF(), 0, k16);
  EXPECT_NEAR(cmyk.magentaF(), 0.375, k16);
  EXPECT_NEAR(cmyk.yellowF(), 0.625, k16);
  EXPECT_EQ(cmyk.alphaF(), 1);

  QColor rgb = ZQColor::colorWithHue(0, 1, 1)->qColor();
  ASSERT_EQ(rgb.spec(), QColor::Rgb);
  EXPECT_EQ(rgb, QColor::fromRgbF(1, 0, 0));
  EXPECT_FALSE(ZQColor::correctionColorWithType(0, 3200)->qColor().isValid());
  EXPECT_FALSE(ZQColor::specialColorWithName("Random")->qColor().isValid());

  auto back = std::dynamic_pointer_cast<const ZQCMYColor>(ZQColor::colorWithQColor(cmyk));
  ASSERT_NE(back, nullptr);
  expectNear3(back->components(), {0.2, 0.5, 0.7}, 2 * k16);
  auto fromHSV = std::dynamic_pointer_cast<const ZQRGBColor>(
      ZQColor::colorWithQColor(QColor::fromHsvF(1.0f / 3, 1, 1, 0.5f)));
  ASSERT_NE(fromHSV, nullptr);
  expectNear3(fromHSV->components(), {0, 1, 0}, k16);
  EXPECT_EQ(ZQColor::colorWithQColor(QColor()), nullptr);
}
