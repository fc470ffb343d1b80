#include "TarnovelBase/Property.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

namespace tarnovel {
namespace {

TEST(StandardProperty, PositionsNamesAndFeatures) {
  static_assert(sizeof(StandardProperty) == 1);
  auto cases = allCases<StandardProperty>();
  ASSERT_EQ(cases.size(), 66u);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(rawValue(cases[i]), i);
    EXPECT_EQ(initFromString<StandardProperty>(stringValue(cases[i])), cases[i]);
  }
  EXPECT_EQ(rawValue(StandardProperty::infiniteTiltSpeed), 16);
  EXPECT_EQ(feature(StandardProperty::infiniteTiltSpeed), StandardFeature::panTilt);
  EXPECT_EQ(rawValue(StandardProperty::commandIndex), 65);
  EXPECT_EQ(stringValue(StandardProperty::commandIndex), "commandIndex");
  EXPECT_EQ(feature(StandardProperty::goboCycleSpeed2), StandardFeature::goboWheel2);
  EXPECT_EQ(initFromRawValue<StandardProperty>(65), StandardProperty::commandIndex);
  EXPECT_EQ(initFromRawValue<StandardProperty>(66), std::nullopt);
}

TEST(StandardProperty, PropertiesOfAFeatureAreContiguous) {
  // Each feature's properties form one run of positions in the list.
  StandardFeature previous = feature(StandardProperty::on);
  std::vector<StandardFeature> runs{previous};
  for (StandardProperty property : allCases<StandardProperty>())
    if (feature(property) != previous) runs.push_back(previous = feature(property));
  EXPECT_EQ(runs.size(), 21u);
}

TEST(Property, Parsing) {
  struct Case {
    std::string text;
    std::optional<Property> expected;
  };
  const Case cases[] = {
      {"panAngle", Property::panAngle},
      {"on", Property::on},
      {"commandIndex", Property::commandIndex},
      {"PanAngle", std::nullopt},
      {"panangle", std::nullopt},
      {"panAngle ", std::nullopt},
      {"", std::nullopt},
      {"custom", Property::custom("custom")},
      {"custom--0F8FAD5B--1--3", Property::custom("custom--0F8FAD5B--1--3")},
      {"Custom--a", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Property::initFromString(c.text), c.expected) << c.text;
}

TEST(Property, TextFormsAndFeatures) {
  EXPECT_EQ(Property::goboAngle1.stringValue(), "goboAngle1");
  EXPECT_EQ(Property::custom("custom--x").stringValue(), "custom--x");
  EXPECT_EQ(Property::zoomAngle.feature(), Feature::zoom);
  EXPECT_EQ(Property::custom("custom--x").feature(), Feature::custom("custom--x"));
  EXPECT_EQ(Property::custom("custom--x").feature().properties(),
            (std::vector{Property::custom("custom--x")}));
  EXPECT_EQ(Property::prismAngle0.standardProperty(), StandardProperty::prismAngle0);
  EXPECT_EQ(Property::custom("custom--x").standardProperty(), std::nullopt);
  EXPECT_TRUE(Property::custom("custom--x").isCustom());
  // Every standard feature's properties lead back to it.
  for (const Feature& feature : Feature::allStandardFeatures())
    for (const Property& property : feature.properties()) EXPECT_EQ(property.feature(), feature);
}

TEST(Property, OrderingEqualityAndHashing) {
  std::vector<Property> properties{Property::custom("custom--z"), Property::zoomAngle, Property::on,
                                   Property::custom("custom--b")};
  std::sort(properties.begin(), properties.end());
  EXPECT_EQ(properties, (std::vector{Property::on, Property::zoomAngle, Property::custom("custom--b"),
                                     Property::custom("custom--z")}));
  EXPECT_LT(Property::commandIndex, Property::custom("custom"));
  EXPECT_LT(Property::on, Property::intensity);
  EXPECT_NE(Property::custom("custom--a"), Property::custom("custom--A"));
  EXPECT_NE(Property::custom("custom--a") <=> Property::custom("custom--A"), std::strong_ordering::equal);
  // A custom property never equals the standard property that shares its storage slot.
  EXPECT_NE(Property::custom("custom"), Property::on);

  std::unordered_set<Property> set{Property::on, Property::custom("custom--1"), Property::custom("custom--1"),
                                   Property::focus, Property::on};
  EXPECT_EQ(set.size(), 3u);
  EXPECT_TRUE(set.contains(Property::custom("custom--1")));
}

TEST(PropertyCodingKey, KeysOfProperties) {
  EXPECT_EQ(Property::panAngle.codingKey().stringValue, "panAngle");
  EXPECT_EQ(Property::panAngle.codingKey().intValue, std::nullopt);
  EXPECT_EQ(Property::custom("custom--c").codingKey().stringValue, "custom--c");
  for (const Property& property :
       {Property::panAngle, Property::custom("custom--c"), Property::custom("custom")})
    EXPECT_EQ(Property::initFromCodingKey(property.codingKey()), property);
  EXPECT_EQ(Property::initFromCodingKey(PropertyCodingKey::initWithStringValue("PanAngle")), std::nullopt);

  auto key = PropertyCodingKey::initWithIntValue(42);
  EXPECT_EQ(key.stringValue, "42");
  EXPECT_EQ(key.intValue, 42);
  EXPECT_EQ(key.description(), "42");
  EXPECT_EQ(Property::initFromCodingKey(key), std::nullopt);
  EXPECT_EQ(PropertyCodingKey::initWithStringValue("x").intValue, std::nullopt);
}

}  // namespace
}  // namespace tarnovel
