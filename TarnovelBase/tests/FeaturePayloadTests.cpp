#include "TarnovelBase/FeaturePayload.h"
#include "TarnovelBase/TarnovelError.h"
#include "TarnovelBase/tests/support/ValueFormTesting.h"
#include "platform/coding/Coding.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>

namespace tarnovel {
namespace feature_payload_tests {

using platform::CodingErrorKind;
using test::expectForm;

using tarnovel::test::kNaN;
constexpr double inf = std::numeric_limits<double>::infinity();

// The stored word of RGB (1, 0, 0): model 0, red 65535, green and blue 0.
constexpr std::uint64_t redWord = 0xFFFFull << 32;

// ---- Starting values

TEST(FeaturePayloadZero, EachTypeStartsAtItsFixedValueAndDefaultMadeEqualsIt) {
  EXPECT_EQ(OnOffPayload::zero.on, 0);
  EXPECT_EQ(LampPayload::zero.lampState, 0);
  EXPECT_EQ(IntensityPayload::zero.intensity, 0);
  EXPECT_EQ(CommandPayload::zero.commandIndex, 0);
  EXPECT_EQ(CustomPayload::zero.value, CustomValue::zero);

  // The colour payload is black with its crossfade 0 (not the extended
  // colour's 1); the colour wheel is white.
  EXPECT_EQ(ColorPayload::zero.color, ComponentColor::rgb(0, 0, 0));
  EXPECT_EQ(ColorPayload::zero.xfadeToColor, 0);
  EXPECT_EQ(ColorPayload::zero.extendedComponentColor(),
            ExtendedComponentColor(ComponentColor::black(), 0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(ColorWheelPayload::zero.color, Color::rgb(1, 1, 1));
  EXPECT_EQ(ColorWheelPayload::zero.rainbowSpeed, 0);

  EXPECT_EQ(GoboWheelPayload::zero.gobo, Gobo::open);
  EXPECT_TRUE(GoboWheelPayload::zero.gobo.isOpen());
  EXPECT_EQ(GoboWheelPayload::zero.gobo.wheelIndex, 0);
  EXPECT_EQ(GoboWheelPayload{}, GoboWheelPayload::zero);

  EXPECT_EQ(ShutterPayload::zero.shutterState, rawValue(ShutterState::closed));
  EXPECT_EQ(SpeedPayload::zero.speedMode, rawValue(SpeedMode::tracking));
  EXPECT_EQ(PrismWheelPayload::zero.prismType, rawValue(PrismType::none));
  EXPECT_EQ(FrostPayload::zero.frostState, rawValue(FrostState::linear));

  // Every type: the starting value is the default-made record, and it is
  // what zeroPayload gives for each of its features.
  std::vector<Feature> features = Feature::allStandardFeatures();
  features.push_back(Feature::custom("custom--a--b"));
  for (const Feature& feature : features) {
    SCOPED_TRACE(feature.stringValue());
    AnyFeaturePayload zero = zeroPayload(feature);
    EXPECT_EQ(payloadKind(zero), payloadKind(feature));
    withPayloadType(feature, [&]<class P>(std::type_identity<P>) {
      EXPECT_EQ(P{}, P::zero);
      ASSERT_TRUE(std::holds_alternative<P>(zero));
      EXPECT_EQ(std::get<P>(zero), P::zero);
    });
  }
}

// ---- Features and their payload types

TEST(FeaturePayloadKinds, EveryFeatureHasItsPayloadTypeAndWheelsShareOne) {
  struct Case {
    StandardFeature feature;
    FeaturePayloadKind kind;
  };
  using K = FeaturePayloadKind;
  using enum StandardFeature;
  const Case cases[] = {
      {onOff, K::onOff},
      {intensity, K::intensity},
      {color, K::color},
      {colorWheel0, K::colorWheel},
      {colorWheel1, K::colorWheel},
      {colorWheel2, K::colorWheel},
      {panTilt, K::panTilt},
      {speed, K::speed},
      {goboWheel0, K::goboWheel},
      {goboWheel1, K::goboWheel},
      {goboWheel2, K::goboWheel},
      {shutter, K::shutter},
      {prismWheel0, K::prismWheel},
      {prismWheel1, K::prismWheel},
      {focus, K::focus},
      {zoom, K::zoom},
      {iris, K::iris},
      {frost, K::frost},
      {fog, K::fog},
      {lamp, K::lamp},
      {command, K::command},
  };
  ASSERT_EQ(std::size(cases), allCases<StandardFeature>().size());
  for (const Case& c : cases) {
    SCOPED_TRACE(stringValue(c.feature));
    EXPECT_EQ(payloadKind(c.feature), c.kind);
    EXPECT_EQ(payloadKind(Feature(c.feature)), c.kind);
  }
  EXPECT_EQ(payloadKind(Feature::custom("custom--x--1")), K::custom);
  EXPECT_EQ(payloadKind(Feature::custom("custom")), K::custom);

  static_assert(std::is_same_v<StandardFeaturePayload<StandardFeature::colorWheel2>, ColorWheelPayload>);
  static_assert(std::is_same_v<StandardFeaturePayload<StandardFeature::prismWheel1>, PrismWheelPayload>);
  static_assert(std::is_same_v<StandardFeaturePayload<StandardFeature::lamp>, LampPayload>);
  static_assert(featurePayloadKindOf<CustomPayload> == K::custom);
  static_assert(featurePayloadKindOf<OnOffPayload> == K::onOff);

  EXPECT_TRUE(isPayloadOf<GoboWheelPayload>(Feature::goboWheel(2)));
  EXPECT_FALSE(isPayloadOf<GoboWheelPayload>(Feature::colorWheel0));
  EXPECT_TRUE(isPayloadOf<CustomPayload>(Feature::custom("custom--x--1")));
  EXPECT_FALSE(isPayloadOf<CustomPayload>(Feature::command));
  EXPECT_EQ(withPayloadType(Feature::shutter, []<class P>(std::type_identity<P>) { return sizeof(P); }),
            sizeof(ShutterPayload));
}

TEST(FeaturePayloadKindsDeathTest, AValueThatIsNoStandardFeatureStopsTheProgram) {
  EXPECT_DEATH(payloadKind(static_cast<StandardFeature>(22)),
               "No payload type for the standard feature with raw value 22!");
}

// ---- Keyed serialised forms

// One table: every record with values in every field, its exact keys and
// shapes, through the value tree, a binary property list and JSON, and read
// back equal from both.
TEST(FeaturePayloadForm, EveryRecordIsAnObjectKeyedByItsFieldNames) {
  expectForm(OnOffPayload{1}, R"({"on": 1})");
  expectForm(IntensityPayload{0.75}, R"({"intensity": 0.75})");
  expectForm(ColorPayload{ComponentColor::rgb(1, 0, 0), 0.1, 0.2, 0.3, 0.4, 0.5, 3200, 0.6, 0.7},
             R"({"color": [)" + std::to_string(redWord) +
                 R"(], "coolWhite": 0.1, "warmWhite": 0.2, "amber": 0.3, "lime": 0.4, "ultraviolet": 0.5,
                    "colorTemperature": 3200.0, "greenSaturation": 0.6, "xfadeToColor": 0.7})");
  expectForm(
      ColorWheelPayload{Color::rgb(1, 0, 0), 0.25},
      R"({"color": {"component": {"_0": [)" + std::to_string(redWord) + R"(]}}, "rainbowSpeed": 0.25})");
  expectForm(ColorWheelPayload{Color::rainbowCCW(), -1}, R"({"color": {"dynamic": {"_0": {"rainbowCCW": {}}}},
                                                             "rainbowSpeed": -1.0})");
  expectForm(ColorWheelPayload{Color(NumericColor{7}), 0},
             R"({"color": {"numeric": {"_0": 7}}, "rainbowSpeed": 0.0})");
  expectForm(PanTiltPayload{1.5, -0.5, 1, 2, 0.25, 0.125},
             R"({"panAngle": 1.5, "tiltAngle": -0.5, "infinitePanMode": 1, "infiniteTiltMode": 2,
                 "infinitePanSpeed": 0.25, "infiniteTiltSpeed": 0.125})");
  expectForm(SpeedPayload{rawValue(SpeedMode::vector), 0.5}, R"({"speedMode": 1, "vectorSpeed": 0.5})");
  expectForm(GoboWheelPayload{*Gobo::initFromIdentifier("builtin.Dots 10", 2), 1, 1, 0.5, 3.25, 2, 4},
             R"({"gobo": {"identifier": "builtin.Dots 10", "wheelIndex": 2}, "goboRotationMode": 1,
                 "goboShakeMode": 1, "goboRotationSpeed": 0.5, "goboAngle": 3.25, "goboShakeSpeed": 2.0,
                 "goboCycleSpeed": 4.0})");
  expectForm(ShutterPayload{rawValue(ShutterState::strobe), 12.5, 0.5},
             R"({"shutterState": 2, "strobeSpeed": 12.5, "shutterPulseSpeed": 0.5})");
  expectForm(
      PrismWheelPayload{rawValue(PrismType::frost), 10, 0.5, -1.25},
      R"({"prismType": 999, "prismRotationMode": 10, "prismRotationSpeed": 0.5, "prismAngle": -1.25})");
  expectForm(FocusPayload{0.3}, R"({"focus": 0.3})");
  expectForm(ZoomPayload{0.4}, R"({"zoomAngle": 0.4})");
  expectForm(IrisPayload{0.6}, R"({"irisSize": 0.6})");
  expectForm(FrostPayload{rawValue(FrostState::on), 0.5, 2}, R"({"frostState": 11, "frostAmount": 0.5,
                                                                  "frostPulseSpeed": 2.0})");
  expectForm(FogPayload{0.9}, R"({"fogAmount": 0.9})");
  expectForm(LampPayload{1}, R"({"lampState": 1})");
  expectForm(CommandPayload{INT64_MAX}, R"({"commandIndex": 9223372036854775807})");
  expectForm(CustomPayload{CustomValue{3, 0.5}}, R"({"value": [3, 0.5]})");
  // Codes and prism types keep raw values that no case lists, both ways.
  expectForm(ShutterPayload{-128, 0, 0},
             R"({"shutterState": -128, "strobeSpeed": 0.0, "shutterPulseSpeed": 0.0})");
  expectForm(PrismWheelPayload{-7, 127, 0, 0},
             R"({"prismType": -7, "prismRotationMode": 127, "prismRotationSpeed": 0.0, "prismAngle": 0.0})");
}

TEST(FeaturePayloadForm, KeysAreWrittenInFieldOrder) {
  auto tree = platform::encodeToValue(GoboWheelPayload::zero);
  ASSERT_TRUE(tree);
  std::vector<std::string> keys;
  for (const auto& [key, value] : *tree->dictionaryValue()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"gobo", "goboRotationMode", "goboShakeMode", "goboRotationSpeed",
                                            "goboAngle", "goboShakeSpeed", "goboCycleSpeed"}));
  auto text = platform::encodeToJSON(ColorPayload::zero, {.prettyPrinted = false, .sortedKeys = false});
  ASSERT_TRUE(text);
  EXPECT_LT(text->find("\"greenSaturation\""), text->find("\"xfadeToColor\""));
  EXPECT_LT(text->find("\"color\""), text->find("\"coolWhite\""));
}

TEST(FeaturePayloadForm, NaNAndInfinitiesSurviveThePropertyListAndAreRefusedByJSON) {
  auto check = [](const auto& payload, std::string_view nonFiniteKey) {
    using P = std::remove_cvref_t<decltype(payload)>;
    SCOPED_TRACE(nonFiniteKey);
    auto data = platform::encodeToPropertyList(payload);
    ASSERT_TRUE(data) << data.error().description();
    auto back = platform::decodeFromPropertyList<P>(*data);
    ASSERT_TRUE(back) << back.error().description();
    EXPECT_EQ(*back, payload);

    auto json = platform::encodeToJSON(payload);
    ASSERT_FALSE(json);
    EXPECT_EQ(json.error().kind, CodingErrorKind::invalidValue);
    EXPECT_EQ(platform::codingPathString(json.error().codingPath), nonFiniteKey);
  };
  check(IntensityPayload{kNaN}, "intensity");
  check(ShutterPayload{2, inf, 0}, "strobeSpeed");
  check(PanTiltPayload{0, -inf, 0, 0, 0, 0}, "tiltAngle");
  check(ColorPayload{ComponentColor::white(), 0, 0, kNaN, 0, 0, 0, 0, 1}, "amber");
  check(CustomPayload{CustomValue{1, -inf}}, "value[1]");

  // The property list keeps the values themselves.
  auto data = platform::encodeToPropertyList(FrostPayload{0, kNaN, -inf});
  ASSERT_TRUE(data);
  auto back = platform::decodeFromPropertyList<FrostPayload>(*data);
  ASSERT_TRUE(back);
  EXPECT_TRUE(std::isnan(back->frostAmount));
  EXPECT_EQ(back->frostPulseSpeed, -inf);
}

TEST(FeaturePayloadForm, TheBaseColourKeepsSixteenBitsAndTheOtherValuesFullPrecision) {
  const ColorPayload payload{ComponentColor::hsb(0.123456789, 0.5, 1),
                             0.1234567891234,
                             1e-9,
                             0.3,
                             0.4,
                             0.5,
                             6500.123456789,
                             0.987654321,
                             0.333333333333};
  auto data = platform::encodeToPropertyList(payload);
  ASSERT_TRUE(data);
  auto back = platform::decodeFromPropertyList<ColorPayload>(*data);
  ASSERT_TRUE(back) << back.error().description();
  EXPECT_EQ(back->coolWhite, payload.coolWhite);
  EXPECT_EQ(back->warmWhite, payload.warmWhite);
  EXPECT_EQ(back->colorTemperature, payload.colorTemperature);
  EXPECT_EQ(back->xfadeToColor, payload.xfadeToColor);
  EXPECT_EQ(back->color.model(), ColorModel::hsb);
  // Truncated to a multiple of 1/65535 by the stored word.
  EXPECT_EQ(back->color.components()[0], std::floor(0.123456789 * 65535) / 65535);
  EXPECT_NE(back->color.components()[0], payload.color.components()[0]);
  EXPECT_EQ(back->color.components()[2], 1);
}

template <class P>
platform::CodingError decodingError(std::string_view form) {
  auto result = platform::decodeFromJSON<P>(form);
  EXPECT_FALSE(result) << form;
  return result ? platform::CodingError{} : result.error();
}

TEST(FeaturePayloadDecoding, EveryKeyIsRequiredAndUnknownKeysAreIgnored) {
  platform::CodingError missing = decodingError<ShutterPayload>(R"({"shutterState": 2, "strobeSpeed": 1.0})");
  EXPECT_EQ(missing.kind, CodingErrorKind::keyNotFound);
  EXPECT_EQ(platform::codingPathString(missing.codingPath), "shutterPulseSpeed");

  auto extra = platform::decodeFromJSON<ShutterPayload>(
      R"({"shutterState": 2, "strobeSpeed": 1.5, "shutterPulseSpeed": 0.5, "shutterColour": "red"})");
  ASSERT_TRUE(extra) << extra.error().description();
  EXPECT_EQ(*extra, (ShutterPayload{2, 1.5, 0.5}));

  // No defaults for any key, and no older form of any payload.
  EXPECT_EQ(decodingError<IntensityPayload>("{}").kind, CodingErrorKind::keyNotFound);
  EXPECT_EQ(decodingError<ColorWheelPayload>(R"({"color": {"dynamic": {"_0": {"random1": {}}}}})").kind,
            CodingErrorKind::keyNotFound);
  EXPECT_EQ(decodingError<CustomPayload>(R"({"optionIndex": 1, "optionValue": 0.5})").kind,
            CodingErrorKind::keyNotFound);
  EXPECT_EQ(decodingError<IntensityPayload>("0.5").kind, CodingErrorKind::typeMismatch);
  EXPECT_EQ(decodingError<IntensityPayload>(R"({"intensity": null})").kind, CodingErrorKind::valueNotFound);
}

TEST(FeaturePayloadDecoding, CodesAreKeptAsReadAndOnlyNumbersThatDoNotFitFail) {
  // Raw values that no case lists are kept.
  auto frost = platform::decodeFromJSON<FrostPayload>(R"({"frostState": 3, "frostAmount": 0.5,
                                                          "frostPulseSpeed": 1.0})");
  ASSERT_TRUE(frost) << frost.error().description();
  EXPECT_EQ(frost->frostState, 3);
  EXPECT_FALSE(initFromRawValue<FrostState>(frost->frostState));
  auto shutter = platform::decodeFromJSON<ShutterPayload>(R"({"shutterState": 77, "strobeSpeed": 0.0,
                                                              "shutterPulseSpeed": 0.0})");
  ASSERT_TRUE(shutter);
  EXPECT_EQ(shutter->shutterState, 77);
  EXPECT_EQ(shutter->effectiveShutterState(), 77);

  struct Case {
    std::string_view form;
    std::string_view path;
    CodingErrorKind kind;
  };
  const Case frostCases[] = {
      {R"({"frostState": 200, "frostAmount": 0.5, "frostPulseSpeed": 1.0})", "frostState",
       CodingErrorKind::dataCorrupted},
      {R"({"frostState": -129, "frostAmount": 0.5, "frostPulseSpeed": 1.0})", "frostState",
       CodingErrorKind::dataCorrupted},
      {R"({"frostState": 1.5, "frostAmount": 0.5, "frostPulseSpeed": 1.0})", "frostState",
       CodingErrorKind::dataCorrupted},
      {R"({"frostState": "on", "frostAmount": 0.5, "frostPulseSpeed": 1.0})", "frostState",
       CodingErrorKind::typeMismatch},
      {R"({"frostState": 1, "frostAmount": "0.5", "frostPulseSpeed": 1.0})", "frostAmount",
       CodingErrorKind::typeMismatch},
      {R"({"frostState": 1, "frostAmount": 0.5, "frostPulseSpeed": [1.0]})", "frostPulseSpeed",
       CodingErrorKind::typeMismatch},
  };
  for (const Case& c : frostCases) {
    SCOPED_TRACE(c.form);
    platform::CodingError error = decodingError<FrostPayload>(c.form);
    EXPECT_EQ(error.kind, c.kind) << error.description();
    EXPECT_EQ(platform::codingPathString(error.codingPath), c.path);
  }

  // The 64-bit fields take any 64-bit signed number and refuse larger ones.
  auto prism = platform::decodeFromJSON<PrismWheelPayload>(
      R"({"prismType": -9223372036854775808, "prismRotationMode": 0, "prismRotationSpeed": 0, "prismAngle": 0})");
  ASSERT_TRUE(prism) << prism.error().description();
  EXPECT_EQ(prism->prismType, INT64_MIN);
  EXPECT_EQ(decodingError<CommandPayload>(R"({"commandIndex": 9223372036854775808})").kind,
            CodingErrorKind::dataCorrupted);
}

TEST(FeaturePayloadDecoding, NestedValuesFailWithTheirOwnErrors) {
  auto tarnovelError = [](const platform::CodingError& error) {
    EXPECT_EQ(error.kind, CodingErrorKind::custom) << error.description();
    const auto* found = std::any_cast<TarnovelError>(&error.customError);
    return found ? std::optional<TarnovelError>(*found) : std::nullopt;
  };

  platform::CodingError badGobo = decodingError<GoboWheelPayload>(
      R"({"gobo": {"identifier": "bogus", "wheelIndex": 0}, "goboRotationMode": 0, "goboShakeMode": 0,
          "goboRotationSpeed": 0, "goboAngle": 0, "goboShakeSpeed": 0, "goboCycleSpeed": 0})");
  EXPECT_EQ(tarnovelError(badGobo), TarnovelError::decodingError("Invalid gobo identifier: bogus"));
  EXPECT_EQ(platform::codingPathString(badGobo.codingPath), "gobo");

  platform::CodingError badOption = decodingError<CustomPayload>(R"({"value": [-1, 0.5]})");
  EXPECT_EQ(tarnovelError(badOption), TarnovelError::decodingError("Bad optionIndex -1 for CustomValue."));

  // A stored word with the unknown model 3.
  platform::CodingError badColor = decodingError<ColorPayload>(
      R"({"color": [844424930131968], "coolWhite": 0, "warmWhite": 0, "amber": 0, "lime": 0,
          "ultraviolet": 0, "colorTemperature": 0, "greenSaturation": 0, "xfadeToColor": 0})");
  EXPECT_EQ(tarnovelError(badColor), TarnovelError::decodingError("Unknown ComponentColor type."));

  platform::CodingError twoCases = decodingError<ColorWheelPayload>(
      R"({"color": {"numeric": {"_0": 1}, "dynamic": {"_0": {"random1": {}}}}, "rainbowSpeed": 0})");
  EXPECT_EQ(twoCases.kind, CodingErrorKind::typeMismatch);
  EXPECT_EQ(twoCases.debugDescription, "Invalid number of keys found, expected one.");

  // A gobo wheel index that does not fit its 8 bits.
  EXPECT_EQ(decodingError<GoboWheelPayload>(
                R"({"gobo": {"identifier": "builtin.open", "wheelIndex": 300}, "goboRotationMode": 0,
                    "goboShakeMode": 0, "goboRotationSpeed": 0, "goboAngle": 0, "goboShakeSpeed": 0,
                    "goboCycleSpeed": 0})")
                .kind,
            CodingErrorKind::dataCorrupted);
}

// ---- Equality and hashing

TEST(FeaturePayloadEquality, ComparesEveryFieldExactly) {
  // Both zeros are equal; a NaN equals a NaN, so a payload always equals
  // itself (and a copy of it).
  EXPECT_EQ(IntensityPayload{0.0}, IntensityPayload{-0.0});
  EXPECT_EQ(IntensityPayload{kNaN}, IntensityPayload{kNaN});
  EXPECT_EQ(IntensityPayload{kNaN}, IntensityPayload{-kNaN});
  EXPECT_NE(IntensityPayload{kNaN}, IntensityPayload{0});
  EXPECT_NE(IntensityPayload{inf}, IntensityPayload{-inf});
  EXPECT_NE(IntensityPayload{0.5}, IntensityPayload{std::nextafter(0.5, 1.0)});
  EXPECT_EQ((CustomPayload{CustomValue{1, kNaN}}), (CustomPayload{CustomValue{1, kNaN}}));
  EXPECT_NE((CustomPayload{CustomValue{1, 0.5}}), (CustomPayload{CustomValue{2, 0.5}}));

  // The base colour compares as a component colour: at 1/65535.
  ColorPayload a{ComponentColor::rgb(0.5, 0.25, 1), 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8};
  ColorPayload b = a;
  b.color = ComponentColor::rgb(0.5 + 1e-7, 0.25, 1);
  EXPECT_EQ(a, b);
  b.color = ComponentColor::hsb(0.5, 0.25, 1);
  EXPECT_NE(a, b);
  b = a;
  b.amber += 1e-6;
  EXPECT_NE(a, b);

  // One changed field of each multi-field record makes it unequal.
  auto differsInEachField = [](auto base, auto... changes) {
    (
        [&] {
          auto changed = base;
          changes(changed);
          EXPECT_NE(changed, base) << changed;
        }(),
        ...);
  };
  differsInEachField(
      PanTiltPayload{}, [](auto& p) { p.panAngle = 1; }, [](auto& p) { p.tiltAngle = 1; },
      [](auto& p) { p.infinitePanMode = 1; }, [](auto& p) { p.infiniteTiltMode = 1; },
      [](auto& p) { p.infinitePanSpeed = 1; }, [](auto& p) { p.infiniteTiltSpeed = 1; });
  differsInEachField(
      GoboWheelPayload{}, [](auto& p) { p.gobo.wheelIndex = 1; }, [](auto& p) { p.gobo = Gobo::random1; },
      [](auto& p) { p.goboRotationMode = 1; }, [](auto& p) { p.goboShakeMode = 1; },
      [](auto& p) { p.goboRotationSpeed = 1; }, [](auto& p) { p.goboAngle = 1; },
      [](auto& p) { p.goboShakeSpeed = 1; }, [](auto& p) { p.goboCycleSpeed = 1; });
  differsInEachField(
      PrismWheelPayload{}, [](auto& p) { p.prismType = 2; }, [](auto& p) { p.prismRotationMode = 1; },
      [](auto& p) { p.prismRotationSpeed = 1; }, [](auto& p) { p.prismAngle = 1; });
  differsInEachField(
      ColorWheelPayload{}, [](auto& p) { p.color = Color::black(); }, [](auto& p) { p.rainbowSpeed = 1; });
  differsInEachField(
      ShutterPayload{}, [](auto& p) { p.shutterState = 1; }, [](auto& p) { p.strobeSpeed = 1; },
      [](auto& p) { p.shutterPulseSpeed = 1; });
  differsInEachField(
      FrostPayload{}, [](auto& p) { p.frostState = 1; }, [](auto& p) { p.frostAmount = 1; },
      [](auto& p) { p.frostPulseSpeed = 1; });
  differsInEachField(
      SpeedPayload{}, [](auto& p) { p.speedMode = 1; }, [](auto& p) { p.vectorSpeed = 1; });
  differsInEachField(
      ColorPayload{}, [](auto& p) { p.coolWhite = 1; }, [](auto& p) { p.warmWhite = 1; },
      [](auto& p) { p.lime = 1; }, [](auto& p) { p.ultraviolet = 1; },
      [](auto& p) { p.colorTemperature = 1; }, [](auto& p) { p.greenSaturation = 1; },
      [](auto& p) { p.xfadeToColor = 1; });
}

TEST(FeaturePayloadEquality, EqualPayloadsHashAlike) {
  const double otherNaN = std::bit_cast<double>(std::bit_cast<std::uint64_t>(kNaN) | 0x1234);
  ASSERT_TRUE(std::isnan(otherNaN));
  std::unordered_set<IntensityPayload> intensities{{0.0}, {-0.0}, {kNaN}, {otherNaN}, {1.0}};
  EXPECT_EQ(intensities.size(), 3u);
  EXPECT_TRUE(intensities.contains(IntensityPayload{-kNaN}));

  std::unordered_set<ColorPayload> colors{ColorPayload{ComponentColor::rgb(0.5, 0, 0)},
                                          ColorPayload{ComponentColor::rgb(0.5 + 1e-7, -0.0, 0)}};
  EXPECT_EQ(colors.size(), 1u);

  std::unordered_set<AnyFeaturePayload> any{FocusPayload{0.5}, ZoomPayload{0.5}, FocusPayload{0.5},
                                            CustomPayload{CustomValue{0, kNaN}},
                                            CustomPayload{CustomValue{0, kNaN}}};
  EXPECT_EQ(any.size(), 3u);
}

// ---- Operations

TEST(ShutterPayload, AStrobeAtSpeedZeroShowsAsOpen) {
  struct Case {
    std::int8_t state;
    double speed;
    std::int8_t effective;
  };
  const Case cases[] = {
      {2, 0, 1},   {2, -0.0, 1}, {2, 0.1, 2}, {2, kNaN, 2}, {9, 0, 1},   {9, 1e-300, 9},
      {10, 0, 10}, {19, 0, 19},  {0, 0, 0},   {1, 0, 1},    {20, 0, 20}, {77, 0, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.state) << " at " << c.speed);
    ShutterPayload payload{c.state, c.speed, 5};
    EXPECT_EQ(payload.effectiveShutterState(), c.effective);
    EXPECT_EQ(payload.shutterState, c.state);  // reading never changes the payload
  }
}

TEST(PanTiltPayload, PositionIsTheTwoAnglesAndSettingItKeepsTheRest) {
  PanTiltPayload payload{0.1, 0.2, 1, 2, 3.5, 4.5};
  EXPECT_EQ(payload.position(), (FixturePosition{0.1, 0.2}));
  payload.setPosition(FixturePosition{1.0, 0.5});
  EXPECT_EQ(payload, (PanTiltPayload{1.0, 0.5, 1, 2, 3.5, 4.5}));
}

TEST(ColorPayload, ExtendedComponentColorHoldsTheSameNineValues) {
  const ColorPayload payload{ComponentColor::cmy(0.1, 0.2, 0.3), 1, 2, 3, 4, 5, 6, 7, 0};
  const ExtendedComponentColor extended = payload.extendedComponentColor();
  EXPECT_TRUE(extended.componentColor.components() == payload.color.components());
  EXPECT_EQ(extended.componentColor.model(), ColorModel::cmy);
  EXPECT_EQ(extended.coolWhite, 1);
  EXPECT_EQ(extended.warmWhite, 2);
  EXPECT_EQ(extended.amber, 3);
  EXPECT_EQ(extended.lime, 4);
  EXPECT_EQ(extended.ultraviolet, 5);
  EXPECT_EQ(extended.colorTemperature, 6);
  EXPECT_EQ(extended.greenSaturation, 7);
  EXPECT_EQ(extended.xfadeToColor, 0);

  ColorPayload copy;
  copy.setExtendedComponentColor(extended);
  EXPECT_EQ(copy, payload);
  EXPECT_TRUE(copy.color.components() == payload.color.components());
}

// ---- Any payload

// A payload stored under its feature, as the stores keep them: the feature
// decides which type is read.
struct StoredPayload {
  Feature feature;
  AnyFeaturePayload payload;

  void encode(platform::Encoder& encoder) const {
    auto container = encoder.container();
    container.encode("feature", feature);
    platform::Encoder payloadEncoder = container.superEncoder("payload");
    encodeFeaturePayload(payloadEncoder, payload);
  }
  static StoredPayload decode(platform::Decoder& decoder) {
    auto container = decoder.container();
    Feature feature = container.decode<Feature>("feature");
    platform::Decoder payloadDecoder = container.superDecoder("payload");
    return {feature, decodeFeaturePayload(payloadDecoder, feature)};
  }
  friend bool operator==(const StoredPayload&, const StoredPayload&) = default;
};

TEST(AnyFeaturePayload, IsReadAsTheTypeOfItsFeature) {
  const Feature custom = Feature::custom("custom--x--2");
  expectForm(StoredPayload{Feature::goboWheel1, GoboWheelPayload{}},
             R"({"feature": "GoboWheel1", "payload": {"gobo": {"identifier": "builtin.open", "wheelIndex": 0},
                 "goboRotationMode": 0, "goboShakeMode": 0, "goboRotationSpeed": 0.0, "goboAngle": 0.0,
                 "goboShakeSpeed": 0.0, "goboCycleSpeed": 0.0}})");
  expectForm(StoredPayload{custom, CustomPayload{CustomValue{2, 0.25}}},
             R"({"feature": "custom--x--2", "payload": {"value": [2, 0.25]}})");

  auto focus = platform::decodeFromJSON<StoredPayload>(R"({"feature": "Focus", "payload": {"focus": 0.5}})");
  ASSERT_TRUE(focus) << focus.error().description();
  EXPECT_EQ(focus->payload, AnyFeaturePayload(FocusPayload{0.5}));

  // The form of another type is not taken for the feature's.
  auto mismatch =
      platform::decodeFromJSON<StoredPayload>(R"({"feature": "Zoom", "payload": {"focus": 0.5}})");
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(mismatch.error().kind, CodingErrorKind::keyNotFound);
  EXPECT_EQ(platform::codingPathString(mismatch.error().codingPath), "payload.zoomAngle");
}

}  // namespace feature_payload_tests
}  // namespace tarnovel
