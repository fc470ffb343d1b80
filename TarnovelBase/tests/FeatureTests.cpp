#include "TarnovelBase/Feature.h"

#include "TarnovelBase/Property.h"
#include "platform/core/UUID.h"
#include "platform/strings/LocalizedStrings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ranges>
#include <set>
#include <thread>
#include <unordered_set>

namespace tarnovel {
namespace {

using platform::localizedString;

TEST(StandardFeature, IsOneByteWithRawValuesOneToTwentyOne) {
  static_assert(sizeof(StandardFeature) == 1);
  auto cases = allCases<StandardFeature>();
  ASSERT_EQ(cases.size(), 21u);
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(rawValue(cases[i]), i + 1);
  EXPECT_EQ(initFromRawValue<StandardFeature>(1), StandardFeature::onOff);
  EXPECT_EQ(initFromRawValue<StandardFeature>(21), StandardFeature::command);
  EXPECT_EQ(initFromRawValue<StandardFeature>(0), std::nullopt);
  EXPECT_EQ(initFromRawValue<StandardFeature>(22), std::nullopt);
  EXPECT_EQ(standard_feature_raw::goboWheel2, rawValue(StandardFeature::goboWheel2));
  EXPECT_EQ(standardFeatureTableSize, 22u);
}

TEST(StandardFeature, TextFormsRoundTrip) {
  EXPECT_EQ(stringValue(StandardFeature::panTilt), "PanTilt");
  EXPECT_EQ(stringValue(StandardFeature::prismWheel1), "PrismWheel1");
  for (StandardFeature feature : allCases<StandardFeature>())
    EXPECT_EQ(initFromString<StandardFeature>(stringValue(feature)), feature);
  for (const char* text : {"colorwheel0", " Intensity", "Intensity ", "intensity", "", "ColorWheel3"})
    EXPECT_EQ(initFromString<StandardFeature>(text), std::nullopt) << text;
}

TEST(StandardFeature, WheelsAndWheelIndexes) {
  EXPECT_EQ(colorWheelFeature(2), StandardFeature::colorWheel2);
  EXPECT_EQ(goboWheelFeature(0), StandardFeature::goboWheel0);
  EXPECT_EQ(prismWheelFeature(1), StandardFeature::prismWheel1);
  std::vector<std::string_view> wheels;
  for (StandardFeature feature : allCases<StandardFeature>())
    if (hasWheelIndex(feature)) {
      wheels.push_back(stringValue(feature));
      EXPECT_EQ(wheelIndex(feature), stringValue(feature).back() - '0');
    }
  EXPECT_EQ(wheels.size(), 8u);
  EXPECT_EQ(Feature::goboWheel(2), Feature::goboWheel2);
  EXPECT_EQ(Feature::goboWheel(2).wheelIndex(), 2);
}

TEST(StandardFeatureDeathTest, BadWheelsStopTheProgram) {
  EXPECT_DEATH(prismWheelFeature(2), "Bad wheel index 2!");
  EXPECT_DEATH(Feature::colorWheel(3), "Bad wheel index 3!");
  EXPECT_DEATH(goboWheelFeature(-1), "Bad wheel index -1!");
  EXPECT_DEATH(wheelIndex(StandardFeature::speed), "Feature Speed has no wheelIndex\\.");
}

TEST(StandardFeature, PropertiesAreTheInverseOfPropertyFeature) {
  std::vector<StandardProperty> all;
  for (StandardFeature feature : allCases<StandardFeature>())
    for (StandardProperty property : properties(feature)) {
      EXPECT_EQ(tarnovel::feature(property), feature) << stringValue(property);
      all.push_back(property);
    }
  // Every property belongs to exactly one feature.
  std::set<StandardProperty> distinct(all.begin(), all.end());
  EXPECT_EQ(all.size(), standardPropertyCount);
  EXPECT_EQ(distinct.size(), standardPropertyCount);
  using enum StandardProperty;
  EXPECT_EQ(std::vector(properties(StandardFeature::frost).begin(), properties(StandardFeature::frost).end()),
            (std::vector{frostAmount, frostState, frostPulseSpeed}));
  auto wheel1 = properties(StandardFeature::goboWheel1);
  EXPECT_EQ(std::vector(wheel1.begin(), wheel1.end()),
            (std::vector{gobo1, goboRotationMode1, goboShakeMode1, goboRotationSpeed1, goboAngle1,
                         goboShakeSpeed1, goboCycleSpeed1}));
}

TEST(StandardFeature, ContinuousFeaturesAndDisplayOrder) {
  std::vector<StandardFeature> continuous;
  for (StandardFeature feature : allCases<StandardFeature>())
    if (isContinuous(feature)) continuous.push_back(feature);
  using enum StandardFeature;
  EXPECT_EQ(continuous, (std::vector{intensity, color, panTilt, focus, zoom, iris, frost, fog}));
  EXPECT_TRUE(Feature::fog.isContinuous());
  EXPECT_FALSE(Feature::lamp.isContinuous());

  auto order = standardFeatureDefaultDisplayOrder();
  ASSERT_EQ(order.size(), 21u);
  EXPECT_EQ(order[0], intensity);
  EXPECT_EQ(order[8], panTilt);
  EXPECT_EQ(order[9], onOff);
  EXPECT_EQ(order[20], command);
  EXPECT_EQ(std::set(order.begin(), order.end()).size(), 21u);
  const auto& features = Feature::defaultDisplayOrder();
  ASSERT_EQ(features.size(), 21u);
  for (std::size_t i = 0; i < 21; ++i) EXPECT_EQ(features[i], Feature(order[i]));
  EXPECT_EQ(Feature::allStandardFeatures().front(), Feature::onOff);
  EXPECT_EQ(Feature::allStandardFeatures().back(), Feature::command);
}

TEST(Feature, ParsesStandardFormsThenCustomIdentifiers) {
  struct Case {
    std::string text;
    std::optional<Feature> expected;
  };
  const Case cases[] = {
      {"OnOff", Feature::onOff},
      {"Command", Feature::command},
      {"ColorWheel1", Feature::colorWheel1},
      {"colorwheel0", std::nullopt},
      {" Intensity", std::nullopt},
      {"intensity", std::nullopt},
      {"", std::nullopt},
      {"custom", Feature::custom("custom")},
      {"custom--macro--7", Feature::custom("custom--macro--7")},
      {"Custom--macro--7", std::nullopt},
      {"xcustom", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Feature::initFromString(c.text), c.expected) << c.text;
  EXPECT_EQ(Feature::initFromStandardRawValue(2), Feature::intensity);
  EXPECT_EQ(Feature::initFromStandardRawValue(0), std::nullopt);
  EXPECT_EQ(Feature::initFromStandardRawValue(22), std::nullopt);
  EXPECT_EQ(Feature::initFromStandardRawValue(256 + 2), std::nullopt);
  EXPECT_TRUE(isCustomFeatureIdentifier("custom"));
  EXPECT_FALSE(isCustomFeatureIdentifier("Custom"));
}

TEST(Feature, TextFormsAndAccessors) {
  EXPECT_EQ(Feature::zoom.stringValue(), "Zoom");
  Feature custom = Feature::custom("custom--x--y");
  EXPECT_EQ(custom.stringValue(), "custom--x--y");
  EXPECT_EQ(custom.description(), "custom--x--y");
  EXPECT_TRUE(custom.isCustom());
  EXPECT_FALSE(Feature::zoom.isCustom());
  EXPECT_EQ(custom.customIdentifier(), "custom--x--y");
  EXPECT_EQ(Feature::shutter.standardFeature(), StandardFeature::shutter);
  EXPECT_EQ(Feature::shutter.standardRawValue(), 12);
}

TEST(FeatureDeathTest, KindSpecificAccessorsStopTheProgram) {
  Feature custom = Feature::custom("custom--a");
  EXPECT_DEATH(custom.standardFeature(), "This property must only be used with standard features!");
  EXPECT_DEATH(custom.standardRawValue(), "This property must only be used with standard features!");
  EXPECT_DEATH(custom.wheelIndex(), "This property must only be used with standard features!");
  EXPECT_DEATH(custom.isContinuous(), "This property only applies to standard features\\.");
  EXPECT_DEATH(Feature::intensity.customIdentifier(),
               "This property must only be used with custom features!");
}

TEST(Feature, CustomIdentifiers) {
  auto uuid = platform::UUID::fromString("0f8fad5b-d9cb-469f-a165-70867728950e");
  ASSERT_TRUE(uuid);
  EXPECT_EQ(Feature::makeCustomIdentifier(*uuid, 2, 14, 0),
            "custom--0F8FAD5B-D9CB-469F-A165-70867728950E--2--14");
  EXPECT_EQ(Feature::makeCustomIdentifier(*uuid, 0, 1, 3),
            "custom--0F8FAD5B-D9CB-469F-A165-70867728950E--0--1--3");
  EXPECT_EQ(Feature::makeNamedCustomIdentifier("hue-7", "effects"), "custom--hue-7--effects");
  auto parsed = Feature::initFromString(Feature::makeNamedCustomIdentifier("a", "b"));
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->isCustom());
}

TEST(Feature, OrderingEqualityAndHashing) {
  std::vector<Feature> features{Feature::custom("custom--abcB"), Feature::fog,
                                Feature::custom("custom--abcA"), Feature::onOff};
  std::sort(features.begin(), features.end());
  EXPECT_EQ(features, (std::vector{Feature::onOff, Feature::fog, Feature::custom("custom--abcA"),
                                   Feature::custom("custom--abcB")}));
  EXPECT_LT(Feature::command, Feature::custom("custom"));
  EXPECT_GT(Feature::custom("custom"), Feature::command);
  EXPECT_EQ(Feature::custom("custom--a") <=> Feature::custom("custom--a"), std::strong_ordering::equal);
  // Texts that differ only in case are different features and order consistently.
  Feature lower = Feature::custom("custom--a"), upper = Feature::custom("custom--A");
  EXPECT_NE(lower, upper);
  EXPECT_NE(lower <=> upper, std::strong_ordering::equal);
  EXPECT_EQ(lower <=> upper, 0 <=> (upper <=> lower));

  std::unordered_set<Feature> set;
  for (const Feature& feature : Feature::allStandardFeatures()) set.insert(feature);
  set.insert(Feature::custom("custom--1"));
  set.insert(Feature::custom(std::string("custom--") + "1"));
  set.insert(Feature::intensity);
  EXPECT_EQ(set.size(), 22u);
  EXPECT_TRUE(set.contains(Feature::custom("custom--1")));
  EXPECT_FALSE(set.contains(Feature::custom("custom--2")));
  EXPECT_EQ(std::hash<Feature>{}(Feature::custom("custom--q")),
            std::hash<Feature>{}(Feature::custom("custom--q")));
}

TEST(Feature, PropertiesOfFeatures) {
  EXPECT_EQ(Feature::frost.properties(),
            (std::vector{Property::frostAmount, Property::frostState, Property::frostPulseSpeed}));
  EXPECT_EQ(Feature::custom("custom--m").properties(), (std::vector{Property::custom("custom--m")}));
  EXPECT_EQ(Feature::colorWheel2.properties(), (std::vector{Property::color2, Property::rainbowSpeed2}));
}

TEST(Feature, LocalizedNames) {
  EXPECT_EQ(Feature::prismWheel1.localizedName(), localizedString("FeatureName-PrismWheel") + " 2");
  EXPECT_EQ(Feature::shutter.localizedName(), localizedString("FeatureName-Shutter"));
  EXPECT_EQ(Feature::colorWheel0.localizedName(), "Colour Wheel 1");
  for (const Feature& feature : Feature::allStandardFeatures())
    EXPECT_FALSE(feature.localizedName().starts_with("FeatureName-")) << feature.stringValue();
}

TEST(Feature, ConstantsAreUsableAtCompileTime) {
  static_assert(Feature::intensity.isStandard());
  static_assert(Feature::standard(StandardFeature::lamp) == Feature::lamp);
  SUCCEED();
}

TEST(FeatureLists, BuiltOnceAcrossThreads) {
  std::vector<const std::vector<Feature>*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = &Feature::defaultDisplayOrder(); });
  for (auto& thread : threads) thread.join();
  for (const auto* list : seen) EXPECT_EQ(list, seen.front());
}

TEST(FeatureMask, BitsAndSlots) {
  FeatureMask mask = 0;
  insertBit(mask, 2);
  insertBit(mask, customFeatureSlot(0));
  EXPECT_EQ(setSlots(mask), (std::vector<std::uint8_t>{2, 24}));
  EXPECT_TRUE(containsBit(mask, 24));
  EXPECT_FALSE(containsBit(mask, 3));
  insertBit(mask, 64);
  insertBit(mask, 255);
  EXPECT_EQ(mask, (FeatureMask{1} << 2) | (FeatureMask{1} << 24));
  EXPECT_FALSE(containsBit(~FeatureMask{0}, 64));
  removeBit(mask, 64);
  removeBit(mask, 2);
  EXPECT_EQ(setSlots(mask), (std::vector<std::uint8_t>{24}));
  removeBit(mask, 24);
  EXPECT_EQ(mask, 0u);

  EXPECT_EQ(customFeatureSlot(39), 63);
  EXPECT_EQ(customFeatureIndexOfSlot(63), 39u);
  EXPECT_TRUE(isCustomFeatureSlot(24));
  EXPECT_FALSE(isCustomFeatureSlot(23));
  EXPECT_EQ(firstCustomFeatureSlot + maximumCustomFeatureCount, 64u);
}

TEST(FeatureMask, IterationVisitsSetBitsInOrder) {
  const FeatureMask masks[] = {0, 1, FeatureMask{1} << 63, ~FeatureMask{0}, 0x8000'0000'0100'0006ull};
  for (FeatureMask mask : masks) {
    std::vector<std::uint8_t> expected;
    for (unsigned slot = 0; slot < 64; ++slot)
      if ((mask >> slot) & 1) expected.push_back(static_cast<std::uint8_t>(slot));
    EXPECT_EQ(setSlots(mask), expected) << mask;

    std::vector<std::uint8_t> visited;
    forEachSetBit(mask, [&](std::uint8_t slot) { visited.push_back(slot); });
    EXPECT_EQ(visited, expected) << mask;

    visited.clear();
    SetBitIterator iterator(mask);
    while (auto slot = iterator.next()) visited.push_back(*slot);
    EXPECT_EQ(visited, expected) << mask;
  }
}

static_assert(std::forward_iterator<SetBitIterator>);
static_assert(std::ranges::forward_range<SetBits>);

TEST(FeatureMask, IterationStopsWhenAsked) {
  std::vector<std::uint8_t> visited;
  forEachSetBitUntilStop(0b1011'0100ull, [&](std::uint8_t slot, bool& stop) {
    visited.push_back(slot);
    stop = slot == 4;
  });
  EXPECT_EQ(visited, (std::vector<std::uint8_t>{2, 4}));
}

TEST(FeatureMaskDeathTest, SlotsOutOfRangeStopTheProgram) {
  EXPECT_DEATH(customFeatureIndexOfSlot(23), "Feature slot 23 is not a custom feature slot!");
  EXPECT_DEATH(customFeatureSlot(232), "does not fit a feature slot");
  EXPECT_EQ(customFeatureSlot(231), 255);
}

}  // namespace
}  // namespace tarnovel
