#include "BeamLayouts/AnyBeamLayout.h"
#include "BeamLayouts/BeamLayoutFactory.h"
#include "BeamLayouts/tests/support/BeamLayoutTestSupport.h"

#include "platform/coding/Coding.h"
#include "platform/coding/tests/support/CodingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <unordered_set>

using namespace tarnovel;
using namespace tarnovel::test;
using platform::CodingErrorKind;
using platform::CodingValue;

namespace {

using Kind = BeamLayoutKind;
using Type = ZQFixtureType;

using tarnovel::test::json;

// One layout of every kind, each with non-default fields.
std::vector<AnyBeamLayout> layoutsOfEveryKind() {
  return {
      SingleBeamLayout(kFlat),
      StripBeamLayout(12, kFlat),
      GridBeamLayout(cells({{0, 0}, {2, 0}, {1, 3}}), kFlat),
      RowsBeamLayout({{2, 8}, {1, 3}}, kFlat),
      rings({1, 8, 16, 0}, kFlat),
      hexagons({1, 6, 12, 0}),
      CoronaBeamLayout(10, kFlat),
      ArrayBeamLayout(5),
      NoBeamLayout(),
      UndefinedBeamLayout(7),
  };
}

}  // namespace

// ---- The rules kept by initialisers and setters

TEST(BeamLayoutModel, GridLocationsAreUniqueAndRowMajor) {
  GridBeamLayout grid(cells({{2, 1}, {0, 0}, {2, 1}, {1, 0}}));
  EXPECT_EQ(grid.locations(), cells({{0, 0}, {1, 0}, {2, 1}}));
  EXPECT_EQ(grid.numberOfBeams(), 3);

  GridBeamLayout empty(std::vector<GridBeamLayout::Location>{});
  EXPECT_EQ(empty.locations(), cells({{0, 0}}));
  EXPECT_EQ(empty.numberOfBeams(), 1);

  grid.setLocations(cells({{5, 5}, {5, 5}, {-1, 5}}));
  EXPECT_EQ(grid.locations(), cells({{-1, 5}, {5, 5}}));

  EXPECT_EQ(GridBeamLayout::fullGridLocations(3, 2), cells({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
  EXPECT_TRUE(expectReported([] { return GridBeamLayout::fullGridLocations(0, 3); }).empty());

  EXPECT_EQ((GridBeamLayout::Location{3, -2}.description()), "(3, -2)");
  EXPECT_EQ(GridBeamLayout::Location::fromPoint({0.5, -0.5}), (GridBeamLayout::Location{1, -1}));
  EXPECT_EQ(GridBeamLayout::Location::fromPoint({0.49999999999999994, 2.4}),
            (GridBeamLayout::Location{0, 2}));
  EXPECT_EQ(GridBeamLayout::Location::fromPoint({std::nan(""), 0}), std::nullopt);
}

TEST(BeamLayoutModel, RingSettersClampRoundAndKeepABeam) {
  struct Case {
    const char* what;
    bool hexagonal;
    SegmentsByRing start;
    std::int64_t count;
    std::int64_t ring;
    SegmentsByRing expected;
  };
  const Case cases[] = {
      {"hexagons 39 rounds up", true, {1, 0, 0, 0}, 39, 1, {1, 42, 0, 0}},
      {"hexagons 40 rounds up", true, {1, 0, 0, 0}, 40, 1, {1, 42, 0, 0}},
      {"hexagons 2 rounds down", true, {1, 6, 0, 0}, 2, 1, {1, 0, 0, 0}},
      {"hexagons centre of one", true, {6, 6, 0, 0}, 1, 0, {1, 6, 0, 0}},
      {"hexagons centre of three", true, {1, 6, 0, 0}, 3, 0, {6, 6, 0, 0}},
      {"hexagons negative", true, {1, 6, 0, 0}, -8, 2, {1, 6, 0, 0}},
      {"rings clamp at 40", false, {1, 0, 0, 0}, 55, 1, {1, 40, 0, 0}},
      {"rings any count", false, {1, 0, 0, 0}, 7, 3, {1, 0, 0, 7}},
      {"rings negative", false, {1, 6, 0, 0}, -1, 1, {1, 0, 0, 0}},
      {"rings last beam stays", false, {0, 8, 0, 0}, 0, 1, {0, 8, 0, 0}},
      {"hexagons last beam stays", true, {0, 0, 12, 0}, 0, 2, {0, 0, 12, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.hexagonal) {
      HexagonsBeamLayout layout = hexagons(c.start);
      ASSERT_EQ(layout.segmentsByRing(), c.start);
      layout.setNumberOfSegments(c.count, c.ring);
      EXPECT_EQ(layout.segmentsByRing(), c.expected);
    } else {
      RingsBeamLayout layout = rings(c.start);
      ASSERT_EQ(layout.segmentsByRing(), c.start);
      layout.setNumberOfSegments(c.count, c.ring);
      EXPECT_EQ(layout.segmentsByRing(), c.expected);
    }
  }

  // A ring outside 0 ... 3 is refused without a change.
  RingsBeamLayout layout = rings({1, 6, 0, 0});
  expectReported([&] { layout.setNumberOfSegments(5, 4); });
  expectReported([&] { layout.setNumberOfSegments(5, -1); });
  EXPECT_EQ(layout.segmentsByRing(), (SegmentsByRing{1, 6, 0, 0}));
  EXPECT_EQ(expectReported([&] { return layout.segmentsOfRing(7); }), 0);
}

TEST(BeamLayoutModel, CountsAreClampedByInitialisersAndSetters) {
  CoronaBeamLayout corona(30);
  EXPECT_EQ(corona.numberOfCoronaBeams(), 24);
  EXPECT_EQ(corona.numberOfBeams(), 25);
  corona.setNumberOfCoronaBeams(-3);
  EXPECT_EQ(corona.numberOfBeams(), 1);

  StripBeamLayout strip(0);
  EXPECT_EQ(strip.length(), 1);
  strip.setLength(-4);
  EXPECT_EQ(strip.length(), 1);

  RowsBeamLayout rows(std::vector<RowsBeamLayout::Row>{});
  ASSERT_EQ(rows.rows().size(), 1u);
  EXPECT_EQ(rows.rows()[0], (RowsBeamLayout::Row{4, 4}));
  rows.setRows({});
  EXPECT_EQ(rows.numberOfBeams(), 4);
}

TEST(BeamLayoutModel, RingAndRowBookkeeping) {
  HexagonsBeamLayout hex = hexagons({0, 6, 0, 18});
  EXPECT_EQ(hex.ringAndOffsetOfBeam(8), (RingAndOffset{3, 2}));
  EXPECT_EQ(hex.ringAndOffsetOfBeam(24), std::nullopt);
  EXPECT_EQ(hex.beamRangeOfRing(3), (BeamIndexRange{6, 24}));
  EXPECT_EQ(hex.numberOfRingsInUse(), 4);
  EXPECT_EQ(hex.compactSegmentCounts(), (std::vector<std::int64_t>{0, 6, 18}));
  EXPECT_EQ(hex.compactRingIndex(3), 2);
  EXPECT_EQ(hexagons({1, 0, 0, 0}).numberOfRingsInUse(), 1);

  RowsBeamLayout rows({{1, 4}, {2, 0}, {2, 2}});
  EXPECT_EQ(rows.rowAndPositionOfBeam(5), (RowsBeamLayout::RowAndPosition{2, 1}));
  EXPECT_EQ(rows.beamIndexAt(2, 1), BeamIndex(5));
  EXPECT_EQ(rows.beamRangeOfRow(1), (BeamIndexRange{4, 4}));
  // Beyond the layout: reported, no answer.
  platform::LogCapture capture;
  EXPECT_EQ(rows.rowAndPositionOfBeam(6), std::nullopt);
  EXPECT_TRUE(capture.contains("Invalid beam index 6!"));
  EXPECT_EQ(expectReported([&] { return rows.beamIndexAt(1, 0); }), std::nullopt);
  EXPECT_EQ(expectReported([&] { return rows.beamRangeOfRow(3); }), BeamIndexRange{});
}

// ---- Regions

TEST(BeamLayoutModel, Regions) {
  auto region = [](std::string name, BeamIndexSet set, bool selectable = true) {
    return BeamLayoutRegion{std::move(name), std::move(set), selectable};
  };
  struct Case {
    const char* what;
    AnyBeamLayout layout;
    std::vector<BeamLayoutRegion> expected;
  };
  const Case cases[] = {
      {"full grid 3 x 2",
       GridBeamLayout(GridBeamLayout::fullGridLocations(3, 2)),
       {region("Row 1", beamRange(0, 2), false), region("Row 2", beamRange(3, 5), false),
        region("Column 1", beams({0, 3}), false), region("Column 2", beams({1, 4}), false),
        region("Column 3", beams({2, 5}), false)}},
      {"grid with a missing corner", GridBeamLayout(cells({{0, 0}, {1, 0}, {0, 1}})), {}},
      {"grid of one row", GridBeamLayout(GridBeamLayout::fullGridLocations(4, 1)), {}},
      {"three equal rows",
       RowsBeamLayout({{2, 4}, {2, 4}, {2, 4}}),
       {region("Top Row", beamRange(0, 3)), region("Middle Row", beamRange(4, 7)),
        region("Bottom Row", beamRange(8, 11)), region("Outer Rows", beams({0, 1, 2, 3, 8, 9, 10, 11}))}},
      {"five equal rows",
       RowsBeamLayout({{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}),
       {region("Top Row", beams({0})), region("Row 2", beams({1})), region("Middle Row", beams({2})),
        region("Row 4", beams({3})), region("Bottom Row", beams({4})), region("Inner Rows", beams({1, 2, 3})),
        region("Outer Rows", beams({0, 4})), region("Outer Rows", beams({0, 1, 3, 4}))}},
      {"rows of differing heights",
       RowsBeamLayout({{2, 4}, {1, 1}, {2, 4}, {3, 2}}),
       {region("Top Row", beamRange(0, 3)), region("Row 2", beams({4})), region("Row 3", beamRange(5, 8)),
        region("Bottom Row", beamRange(9, 10))}},
      {"one row", RowsBeamLayout({{1, 3}}), {region("Top Row", beamRange(0, 2))}},
      {"rings with a centre beam",
       rings({1, 6, 12, 0}),
       {region("Center Beam", beams({0})), region("Middle Ring", beamRange(1, 6)),
        region("Outer Ring", beamRange(7, 18))}},
      {"hexagons without a centre beam",
       hexagons({6, 12, 18, 0}),
       {region("Inner Ring", beamRange(0, 5)), region("Middle Ring", beamRange(6, 17)),
        region("Outer Ring", beamRange(18, 35))}},
      {"four rings",
       rings({1, 6, 12, 18}),
       {region("Center Beam", beams({0})), region("Ring 2", beamRange(1, 6)),
        region("Ring 3", beamRange(7, 18)), region("Outer Ring", beamRange(19, 36))}},
      {"rings with a gap", rings({0, 8, 0, 0}), {region("Outer Ring", beamRange(0, 7))}},
      {"corona",
       CoronaBeamLayout(8),
       {region("Center Beam", beams({0})), region("Outer Ring", beamRange(1, 8))}},
      {"corona without corona beams",
       CoronaBeamLayout(0),
       {region("Center Beam", beams({0})), region("Outer Ring", BeamIndexSet())}},
      {"strip", StripBeamLayout(8), {}},
      {"undefined", UndefinedBeamLayout(8), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(regions(c.layout), c.expected);
  }
}

// ---- Selection by dragging

TEST(BeamLayoutModel, DragSelection) {
  struct Case {
    const char* what;
    AnyBeamLayout layout;
    BeamIndex anchor;
    BeamIndex current;
    std::optional<BeamIndex> via;
    bool wraps;
    BeamIndexSet expected;
  };
  const RingsBeamLayout twelve = rings({1, 12, 0, 0});
  const Case cases[] = {
      {"shorter arc wraps", twelve, 2, 9, std::nullopt, false, beams({1, 2, 9, 10, 11, 12})},
      {"via beam picks the direct arc", twelve, 2, 9, BeamIndex(5), false, beamRange(2, 9)},
      {"via beam picks the wrapped arc", twelve, 9, 2, BeamIndex(11), false, beams({1, 2, 9, 10, 11, 12})},
      {"via beam at an end is ignored", twelve, 2, 9, BeamIndex(9), false, beams({1, 2, 9, 10, 11, 12})},
      {"via beam in another ring is ignored", twelve, 2, 9, BeamIndex(0), false,
       beams({1, 2, 9, 10, 11, 12})},
      {"a tie takes the direct arc", twelve, 3, 9, std::nullopt, false, beamRange(3, 9)},
      {"same beam", twelve, 4, 4, std::nullopt, false, beams({4})},
      {"across rings", rings({1, 6, 12, 18}), 3, 20, std::nullopt, false, beamRange(1, 36)},
      {"centre to ring 1", rings({1, 6, 12, 18}), 0, 2, std::nullopt, false, beamRange(0, 6)},
      {"hexagon ring", hexagons({6, 12, 0, 0}), 6, 16, std::nullopt, false, beams({6, 16, 17})},
      {"corona ring", CoronaBeamLayout(8), 1, 7, std::nullopt, false, beams({1, 7, 8})},
      {"corona centre to ring", CoronaBeamLayout(8), 0, 3, std::nullopt, false, beamRange(0, 8)},
      {"strip", StripBeamLayout(10), 7, 2, BeamIndex(9), false, beamRange(2, 7)},
      {"strip as a loop", StripBeamLayout(10), 1, 8, std::nullopt, true, beams({0, 1, 8, 9})},
      {"strip loop with via", StripBeamLayout(10), 1, 8, BeamIndex(4), true, beamRange(1, 8)},
      {"array", ArrayBeamLayout(6), 4, 1, std::nullopt, true, beamRange(1, 4)},
      {"undefined", UndefinedBeamLayout(6), 0, 5, std::nullopt, false, beamRange(0, 5)},
      {"single", SingleBeamLayout(), 0, 0, std::nullopt, false, beams({0})},
      {"grid rectangle", GridBeamLayout(GridBeamLayout::fullGridLocations(4, 3)), 9, 2, std::nullopt, false,
       beams({1, 2, 5, 6, 9, 10})},
      {"sparse grid", GridBeamLayout(cells({{0, 0}, {3, 0}, {1, 1}, {2, 2}})), 0, 3, std::nullopt, false,
       beams({0, 2, 3})},
      // Centres: row 0 cells at x 0.5 ... 3.5 (y 0.5), row 1 cells at x 1, 3 (y 2).
      {"rows by centres", RowsBeamLayout({{1, 4}, {2, 2}}), 1, 5, std::nullopt, false, beams({1, 2, 5})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(beamIndexesBetween(c.layout, c.anchor, c.current, c.via, c.wraps), c.expected);
  }
}

TEST(BeamLayoutModel, SelectionOutsideTheLayoutIsRefused) {
  for (const AnyBeamLayout& layout : layoutsOfEveryKind()) {
    SCOPED_TRACE(typeName(layout));
    BeamIndex past = numberOfBeamsAsUInt16(layout);
    EXPECT_TRUE(expectReported([&] { return beamIndexesBetween(layout, 0, past); }).isEmpty());
    EXPECT_TRUE(
        expectReported([&] { return beamIndexesBetween(layout, past, 0, std::nullopt, true); }).isEmpty());
    EXPECT_EQ(expectReported([&] { return beamIndexRange(layout, past, 0); }), std::nullopt);
  }
  EXPECT_EQ(beamIndexRange(StripBeamLayout(9), 8, 3), (ClosedBeamIndexRange{3, 8}));
}

// ---- Type names, counts, normalising, comparing

TEST(BeamLayoutModel, NamesCountsAndNormalising) {
  const std::vector<std::pair<AnyBeamLayout, const char*>> names{
      {SingleBeamLayout(), "Single Beam"},  {StripBeamLayout(), "Strip"}, {GridBeamLayout(), "Grid"},
      {RowsBeamLayout(), "Rows"},           {RingsBeamLayout(), "Rings"}, {HexagonsBeamLayout(), "Hexagons"},
      {CoronaBeamLayout(), "Corona"},       {ArrayBeamLayout(), "Array"}, {NoBeamLayout(), "No Beams"},
      {UndefinedBeamLayout(), "Undefined"},
  };
  for (const auto& [layout, name] : names) EXPECT_EQ(localizedTypeName(layout), name);
  EXPECT_EQ(localizedTypeName<GridBeamLayout>(), "Grid");
  EXPECT_EQ(expectReported([] { return localizedTypeNameForTypeName("BeamLayout"); }), "BeamLayout");

  EXPECT_TRUE(isCoronaLayout(AnyBeamLayout(CoronaBeamLayout())));
  EXPECT_FALSE(isCoronaLayout(AnyBeamLayout(RingsBeamLayout())));
  EXPECT_EQ(beamShape(AnyBeamLayout(ArrayBeamLayout())), kRound);

  EXPECT_EQ(numberOfBeamsAsUInt16(AnyBeamLayout(UndefinedBeamLayout(65535))), 65535);
  EXPECT_EQ(expectReported([] { return numberOfBeamsAsUInt16(AnyBeamLayout(UndefinedBeamLayout(70000))); }),
            65535);
  EXPECT_EQ(expectReported([] { return numberOfBeamsAsUInt16(AnyBeamLayout(ArrayBeamLayout(-2))); }), 0);

  EXPECT_EQ(normalized(StripBeamLayout(1, kFlat)), AnyBeamLayout(SingleBeamLayout(kFlat)));
  EXPECT_EQ(normalized(GridBeamLayout({}, kFlat)), AnyBeamLayout(SingleBeamLayout(kFlat)));
  EXPECT_EQ(normalized(StripBeamLayout(2)), AnyBeamLayout(StripBeamLayout(2)));
  EXPECT_EQ(normalized(NoBeamLayout()), AnyBeamLayout(NoBeamLayout()));
}

TEST(BeamLayoutModel, EquatableWrapper) {
  // Same number of beams, different kinds: never equal.
  EquatableBeamLayout strip(StripBeamLayout(4));
  EquatableBeamLayout array(ArrayBeamLayout(4));
  EquatableBeamLayout undefined(UndefinedBeamLayout(4));
  EXPECT_NE(strip, array);
  EXPECT_NE(array, undefined);
  EXPECT_EQ(strip, EquatableBeamLayout(StripBeamLayout(4)));
  EXPECT_NE(strip, EquatableBeamLayout(StripBeamLayout(4, kFlat)));
  EXPECT_EQ(EquatableBeamLayout(NoBeamLayout()), EquatableBeamLayout(NoBeamLayout()));
  EXPECT_NE(EquatableBeamLayout(rings({1, 6, 0, 0})), EquatableBeamLayout(hexagons({1, 6, 0, 0})));
  EXPECT_EQ(EquatableBeamLayout::make(std::nullopt), std::nullopt);

  std::unordered_set<EquatableBeamLayout> set;
  for (const auto& layout : layoutsOfEveryKind()) set.insert(EquatableBeamLayout(layout));
  for (const auto& layout : layoutsOfEveryKind()) set.insert(EquatableBeamLayout(layout));
  EXPECT_EQ(set.size(), kNumberOfBeamLayoutKinds);
  EXPECT_EQ(std::hash<EquatableBeamLayout>{}(strip),
            std::hash<EquatableBeamLayout>{}(EquatableBeamLayout(StripBeamLayout(4))));
}

// ---- Per-fixture-type rules

TEST(BeamLayoutFactory, DefaultLayouts) {
  struct Case {
    Type type;
    std::int64_t beams;
    AnyBeamLayout expected;
  };
  const Case cases[] = {
      {Type::PAR, 20, GridBeamLayout(GridBeamLayout::fullGridLocations(4, 4))},
      {Type::PAR, 6, GridBeamLayout(cells({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}}))},
      {Type::PAR, 1, SingleBeamLayout()},
      {Type::movingHead, 0, SingleBeamLayout()},
      {Type::strobe, 200, GridBeamLayout(GridBeamLayout::fullGridLocations(16, 10), kFlat)},
      {Type::panel, 1, SingleBeamLayout(kFlat)},
      {Type::blinder, 40, GridBeamLayout(GridBeamLayout::fullGridLocations(6, 6))},
      {Type::lightBulb, 8, SingleBeamLayout()},
      {Type::LEDStrip, 300, StripBeamLayout(256)},
      {Type::LEDBar, 100, StripBeamLayout(64)},
      {Type::LEDMatrix, 32, GridBeamLayout(GridBeamLayout::fullGridLocations(16, 2))},
      {Type::PARArray, 1, ArrayBeamLayout(2)},
      {Type::movingHeadArray, 12, ArrayBeamLayout(8)},
      {Type::laser, 5, NoBeamLayout()},
      {Type::fogMachine, 1, NoBeamLayout()},
      {Type::unknown, 3, NoBeamLayout()},
      {static_cast<Type>(10), 3, NoBeamLayout()},
      {static_cast<Type>(-7), 3, NoBeamLayout()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + " with " + std::to_string(c.beams));
    EXPECT_EQ(BeamLayoutFactory::defaultBeamLayout(c.type, c.beams), c.expected);
  }
  EXPECT_EQ(BeamLayoutFactory::defaultBeamLayout(Type::strobe, 2, kRound),
            AnyBeamLayout(GridBeamLayout(cells({{0, 0}, {1, 0}}), kRound)));
}

TEST(BeamLayoutFactory, SupportedKindsShapesAndLimits) {
  using V = std::vector<Kind>;
  EXPECT_EQ(BeamLayoutFactory::supportedBeamLayoutTypes(Type::PAR),
            (V{Kind::single, Kind::grid, Kind::rings, Kind::hexagons, Kind::corona}));
  EXPECT_EQ(BeamLayoutFactory::supportedBeamLayoutTypes(Type::LEDBar),
            (V{Kind::single, Kind::strip, Kind::rows}));
  EXPECT_EQ(BeamLayoutFactory::supportedBeamLayoutTypes(Type::laser), (V{Kind::none}));
  EXPECT_EQ(BeamLayoutFactory::supportedBeamLayoutTypes(Type::movingHeadArray), (V{Kind::array}));
  EXPECT_EQ(BeamLayoutFactory::supportedBeamLayoutTypes(static_cast<Type>(10)), V{});
  EXPECT_FALSE(BeamLayoutFactory::supportsBeamLayoutType(Kind::undefined, Type::PAR));

  using S = std::vector<ZQBeamShape>;
  const S both{kRound, kFlat};
  EXPECT_EQ(BeamLayoutFactory::supportedBeamShapes(Kind::grid, Type::strobe), both);
  EXPECT_EQ(BeamLayoutFactory::supportedBeamShapes(Kind::rows, Type::blinder), S{kFlat});
  EXPECT_EQ(BeamLayoutFactory::supportedBeamShapes(Kind::grid, Type::PAR), S{kRound});
  EXPECT_EQ(BeamLayoutFactory::supportedBeamShapes(Kind::corona, Type::movingHead), both);
  EXPECT_EQ(BeamLayoutFactory::supportedBeamShapes(Kind::strip, Type::LEDStrip), S{kRound});
  EXPECT_EQ(BeamLayoutFactory::supportedBeamShapes(Kind::rings, Type::strobe), S{});
  EXPECT_TRUE(BeamLayoutFactory::supportsBeamShape(kFlat, Kind::strip, Type::LEDBar));

  EXPECT_EQ(BeamLayoutFactory::gridSizeLimit(Type::strobe), (BeamLayoutFactory::GridSizeLimit{16, 10}));
  EXPECT_EQ(BeamLayoutFactory::gridSizeLimit(Type::LEDBar), (BeamLayoutFactory::GridSizeLimit{0, 0}));
  EXPECT_EQ(StripBeamLayout::maxLength(Type::LEDBar), 64);
  EXPECT_EQ(RowsBeamLayout::maxNumberOfRows(Type::LEDBar), 3);
  EXPECT_EQ(RowsBeamLayout::maxNumberOfSegmentsPerRow(Type::panel), 24);
  EXPECT_EQ(RowsBeamLayout::maxNumberOfSegmentsPerRow(Type::PAR), 0);
  EXPECT_EQ(UndefinedBeamLayout::minNumberOfBeams(Type::PARArray), 2);
  EXPECT_EQ(UndefinedBeamLayout::maxNumberOfBeams(Type::fogMachine), 1);
}

TEST(BeamLayoutFactory, Conversions) {
  struct Case {
    const char* what;
    AnyBeamLayout from;
    Kind target;
    Type type;
    AnyBeamLayout expected;
  };
  using Row = RowsBeamLayout::Row;
  const Case cases[] = {
      {"same kind unchanged", StripBeamLayout(300, kFlat), Kind::strip, Type::LEDBar,
       StripBeamLayout(300, kFlat)},
      {"strobe grid to rows", GridBeamLayout(GridBeamLayout::fullGridLocations(16, 10), kFlat), Kind::rows,
       Type::strobe, RowsBeamLayout(std::vector<Row>(10, Row{2, 16}), kFlat)},
      {"bar strip to rows", StripBeamLayout(60), Kind::rows, Type::LEDBar,
       RowsBeamLayout({{2, 24}, {2, 24}, {2, 12}}, kFlat)},
      {"long strip to rows stops at the limit", StripBeamLayout(100), Kind::rows, Type::LEDBar,
       RowsBeamLayout({{2, 24}, {2, 24}, {2, 24}}, kFlat)},
      {"single to rows", SingleBeamLayout(), Kind::rows, Type::blinder,
       RowsBeamLayout({{2, 4}, {1, 1}, {2, 4}}, kFlat)},
      {"single to rows of a bar", SingleBeamLayout(), Kind::rows, Type::LEDBar,
       RowsBeamLayout({{2, 16}, {1, 16}, {2, 16}}, kFlat)},
      {"rows to grid", RowsBeamLayout({{2, 20}, {1, 3}}, kFlat), Kind::grid, Type::strobe,
       GridBeamLayout(GridBeamLayout::fullGridLocations(16, 2), kFlat)},
      {"rows without segments to grid", RowsBeamLayout({{2, 0}}), Kind::grid, Type::strobe,
       GridBeamLayout(cells({{0, 0}, {1, 0}}), kRound)},
      {"strip to grid", StripBeamLayout(5, kFlat), Kind::grid, Type::LEDMatrix,
       GridBeamLayout(cells({{0, 0}, {1, 0}}), kFlat)},
      {"hexagons to rings", hexagons({6, 12, 18, 0}, kFlat), Kind::rings, Type::PAR,
       rings({6, 12, 18, 0}, kFlat)},
      {"rings to hexagons", rings({0, 8, 13, 0}), Kind::hexagons, Type::PAR, hexagons({1, 6, 12, 0})},
      {"grid to rings", GridBeamLayout(), Kind::rings, Type::PAR, rings({1, 6, 0, 0})},
      {"grid to hexagons", GridBeamLayout(), Kind::hexagons, Type::PAR, hexagons({6, 12, 18, 0})},
      {"to corona", SingleBeamLayout(kFlat), Kind::corona, Type::movingHead, CoronaBeamLayout(12, kFlat)},
      {"flat grid to a single beam of a PAR", GridBeamLayout({}, kFlat), Kind::single, Type::PAR,
       SingleBeamLayout(kRound)},
      {"to a strip", SingleBeamLayout(), Kind::strip, Type::LEDStrip, StripBeamLayout(2)},
      {"to an array", GridBeamLayout(GridBeamLayout::fullGridLocations(3, 4)), Kind::array, Type::PARArray,
       ArrayBeamLayout(8)},
      {"to an array of another type", StripBeamLayout(5), Kind::array, Type::LEDBar, ArrayBeamLayout(1)},
      {"to undefined", StripBeamLayout(500), Kind::undefined, Type::LEDStrip, UndefinedBeamLayout(256)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BeamLayoutFactory::convertBeamLayout(c.from, c.target, c.type), c.expected);
  }

  // Targets without limits for the type, and the no-beam target: refused, unchanged.
  const AnyBeamLayout grid = GridBeamLayout(GridBeamLayout::fullGridLocations(2, 2));
  EXPECT_EQ(
      expectReported([&] { return BeamLayoutFactory::convertBeamLayout(grid, Kind::strip, Type::PAR); }),
      grid);
  EXPECT_EQ(expectReported([] {
              return BeamLayoutFactory::convertBeamLayout(StripBeamLayout(9), Kind::rows, Type::PAR);
            }),
            AnyBeamLayout(StripBeamLayout(9)));
  EXPECT_EQ(
      expectReported([&] { return BeamLayoutFactory::convertBeamLayout(grid, Kind::none, Type::laser); }),
      grid);
}

TEST(BeamLayoutFactory, ChangingTheBeamShape) {
  const AnyBeamLayout grid = GridBeamLayout(cells({{0, 0}, {4, 1}}));
  auto flatGrid = BeamLayoutFactory::beamLayoutWithBeamShape(grid, kFlat);
  ASSERT_TRUE(flatGrid);
  EXPECT_EQ(*flatGrid, AnyBeamLayout(GridBeamLayout(cells({{0, 0}, {4, 1}}), kFlat)));

  for (const AnyBeamLayout& layout : layoutsOfEveryKind()) {
    SCOPED_TRACE(typeName(layout));
    auto changed = BeamLayoutFactory::beamLayoutWithBeamShape(layout, ZQBeamShape(7));
    Kind kind = kindOf(layout);
    if (kind == Kind::array || kind == Kind::none || kind == Kind::undefined) {
      ASSERT_FALSE(changed);
      EXPECT_EQ(changed.error(),
                TarnovelError::internalInconsistency("Beam layout does not support beam shapes."));
    } else {
      ASSERT_TRUE(changed);
      EXPECT_EQ(beamShape(*changed), ZQBeamShape(7));
      EXPECT_EQ(numberOfBeams(*changed), numberOfBeams(layout));
    }
  }
  // The shape it already has: nothing to change, whatever the kind.
  EXPECT_TRUE(BeamLayoutFactory::beamLayoutWithBeamShape(ArrayBeamLayout(3), kRound));
}

// ---- Keyed serialised forms

TEST(BeamLayoutCoding, RoundTripOfEveryKind) {
  for (const AnyBeamLayout& layout : layoutsOfEveryKind()) {
    SCOPED_TRACE(typeName(layout));
    std::visit(
        [&](const auto& kind) {
          using L = std::remove_cvref_t<decltype(kind)>;
          auto data = platform::encodeToPropertyList(kind);
          ASSERT_TRUE(data) << data.error().description();
          auto back = platform::decodeFromPropertyList<L>(*data);
          ASSERT_TRUE(back) << back.error().description();
          EXPECT_EQ(*back, kind);
          auto text = platform::encodeToJSON(kind);
          ASSERT_TRUE(text);
          auto fromJSON = platform::decodeFromJSON<L>(*text);
          ASSERT_TRUE(fromJSON) << fromJSON.error().description();
          EXPECT_EQ(*fromJSON, kind);
        },
        layout);
  }
}

TEST(BeamLayoutCoding, GoldenKeys) {
  const std::vector<std::pair<AnyBeamLayout, const char*>> cases{
      {SingleBeamLayout(kFlat), R"({"beamShape": 1})"},
      {StripBeamLayout(12), R"({"length": 12, "beamShape": 0})"},
      {GridBeamLayout(cells({{2, 0}, {0, 1}})), R"({"locations": [[2, 0], [0, 1]], "beamShape": 0})"},
      {RowsBeamLayout({{2, 8}, {1, 3}}, kFlat),
       R"({"rows": [{"height": 2, "numberOfSegments": 8}, {"height": 1, "numberOfSegments": 3}], "beamShape": 1})"},
      {rings({1, 8, 0, 0}), R"({"beamShape": 0, "segmentsByRing": [1, 8, 0, 0]})"},
      {hexagons({6, 12, 0, 0}, kFlat), R"({"beamShape": 1, "segmentsByRing": [6, 12, 0, 0]})"},
      {CoronaBeamLayout(10), R"({"numberOfCoronaBeams": 10, "beamShape": 0})"},
      {ArrayBeamLayout(5), R"({"length": 5})"},
      {NoBeamLayout(), R"({})"},
      {UndefinedBeamLayout(7), R"({"numberOfBeams": 7})"},
  };
  for (const auto& [layout, expected] : cases) {
    SCOPED_TRACE(typeName(layout));
    auto tree = std::visit([](const auto& kind) { return platform::encodeToValue(kind); }, layout);
    ASSERT_TRUE(tree);
    EXPECT_EQ(*tree, json(expected));
    // The keys come in the order of the stored fields.
    if (const auto* entries = tree->dictionaryValue()) {
      const CodingValue literalTree = json(expected);
      const auto* literal = literalTree.dictionaryValue();
      ASSERT_TRUE(literal);
      std::vector<std::string> keys, literalKeys;
      for (const auto& entry : *entries) keys.push_back(entry.first);
      for (const auto& entry : *literal) literalKeys.push_back(entry.first);
      EXPECT_EQ(keys, literalKeys);
    }
  }
}

TEST(BeamLayoutCoding, DecodingTakesFieldsAsStored) {
  auto corona =
      platform::decodeFromValue<CoronaBeamLayout>(json(R"({"numberOfCoronaBeams": 30, "beamShape": 1})"));
  ASSERT_TRUE(corona);
  EXPECT_EQ(corona->numberOfCoronaBeams(), 30);
  EXPECT_EQ(corona->numberOfBeams(), 31);

  auto grid = platform::decodeFromValue<GridBeamLayout>(
      json(R"({"locations": [[1, 1], [0, 0], [1, 1]], "beamShape": 0})"));
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->locations(), cells({{1, 1}, {0, 0}, {1, 1}}));

  auto hex = platform::decodeFromValue<HexagonsBeamLayout>(
      json(R"({"beamShape": 5, "segmentsByRing": [0, 0, 0, 42]})"));
  ASSERT_TRUE(hex);
  EXPECT_EQ(hex->segmentsByRing(), (SegmentsByRing{0, 0, 0, 42}));
  EXPECT_EQ(hex->beamShape(), ZQBeamShape(5));

  auto any = platform::decodeFromValue<RingsBeamLayout>(
      json(R"({"beamShape": 0, "segmentsByRing": [0, 50, 0, 0]})"));
  ASSERT_TRUE(any);
  EXPECT_EQ(any->numberOfBeams(), 50);
}

// Damaged forms that would break the layouts later are refused when read.
TEST(BeamLayoutCoding, DamagedFormsAreRefused) {
  struct Case {
    const char* what;
    std::function<std::expected<AnyBeamLayout, platform::CodingError>()> decode;
  };
  auto as = [](Kind kind, const char* text) {
    return [kind, text]() -> std::expected<AnyBeamLayout, platform::CodingError> {
      struct Reader {
        static Kind& kind() {
          static thread_local Kind value;
          return value;
        }
        AnyBeamLayout layout;
        static Reader decode(platform::Decoder& decoder) { return {decodeBeamLayout(decoder, kind())}; }
      };
      Reader::kind() = kind;
      auto read = platform::decodeFromValue<Reader>(json(text));
      if (!read) return std::unexpected(read.error());
      return read->layout;
    };
  };
  const Case cases[] = {
      {"strip of 0", as(Kind::strip, R"({"length": 0, "beamShape": 0})")},
      {"strip of -1", as(Kind::strip, R"({"length": -1, "beamShape": 0})")},
      {"strip beyond 65535", as(Kind::strip, R"({"length": 65536, "beamShape": 0})")},
      {"strip with a real length", as(Kind::strip, R"({"length": 1e300, "beamShape": 0})")},
      {"array of 0", as(Kind::array, R"({"length": 0})")},
      {"undefined beyond 65535", as(Kind::undefined, R"({"numberOfBeams": 100000})")},
      {"corona of -1", as(Kind::corona, R"({"numberOfCoronaBeams": -1, "beamShape": 0})")},
      {"corona of 65535", as(Kind::corona, R"({"numberOfCoronaBeams": 65535, "beamShape": 0})")},
      {"grid without locations", as(Kind::grid, R"({"locations": [], "beamShape": 0})")},
      {"grid far away", as(Kind::grid, R"({"locations": [[20000, 0]], "beamShape": 0})")},
      {"grid location of one number", as(Kind::grid, R"({"locations": [[1]], "beamShape": 0})")},
      {"rows without beams",
       as(Kind::rows, R"({"rows": [{"height": 1, "numberOfSegments": 0}], "beamShape": 0})")},
      {"rows without rows", as(Kind::rows, R"({"rows": [], "beamShape": 0})")},
      {"row of negative height",
       as(Kind::rows, R"({"rows": [{"height": -1, "numberOfSegments": 3}], "beamShape": 0})")},
      {"rows beyond 65535",
       as(Kind::rows,
          R"({"rows": [{"height": 1, "numberOfSegments": 40000}, {"height": 1, "numberOfSegments": 40000}], "beamShape": 0})")},
      {"three ring counts", as(Kind::rings, R"({"beamShape": 0, "segmentsByRing": [1, 6, 12]})")},
      {"five ring counts", as(Kind::rings, R"({"beamShape": 0, "segmentsByRing": [1, 6, 12, 0, 0]})")},
      {"rings without beams", as(Kind::rings, R"({"beamShape": 0, "segmentsByRing": [0, 0, 0, 0]})")},
      {"negative ring", as(Kind::rings, R"({"beamShape": 0, "segmentsByRing": [1, -6, 12, 0]})")},
      {"hexagon centre of two", as(Kind::hexagons, R"({"beamShape": 0, "segmentsByRing": [2, 6, 0, 0]})")},
      {"hexagon ring of seven", as(Kind::hexagons, R"({"beamShape": 1, "segmentsByRing": [1, 7, 0, 0]})")},
      {"hexagon outer ring of one",
       as(Kind::hexagons, R"({"beamShape": 0, "segmentsByRing": [0, 1, 0, 0]})")},
      {"missing key", as(Kind::single, R"({})")},
      {"not a container", as(Kind::none, R"([])")},
  };
  std::string manyCells = R"({"beamShape": 0, "locations": [)";
  for (int i = 0; i <= 65535; ++i)
    manyCells += (i ? ", [" : "[") + std::to_string(i % 256) + ", " + std::to_string(i / 256) + "]";
  manyCells += "]}";
  auto tooMany = as(Kind::grid, manyCells.c_str())();
  EXPECT_FALSE(tooMany) << "65536 grid cells";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = c.decode();
    ASSERT_FALSE(result) << "decoded " << typeName(*result);
    EXPECT_FALSE(result.error().description().empty());
  }
  // The same reader takes a sound form.
  auto sound = as(Kind::hexagons, R"({"beamShape": 0, "segmentsByRing": [1, 6, 0, 0]})")();
  ASSERT_TRUE(sound);
  EXPECT_EQ(*sound, AnyBeamLayout(hexagons({1, 6, 0, 0})));
}
