#include "BeamLayouts/BeamLayoutFactory.h"
#include "BeamLayouts/BeamsConfiguration.h"
#include "BeamLayouts/tests/support/BeamLayoutTestSupport.h"

#include "platform/coding/Coding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

using namespace tarnovel;
using namespace tarnovel::test;
using Region = BeamsConfiguration::AdditionalBeamsRegion;
using Type = ZQFixtureType;

namespace {

const std::string kInitialName = "Additional Beams";

BeamsConfiguration fourByFourWithExtras() {
  return BeamsConfiguration(GridBeamLayout(GridBeamLayout::fullGridLocations(4, 4)),
                            {{"Strobe", 4}, {"Flower", 1}});
}

}  // namespace

TEST(BeamsConfiguration, CountsAndRegions) {
  BeamsConfiguration configuration = fourByFourWithExtras();
  EXPECT_EQ(configuration.numberOfBeams(), 21);
  EXPECT_EQ(configuration.numberOfBeamsAsUInt16(), 21);
  EXPECT_EQ(configuration.numberOfMainBeams(), 16);
  EXPECT_EQ(configuration.numberOfMainBeamsAsUInt16(), 16);

  auto regions = configuration.beamLayoutRegions();
  ASSERT_EQ(regions.size(), 4u + 4u + 2u);
  EXPECT_EQ(regions[8], (BeamLayoutRegion{"Strobe", beamRange(16, 19), true}));
  EXPECT_EQ(regions[9], (BeamLayoutRegion{"Flower", beams({20}), true}));
  EXPECT_EQ(configuration.beamIndexesOfRegion(0), beamRange(0, 3));
  EXPECT_EQ(configuration.beamIndexesOfRegion(8), beamRange(16, 19));
  EXPECT_EQ(configuration.beamIndexesOfRegion(9), beams({20}));
  EXPECT_EQ(configuration.beamRangeOfAdditionalRegion(0), (ClosedBeamIndexRange{16, 19}));
  EXPECT_EQ(configuration.beamRangeOfAdditionalRegion(1), (ClosedBeamIndexRange{20, 20}));

  EXPECT_TRUE(expectReported([&] { return configuration.beamIndexesOfRegion(10); }).isEmpty());
  EXPECT_EQ(expectReported([&] { return configuration.beamRangeOfAdditionalRegion(2); }), std::nullopt);

  // A region without beams holds none and has no range; the next one follows on.
  BeamsConfiguration withEmpty(SingleBeamLayout(), {{"Empty", 0}, {"Tube", 2}});
  EXPECT_EQ(withEmpty.beamLayoutRegions()[0], (BeamLayoutRegion{"Empty", BeamIndexSet(), true}));
  EXPECT_EQ(withEmpty.beamIndexesOfRegion(1), beams({1, 2}));
  EXPECT_EQ(expectReported([&] { return withEmpty.beamRangeOfAdditionalRegion(0); }), std::nullopt);

  EXPECT_EQ((Region{"Strobe", 4}.description()), "Strobe (4)");
  EXPECT_EQ(Region::minNumberOfBeams, 1);
  EXPECT_EQ(Region::maxNumberOfBeams, 512);
}

TEST(BeamsConfiguration, TotalsBeyondBeamIndexes) {
  BeamsConfiguration big(UndefinedBeamLayout(256), std::vector<Region>(200, Region{"Pixels", 512}));
  EXPECT_EQ(big.numberOfBeams(), 256 + 200 * 512);
  EXPECT_EQ(expectReported([&] { return big.numberOfBeamsAsUInt16(); }), 65535);
  // Regions past the last beam index are empty rather than wrapped around.
  auto regions = big.beamLayoutRegions();
  EXPECT_TRUE(regions.back().beamIndexes.isEmpty());
  EXPECT_EQ(expectReported([&] { return big.beamRangeOfAdditionalRegion(199); }), std::nullopt);

  BeamsConfiguration huge(UndefinedBeamLayout(1),
                          {{"A", std::numeric_limits<std::int64_t>::max()}, {"B", 5}});
  EXPECT_EQ(huge.numberOfBeams(), std::numeric_limits<std::int64_t>::max());  // held, not overflowed
}

TEST(BeamsConfiguration, EqualityAndHash) {
  EXPECT_EQ(fourByFourWithExtras(), fourByFourWithExtras());
  BeamsConfiguration reordered(GridBeamLayout(GridBeamLayout::fullGridLocations(4, 4)),
                               {{"Flower", 1}, {"Strobe", 4}});
  EXPECT_NE(fourByFourWithExtras(), reordered);
  EXPECT_NE(BeamsConfiguration(StripBeamLayout(4)), BeamsConfiguration(ArrayBeamLayout(4)));
  std::unordered_set<BeamsConfiguration> set{fourByFourWithExtras(), fourByFourWithExtras(), reordered};
  EXPECT_EQ(set.size(), 2u);
}

TEST(BeamsConfiguration, InitialConfigurations) {
  auto laser = BeamsConfiguration::initialBeamsConfiguration(Type::laser, 5);
  EXPECT_EQ(laser, BeamsConfiguration(NoBeamLayout(), {{kInitialName, 1}}));
  EXPECT_EQ(BeamsConfiguration::initialBeamsConfiguration(Type::PAR, 1),
            BeamsConfiguration(SingleBeamLayout(kRound)));
  EXPECT_EQ(BeamsConfiguration::initialBeamsConfiguration(Type::strobe, 1),
            BeamsConfiguration(SingleBeamLayout(kFlat)));
  EXPECT_EQ(BeamsConfiguration::initialBeamsConfiguration(Type::LEDBar, 8),
            BeamsConfiguration(StripBeamLayout(8)));
  EXPECT_EQ(BeamsConfiguration::initialBeamsConfiguration(static_cast<Type>(99), 3),
            BeamsConfiguration(NoBeamLayout(), {{kInitialName, 1}}));
}

TEST(BeamsConfiguration, FromLegacyPoints) {
  using P = platform::Point;
  struct Case {
    const char* what;
    std::vector<P> points;
    Type type;
    BeamsConfiguration expected;
  };
  const Case cases[] = {
      {"blinder points are rounded cells",
       {{0.4, 0.6}, {1.5, 0.5}, {-0.5, 0}},
       Type::blinder,
       BeamsConfiguration(GridBeamLayout(cells({{-1, 0}, {0, 1}, {2, 1}})))},
      {"one point", {{3, 4}}, Type::strobe, BeamsConfiguration(SingleBeamLayout(kRound))},
      {"no points", {}, Type::LEDBar, BeamsConfiguration(SingleBeamLayout(kRound))},
      {"retired type, one row",
       {{0, 0}, {1, 0}, {2, 0}},
       static_cast<Type>(10),
       BeamsConfiguration(StripBeamLayout(3))},
      {"retired type, one column",
       {{0, 0}, {0, 1}},
       static_cast<Type>(10),
       BeamsConfiguration(StripBeamLayout(2))},
      {"retired type, matrix",
       {{0, 0}, {1, 1}},
       static_cast<Type>(10),
       BeamsConfiguration(GridBeamLayout(cells({{0, 0}, {1, 1}})))},
      {"LED strip", {{0, 0}, {5, 5}, {9, 9}}, Type::LEDStrip, BeamsConfiguration(StripBeamLayout(3))},
      {"array of one", {{0, 0}}, Type::PARArray, BeamsConfiguration(ArrayBeamLayout(1))},
      {"array of none", {}, Type::movingHeadArray, BeamsConfiguration(ArrayBeamLayout(1))},
      {"array", {{0, 0}, {1, 0}, {2, 0}}, Type::movingHeadArray, BeamsConfiguration(ArrayBeamLayout(3))},
      {"moving head",
       {{0, 0}, {1, 0}, {2, 0}},
       Type::movingHead,
       BeamsConfiguration(SingleBeamLayout(kRound), {{kInitialName, 2}})},
      {"fog machine",
       {{0, 0}, {1, 0}},
       Type::fogMachine,
       BeamsConfiguration(NoBeamLayout(), {{kInitialName, 1}})},
      {"laser",
       {{0, 0}, {1, 0}, {2, 0}},
       Type::laser,
       BeamsConfiguration(NoBeamLayout(), {{kInitialName, 3}})},
      {"light bulb stays undefined",
       {{0, 0}, {1, 0}, {2, 0}},
       Type::lightBulb,
       BeamsConfiguration(UndefinedBeamLayout(3))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BeamsConfiguration::beamsConfigurationFromPoints(c.points, c.type), c.expected);
  }

  platform::LogCapture capture;
  BeamsConfiguration::beamsConfigurationFromPoints({{0, 0}, {1, 0}, {2, 0}}, Type::lightBulb);
  EXPECT_TRUE(capture.contains("ERROR: Encountered UndefinedBeamLayout for unexpected fixture type 5!"));

  // Old files may hold anything: points that are no cells are left out, and said so.
  capture.clear();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto damaged =
      BeamsConfiguration::beamsConfigurationFromPoints({{nan, 0}, {1, 0}, {1e300, 2}, {3, 0}}, Type::panel);
  EXPECT_EQ(damaged, BeamsConfiguration(GridBeamLayout(cells({{1, 0}, {3, 0}}))));
  EXPECT_TRUE(capture.contains("Left out 2 legacy beam positions"));
  auto nothingLeft = BeamsConfiguration::beamsConfigurationFromPoints({{nan, nan}, {-1e20, 0}}, Type::panel);
  EXPECT_EQ(nothingLeft, BeamsConfiguration(GridBeamLayout(cells({{0, 0}}))));
}

TEST(BeamsConfiguration, MigratingUndefinedLayouts) {
  platform::LogCapture capture;
  BeamsConfiguration array(UndefinedBeamLayout(6), {{"Extra", 2}});
  array.migrateUndefinedBeamLayout(Type::PARArray);
  EXPECT_EQ(array, BeamsConfiguration(ArrayBeamLayout(6), {{"Extra", 2}}));
  EXPECT_TRUE(capture.contains("Migration: UndefinedBeamLayout to ArrayBeamLayout."));

  BeamsConfiguration single(SingleBeamLayout(kFlat), {{"Extra", 2}});
  single.migrateUndefinedBeamLayout(Type::unknown);
  EXPECT_EQ(single, BeamsConfiguration(NoBeamLayout(), {{kInitialName, 3}}));

  BeamsConfiguration par(UndefinedBeamLayout(1));
  par.migrateUndefinedBeamLayout(Type::PAR);
  EXPECT_EQ(par, BeamsConfiguration(SingleBeamLayout(kRound)));

  BeamsConfiguration strobe(UndefinedBeamLayout(4), {{"Extra", 2}});
  strobe.migrateUndefinedBeamLayout(Type::strobe);
  EXPECT_EQ(strobe, BeamsConfiguration(SingleBeamLayout(kRound), {{kInitialName, 5}}));

  // Layouts that are not undefined stay.
  BeamsConfiguration grid(GridBeamLayout(GridBeamLayout::fullGridLocations(2, 2)));
  grid.migrateUndefinedBeamLayout(Type::PAR);
  EXPECT_EQ(grid, BeamsConfiguration(GridBeamLayout(GridBeamLayout::fullGridLocations(2, 2))));
}

TEST(BeamsConfiguration, Repairs) {
  struct Case {
    const char* what;
    BeamsConfiguration start;
    Type type;
    BeamsConfiguration expected;
  };
  const Case cases[] = {
      {"long strip", BeamsConfiguration(StripBeamLayout(300)), Type::LEDStrip,
       BeamsConfiguration(StripBeamLayout(256))},
      {"round strip within limits", BeamsConfiguration(StripBeamLayout(40)), Type::LEDBar,
       BeamsConfiguration(StripBeamLayout(40))},
      {"flat strip", BeamsConfiguration(StripBeamLayout(40, kFlat)), Type::LEDBar,
       BeamsConfiguration(StripBeamLayout(64))},
      {"grid too large", BeamsConfiguration(GridBeamLayout(GridBeamLayout::fullGridLocations(5, 5))),
       Type::PAR, BeamsConfiguration(GridBeamLayout(GridBeamLayout::fullGridLocations(4, 4)))},
      {"grid too large keeps the beam count",
       BeamsConfiguration(GridBeamLayout(cells({{0, 0}, {20, 0}}), kFlat)), Type::strobe,
       BeamsConfiguration(GridBeamLayout(cells({{0, 0}, {1, 0}}), kFlat))},
      {"flat grid of a PAR",
       BeamsConfiguration(GridBeamLayout(GridBeamLayout::fullGridLocations(2, 2), kFlat)), Type::PAR,
       BeamsConfiguration(GridBeamLayout(GridBeamLayout::fullGridLocations(2, 2)))},
      {"flat grid of a strobe", BeamsConfiguration(GridBeamLayout(cells({{3, 3}, {5, 7}}), kFlat)),
       Type::strobe, BeamsConfiguration(GridBeamLayout(cells({{3, 3}, {5, 7}}), kFlat))},
      {"rings on a blinder", BeamsConfiguration(rings({1, 6, 12, 0}, kFlat), {{"Extra", 1}}), Type::blinder,
       BeamsConfiguration(BeamLayoutFactory::defaultBeamLayout(Type::blinder, 19, kFlat), {{"Extra", 1}})},
      {"undefined on an LED bar", BeamsConfiguration(UndefinedBeamLayout(30)), Type::LEDBar,
       BeamsConfiguration(StripBeamLayout(30))},
      {"grid on a light bulb", BeamsConfiguration(GridBeamLayout({}, kFlat)), Type::lightBulb,
       BeamsConfiguration(SingleBeamLayout(kFlat))},
      {"no beams at all", BeamsConfiguration(NoBeamLayout()), Type::laser,
       BeamsConfiguration(NoBeamLayout(), {{kInitialName, 1}})},
      {"regions of no beams", BeamsConfiguration(NoBeamLayout(), {{"Empty", 0}}), Type::fogMachine,
       BeamsConfiguration(NoBeamLayout(), {{kInitialName, 1}})},
      {"single beam of a laser", BeamsConfiguration(SingleBeamLayout()), Type::laser,
       BeamsConfiguration(NoBeamLayout(), {{kInitialName, 1}})},
      {"supported kind stays", BeamsConfiguration(hexagons({6, 12, 0, 0}, kFlat)), Type::movingHead,
       BeamsConfiguration(hexagons({6, 12, 0, 0}, kFlat))},
      {"other type codes keep their layout", BeamsConfiguration(GridBeamLayout(cells({{0, 0}, {1, 0}}))),
       static_cast<Type>(10), BeamsConfiguration(GridBeamLayout(cells({{0, 0}, {1, 0}})))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BeamsConfiguration repaired = c.start;
    repaired.fixBeamLayout(c.type);
    EXPECT_EQ(repaired, c.expected);
    EXPECT_GE(repaired.numberOfBeams(), 1);
  }
}

TEST(BeamsConfiguration, RegionCoding) {
  std::vector<Region> regions{{"Strobe", 4}, {"Flower", 1}};
  auto tree = platform::encodeToValue(regions);
  ASSERT_TRUE(tree);
  EXPECT_EQ(*tree,
            *platform::readJSON(
                R"([{"name": "Strobe", "numberOfBeams": 4}, {"name": "Flower", "numberOfBeams": 1}])"));
  auto back = platform::decodeFromValue<std::vector<Region>>(*tree);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, regions);

  for (const char* damaged :
       {R"([{"name": "A", "numberOfBeams": -1}])", R"([{"name": "A", "numberOfBeams": 65536}])",
        R"([{"numberOfBeams": 1}])", R"([{"name": 3, "numberOfBeams": 1}])"}) {
    SCOPED_TRACE(damaged);
    EXPECT_FALSE(platform::decodeFromJSON<std::vector<Region>>(damaged));
  }
}
