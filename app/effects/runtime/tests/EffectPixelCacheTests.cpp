#include "app/effects/runtime/EffectPixelCache.h"
#include "app/effects/runtime/tests/EffectTestStage.h"

#include "FixtureSpecs/DMXFixtureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::effect_test;
namespace Files = BuiltInFixtureProfiles;

namespace effect_pixel_cache_tests {

// Five PARs on one row, two of them sharing a column, and a pixel bar with
// a colour per pixel.
class PixelCache : public ::testing::Test {
 protected:
  void SetUp() override {
    project.patch(
        {test::newDMXFixture(Files::kRGBPAR, "PAR 1", 0), test::newDMXFixture(Files::kRGBPAR, "PAR 2", 10),
         test::newDMXFixture(Files::kRGBPAR, "PAR 3", 20), test::newDMXFixture(Files::kRGBPAR, "PAR 4", 30),
         test::newDMXFixture(Files::kRGBPAR, "PAR 5", 40),
         test::newDMXFixture(Files::kPixelBar, "Bar", 50, 1)});
    const double xs[] = {0, 1, 1, 2, 3};
    for (int i = 0; i < 5; ++i) project.place("PAR " + std::to_string(i + 1), {xs[i], 0});
    std::vector<platform::Point> beams;
    for (int b = 0; b < 8; ++b) beams.push_back({10.0 + b, 5});
    project.place("Bar", {13.5, 5}, beams);
  }

  OrderedEffectPixels pixels(const std::vector<std::string>& names, ZQPixelOrderGranularity granularity) {
    PixelOrder order(ZQPixelOrderType::leftToRight, 1, 0, ZQPixelOrderOptions::none, std::nullopt, 0);
    return orderedEffectPixels(order, project.allOf(names), *project.document, Feature::color, granularity);
  }
  const FixtureSpec& spec(const std::string& name) { return *project.fixture(name)->spec(); }

  EffectProject project;
};

TEST_F(PixelCache, FixtureGranularityCountsPositionsAndReadsZeroForTheUnknown) {
  auto ordered = pixels({"PAR 1", "PAR 2", "PAR 3", "PAR 4", "PAR 5"}, ZQPixelOrderGranularity::fixture);
  // PAR 5 is left out of the specs: its location list ends before it.
  std::vector<std::shared_ptr<const FixtureSpec>> specs(project.specs.specs.begin(),
                                                        project.specs.specs.begin() + 4);
  auto cache = EffectPixelCache::build(ordered, specs, ZQPixelOrderGranularity::fixture);
  EXPECT_EQ(cache.granularity(), ZQPixelOrderGranularity::fixture);
  EXPECT_EQ(cache.pixelCount(), 4);  // positions, not pixels
  const std::pair<const char*, double> expected[] = {{"PAR 1", 0}, {"PAR 2", 1}, {"PAR 3", 1},
                                                     {"PAR 4", 2}, {"PAR 5", 0}, {"Bar", 0}};
  for (auto [name, location] : expected) EXPECT_EQ(cache.pixelLocation(spec(name), 5), location) << name;
  // A spec of another session with a larger index, and a fixture whose spec is gone.
  auto dmx = std::dynamic_pointer_cast<DMXFixture>(project.fixture("PAR 2"));
  auto stranger = DMXFixtureSpec::make(dmx, 99, 1);
  EXPECT_EQ(cache.pixelLocation(*stranger, 0), 0);
  project.fixture("PAR 4")->setSpec(nullptr);
  auto rebuilt = EffectPixelCache::build(ordered, specs, ZQPixelOrderGranularity::fixture);
  EXPECT_EQ(rebuilt.pixelLocation(*project.specs.specs[3], 0), 0);
}

TEST_F(PixelCache, SegmentGranularityLooksUpEachBeamGroup) {
  auto ordered = pixels({"PAR 5", "Bar"}, ZQPixelOrderGranularity::segment);
  auto cache = EffectPixelCache::build(ordered, project.specs.specs, ZQPixelOrderGranularity::segment);
  EXPECT_EQ(cache.pixelCount(), 9);
  EXPECT_EQ(cache.pixelLocation(spec("PAR 5"), 0), 0);
  for (std::uint16_t group = 0; group < 8; ++group)
    EXPECT_EQ(cache.pixelLocation(spec("Bar"), group), group + 1);
  EXPECT_EQ(cache.pixelLocation(spec("Bar"), 8), 0) << "past the beams";
  EXPECT_EQ(cache.pixelLocation(spec("PAR 5"), 1), 0);
  EXPECT_EQ(cache.pixelLocation(spec("PAR 1"), 0), 0) << "in no pixel";
  // Whole-fixture pixels have no group: a segment cache skips them.
  auto whole = EffectPixelCache::build(pixels({"PAR 5", "Bar"}, ZQPixelOrderGranularity::fixture),
                                       project.specs.specs, ZQPixelOrderGranularity::segment);
  EXPECT_EQ(whole.pixelLocation(spec("Bar"), 0), 0);
  EXPECT_EQ(whole.pixelLocation(spec("PAR 5"), 0), 0);
  // Fractional and negative positions pass through.
  OrderedEffectPixels moved;
  for (const auto& [position, group] : ordered) moved[position * -0.5] = group;
  auto shifted = EffectPixelCache::build(moved, project.specs.specs, ZQPixelOrderGranularity::segment);
  EXPECT_EQ(shifted.pixelLocation(spec("Bar"), 3), -2);
}

}  // namespace effect_pixel_cache_tests
