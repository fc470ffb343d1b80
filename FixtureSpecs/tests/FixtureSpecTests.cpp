#include "FixtureSpecs/FixtureSpec.h"
#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tarnovel {
namespace fixture_spec_tests {

using test::FakeFixtureSpec;

FakeFixtureSpec makeSpec() {
  return FakeFixtureSpec(
      {StandardFeature::command, StandardFeature::onOff, StandardFeature::focus,
       StandardFeature::colorWheel1},
      {{"custom--a", 0}, {"custom--b", 1}},
      BeamSegmentsMap(8, {BeamIndexSet{0, 1}, BeamIndexSet{2, 3}, BeamIndexSet{4, 5, 6, 7}}));
}

std::vector<std::pair<std::string, int>> supportedFeaturesUntil(const FixtureSpec& spec,
                                                                std::size_t stopAfter) {
  std::vector<std::pair<std::string, int>> visited;
  spec.enumerateSupportedFeatures([&](const Feature& feature, std::uint8_t bit, bool& stop) {
    visited.emplace_back(feature.stringValue(), bit);
    stop = visited.size() == stopAfter;
  });
  return visited;
}

TEST(FixtureSpec, EnumeratesSupportedFeaturesByBitThenCustomFeaturesInListOrder) {
  FakeFixtureSpec spec = makeSpec();
  using Visits = std::vector<std::pair<std::string, int>>;

  EXPECT_EQ(supportedFeaturesUntil(spec, 0), (Visits{{"OnOff", 1},
                                                     {"ColorWheel1", 5},
                                                     {"Focus", 15},
                                                     {"Command", 21},
                                                     {"custom--a", 24},
                                                     {"custom--b", 25}}));
  // The stop flag ends the walk right after the visit that set it.
  EXPECT_EQ(supportedFeaturesUntil(spec, 2), (Visits{{"OnOff", 1}, {"ColorWheel1", 5}}));
  EXPECT_EQ(supportedFeaturesUntil(spec, 5).size(), 5u);
}

TEST(FixtureSpec, EnumeratesFeatureSpecsInFeatureOrderThenCustomSpecs) {
  FakeFixtureSpec spec = makeSpec();
  std::vector<std::string> visited;
  spec.enumerateFeatureSpecs(
      [&](const FeatureSpec& featureSpec, bool&) { visited.push_back(featureSpec.feature().stringValue()); });
  EXPECT_EQ(visited,
            (std::vector<std::string>{"OnOff", "ColorWheel1", "Focus", "Command", "custom--a", "custom--b"}));

  visited.clear();
  spec.enumerateFeatureSpecs([&](const FeatureSpec& featureSpec, bool& stop) {
    visited.push_back(featureSpec.feature().stringValue());
    stop = featureSpec.feature().isCustom();
  });
  EXPECT_EQ(visited, (std::vector<std::string>{"OnOff", "ColorWheel1", "Focus", "Command", "custom--a"}));
}

TEST(FixtureSpecDeathTest, ACustomIndexBeyondTheLastFeatureBitStopsTheEnumeration) {
  FakeFixtureSpec spec({StandardFeature::onOff}, {{"custom--a", 0}, {"custom--far", 232}}, BeamSegmentsMap());
  EXPECT_DEATH(spec.enumerateSupportedFeatures([](const Feature&, std::uint8_t, bool&) {}), "232");
}

TEST(FixtureSpecDeathTest, AColourWheelNumberBeyondTwoStopsTheProgram) {
  FakeFixtureSpec spec = makeSpec();
  EXPECT_DEATH(spec.colorWheelSpec(3), "Unexpected wheel index 3!");
}

TEST(FixtureSpec, SegmentCountsAndColourWheelsByNumber) {
  FakeFixtureSpec spec = makeSpec();
  EXPECT_EQ(spec.numberOfBeams(), 8);
  EXPECT_EQ(spec.numberOfSegments(), 3u);

  EXPECT_EQ(spec.colorWheelSpec(0), nullptr);
  ASSERT_NE(spec.colorWheelSpec(1), nullptr);
  EXPECT_EQ(spec.colorWheelSpec(1), spec.colorWheel1());
  EXPECT_EQ(spec.colorWheelSpec(1)->feature(), Feature::colorWheel1);
}

}  // namespace fixture_spec_tests
}  // namespace tarnovel
