#include "TarnovelBase/FixtureType.h"

#include "platform/coding/Coding.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tarnovel;

namespace {

ZQFixtureType code(std::int64_t raw) {
  return static_cast<ZQFixtureType>(raw);
}

}  // namespace

// One row per code: the traits table as the stage plan and editors read it.
TEST(FixtureType, TraitsTable) {
  struct Row {
    std::int64_t code;
    std::string_view nameKey;
    std::int64_t shape;
    bool pixelGrid, strip, array, hasBeams, panTilt, nonPixelBeams, bar, beamOptics;
    std::int64_t defaultBeamType;
  };
  const Row rows[] = {
      {0, "FixtureType-Unknown", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {1, "FixtureType-PAR", 1, 0, 0, 0, 1, 0, 1, 0, 1, 0},
      {2, "FixtureType-MovingHead", 1, 0, 0, 0, 1, 1, 1, 0, 1, 0},
      {3, "FixtureType-Scanner", 1, 0, 0, 0, 1, 1, 1, 0, 1, 2},
      {4, "FixtureType-Roller", 1, 0, 0, 0, 1, 1, 1, 0, 1, 0},
      {5, "FixtureType-LightBulb", 1, 0, 0, 0, 1, 0, 1, 0, 0, 1},
      {6, "FixtureType-Laser", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {7, "FixtureType-Blinder", 2, 0, 0, 0, 1, 0, 1, 0, 1, 1},
      {8, "FixtureType-Strobe", 2, 0, 0, 0, 1, 0, 1, 0, 1, 1},
      {9, "FixtureType-Panel", 2, 0, 0, 0, 1, 0, 1, 0, 1, 1},
      {10, "FixtureType-Unknown", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {11, "FixtureType-LEDStrip", 3, 1, 1, 0, 1, 0, 0, 0, 0, 0},
      {12, "FixtureType-LEDMatrix", 2, 1, 0, 0, 1, 0, 0, 0, 0, 0},
      {15, "FixtureType-LEDBar", 2, 0, 0, 0, 1, 0, 1, 1, 1, 1},
      {41, "FixtureType-PARArray", 1, 0, 0, 1, 1, 0, 1, 0, 1, 0},
      {42, "FixtureType-MovingHeadArray", 1, 0, 0, 1, 1, 1, 1, 0, 1, 0},
      {70, "FixtureType-FogMachine", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {-1, "FixtureType-Unknown", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {999, "FixtureType-Unknown", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    ZQFixtureType type = code(row.code);
    EXPECT_EQ(nameKey(type), row.nameKey);
    EXPECT_EQ(stageItemShape(type), row.shape);
    EXPECT_EQ(isPixelGrid(type), row.pixelGrid);
    EXPECT_EQ(isStrip(type), row.strip);
    EXPECT_EQ(isArray(type), row.array);
    EXPECT_EQ(hasBeams(type), row.hasBeams);
    EXPECT_EQ(hasPanTilt(type), row.panTilt);
    EXPECT_EQ(hasNonPixelBeams(type), row.nonPixelBeams);
    EXPECT_EQ(isBar(type), row.bar);
    EXPECT_EQ(hasBeamOptics(type), row.beamOptics);
    const ZQFixtureTypeTraits& t = ZQFixtureTypeTraitsForType(row.code);
    // The beam type and spread are shown exactly for the types with beam optics.
    EXPECT_EQ(t.showsBeamType, row.beamOptics);
    EXPECT_EQ(t.showsBeamSpread, row.beamOptics);
    EXPECT_EQ(defaultBeamType(type), row.defaultBeamType);
    EXPECT_EQ(isPixelType(type), row.code == 11 || row.code == 12 || row.code == 15);
    EXPECT_EQ(ZQFixtureTypeIsStrobeOrPanel(row.code), row.code == 8 || row.code == 9);
  }
}

TEST(FixtureType, AllCasesOrderLeavesOutTheRoller) {
  std::vector<std::int64_t> raws;
  for (ZQFixtureType type : kAllFixtureTypes) raws.push_back(static_cast<std::int64_t>(type));
  EXPECT_EQ(raws, (std::vector<std::int64_t>{5, 1, 2, 3, 15, 11, 12, 9, 7, 8, 41, 42, 6, 70, 0}));
  EXPECT_EQ(std::ranges::count(kAllFixtureTypes, ZQFixtureType::roller), 0);
  EXPECT_EQ(nameKey(ZQFixtureType::roller), "FixtureType-Roller");
}

TEST(FixtureType, LayoutCodesAndPixelGrids) {
  for (std::int64_t layout = 0; layout <= 7; ++layout) {
    bool inStripRange = layout >= 2 && layout <= 5;
    EXPECT_EQ(allowsLayoutCode(ZQFixtureType::LEDStrip, layout), inStripRange) << layout;
    EXPECT_EQ(allowsLayoutCode(ZQFixtureType::LEDMatrix, layout), inStripRange) << layout;
    EXPECT_TRUE(allowsLayoutCode(ZQFixtureType::LEDBar, layout));
    EXPECT_FALSE(allowsLayoutCode(ZQFixtureType::PAR, layout));
  }
  EXPECT_EQ(defaultPixelGrid(ZQFixtureType::LEDStrip), (PixelGridSize{8, 1}));
  EXPECT_EQ(defaultPixelGrid(ZQFixtureType::LEDMatrix), (PixelGridSize{5, 5}));
  EXPECT_EQ(defaultPixelGrid(ZQFixtureType::LEDBar), (PixelGridSize{1, 1}));
  EXPECT_EQ(defaultPixelGrid(code(10)), (PixelGridSize{1, 1}));
}

TEST(FixtureType, HueArchetypes) {
  const std::pair<std::string_view, ZQFixtureType> cases[] = {
      {"hue_play", ZQFixtureType::LEDBar},
      {"hue_play_wallwasher", ZQFixtureType::PAR},
      {"wall_washer", ZQFixtureType::LEDBar},
      {"wall_spot", ZQFixtureType::PAR},
      {"bollard", ZQFixtureType::PAR},
      {"vintage_candle_bulb", ZQFixtureType::lightBulb},
      {"classic_bulb", ZQFixtureType::lightBulb},
      {"string_permanent", ZQFixtureType::LEDStrip},
      {"hue_lightstrip_tv", ZQFixtureType::LEDStrip},
      {"ceiling_horizontal", ZQFixtureType::LEDBar},
      {"plug", ZQFixtureType::unknown},
      {"unknown_archetype", ZQFixtureType::unknown},
      {"Hue_Play", ZQFixtureType::unknown},
      {"CLASSIC_BULB", ZQFixtureType::unknown},
      {"hue_play ", ZQFixtureType::unknown},
      {"", ZQFixtureType::unknown},
  };
  for (const auto& [archetype, type] : cases) EXPECT_EQ(initFromHueArchetype(archetype), type) << archetype;
}

TEST(FixtureType, LocalizedNames) {
  EXPECT_EQ(localizedName(ZQFixtureType::movingHead), "Moving Head");
  EXPECT_EQ(localizedName(code(10)), localizedName(ZQFixtureType::unknown));
  EXPECT_EQ(localizedName(ZQBeamShape::round), "Round");
  EXPECT_EQ(localizedName(ZQBeamShape::flat), "Flat");
  EXPECT_EQ(localizedName(static_cast<ZQBeamShape>(2)), "");
  EXPECT_EQ(localizedName(ZQBeamType::spot), "Spot");
  EXPECT_EQ(localizedName(ZQBeamType::beam), "Beam");
  EXPECT_EQ(localizedName(static_cast<ZQBeamType>(7)), "");
  EXPECT_EQ(ZQDefaultBeamTypeForFixtureType(ZQFixtureType::scanner), ZQBeamType::beam);
  EXPECT_EQ(ZQDefaultBeamTypeForFixtureType(ZQFixtureType::panel), ZQBeamType::wash);
  EXPECT_EQ(ZQDefaultBeamTypeForFixtureType(ZQFixtureType::movingHead), ZQBeamType::spot);
  // Every type offered has a text of its own, not its key.
  for (ZQFixtureType type : kAllFixtureTypes) EXPECT_NE(localizedName(type), nameKey(type));
}

TEST(FixtureType, SerialisedFormIsTheIntegerCode) {
  auto tree = platform::encodeToValue(ZQFixtureType::movingHeadArray);
  ASSERT_TRUE(tree);
  EXPECT_EQ(*tree, platform::CodingValue(std::int64_t{42}));
  EXPECT_EQ(platform::decodeFromJSON<ZQFixtureType>("70"), ZQFixtureType::fogMachine);
  // Unassigned codes are kept as stored and behave as unknown.
  auto unassigned = platform::decodeFromJSON<ZQFixtureType>("10");
  ASSERT_TRUE(unassigned);
  EXPECT_EQ(static_cast<std::int64_t>(*unassigned), 10);
  EXPECT_EQ(stageItemShape(*unassigned), 0);
  EXPECT_FALSE(platform::decodeFromJSON<ZQFixtureType>(R"("PAR")"));

  auto data = platform::encodeToPropertyList(std::vector<ZQBeamShape>{ZQBeamShape::flat, ZQBeamShape::round});
  ASSERT_TRUE(data);
  EXPECT_EQ(platform::decodeFromPropertyList<std::vector<ZQBeamShape>>(*data),
            (std::vector<ZQBeamShape>{ZQBeamShape::flat, ZQBeamShape::round}));
  EXPECT_EQ(platform::decodeFromJSON<ZQBeamShape>("1"), ZQBeamShape::flat);
}
