#include "TarnovelBase/Color.h"

#include "TarnovelBase/ExtendedComponentColor.h"
#include "TarnovelBase/HomogeneousColor.h"
#include "platform/coding/Coding.h"
#include "platform/coding/tests/support/CodingTestSupport.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace tarnovel {
namespace {

using platform::CodingErrorKind;
using platform::CodingValue;
using Kind = CorrectionColor::Kind;
using Maker = IndexedColor::Manufacturer;

using tarnovel::test::kInfinity;
using tarnovel::test::kNaN;

using tarnovel::test::json;

// The written form as a value tree, through both back ends, and the value
// read back from each.
template <typename T>
void expectForm(const T& value, std::string_view form) {
  SCOPED_TRACE(std::string(form));
  auto tree = platform::encodeToValue(value);
  ASSERT_TRUE(tree) << tree.error().description();
  EXPECT_EQ(*tree, json(form));

  auto plist = platform::encodeToPropertyList(value);
  ASSERT_TRUE(plist) << plist.error().description();
  auto plistTree = platform::readPropertyList(*plist);
  ASSERT_TRUE(plistTree);
  EXPECT_EQ(*plistTree, json(form));
  auto fromPlist = platform::decodeFromPropertyList<T>(*plist);
  ASSERT_TRUE(fromPlist) << fromPlist.error().description();
  EXPECT_EQ(*fromPlist, value);

  auto text = platform::encodeToJSON(value);
  ASSERT_TRUE(text) << text.error().description();
  EXPECT_EQ(json(*text), json(form));
  auto fromJSON = platform::decodeFromJSON<T>(*text);
  ASSERT_TRUE(fromJSON) << fromJSON.error().description();
  EXPECT_EQ(*fromJSON, value);
}

template <typename T>
platform::CodingError decodingError(std::string_view form) {
  auto result = platform::decodeFromJSON<T>(form);
  EXPECT_FALSE(result) << form;
  return result ? platform::CodingError{} : result.error();
}

// Component words of the table: RGB (1, 32767/65535, 0) and CMY (0, 1, 13107/65535).
constexpr double kHalf = 32767.0 / 65535;
constexpr double kFifth = 13107.0 / 65535;

TEST(ColorForms, GoldenFormsOfEveryKind) {
  const HomogeneousColor cto3200 = CorrectionColor{Kind::cto, 3200};
  expectForm(Color::ultraviolet(), R"({"builtIn": {"_0": {"ultraviolet": {}}}})");
  expectForm(Color::rgb(1, kHalf, 0), R"({"component": {"_0": [281472829161472]}})");
  expectForm(Color::cmy(0, 1, kFifth), R"({"component": {"_0": [562954248336179]}})");
  expectForm(Color(CorrectionColor{Kind::cto, 3200}),
             R"({"correction": {"_0": {"kind": {"cto": {}}, "temperature": 3200.0}}})");
  expectForm(Color(CorrectionColor{Kind::ctb, 5600.5}),
             R"({"correction": {"_0": {"kind": {"ctb": {}}, "temperature": 5600.5}}})");
  expectForm(Color(IndexedColor{Maker::rosco, 80}),
             R"({"indexed": {"_0": {"manufacturer": {"rosco": {}}, "index": 80}}})");
  expectForm(Color(IndexedColor{Maker::lee, 106}),
             R"({"indexed": {"_0": {"manufacturer": {"lee": {}}, "index": 106}}})");
  expectForm(Color(IndexedColor{Maker::gam, -3}),
             R"({"indexed": {"_0": {"manufacturer": {"gam": {}}, "index": -3}}})");
  const std::pair<Color, const char*> dynamics[] = {
      {Color::random1(), "random1"},     {Color::random2(), "random2"},
      {Color::random3(), "random3"},     {Color::soundControlled(), "soundControlled"},
      {Color::rainbowCW(), "rainbowCW"}, {Color::rainbowCCW(), "rainbowCCW"}};
  for (const auto& [color, name] : dynamics)
    expectForm(color, std::string(R"({"dynamic": {"_0": {")") + name + R"(": {}}}})");
  expectForm(Color(NumericColor{7}), R"({"numeric": {"_0": 7}})");
  expectForm(Color(NumericColor{-12}), R"({"numeric": {"_0": -12}})");
  expectForm(Color(SplitColor{cto3200, BuiltInColor::ultraviolet}),
             R"({"split": {"_0": [{"correction": {"_0": {"kind": {"cto": {}}, "temperature": 3200.0}}},
                                  {"builtIn": {"_0": {"ultraviolet": {}}}}]}})");
  expectForm(Color(SplitColor{IndexedColor{Maker::lee, 106}, ComponentColor::rgb(1, kHalf, 0)}),
             R"({"split": {"_0": [{"indexed": {"_0": {"manufacturer": {"lee": {}}, "index": 106}}},
                                  {"component": {"_0": [281472829161472]}}]}})");

  // The associated values on their own.
  expectForm(NumericColor{7}, "7");
  expectForm(DynamicColor::soundControlled, R"({"soundControlled": {}})");
  expectForm(IndexedColor{Maker::rosco, 80}, R"({"manufacturer": {"rosco": {}}, "index": 80})");
  expectForm(HomogeneousColor(ComponentColor::rgb(1, kHalf, 0)),
             R"({"component": {"_0": [281472829161472]}})");
  expectForm(
      ExtendedComponentColor(ComponentColor::cmy(0, 1, kFifth), 0.25, 0.5, 0.75, 1, 0.125, 2700, -0.5, 0.3),
      R"({"componentColor": [562954248336179], "coolWhite": 0.25, "warmWhite": 0.5, "amber": 0.75,
                 "lime": 1.0, "ultraviolet": 0.125, "colorTemperature": 2700.0, "greenSaturation": -0.5,
                 "xfadeToColor": 0.3})");
}

// Documents store these forms as property lists, which keep NaN and the
// infinities; JSON refuses them.
TEST(ColorForms, NaNAndInfinitiesThroughThePropertyList) {
  const Color correction = CorrectionColor{Kind::ctb, kInfinity};
  const ExtendedComponentColor extended(ComponentColor::white(), kNaN, -kInfinity, 0, 0, 0, kInfinity, kNaN,
                                        kNaN);
  auto correctionData = platform::encodeToPropertyList(correction);
  ASSERT_TRUE(correctionData);
  auto correctionBack = platform::decodeFromPropertyList<Color>(*correctionData);
  ASSERT_TRUE(correctionBack);
  EXPECT_EQ(*correctionBack, correction);
  EXPECT_EQ(correctionBack->correctionColor()->temperature, kInfinity);

  auto data = platform::encodeToPropertyList(extended);
  ASSERT_TRUE(data);
  auto back = platform::decodeFromPropertyList<ExtendedComponentColor>(*data);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, extended);
  EXPECT_TRUE(std::isnan(back->coolWhite));
  EXPECT_EQ(back->warmWhite, -kInfinity);
  EXPECT_EQ(back->colorTemperature, kInfinity);

  EXPECT_EQ(platform::encodeToJSON(correction).error().kind, CodingErrorKind::invalidValue);
  EXPECT_EQ(extended.pasteboardData().error().kind, CodingErrorKind::invalidValue);
}

TEST(ColorForms, CaseKeysMustBeExactlyOne) {
  const char* const invalid[] = {
      R"({})",
      R"({"builtIn": {"_0": {"ultraviolet": {}}}, "numeric": {"_0": 1}})",
      R"({"ultraviolet": {}})",
      R"({"builtIn": {"_0": {}}})",
      R"({"builtIn": {"_0": {"ultraviolet": {}, "infrared": {}}, "x": 1}, "split": {"_0": []}})",
      R"({"dynamic": {"_0": {"rainbowCW": {}, "random2": {}}}})",
      R"({"dynamic": {"_0": {}}})",
      R"({"indexed": {"_0": {"manufacturer": {"lee": {}, "gam": {}}, "index": 1}}})",
      R"({"split": {"_0": [{"dynamic": {"_0": {"random1": {}}}}, {"numeric": {"_0": 1}}]}})",
  };
  for (const char* form : invalid) {
    platform::CodingError error = decodingError<Color>(form);
    EXPECT_EQ(error.kind, CodingErrorKind::typeMismatch) << form;
    EXPECT_EQ(error.debugDescription, "Invalid number of keys found, expected one.") << form;
  }
  EXPECT_EQ(decodingError<DynamicColor>(R"({"rainbowCW": {}, "random2": {}})").debugDescription,
            "Invalid number of keys found, expected one.");
  EXPECT_EQ(decodingError<HomogeneousColor>(R"({"component": {"_0": [0]}, "indexed": {}})").debugDescription,
            "Invalid number of keys found, expected one.");

  // Unknown keys beside one known key are not seen.
  EXPECT_EQ(*platform::decodeFromJSON<Color>(R"({"numeric": {"_0": 4}, "colour": 1})"),
            Color(NumericColor{4}));
  EXPECT_EQ(*platform::decodeFromJSON<DynamicColor>(R"({"soundControlled": {"x": 1}, "loud": {}})"),
            DynamicColor::soundControlled);
  EXPECT_EQ(*platform::decodeFromJSON<Color>(R"({"builtIn": {"_0": {"ultraviolet": {"ignored": 2}}}})"),
            Color::ultraviolet());
}

TEST(ColorForms, MalformedValuesFail) {
  struct Case {
    const char* form;
    CodingErrorKind kind;
  };
  const Case cases[] = {
      {R"({"numeric": {}})", CodingErrorKind::keyNotFound},
      {R"({"numeric": {"_0": 1.5}})", CodingErrorKind::dataCorrupted},
      {R"({"numeric": 3})", CodingErrorKind::typeMismatch},
      {R"({"builtIn": {"_0": {"ultraviolet": true}}})", CodingErrorKind::typeMismatch},
      {R"({"indexed": {"_0": {"manufacturer": {"rosco": {}}}}})", CodingErrorKind::keyNotFound},
      {R"({"indexed": {"_0": {"manufacturer": "Roscolux", "index": 80}}})", CodingErrorKind::typeMismatch},
      {R"({"split": {"_0": [{"builtIn": {"_0": {"ultraviolet": {}}}}]}})", CodingErrorKind::valueNotFound},
      {R"({"split": {"_0": {}}})", CodingErrorKind::typeMismatch},
      {R"({"component": {"_0": [844424930131968]}})", CodingErrorKind::custom},
      {R"([1])", CodingErrorKind::typeMismatch},
  };
  for (const Case& c : cases) EXPECT_EQ(decodingError<Color>(c.form).kind, c.kind) << c.form;
  EXPECT_EQ(
      platform::codingPathString(decodingError<Color>(R"({"split": {"_0": [{"numeric": {}}]}})").codingPath),
      "split._0[0]");

  // A split array decodes from its first two elements.
  auto three = platform::decodeFromJSON<SplitColor>(
      R"([{"builtIn": {"_0": {"ultraviolet": {}}}}, {"indexed": {"_0": {"manufacturer": {"gam": {}}, "index": 1}}},
          "anything"])");
  ASSERT_TRUE(three) << three.error().description();
  EXPECT_EQ(*three, (SplitColor{BuiltInColor::ultraviolet, IndexedColor{Maker::gam, 1}}));
}

TEST(Color, Descriptions) {
  const HomogeneousColor cto3200 = CorrectionColor{Kind::cto, 3200};
  const std::pair<Color, const char*> cases[] = {
      {Color::rgb(1, 0.5, 0), "rgb(ff8000)"},
      {Color::hsb(0, 0, 1), "hsb(0000ff)"},
      {Color(CorrectionColor{Kind::cto, 3200}), "CTO 3200.0K"},
      {Color(CorrectionColor{Kind::ctb, 5600.25}), "CTB 5600.25K"},
      {Color(IndexedColor{Maker::lee, 106}), "Lee Filters 106"},
      {Color(IndexedColor{Maker::rosco, 80}), "Roscolux 80"},
      {Color(IndexedColor{Maker::gam, -4}), "GamColor -4"},
      {Color::random1(), "Random1"},
      {Color::random2(), "Random2"},
      {Color::random3(), "Random3"},
      {Color::soundControlled(), "Sound-Controlled"},
      {Color::rainbowCW(), "Rainbow CW"},
      {Color::rainbowCCW(), "Rainbow CCW"},
      {Color(NumericColor{7}), "7"},
      {Color(SplitColor{cto3200, BuiltInColor::ultraviolet}), "(CTO 3200.0K / Ultraviolet)"},
      {Color::ultraviolet(), "Ultraviolet"},
  };
  for (const auto& [color, text] : cases) EXPECT_EQ(color.description(), text);
}

TEST(Color, SpecialColourNamesAndMakerNames) {
  EXPECT_EQ(specialColorName(DynamicColor::random3), "Random");
  EXPECT_EQ(description(DynamicColor::random3), "Random3");
  EXPECT_EQ(dynamicColorFromSpecialColorName("Random"), DynamicColor::random3);
  EXPECT_EQ(dynamicColorFromSpecialColorName("Random3"), std::nullopt);
  EXPECT_EQ(dynamicColorFromSpecialColorName("rainbow cw"), std::nullopt);
  for (DynamicColor color : allCases<DynamicColor>())
    EXPECT_EQ(dynamicColorFromSpecialColorName(specialColorName(color)), color);

  EXPECT_EQ(name(Maker::lee), "Lee Filters");
  EXPECT_EQ(name(Maker::gam), "GamColor");
  EXPECT_EQ(name(Maker::rosco), "Roscolux");
  for (Maker maker : allCases<Maker>()) EXPECT_EQ(IndexedColor::manufacturerFromName(name(maker)), maker);
  EXPECT_EQ(IndexedColor::manufacturerFromName("Lee"), std::nullopt);
  EXPECT_EQ(IndexedColor::manufacturerFromName("roscolux"), std::nullopt);
}

TEST(Color, Predicates) {
  struct Case {
    Color color;
    bool white, black, rainbow, single, isStatic;
  };
  const Case cases[] = {
      {Color::white(), true, false, false, true, true},
      {Color::hsb(0.3, 0, 1), true, false, false, true, true},
      {Color::cmy(1, 1, 1), false, true, false, true, true},
      {Color::rgb(0.5, 0.5, 0.5), false, false, false, true, true},
      {Color::cto(), false, false, false, true, true},
      {Color(IndexedColor{Maker::lee, 1}), false, false, false, true, true},
      {Color::random1(), false, false, false, false, false},
      {Color::soundControlled(), false, false, false, false, false},
      {Color::rainbowCW(), false, false, true, false, false},
      {Color::rainbowCCW(), false, false, true, false, false},
      {Color(NumericColor{0}), false, false, false, true, true},
      {Color(SplitColor{ComponentColor::white(), ComponentColor::white()}), false, false, false, false, true},
      {Color::ultraviolet(), false, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color.description());
    EXPECT_EQ(c.color.isWhite(), c.white);
    EXPECT_EQ(c.color.isBlack(), c.black);
    EXPECT_EQ(c.color.isRainbowColor(), c.rainbow);
    EXPECT_EQ(c.color.isSingleColor(), c.single);
    EXPECT_EQ(c.color.isStatic(), c.isStatic);
  }
}

TEST(Color, ConstantsAndInitialValue) {
  EXPECT_EQ(Color(), Color::white());
  EXPECT_EQ(Color::initialValue(), Color::rgb(1, 1, 1));
  EXPECT_EQ(Color::cto(), Color(CorrectionColor{Kind::cto, 0}));
  EXPECT_EQ(Color::ctb(), Color(CorrectionColor{Kind::ctb, 0}));
  const ComponentColor* amber = Color::amber().componentColor();
  const ComponentColor* lime = Color::lime().componentColor();
  ASSERT_TRUE(amber && lime);
  EXPECT_EQ(amber->model(), ColorModel::rgb);
  EXPECT_NEAR((*amber)[0], 0.984, 1e-9);
  EXPECT_NEAR((*amber)[1], 0.7017, 1e-4);
  EXPECT_NEAR((*amber)[2], 0.1387, 1e-4);
  EXPECT_NEAR((*lime)[0], 0.7478, 1e-4);
  EXPECT_NEAR((*lime)[1], 0.984, 1e-9);
  EXPECT_NEAR((*lime)[2], 0.1968, 1e-4);
  static_assert(std::is_trivially_copyable_v<Color> && sizeof(Color) <= 96);
}

// Equal colours hash alike, and the cases never mix.
TEST(Color, EqualityAndHashing) {
  const HomogeneousColor cto = CorrectionColor{Kind::cto, 3200};
  const HomogeneousColor uv = BuiltInColor::ultraviolet;
  const std::vector<Color> distinct = {
      Color::ultraviolet(),
      Color::rgb(0.5, 0, 0),
      Color::hsb(0.5, 0, 0),
      Color::cmy(0.5, 0, 0),
      Color(CorrectionColor{Kind::cto, 3200}),
      Color(CorrectionColor{Kind::cto, 3200.0000001}),
      Color(CorrectionColor{Kind::ctb, 3200}),
      Color(IndexedColor{Maker::lee, 3}),
      Color(IndexedColor{Maker::gam, 3}),
      Color(IndexedColor{Maker::lee, 4}),
      Color::random1(),
      Color::random2(),
      Color(NumericColor{3}),
      Color(NumericColor{4}),
      Color(SplitColor{cto, uv}),
      Color(SplitColor{uv, cto}),
      Color(SplitColor{cto, cto}),
  };
  for (std::size_t i = 0; i < distinct.size(); ++i)
    for (std::size_t j = 0; j < distinct.size(); ++j)
      EXPECT_EQ(distinct[i] == distinct[j], i == j) << distinct[i] << " / " << distinct[j];
  std::unordered_set<Color> set(distinct.begin(), distinct.end());
  EXPECT_EQ(set.size(), distinct.size());

  const std::pair<Color, Color> equal[] = {
      {Color::rgb(0.5, 0.2, 0.1), Color::rgb(0.500004, 0.2, 0.1)},
      {Color(CorrectionColor{Kind::ctb, 0}), Color(CorrectionColor{Kind::ctb, -0.0})},
      {Color(SplitColor{ComponentColor::rgb(0.1, 0, 0), uv}),
       Color(SplitColor{ComponentColor::rgb(0.100004, 0, 0), uv})},
      {Color(IndexedColor{Maker::rosco, 80}), Color(HomogeneousColor(IndexedColor{Maker::rosco, 80}))},
  };
  for (const auto& [a, b] : equal) {
    EXPECT_EQ(a, b) << a;
    EXPECT_EQ(a.hashValue(), b.hashValue()) << a;
  }
}

TEST(HomogeneousColor, FromColorAndBack) {
  const std::vector<Color> singles = {Color::ultraviolet(), Color::hsb(0.2, 0.3, 0.4),
                                      Color(CorrectionColor{Kind::ctb, 5600}),
                                      Color(IndexedColor{Maker::gam, 9})};
  for (const Color& color : singles) {
    auto single = HomogeneousColor::initFromColor(color);
    ASSERT_TRUE(single) << color;
    EXPECT_EQ(static_cast<int>(single->kind()), static_cast<int>(color.kind()));
    EXPECT_EQ(Color(*single), color);
    EXPECT_EQ(single->description(), color.description());
  }
  const HomogeneousColor uv = BuiltInColor::ultraviolet;
  for (const Color& color : {Color::random3(), Color(NumericColor{1}), Color(SplitColor{uv, uv})})
    EXPECT_FALSE(HomogeneousColor::initFromColor(color)) << color;

  EXPECT_TRUE(HomogeneousColor(ComponentColor::white()).isWhite());
  EXPECT_FALSE(HomogeneousColor(ComponentColor::rgb(1, 1, 0.9)).isWhite());
  EXPECT_FALSE(HomogeneousColor(IndexedColor{Maker::lee, 0}).isWhite());
  EXPECT_FALSE(uv.isWhite());
  EXPECT_NE(HomogeneousColor(CorrectionColor{Kind::cto, 3200}),
            HomogeneousColor(CorrectionColor{Kind::cto, 3200.0000001}));
  EXPECT_EQ(HomogeneousColor(IndexedColor{Maker::lee, 2}), HomogeneousColor(IndexedColor{Maker::lee, 2}));
}

}  // namespace
}  // namespace tarnovel
