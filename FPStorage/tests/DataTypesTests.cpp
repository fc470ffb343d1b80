#include "FPStorage/DataTypes.h"

#include "TarnovelBase/ArchivedClasses.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQGobo.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/coding/Coding.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace tarnovel {
namespace data_types_tests {

using tarnovel::test::kNaN;
constexpr double inf = std::numeric_limits<double>::infinity();

class DataTypesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerTarnovelBaseArchivedClasses(); }
};

platform::Data archive(const std::function<void(platform::KeyedArchiver&)>& encode) {
  platform::KeyedArchiver archiver;
  encode(archiver);
  auto data = archiver.finishEncoding();
  EXPECT_TRUE(data) << (data ? "" : data.error().debugDescription());
  return data ? *data : platform::Data{};
}

template <class Body>
auto unarchive(const platform::Data& data, Body&& body) {
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(data);
  EXPECT_TRUE(unarchiver);
  return unarchiver->read(std::forward<Body>(body));
}

// One payload of each type, with values away from the defaults: the
// extremes of the 8-bit codes, NaN, both infinities and minus zero among the
// numbers, colours and gobos of several kinds.
std::vector<AnyFeaturePayload> samplePayloads() {
  ColorPayload color;
  // Archives keep component colours to 8 bits per component (k / 255).
  color.color = ComponentColor::hsb(128.0 / 255, 64.0 / 255, 1);
  color.coolWhite = kNaN;
  color.warmWhite = inf;
  color.amber = -inf;
  color.lime = -0.0;
  color.ultraviolet = 1e-300;
  color.colorTemperature = 3200;
  color.greenSaturation = -1;
  color.xfadeToColor = 0.5;

  GoboWheelPayload gobo;
  gobo.gobo = *Gobo::initFromIdentifier("numeric.7", 2);
  gobo.goboRotationMode = -128;
  gobo.goboShakeMode = 127;
  gobo.goboRotationSpeed = kNaN;
  gobo.goboAngle = -inf;
  gobo.goboShakeSpeed = 2.5;
  gobo.goboCycleSpeed = inf;

  GoboWheelPayload special;
  special.gobo = Gobo::random2;
  special.gobo.wheelIndex = 1;

  return {
      OnOffPayload{-128},
      IntensityPayload{kNaN},
      color,
      ColorWheelPayload{Color(CorrectionColor{CorrectionColor::Kind::ctb, 5600.5}), -inf},
      ColorWheelPayload{Color::rainbowCW(), 0.125},
      ColorWheelPayload{Color(NumericColor{12}), 0},
      PanTiltPayload{inf, -inf, 127, -1, kNaN, 1e300},
      SpeedPayload{1, kNaN},
      gobo,
      special,
      ShutterPayload{19, inf, -0.0},
      PrismWheelPayload{std::numeric_limits<std::int64_t>::min(), -7, kNaN, 0.75},
      FocusPayload{-inf},
      ZoomPayload{0.3},
      IrisPayload{inf},
      FrostPayload{2, kNaN, -2},
      FogPayload{1},
      LampPayload{127},
      CommandPayload{std::numeric_limits<std::int64_t>::max()},
      CustomPayload{CustomValue{5, -inf}},
      CustomPayload{CustomValue{0, kNaN}},
  };
}

// The features of a payload's type: every wheel of a wheel type.
std::vector<Feature> featuresOf(FeaturePayloadKind kind) {
  std::vector<Feature> features;
  for (const Feature& feature : Feature::allStandardFeatures())
    if (payloadKind(feature) == kind) features.push_back(feature);
  if (kind == FeaturePayloadKind::custom) features.push_back(Feature::custom("custom--dimmer curve"));
  return features;
}

// ---- Byte form

TEST_F(DataTypesTest, EveryPayloadTypeRoundTripsThroughItsBytes) {
  std::vector<AnyFeaturePayload> samples = samplePayloads();
  std::vector<bool> covered(featurePayloadKindCount);
  std::vector<std::uint64_t> region(64);  // 512 bytes, 8-byte aligned
  auto* bytes = reinterpret_cast<std::byte*>(region.data());
  for (const AnyFeaturePayload& sample : samples) {
    covered[sample.index()] = true;
    std::visit(
        [&]<class P>(const P& payload) {
          ASSERT_TRUE(isAlignedFor<P>(8));
          storePayload(bytes + 8, payload);
          EXPECT_EQ(loadPayload<P>(bytes + 8), payload);
          // Slot to slot without the type, as the storages copy.
          copyPayloadBytes(bytes + 8 + payloadSlotSizeOf<P>, bytes + 8, featurePayloadKindOf<P>);
          EXPECT_EQ(loadPayload<P>(bytes + 8 + payloadSlotSizeOf<P>), payload);
          EXPECT_EQ(payloadByteSize(featurePayloadKindOf<P>), sizeof(P));
          EXPECT_EQ(payloadSlotSizeOf<P> % 8, 0);
          EXPECT_LT(payloadSlotSizeOf<P> - static_cast<std::int64_t>(sizeof(P)), 8);
        },
        sample);
  }
  EXPECT_EQ(std::count(covered.begin(), covered.end(), true), std::ptrdiff_t(featurePayloadKindCount));
}

// ---- Archived form

TEST_F(DataTypesTest, EveryPayloadTypeRoundTripsThroughTheArchive) {
  for (const AnyFeaturePayload& sample : samplePayloads()) {
    for (const Feature& feature : featuresOf(payloadKind(sample))) {
      platform::Data data = archive(
          [&](platform::KeyedArchiver& archiver) { encodePayloadProperties(sample, feature, archiver); });
      auto read = unarchive(data, [&](platform::KeyedUnarchiver& coder) {
        AnyFeaturePayload payload = zeroPayload(feature);
        decodePayloadProperties(payload, feature, coder);
        return payload;
      });
      ASSERT_TRUE(read) << feature << ": " << read.error().debugDescription();
      std::visit(
          [&](const auto& expected) {
            EXPECT_EQ(std::get<std::decay_t<decltype(expected)>>(*read), expected) << feature;
          },
          sample);
    }
  }
}

TEST_F(DataTypesTest, PropertiesAreArchivedUnderTheirNames) {
  PanTiltPayload panTilt{0.5, -0.25, 1, 0, 2, 3};
  platform::Data data = archive([&](platform::KeyedArchiver& archiver) {
    encodePayloadProperties(panTilt, Feature::panTilt, archiver);
    encodePayloadProperties(ColorWheelPayload{Color::white(), 4}, Feature::colorWheel2, archiver);
    encodePayloadProperties(CustomPayload{{3, 0.5}}, Feature::custom("custom--x"), archiver);
  });
  auto read = unarchive(data, [](platform::KeyedUnarchiver& coder) {
    EXPECT_EQ(coder.decodeDouble("panAngle"), 0.5);
    EXPECT_EQ(coder.decodeInt64("infinitePanMode"), 1);
    EXPECT_EQ(coder.decodeDouble("rainbowSpeed2"), 4);
    EXPECT_TRUE(coder.containsValueForKey("color2"));
    EXPECT_FALSE(coder.containsValueForKey("color0"));
    EXPECT_EQ(decodeForKey<CustomValue>(coder, "custom--x"), (CustomValue{3, 0.5}));
  });
  EXPECT_TRUE(read);
}

TEST_F(DataTypesTest, ValuesOfEveryTypeRoundTripUnderAKey) {
  const std::vector<AnyPconValue> values{
      AnyPconValue(std::int8_t{-128}),
      AnyPconValue(std::int8_t{127}),
      AnyPconValue(std::int64_t{-5}),
      AnyPconValue(-inf),
      AnyPconValue(ComponentColor::cmy(0, 51.0 / 255, 1)),
      AnyPconValue(ComponentColor::rgb(1, 0, 254.0 / 255)),
      AnyPconValue(Color::ultraviolet()),
      AnyPconValue(Color(SplitColor{HomogeneousColor(BuiltInColor::ultraviolet),
                                    HomogeneousColor(ComponentColor::rgb(0, 1, 0))})),
      AnyPconValue(*Gobo::initFromIdentifier("builtin.Ring", 2)),
      AnyPconValue(Gobo::soundControlled),
      AnyPconValue(CustomValue{7, 0.5}),
  };
  for (const AnyPconValue& value : values) {
    platform::Data data =
        archive([&](platform::KeyedArchiver& archiver) { encodeForKey(value, archiver, "value"); });
    auto read = unarchive(data, [&](platform::KeyedUnarchiver& coder) {
      return decodeForKey(valueType(value), coder, "value");
    });
    ASSERT_TRUE(read) << description(value);
    EXPECT_EQ(*read, value) << description(value);
  }
}

TEST_F(DataTypesTest, AColorWithoutArchivedObjectIsStoredAsWhite) {
  const Color unknownGel(IndexedColor{IndexedColor::Manufacturer::lee, 999999});
  ASSERT_FALSE(unknownGel.makeZQColor());
  platform::Data data =
      archive([&](platform::KeyedArchiver& archiver) { encodeForKey(unknownGel, archiver, "c"); });
  auto read =
      unarchive(data, [](platform::KeyedUnarchiver& coder) { return decodeForKey<Color>(coder, "c"); });
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, Color::white());
}

TEST_F(DataTypesTest, MissingKeysGiveNoneForObjectsAndZeroForNumbers) {
  platform::Data data = archive([](platform::KeyedArchiver& archiver) { archiver.encodeNil("nil"); });
  auto read = unarchive(data, [](platform::KeyedUnarchiver& coder) {
    for (const char* key : {"absent", "nil"}) {
      EXPECT_FALSE(decodeForKey<Gobo>(coder, key)) << key;
      EXPECT_FALSE(decodeForKey<Color>(coder, key)) << key;
      EXPECT_FALSE(decodeForKey<ComponentColor>(coder, key)) << key;
      EXPECT_FALSE(decodeForKey<CustomValue>(coder, key)) << key;
    }
    EXPECT_EQ(decodeForKey<std::int8_t>(coder, "absent"), std::int8_t{0});
    EXPECT_EQ(decodeForKey<double>(coder, "absent"), 0.0);
  });
  EXPECT_TRUE(read);

  // A payload whose keys are missing reads as the value types' defaults.
  auto payload = unarchive(data, [](platform::KeyedUnarchiver& coder) {
    AnyFeaturePayload gobo = GoboWheelPayload{Gobo::random1, 3, 4, 5, 6, 7, 8};
    decodePayloadProperties(gobo, Feature::goboWheel1, coder);
    return gobo;
  });
  ASSERT_TRUE(payload);
  EXPECT_EQ(std::get<GoboWheelPayload>(*payload), GoboWheelPayload::zero);
}

// Damaged and foreign values: each gives none (where the value type reads
// unusable values as none) or a decoding error of the enclosing read, and
// never a crash.
TEST_F(DataTypesTest, DamagedValuesGiveNoneOrADecodingError) {
  enum class Outcome { none, error, value };
  struct Case {
    const char* name;
    PconValueType type;
    std::function<void(platform::KeyedArchiver&)> store;
    Outcome outcome;
    std::optional<AnyPconValue> value = std::nullopt;
  };
  const std::uint64_t hugeIndex = (std::uint64_t{1} << 63) + 5;
  const std::vector<Case> cases{
      {"int8 200", PconValueType::int8, [](auto& a) { a.encodeInt64(200, "k"); }, Outcome::none},
      {"int8 -129", PconValueType::int8, [](auto& a) { a.encodeInt64(-129, "k"); }, Outcome::none},
      {"int8 real 300.5", PconValueType::int8, [](auto& a) { a.encodeDouble(300.5, "k"); }, Outcome::none},
      {"int8 real -2.5", PconValueType::int8, [](auto& a) { a.encodeDouble(-2.5, "k"); }, Outcome::value,
       AnyPconValue(std::int8_t{-2})},
      {"int8 infinity", PconValueType::int8, [](auto& a) { a.encodeDouble(inf, "k"); }, Outcome::error},
      {"int8 text", PconValueType::int8, [](auto& a) { a.encodeString("7", "k"); }, Outcome::error},
      {"int64 real", PconValueType::int64, [](auto& a) { a.encodeDouble(1.5, "k"); }, Outcome::value,
       AnyPconValue(std::int64_t{1})},
      {"int64 NaN", PconValueType::int64, [](auto& a) { a.encodeDouble(kNaN, "k"); }, Outcome::error},
      {"int64 object", PconValueType::int64, [](auto& a) { a.encodeObject(ZQGobo::openGobo(), "k"); },
       Outcome::error},
      {"double integer", PconValueType::float64, [](auto& a) { a.encodeInt64(3, "k"); }, Outcome::value,
       AnyPconValue(3.0)},
      {"double text", PconValueType::float64, [](auto& a) { a.encodeString("x", "k"); }, Outcome::error},
      {"double data", PconValueType::float64,
       [](auto& a) {
         a.encodeData(platform::Data{1, 2}, "k");
       },
       Outcome::error},
      {"component colour gobo", PconValueType::componentColor,
       [](auto& a) { a.encodeObject(ZQGobo::openGobo(), "k"); }, Outcome::none},
      {"component colour correction", PconValueType::componentColor,
       [](auto& a) { a.encodeObject(ZQColor::correctionColorWithType(0, 3200), "k"); }, Outcome::none},
      {"component colour number", PconValueType::componentColor, [](auto& a) { a.encodeInt64(5, "k"); },
       Outcome::none},
      {"colour gobo", PconValueType::color, [](auto& a) { a.encodeObject(ZQGobo::openGobo(), "k"); },
       Outcome::none},
      {"colour text", PconValueType::color, [](auto& a) { a.encodeString("red", "k"); }, Outcome::none},
      {"gobo wheel 300", PconValueType::gobo,
       [](auto& a) { a.encodeObject(ZQGobo::initWithIdentifier("builtin.open", 300, nullptr), "k"); },
       Outcome::none},
      {"gobo colour", PconValueType::gobo,
       [](auto& a) { a.encodeObject(ZQColor::colorWithRed(1, 0, 0), "k"); }, Outcome::none},
      {"custom huge index", PconValueType::customValue,
       [&](auto& a) { a.encodeObject(ZQCustomValue::valueWithOptionIndex(hugeIndex, 1), "k"); },
       Outcome::none},
      {"custom data", PconValueType::customValue, [](auto& a) { a.encodeData(platform::Data{1}, "k"); },
       Outcome::none},
  };
  for (const Case& c : cases) {
    platform::LogCapture log;
    platform::Data data = archive(c.store);
    auto read =
        unarchive(data, [&](platform::KeyedUnarchiver& coder) { return decodeForKey(c.type, coder, "k"); });
    switch (c.outcome) {
      case Outcome::error:
        EXPECT_FALSE(read) << c.name;
        break;
      case Outcome::none:
        ASSERT_TRUE(read) << c.name << ": " << read.error().debugDescription();
        EXPECT_FALSE(*read) << c.name;
        if (c.type == PconValueType::int8) {
          EXPECT_TRUE(log.contains("does not fit an 8-bit property")) << c.name;
        }
        break;
      case Outcome::value:
        ASSERT_TRUE(read) << c.name << ": " << read.error().debugDescription();
        EXPECT_EQ(*read, c.value) << c.name;
        break;
    }
  }
}

TEST_F(DataTypesTest, CorruptedArchivesOfPayloadsNeverCrash) {
  const ColorWheelPayload wheel{Color(CorrectionColor{CorrectionColor::Kind::cto, 3200}), 0.5};
  const GoboWheelPayload gobo{Gobo::random2, 1, 2, 3, 4, 5, 6};
  platform::Data data = archive([&](platform::KeyedArchiver& archiver) {
    encodePayloadProperties(wheel, Feature::colorWheel0, archiver);
    encodePayloadProperties(gobo, Feature::goboWheel0, archiver);
  });
  int failures = 0;
  for (std::size_t position = 0; position < data.size(); ++position) {
    for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
      platform::Data damaged = data;
      damaged[position] ^= flip;
      auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(damaged);
      if (!unarchiver) {
        ++failures;
        continue;
      }
      auto read = unarchiver->read([](platform::KeyedUnarchiver& coder) {
        AnyFeaturePayload first = ColorWheelPayload::zero;
        AnyFeaturePayload second = GoboWheelPayload::zero;
        decodePayloadProperties(first, Feature::colorWheel0, coder);
        decodePayloadProperties(second, Feature::goboWheel0, coder);
      });
      if (!read) ++failures;
    }
  }
  EXPECT_GT(failures, 0);  // some damage is detected rather than read
  // Truncations.
  for (std::size_t size : {std::size_t{0}, std::size_t{8}, data.size() / 2, data.size() - 1})
    EXPECT_FALSE(platform::KeyedUnarchiver::forReadingFrom(std::span(data.data(), size)));
}

// ---- Default values and the structured form

TEST_F(DataTypesTest, DefaultValues) {
  EXPECT_EQ(pconDefaultValue(PconValueType::int8), AnyPconValue(std::int8_t{0}));
  EXPECT_EQ(pconDefaultValue(PconValueType::int64), AnyPconValue(std::int64_t{0}));
  EXPECT_EQ(pconDefaultValue(PconValueType::float64), AnyPconValue(0.0));
  EXPECT_EQ(pconDefaultValue(PconValueType::componentColor), AnyPconValue(ComponentColor::rgb(0, 0, 0)));
  EXPECT_EQ(pconDefaultValue(PconValueType::color), AnyPconValue(Color::rgb(1, 1, 1)));
  EXPECT_EQ(pconDefaultValue(PconValueType::gobo), AnyPconValue(Gobo::open));
  EXPECT_EQ(pconDefaultValue(PconValueType::customValue), AnyPconValue(CustomValue{0, 0}));
  // The starting payloads hold the default value in every property.
  for (StandardProperty property : allCases<StandardProperty>()) {
    AnyFeaturePayload zero = zeroPayload(Feature(feature(property)));
    EXPECT_EQ(*valueForProperty(zero, Property::standard(property)),
              pconDefaultValue(sessionPropertyValueType(property)))
        << property;
  }
}

// A value in the structured form, read back with the type given through
// the user information.
struct ValueHolder {
  AnyPconValue value;
  void encode(platform::Encoder& encoder) const { encodePconValue(encoder, value); }
  static ValueHolder decode(platform::Decoder& decoder) {
    return {decodePconValue(decoder, *decoder.userInfoValue<PconValueType>("type"))};
  }
};

TEST_F(DataTypesTest, StructuredFormOfValues) {
  const std::vector<AnyPconValue> values{AnyPconValue(std::int8_t{-3}),
                                         AnyPconValue(std::int64_t{1} << 40),
                                         AnyPconValue(0.25),
                                         AnyPconValue(ComponentColor::hsb(0, 1, 1)),
                                         AnyPconValue(Color::cto()),
                                         AnyPconValue(Gobo::random3),
                                         AnyPconValue(CustomValue{2, 1})};
  for (const AnyPconValue& value : values) {
    auto data = platform::encodeToPropertyList(ValueHolder{value});
    ASSERT_TRUE(data) << description(value);
    auto back = platform::decodeFromPropertyList<ValueHolder>(*data, {{"type", valueType(value)}});
    ASSERT_TRUE(back) << description(value);
    EXPECT_EQ(back->value, value);
  }
  // An 8-bit value out of range fails to decode.
  auto wide = platform::encodeToValue(ValueHolder{AnyPconValue(std::int64_t{300})});
  ASSERT_TRUE(wide);
  EXPECT_FALSE(platform::decodeFromValue<ValueHolder>(*wide, {{"type", PconValueType::int8}}));
}

// ---- Payload properties

// Every standard property is answered by exactly the payload type of its
// feature, with a value of its listed type; every custom property by
// CustomPayload alone.
TEST_F(DataTypesTest, EachPropertyBelongsToExactlyOnePayloadType) {
  std::vector<AnyFeaturePayload> zeros;
  for (std::size_t kind = 0; kind < featurePayloadKindCount; ++kind)
    zeros.push_back(
        withPayloadType(static_cast<FeaturePayloadKind>(kind),
                        []<class P>(std::type_identity<P>) { return AnyFeaturePayload(P::zero); }));
  for (StandardProperty standard : allCases<StandardProperty>()) {
    const FeaturePayloadKind owner = payloadKind(feature(standard));
    for (const AnyFeaturePayload& zero : zeros) {
      for (bool bySession : {false, true}) {
        PconResult<AnyPconValue> value = bySession
                                             ? valueForProperty(zero, SessionProperty::standard(standard))
                                             : valueForProperty(zero, Property::standard(standard));
        if (payloadKind(zero) == owner) {
          ASSERT_TRUE(value) << standard;
          EXPECT_EQ(valueType(*value), sessionPropertyValueType(standard)) << standard;
        } else {
          ASSERT_FALSE(value) << standard << " in kind " << int(payloadKind(zero));
          EXPECT_EQ(value.error().code(), PconError::Code::unexpectedProperty);
          if (bySession)
            EXPECT_EQ(*value.error().sessionProperty(), SessionProperty::standard(standard));
          else
            EXPECT_EQ(*value.error().property(), Property::standard(standard));
        }
      }
    }
  }
  for (const AnyFeaturePayload& zero : zeros) {
    const bool isCustom = payloadKind(zero) == FeaturePayloadKind::custom;
    EXPECT_EQ(valueForProperty(zero, SessionProperty::custom(5)).has_value(), isCustom);
    EXPECT_EQ(valueForProperty(zero, Property::custom("custom--x")).has_value(), isCustom);
  }
}

TEST_F(DataTypesTest, ReadingProperties) {
  EXPECT_EQ(*valueForProperty(IntensityPayload{0.75}, Property::intensity), AnyPconValue(0.75));
  EXPECT_EQ(valueForProperty(IntensityPayload{0.75}, Property::on).error().code(),
            PconError::Code::unexpectedProperty);
  // A wheel payload answers the properties of every wheel.
  ColorWheelPayload wheel{Color::rainbowCCW(), 2};
  EXPECT_EQ(*valueForProperty(wheel, Property::color2), AnyPconValue(Color::rainbowCCW()));
  EXPECT_EQ(*valueForProperty(wheel, SessionProperty::standard(StandardProperty::rainbowSpeed1)),
            AnyPconValue(2.0));
  PrismWheelPayload prism{4, -2, 0, 0};
  EXPECT_EQ(*valueForProperty(prism, Property::prismType1), AnyPconValue(std::int64_t{4}));
  EXPECT_EQ(*valueForProperty(prism, Property::prismRotationMode1), AnyPconValue(std::int8_t{-2}));
  CustomPayload custom{{9, 0.5}};
  EXPECT_EQ(*valueForProperty(custom, SessionProperty::custom(5)), AnyPconValue(CustomValue{9, 0.5}));
  EXPECT_EQ(*valueForProperty(custom, Property::custom("custom--anything")),
            AnyPconValue(CustomValue{9, 0.5}));
  auto refused = valueForProperty(FocusPayload{1}, SessionProperty::custom(5));
  ASSERT_FALSE(refused);
  EXPECT_EQ(*refused.error().sessionProperty(), SessionProperty::custom(5));
  EXPECT_FALSE(valueForProperty(custom, Property::intensity));
}

TEST_F(DataTypesTest, WritingProperties) {
  AnyFeaturePayload shutter = ShutterPayload{1, 2, 3};
  ASSERT_TRUE(setValueForProperty(shutter, Property::strobeSpeed, AnyPconValue(inf)));
  ASSERT_TRUE(setValueForProperty(shutter, SessionProperty::standard(StandardProperty::shutterState),
                                  AnyPconValue(std::int8_t{-1})));
  EXPECT_EQ(std::get<ShutterPayload>(shutter), (ShutterPayload{-1, inf, 3}));

  // A property of another type leaves the payload as it was.
  auto refused = setValueForProperty(shutter, Property::panAngle, AnyPconValue(1.0));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code(), PconError::Code::unexpectedProperty);
  EXPECT_EQ(std::get<ShutterPayload>(shutter), (ShutterPayload{-1, inf, 3}));

  GoboWheelPayload gobo;
  ASSERT_TRUE(setValueForProperty(gobo, Property::gobo2, AnyPconValue(Gobo::clockwiseCycle)));
  ASSERT_TRUE(setValueForProperty(gobo, Property::goboShakeSpeed0, AnyPconValue(1.5)));
  EXPECT_EQ(gobo.gobo, Gobo::clockwiseCycle);
  EXPECT_EQ(gobo.goboShakeSpeed, 1.5);

  CustomPayload custom;
  ASSERT_TRUE(setValueForProperty(custom, SessionProperty::custom(39), AnyPconValue(CustomValue{1, 2})));
  EXPECT_EQ(custom.value, (CustomValue{1, 2}));

  // Every property of every payload type can be written and read back.
  for (StandardProperty standard : allCases<StandardProperty>()) {
    AnyFeaturePayload payload = zeroPayload(Feature(feature(standard)));
    const AnyPconValue value = std::visit(
        []<class T>(const T&) -> AnyPconValue {
          if constexpr (std::is_same_v<T, std::int8_t>)
            return std::int8_t{-5};
          else if constexpr (std::is_same_v<T, std::int64_t>)
            return std::int64_t{-5};
          else if constexpr (std::is_same_v<T, double>)
            return -5.0;
          else if constexpr (std::is_same_v<T, ComponentColor>)
            return ComponentColor::rgb(0, 0, 1);
          else if constexpr (std::is_same_v<T, Color>)
            return Color::random2();
          else if constexpr (std::is_same_v<T, Gobo>)
            return Gobo::random3;
          else
            return CustomValue{1, 1};
        },
        pconDefaultValue(sessionPropertyValueType(standard)));
    ASSERT_TRUE(setValueForProperty(payload, Property::standard(standard), value)) << standard;
    EXPECT_EQ(*valueForProperty(payload, Property::standard(standard)), value) << standard;
    EXPECT_NE(payload, zeroPayload(Feature(feature(standard)))) << standard;
  }
}

TEST_F(DataTypesTest, ValuesOfTheWrongTypeStopTheProgram) {
  IntensityPayload intensity;
  EXPECT_DEATH(setValueForProperty(intensity, Property::intensity, AnyPconValue(std::int8_t{1})),
               "type int8 was given for the property intensity, which holds double");
  CustomPayload custom;
  EXPECT_DEATH(setValueForProperty(custom, SessionProperty::custom(0), AnyPconValue(0.5)),
               "holds CustomValue");
  EXPECT_DEATH(encodePayloadProperties(IntensityPayload{}, Feature::focus,
                                       *std::make_unique<platform::KeyedArchiver>()),
               "was given for the feature Focus");
}

// ---- Undo action names

TEST_F(DataTypesTest, UndoActionNames) {
  const std::string customName = platform::localizedString("UndoAction-FixturePropertyChange");
  EXPECT_NE(customName, "UndoAction-FixturePropertyChange");  // the strings table has the text

  const std::uint64_t before = undo_action_name_detail::computationCount();
  const std::string first = undoActionNameForFeature(Feature::intensity);
  const std::string second = undoActionNameForFeature(Feature::intensity);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, Feature::intensity.localizedName());
  EXPECT_EQ(undo_action_name_detail::computationCount() - before, 1u);

  EXPECT_EQ(undoActionNameForFeature(Feature::custom("custom--a")), customName);
  EXPECT_EQ(undoActionNameForFeature(Feature::custom("custom--b")), customName);
  EXPECT_EQ(undoActionNameForFeature(Feature::colorWheel1), Feature::colorWheel1.localizedName());
  EXPECT_EQ(undo_action_name_detail::computationCount() - before, 4u);
}

// Change handlers of different containers ask from different threads; each
// must get the name of its own feature.
TEST_F(DataTypesTest, UndoActionNamesFromSeveralThreads) {
  const std::vector<Feature> features{Feature::intensity, Feature::goboWheel2, Feature::custom("custom--x"),
                                      Feature::focus};
  std::vector<std::string> expected;
  for (const Feature& feature : features)
    expected.push_back(feature.isCustom() ? platform::localizedString("UndoAction-FixturePropertyChange")
                                          : feature.localizedName());
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < features.size(); ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        const std::size_t index = (t + static_cast<std::size_t>(i)) % features.size();
        if (undoActionNameForFeature(features[index]) != expected[index]) ++wrong;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace data_types_tests
}  // namespace tarnovel
