#include "FixtureSpecs/FPCNodeSelector.h"
#include "FixtureSpecs/FPLevel.h"
#include "platform/coding/Coding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <unordered_set>

namespace tarnovel {
namespace fp_level_tests {

TEST(FPLevel, RawValuesTextsAndStoredForms) {
  struct Row {
    FPLevel level;
    std::int8_t raw;
    const char* text;
  };
  for (Row row : {Row{FPLevel::fixture, 0, "Fixture"}, Row{FPLevel::segment, -10, "Segment"}}) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(rawValue(row.level), row.raw);
    EXPECT_EQ(initFromRawValue<FPLevel>(row.raw), row.level);
    EXPECT_EQ(stringValue(row.level), row.text);
    EXPECT_EQ(initFromString<FPLevel>(row.text), row.level);
    EXPECT_EQ(std::hash<FPLevel>{}(row.level), std::hash<std::int8_t>{}(row.raw));

    auto stored = platform::encodeToValue(row.level);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, platform::CodingValue(row.raw));
    EXPECT_EQ(platform::decodeFromValue<FPLevel>(*stored), row.level);
  }
  EXPECT_EQ(std::vector(allCases<FPLevel>().begin(), allCases<FPLevel>().end()),
            (std::vector{FPLevel::fixture, FPLevel::segment}));
}

TEST(FPLevel, OtherRawValuesAndTextsGiveNoLevel) {
  for (int raw : {1, -1, 10, -128}) {
    SCOPED_TRACE(raw);
    EXPECT_EQ(initFromRawValue<FPLevel>(raw), std::nullopt);
    auto decoded = platform::decodeFromValue<FPLevel>(platform::CodingValue(raw));
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().kind, platform::CodingErrorKind::dataCorrupted);
  }
  EXPECT_EQ(initFromString<FPLevel>("fixture"), std::nullopt);
  EXPECT_EQ(initFromString<FPLevel>(""), std::nullopt);
}

TEST(FPLevel, OnlyIntensityColourPanTiltAndShutterLiveAtTheSegmentLevel) {
  int segmentFeatures = 0;
  for (StandardFeature feature : allCases<StandardFeature>()) {
    bool perSegment = feature == StandardFeature::intensity || feature == StandardFeature::color ||
                      feature == StandardFeature::panTilt || feature == StandardFeature::shutter;
    SCOPED_TRACE(stringValue(feature));
    EXPECT_EQ(supportsSegmentGranularity(feature), perSegment);
    EXPECT_EQ(supportsSegmentGranularity(Feature(feature)), perSegment);
    EXPECT_EQ(level(Feature(feature)), perSegment ? FPLevel::segment : FPLevel::fixture);
    segmentFeatures += perSegment;
  }
  EXPECT_EQ(segmentFeatures, 4);
  Feature custom = Feature::custom("custom--shutter");
  EXPECT_FALSE(supportsSegmentGranularity(custom));
  EXPECT_EQ(level(custom), FPLevel::fixture);
}

TEST(FPCNodeSelector, FixtureAndSegmentsAreDistinctAddresses) {
  FPCNodeSelector fixture = FPCNodeSelector::fixture;
  FPCNodeSelector segment0 = FPCNodeSelector::segment(0);

  EXPECT_NE(fixture, segment0);
  EXPECT_NE(fixture.hashValue(), segment0.hashValue());
  EXPECT_EQ(FPCNodeSelector::segment(7), FPCNodeSelector::segment(7));
  EXPECT_EQ(std::hash<FPCNodeSelector>{}(FPCNodeSelector::segment(7)),
            std::hash<FPCNodeSelector>{}(FPCNodeSelector::segment(7)));

  std::unordered_set<FPCNodeSelector> selectors{fixture,
                                                segment0,
                                                FPCNodeSelector::segment(1),
                                                FPCNodeSelector::segment(0),
                                                FPCNodeSelector::segment(65535),
                                                FPCNodeSelector::fixture};
  EXPECT_EQ(selectors.size(), 4u);
}

TEST(FPCNodeSelector, LevelIndexWordAndText) {
  struct Row {
    FPCNodeSelector selector;
    FPLevel level;
    std::optional<std::uint16_t> segment;
    std::uint32_t word;
    const char* text;
  };
  for (const Row& row :
       {Row{FPCNodeSelector::fixture, FPLevel::fixture, std::nullopt, 0x10000, "fixture"},
        Row{FPCNodeSelector::segment(0), FPLevel::segment, 0, 0, "segment(0)"},
        Row{FPCNodeSelector::segment(65535), FPLevel::segment, 65535, 0xFFFF, "segment(65535)"}}) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.selector.level(), row.level);
    EXPECT_EQ(row.selector.isFixture(), row.level == FPLevel::fixture);
    EXPECT_EQ(row.selector.segmentIndex(), row.segment);
    EXPECT_EQ(row.selector.word(), row.word);
    EXPECT_EQ(row.selector.description(), row.text);
  }
}

}  // namespace fp_level_tests
}  // namespace tarnovel
