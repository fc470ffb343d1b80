#include "TarnovelBase/Feature.h"
#include "TarnovelBase/PropertyCoding.h"
#include "TarnovelBase/SharedEnumerations.h"
#include "platform/coding/Coding.h"
#include "platform/coding/tests/support/CodingTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <unordered_map>
#include <vector>

namespace tarnovel {
namespace {

using platform::CodingErrorKind;
using platform::CodingValue;

using tarnovel::test::json;

// The exact written form, through the value tree and through the binary
// property list, and the value read back from the property list.
template <typename T>
void expectForm(const T& value, std::string_view form) {
  auto tree = platform::encodeToValue(value);
  ASSERT_TRUE(tree) << tree.error().description();
  EXPECT_EQ(*tree, json(form));
  auto data = platform::encodeToPropertyList(value);
  ASSERT_TRUE(data) << data.error().description();
  auto read = platform::readPropertyList(*data);
  ASSERT_TRUE(read) << read.error().description();
  EXPECT_EQ(*read, json(form));
  auto back = platform::decodeFromPropertyList<T>(*data);
  ASSERT_TRUE(back) << back.error().description();
  EXPECT_EQ(*back, value);
}

template <typename T>
CodingErrorKind decodingFailure(std::string_view form) {
  auto result = platform::decodeFromJSON<T>(form);
  EXPECT_FALSE(result) << form;
  return result ? CodingErrorKind::custom : result.error().kind;
}

TEST(FeatureForm, IsTheTextForm) {
  expectForm(Feature::intensity, R"("Intensity")");
  expectForm(Feature::colorWheel1, R"("ColorWheel1")");
  expectForm(Feature::custom("custom--0F8FAD5B-D9CB-469F-A165-70867728950E--2--14"),
             R"("custom--0F8FAD5B-D9CB-469F-A165-70867728950E--2--14")");
  expectForm(std::vector{Feature::onOff, Feature::custom("custom")}, R"(["OnOff", "custom"])");
  for (const Feature& feature : Feature::allStandardFeatures()) {
    auto back = platform::decodeFromValue<Feature>(*platform::encodeToValue(feature));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, feature);
  }
}

TEST(FeatureForm, TextsThatNameNoFeatureAreRefused) {
  EXPECT_EQ(decodingFailure<Feature>(R"("intensity")"), CodingErrorKind::dataCorrupted);
  EXPECT_EQ(decodingFailure<Feature>(R"("Custom--x")"), CodingErrorKind::dataCorrupted);
  EXPECT_EQ(decodingFailure<Feature>(R"("")"), CodingErrorKind::dataCorrupted);
  EXPECT_EQ(decodingFailure<Feature>("2"), CodingErrorKind::typeMismatch);
  EXPECT_EQ(decodingFailure<Feature>(R"({"standard": {"_0": 2}})"), CodingErrorKind::typeMismatch);
  auto nested = platform::decodeFromJSON<std::vector<Feature>>(R"(["Fog", "fog"])");
  ASSERT_FALSE(nested);
  EXPECT_EQ(platform::codingPathString(nested.error().codingPath), "[1]");
}

TEST(MergeModeForm, IsTheRawInteger) {
  expectForm(MergeMode::standard, "0");
  expectForm(MergeMode::htp, "1");
  EXPECT_EQ(*platform::decodeFromJSON<MergeMode>("1"), MergeMode::htp);
  EXPECT_EQ(decodingFailure<MergeMode>("2"), CodingErrorKind::dataCorrupted);
  EXPECT_EQ(decodingFailure<MergeMode>("-1"), CodingErrorKind::dataCorrupted);
  EXPECT_EQ(decodingFailure<MergeMode>(R"("htp")"), CodingErrorKind::typeMismatch);
}

TEST(PropertyMapForm, IsKeyedByPropertyText) {
  std::map<Property, double> values{{Property::panAngle, 0.5}, {Property::custom("custom--m--1"), 2.0}};
  expectForm(values, R"({"panAngle": 0.5, "custom--m--1": 2.0})");
  std::unordered_map<Property, int> counts{{Property::on, 1}, {Property::goboAngle2, 3}};
  expectForm(counts, R"({"on": 1, "goboAngle2": 3})");
  expectForm(std::map<Property, int>{}, "{}");

  // Keys are written in property order (the property list keeps that order).
  auto tree = platform::readPropertyList(*platform::encodeToPropertyList(std::unordered_map<Property, int>{
      {Property::custom("custom--a"), 0}, {Property::commandIndex, 1}, {Property::on, 2}}));
  ASSERT_TRUE(tree);
  std::vector<std::string> keys;
  for (const auto& entry : tree->dictionaryValue()->entries()) keys.push_back(entry.first);
  EXPECT_EQ(keys, (std::vector<std::string>{"on", "commandIndex", "custom--a"}));
}

TEST(PropertyMapForm, KeysThatNameNoPropertyAreRefused) {
  using PropertyMap = std::map<Property, int>;
  EXPECT_EQ(decodingFailure<PropertyMap>(R"({"panAngle": 1, "PanAngle": 2})"),
            CodingErrorKind::dataCorrupted);
  EXPECT_EQ(decodingFailure<PropertyMap>(R"({"panAngle": "x"})"), CodingErrorKind::typeMismatch);
  EXPECT_EQ(decodingFailure<PropertyMap>(R"(["panAngle", 1])"), CodingErrorKind::typeMismatch);
}

}  // namespace
}  // namespace tarnovel
