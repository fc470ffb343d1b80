#include "FPStorage/FixtureIDCodingKey.h"
#include "FPStorage/SessionFeature.h"

#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"
#include "platform/coding/Coding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

namespace tarnovel {
namespace session_feature_tests {

using test::FakeFixtureSpec;

// Custom features listed out of identifier order, so that the cfIndex order
// and the identifier order differ.
FakeFixtureSpec makeSpec() {
  return FakeFixtureSpec({StandardFeature::onOff, StandardFeature::intensity, StandardFeature::lamp},
                         {{"custom--zeta", 0}, {"custom--alpha", 1}}, BeamSegmentsMap());
}

TEST(SessionFeatureTest, StandardFeaturesKeepTheirIndexWithoutTheSpec) {
  FakeFixtureSpec spec = makeSpec();
  EXPECT_EQ(SessionFeature::initFromFeature(Feature::onOff, spec)->rawValue(), 1);
  EXPECT_EQ(SessionFeature::initFromFeature(Feature::command, spec)->rawValue(), 21);  // not in the spec
  for (const Feature& feature : Feature::allStandardFeatures()) {
    std::optional<SessionFeature> session = SessionFeature::initFromFeature(feature, spec);
    ASSERT_TRUE(session);
    EXPECT_FALSE(session->isCustom());
    EXPECT_EQ(session->standardFeatureIndex(), feature.standardRawValue());
    EXPECT_EQ(initFromSessionFeature(*session, spec), feature);
  }
}

TEST(SessionFeatureTest, CustomFeaturesTakeTheirIndexFromTheSpec) {
  std::vector<std::pair<std::string, std::size_t>> customs;
  for (std::size_t index = 0; index < 40; ++index)
    customs.emplace_back("custom--" + std::to_string(index), index);
  FakeFixtureSpec spec({}, customs, BeamSegmentsMap());

  std::optional<SessionFeature> first = SessionFeature::initFromFeature(Feature::custom("custom--0"), spec);
  std::optional<SessionFeature> last = SessionFeature::initFromFeature(Feature::custom("custom--39"), spec);
  ASSERT_TRUE(first && last);
  EXPECT_EQ(first->rawValue(), 128);
  EXPECT_EQ(last->rawValue(), 167);
  EXPECT_TRUE(last->isCustom());
  EXPECT_EQ(last->cfIndex(), 39u);
  EXPECT_EQ(last->featureMaskBit(), 63);
  EXPECT_EQ(initFromSessionFeature(*last, spec), Feature::custom("custom--39"));

  EXPECT_FALSE(SessionFeature::initFromFeature(Feature::custom("custom--unknown"), spec));
}

TEST(SessionFeatureTest, BytesThatNameNoFeatureConvertToNone) {
  FakeFixtureSpec spec = makeSpec();
  for (std::uint8_t raw : {0, 22, 23, 100, 127})
    EXPECT_FALSE(initFromSessionFeature(SessionFeature(raw), spec)) << int(raw);
  EXPECT_EQ(initFromSessionFeature(SessionFeature(1), spec), Feature::onOff);
  EXPECT_EQ(initFromSessionFeature(SessionFeature(128), spec), Feature::custom("custom--zeta"));
  EXPECT_EQ(initFromSessionFeature(SessionFeature(129), spec), Feature::custom("custom--alpha"));
}

TEST(SessionFeatureDeathTest, ProgrammingErrorsStopTheProgram) {
  FakeFixtureSpec spec = makeSpec();
  EXPECT_DEATH(initFromSessionFeature(SessionFeature(130), spec), "beyond the 2 custom features");
  EXPECT_DEATH(sessionFeaturePayloadType(SessionFeature(22)), "Invalid standardFeatureIndex.");
  EXPECT_DEATH(sessionFeaturePayloadType(SessionFeature(0)), "Invalid standardFeatureIndex.");
  EXPECT_DEATH(SessionFeature(50).description(), "names no feature");
  EXPECT_DEATH(SessionFeature::custom(40), "Bad cfIndex 40");
  EXPECT_DEATH(SessionProperty(66).standardProperty(), "names no property");
  EXPECT_DEATH(SessionProperty::custom(0).standardProperty(), "has no standard property");
  EXPECT_DEATH(PconPropertyTraits<Property>::standardProperty(Property::custom("custom--a")),
               "has no standard property");
}

TEST(SessionFeatureTest, OrderIsByteOrderSoStandardComesFirst) {
  FakeFixtureSpec spec = makeSpec();
  std::vector<SessionFeature> features{
      *SessionFeature::initFromFeature(Feature::intensity, spec),
      *SessionFeature::initFromFeature(Feature::custom("custom--zeta"), spec),
      *SessionFeature::initFromFeature(Feature::onOff, spec)};
  std::sort(features.begin(), features.end());
  EXPECT_EQ(features,
            (std::vector<SessionFeature>{SessionFeature(1), SessionFeature(2), SessionFeature(128)}));
  // Feature orders custom features by identifier, the session kind by cfIndex.
  EXPECT_LT(Feature::custom("custom--alpha"), Feature::custom("custom--zeta"));
  EXPECT_LT(*SessionFeature::initFromFeature(Feature::custom("custom--zeta"), spec),
            *SessionFeature::initFromFeature(Feature::custom("custom--alpha"), spec));
  EXPECT_LT(SessionProperty::standard(StandardProperty::commandIndex), SessionProperty::custom(0));
}

TEST(SessionFeatureTest, FeatureMaskBitsRoundTrip) {
  for (std::uint8_t bit = 0; bit < 64; ++bit) {
    std::optional<SessionFeature> feature = SessionFeature::initFromFeatureMaskBit(bit);
    const bool names = (bit >= 1 && bit <= 21) || bit >= 24;
    ASSERT_EQ(feature.has_value(), names) << int(bit);
    if (feature) {
      EXPECT_EQ(feature->featureMaskBit(), bit);
    }
  }
  EXPECT_EQ(SessionFeature::initFromFeatureMaskBit(24)->rawValue(), 128);
  EXPECT_FALSE(SessionFeature::initFromFeatureMaskBit(64));
}

TEST(SessionFeatureTest, PayloadTypes) {
  using enum FeaturePayloadKind;
  for (std::uint8_t raw : {4, 5, 6}) EXPECT_EQ(sessionFeaturePayloadType(SessionFeature(raw)), colorWheel);
  for (std::uint8_t raw : {9, 10, 11}) EXPECT_EQ(sessionFeaturePayloadType(SessionFeature(raw)), goboWheel);
  for (std::uint8_t raw : {128, 167, 255}) EXPECT_EQ(sessionFeaturePayloadType(SessionFeature(raw)), custom);
  // The session and document kinds agree for every standard feature.
  for (StandardFeature feature : allCases<StandardFeature>())
    EXPECT_EQ(sessionFeaturePayloadType(SessionFeature::standard(feature)),
              featurePayloadType(Feature(feature)));
  EXPECT_EQ(featurePayloadType(Feature::custom("custom--x")), custom);
  EXPECT_EQ(pconPayloadType(Feature::prismWheel1), prismWheel);
  EXPECT_EQ(pconPayloadType(SessionFeature::standard(StandardFeature::prismWheel1)), prismWheel);
}

TEST(SessionFeatureTest, PropertyValueTypes) {
  using enum StandardProperty;
  EXPECT_EQ(sessionPropertyValueType(on), PconValueType::int8);
  EXPECT_EQ(sessionPropertyValueType(color), PconValueType::componentColor);
  EXPECT_EQ(sessionPropertyValueType(color1), PconValueType::color);
  EXPECT_EQ(sessionPropertyValueType(gobo2), PconValueType::gobo);
  EXPECT_EQ(sessionPropertyValueType(commandIndex), PconValueType::int64);
  EXPECT_EQ(sessionPropertyValueType(prismType1), PconValueType::int64);
  EXPECT_EQ(sessionPropertyValueType(intensity), PconValueType::float64);
  EXPECT_EQ(sessionPropertyValueType(prismRotationMode1), PconValueType::int8);
  // Every property has a type (the payload tests check each against its field).
  std::map<PconValueType, int> counts;
  for (StandardProperty property : allCases<StandardProperty>()) ++counts[sessionPropertyValueType(property)];
  EXPECT_EQ(counts[PconValueType::int8], 15);
  EXPECT_EQ(counts[PconValueType::componentColor], 1);
  EXPECT_EQ(counts[PconValueType::color], 3);
  EXPECT_EQ(counts[PconValueType::gobo], 3);
  EXPECT_EQ(counts[PconValueType::int64], 3);
  EXPECT_EQ(counts[PconValueType::float64], 41);
}

TEST(SessionFeatureTest, DebugTexts) {
  EXPECT_EQ(SessionFeature(3).description(), "[SessionFeature 3 (Color)]");
  EXPECT_EQ(SessionFeature(130).description(), "[SessionFeature 130 (cfIndex=2)]");
  EXPECT_EQ(SessionProperty(1).description(), "[SessionProperty 1 (intensity)]");
  EXPECT_EQ(SessionProperty(128).description(), "[SessionProperty 128 (cfIndex=0)]");
  EXPECT_EQ(SessionProperty(0).description(), "[SessionProperty 0 (on)]");
  EXPECT_EQ(pconDescription(Feature::goboWheel2), "GoboWheel2");
  EXPECT_EQ(pconDescription(Property::panAngle), "panAngle");
}

TEST(SessionFeatureTest, HashingFollowsTheByte) {
  std::unordered_map<SessionFeature, int> byFeature{{SessionFeature(2), 1}, {SessionFeature(130), 2}};
  EXPECT_EQ(byFeature.at(SessionFeature::standard(StandardFeature::intensity)), 1);
  EXPECT_EQ(byFeature.at(SessionFeature::custom(2)), 2);
}

// ---- Fixture UUIDs as coding keys

struct Record {
  std::map<platform::UUID, std::int64_t> values;
  void encode(platform::Encoder& encoder) const { encodeFixtureIDKeyedMap(encoder, values); }
  static Record decode(platform::Decoder& decoder) {
    return {decodeFixtureIDKeyedMap<std::map<platform::UUID, std::int64_t>>(decoder)};
  }
};

TEST(FixtureIDCodingKeyTest, KeysFromTextsIntegersAndUUIDs) {
  FixtureIDCodingKey fromInt = FixtureIDCodingKey::initWithIntValue(7);
  EXPECT_EQ(fromInt.stringValue, "7");
  EXPECT_EQ(fromInt.intValue, 7);

  const auto uuid = *platform::UUID::fromString("0f8e2b7c-1d4a-4e6b-9c3d-2a1b0c9d8e7f");
  FixtureIDCodingKey fromUUID = FixtureIDCodingKey::initWithFixtureID(uuid);
  EXPECT_EQ(fromUUID.stringValue, "0F8E2B7C-1D4A-4E6B-9C3D-2A1B0C9D8E7F");
  EXPECT_FALSE(fromUUID.intValue);
  EXPECT_EQ(fromUUID.fixtureID(), uuid);
  EXPECT_EQ(fromUUID.description(), fromUUID.stringValue);

  EXPECT_FALSE(FixtureIDCodingKey::initWithStringValue("not a uuid").fixtureID());
  EXPECT_FALSE(fromInt.fixtureID());
}

TEST(FixtureIDCodingKeyTest, MapsKeyedByUUIDAreKeyedContainers) {
  const auto a = *platform::UUID::fromString("00000000-0000-0000-0000-0000000000AA");
  const auto b = *platform::UUID::fromString("00000000-0000-0000-0000-0000000000BB");
  Record record{{{b, 2}, {a, 1}}};
  auto tree = platform::encodeToValue(record);
  ASSERT_TRUE(tree);
  ASSERT_NE(tree->dictionaryValue(), nullptr);
  EXPECT_NE(tree->dictionaryValue()->find(a.uuidString()), nullptr);

  auto data = platform::encodeToPropertyList(record);
  ASSERT_TRUE(data);
  auto back = platform::decodeFromPropertyList<Record>(*data);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->values, record.values);

  auto damaged = platform::readJSON(R"({"not a uuid": 3})");
  ASSERT_TRUE(damaged);
  auto refused = platform::decodeFromValue<Record>(*damaged);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, platform::CodingErrorKind::dataCorrupted);
}

}  // namespace session_feature_tests
}  // namespace tarnovel
