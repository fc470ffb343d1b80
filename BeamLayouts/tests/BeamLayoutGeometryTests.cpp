#include "BeamLayouts/BeamLayoutCalculators.h"
#include "BeamLayouts/tests/support/BeamLayoutTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace tarnovel;
using namespace tarnovel::test;
using platform::Point;
using platform::Rect;

namespace {

constexpr double kEpsilon = 1e-9;

void expectNear(Point actual, Point expected, double tolerance = kEpsilon) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

void expectRect(Rect actual, Rect expected, double tolerance = kEpsilon) {
  EXPECT_NEAR(actual.minX(), expected.minX(), tolerance);
  EXPECT_NEAR(actual.minY(), expected.minY(), tolerance);
  EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
  EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
}

Point at(double degrees, double distance) {
  double a = degrees * std::numbers::pi / 180;
  return {-distance * std::sin(a), distance * std::cos(a)};
}

std::optional<BeamIndex> beam(BeamIndex index) {
  return index;
}

}  // namespace

// ---- Unit-cell kinds

TEST(BeamLayoutGeometry, StripAndArray) {
  StripBeamLayoutCalculator strip(StripBeamLayout(4));
  expectRect(strip.boundingRect(), {{-0.5, -0.5}, {4, 1}});
  expectNear(strip.locationOfBeam(3), {3, 0});
  EXPECT_EQ(strip.beamSize(2), 1);
  EXPECT_EQ(strip.beamIndexAtPoint({2.5, 0}), beam(3));  // halves round away from zero
  EXPECT_EQ(strip.beamIndexAtPoint({-0.5, 0}), std::nullopt);
  EXPECT_EQ(strip.beamIndexAtPoint({-0.49, 0}), beam(0));
  EXPECT_EQ(strip.beamIndexAtPoint({3.49, 0}), beam(3));
  EXPECT_EQ(strip.beamIndexAtPoint({3.5, 0}), std::nullopt);
  EXPECT_EQ(strip.beamIndexAtPoint({1, 0.5}), std::nullopt);
  EXPECT_EQ(strip.beamIndexAtPoint({1, -0.5}), beam(1));
  EXPECT_EQ(strip.beamIndexAtPoint({std::nan(""), 0}), std::nullopt);
  EXPECT_EQ(strip.beamIndexAtPoint({1e300, 0}), std::nullopt);

  ArrayBeamLayoutCalculator array(ArrayBeamLayout(3));
  expectRect(array.boundingRect(), {{-0.5, -0.5}, {3, 1}});
  EXPECT_EQ(array.beamIndexAtPoint({2.2, 0.1}), beam(2));
}

TEST(BeamLayoutGeometry, SingleUndefinedAndNoBeams) {
  SingleBeamLayoutCalculator round{SingleBeamLayout(kRound)};
  SingleBeamLayoutCalculator flat{SingleBeamLayout(kFlat)};
  expectRect(round.boundingRect(), {{-0.5, -0.5}, {1, 1}});
  EXPECT_EQ(round.beamIndexAtPoint({0.3, 0.3}), beam(0));
  EXPECT_EQ(round.beamIndexAtPoint({0.4, 0.4}), std::nullopt);  // outside the circle
  EXPECT_EQ(flat.beamIndexAtPoint({0.4, 0.4}), beam(0));        // inside the square
  EXPECT_EQ(flat.beamIndexAtPoint({0.5, 0}), std::nullopt);

  UndefinedBeamLayoutCalculator undefined(UndefinedBeamLayout(5));
  expectNear(undefined.locationOfBeam(4), {0, 0});
  EXPECT_EQ(undefined.beamIndexAtPoint({0, 0.5}), beam(0));
  EXPECT_EQ(undefined.beamIndexAtPoint({0, 0.51}), std::nullopt);

  NoBeamLayoutCalculator none{NoBeamLayout()};
  expectRect(none.boundingRect(), {});
  EXPECT_EQ(none.beamIndexAtPoint({0, 0}), std::nullopt);
  EXPECT_EQ(expectReported([&] { return none.beamSize(0); }), 0);
}

TEST(BeamLayoutGeometry, Grid) {
  GridBeamLayoutCalculator grid(cells({{0, 0}, {2, 0}, {0, 1}}), kRound);
  EXPECT_EQ(grid.minX(), 0);
  EXPECT_EQ(grid.maxX(), 3);
  EXPECT_EQ(grid.minY(), 0);
  EXPECT_EQ(grid.maxY(), 2);
  expectRect(grid.boundingRect(), {{-0.5, -0.5}, {3, 2}});
  EXPECT_EQ(grid.beamIndexAtPoint({1, 0}), std::nullopt);  // inside the bounds, no beam there
  EXPECT_EQ(grid.beamIndexAtPoint({2.4, 0.4}), beam(1));
  EXPECT_EQ(grid.beamIndexAtPoint({-0.5, 1}), std::nullopt);
  EXPECT_EQ(grid.beamIndexAtPoint({3, 0}), std::nullopt);
  expectRect(grid.beamRect(2), {{-0.5, 0.5}, {1, 1}});
  EXPECT_FALSE(grid.isFull());
  EXPECT_FALSE(grid.isSingleRow());
  EXPECT_FALSE(grid.isSingleColumn());

  GridBeamLayoutCalculator row(GridBeamLayout(GridBeamLayout::fullGridLocations(5, 1)));
  EXPECT_TRUE(row.isFull());
  EXPECT_TRUE(row.isSingleRow());

  GridBeamLayoutCalculator shifted(cells({{-3, -2}, {-2, -2}}), kFlat);
  expectRect(shifted.boundingRect(), {{-3.5, -2.5}, {2, 1}});
  EXPECT_EQ(shifted.beamIndexAtPoint({-2.5, -2}), beam(0));  // -2.5 rounds to -3
  EXPECT_EQ(shifted.beamIndexAtPoint({-2.4, -2}), beam(1));
}

TEST(BeamLayoutGeometry, Rows) {
  RowsBeamLayoutCalculator rows(RowsBeamLayout({{1, 4}, {2, 2}}));
  expectRect(rows.boundingRect(), {{0, 0}, {4, 3}});
  expectRect(rows.rowRect(1), {{0, 1}, {4, 2}});
  expectRect(rows.beamRect(5), {{2, 1}, {2, 2}});
  expectNear(rows.locationOfBeam(5), {3, 2});
  expectNear(rows.locationOfBeam(0), {0.5, 0.5});
  EXPECT_EQ(rows.beamIndexAtPoint({3.9, 2.9}), beam(5));
  EXPECT_EQ(rows.beamIndexAtPoint({1.99, 1}), beam(4));
  EXPECT_EQ(rows.beamIndexAtPoint({0, 3}), std::nullopt);
  EXPECT_EQ(rows.beamIndexAtPoint({4, 0}), std::nullopt);
  EXPECT_EQ(rows.rowIndexAtPoint({0.5, 0.999}), 0);
  EXPECT_EQ(rows.rowIndexAtPoint({0.5, 1}), 1);
  EXPECT_EQ(rows.rowIndexAtPoint({-0.1, 1}), std::nullopt);

  // A row without segments has no beam to hit; in particular no beam of the
  // next row, and no division by zero.
  RowsBeamLayoutCalculator gap(RowsBeamLayout({{1, 3}, {1, 0}, {1, 3}}));
  EXPECT_EQ(gap.beamIndexAtPoint({1, 1.5}), std::nullopt);
  EXPECT_EQ(gap.beamIndexAtPoint({1, 2.5}), beam(4));
  RowsBeamLayoutCalculator empty(RowsBeamLayout({{1, 0}}));
  EXPECT_EQ(empty.beamIndexAtPoint({0, 0.5}), std::nullopt);
}

// ---- Corona

TEST(BeamLayoutGeometry, Corona) {
  CoronaBeamLayoutCalculator flat(CoronaBeamLayout(8, kFlat));
  expectRect(flat.boundingRect(), {{-31, -31}, {62, 62}});
  expectNear(flat.locationOfBeam(0), {0, 0});
  expectNear(flat.locationOfBeam(1), {0, 26.5});
  expectNear(flat.locationOfBeam(3), {-26.5, 0});
  EXPECT_EQ(flat.beamSize(0), 40);
  EXPECT_EQ(flat.beamSize(5), 8);
  EXPECT_EQ(flat.beamIndexAtPoint(at(100, 20)), beam(0));
  EXPECT_EQ(flat.beamIndexAtPoint(at(0, 31)), beam(1));
  EXPECT_EQ(flat.beamIndexAtPoint(at(0, 31.01)), std::nullopt);
  EXPECT_EQ(flat.beamIndexAtPoint(at(90, 25)), beam(3));
  EXPECT_EQ(flat.beamIndexAtPoint(at(-44, 25)), beam(8));  // 316 degrees
  EXPECT_EQ(flat.beamIndexAtPoint(at(-23, 25)), beam(8));  // 337: nearer to 315 than to 360
  EXPECT_EQ(flat.beamIndexAtPoint(at(-22, 25)), beam(1));  // 338: nearer to 360
  EXPECT_EQ(CoronaBeamLayoutCalculator::outerRadius(kFlat), 31);

  CoronaBeamLayoutCalculator round(CoronaBeamLayout(6, kRound));
  expectRect(round.boundingRect(), {{-28, -28}, {56, 56}});
  expectNear(round.locationOfBeam(2), at(60, 24));
  EXPECT_EQ(round.beamIndexAtPoint(at(0, 28.5)), std::nullopt);

  CoronaBeamLayoutCalculator bare(CoronaBeamLayout(0, kFlat));
  EXPECT_EQ(bare.beamIndexAtPoint({0, 10}), beam(0));
  EXPECT_EQ(bare.beamIndexAtPoint({0, 25}), std::nullopt);

  platform::LogCapture capture;
  expectNear(round.locationOfBeam(7), {0, 0});
  EXPECT_TRUE(capture.contains("Invalid beam index."));
}

TEST(BeamLayoutGeometry, CoronaOutlines) {
  const std::int64_t count = 8;
  CoronaBeamLayoutCalculator calculator(CoronaBeamLayout(count, kFlat));
  std::vector<QPainterPath> paths;
  for (BeamIndex beam = 1; beam <= count; ++beam) {
    SCOPED_TRACE(beam);
    QPainterPath path = CoronaBeamLayoutCalculator::beamPath(beam, count, kFlat, 2);
    ASSERT_FALSE(path.isEmpty());
    Point location = calculator.locationOfBeam(beam);
    EXPECT_TRUE(path.contains(QPointF(location.x, location.y)));
    EXPECT_FALSE(path.contains(QPointF(0, 0)));
    // Within the band of 21 ... 32, less half the gap.
    QRectF bounds = path.boundingRect();
    for (QPointF corner : {bounds.topLeft(), bounds.topRight(), bounds.bottomLeft(), bounds.bottomRight()})
      EXPECT_LE(std::hypot(corner.x(), corner.y()), 32 * std::sqrt(2.0));
    EXPECT_LE(std::max(std::abs(bounds.left()), std::abs(bounds.right())), 31.01);
    EXPECT_LE(std::max(std::abs(bounds.top()), std::abs(bounds.bottom())), 31.01);
    paths.push_back(path);
  }
  for (std::size_t i = 0; i < paths.size(); ++i)
    EXPECT_FALSE(paths[i].intersects(paths[(i + 1) % paths.size()])) << "beams " << i + 1 << " and " << i + 2;

  // One corona beam is the whole ring.
  QPainterPath ring = CoronaBeamLayoutCalculator::beamPath(1, 1, kFlat, 2);
  EXPECT_TRUE(ring.contains(QPointF(0, 26.5)));
  EXPECT_TRUE(ring.contains(QPointF(-26.5, 0)));
  EXPECT_FALSE(ring.contains(QPointF(0, 0)));
  EXPECT_FALSE(ring.contains(QPointF(0, 31.5)));

  EXPECT_TRUE(expectReported([] { return CoronaBeamLayoutCalculator::beamPath(0, 8, kFlat, 2); }).isEmpty());
  EXPECT_TRUE(expectReported([] { return CoronaBeamLayoutCalculator::beamPath(9, 8, kFlat, 2); }).isEmpty());
  EXPECT_TRUE(expectReported([] { return CoronaBeamLayoutCalculator::beamPath(1, 0, kFlat, 2); }).isEmpty());
  EXPECT_TRUE(expectReported([] { return CoronaBeamLayoutCalculator::beamPath(1, 8, kRound, 2); }).isEmpty());
}

// ---- Rings

TEST(BeamLayoutGeometry, DotRings) {
  DotRingsGeometry eight(rings({1, 8, 0, 0}));
  EXPECT_NEAR(eight.ringRadii()[1], 52.26251859505506, kEpsilon);
  EXPECT_NEAR(eight.outerRadius(), 72.26251859505507, kEpsilon);
  expectNear(eight.locationOfBeam(0), {0, 0});
  expectNear(eight.locationOfBeam(3), at(90, 52.26251859505506));

  DotRingsGeometry twelve(rings({0, 12, 0, 0}));
  EXPECT_NEAR(twelve.ringRadii()[1], 77.27406610312546, kEpsilon);
  EXPECT_EQ(twelve.beamIndexAtPoint({0, 10}), std::nullopt);  // the empty centre
  EXPECT_EQ(twelve.beamIndexAtPoint(at(30, 80)), beam(1));

  // A ring at least one beam outside the last; a single outer beam at 20.
  DotRingsGeometry spaced(rings({2, 1, 0, 3}));
  EXPECT_NEAR(spaced.ringRadii()[0], 20, kEpsilon);
  EXPECT_NEAR(spaced.ringRadii()[1], 60, kEpsilon);
  EXPECT_NEAR(spaced.ringRadii()[3], 100, kEpsilon);
  expectNear(spaced.locationOfBeam(2), {0, 60});

  RingsBeamLayoutCalculator calculator(rings({1, 8, 0, 0}));
  expectRect(calculator.boundingRect(),
             {{-72.26251859505507, -72.26251859505507}, {2 * 72.26251859505507, 2 * 72.26251859505507}});
  EXPECT_EQ(calculator.beamSize(8), 40);
  EXPECT_TRUE(expectReported([&] { return calculator.beamPath(1, 5, true); }).isEmpty());
}

TEST(BeamLayoutGeometry, FlatRingsAndTheChoiceOfGeometry) {
  FlatRingsGeometry centred(rings({1, 8, 16, 0}, kFlat));
  EXPECT_NEAR(centred.ringRadii()[0], 13.333333333333332, kEpsilon);
  EXPECT_NEAR(centred.ringRadii()[1], 46.66666666666666, kEpsilon);
  EXPECT_NEAR(centred.ringRadii()[2], 86.66666666666666, kEpsilon);
  EXPECT_NEAR(centred.ringRadii()[3], 126.66666666666666, kEpsilon);
  EXPECT_NEAR(centred.outerRadius(), 104.16666666666666, kEpsilon);

  FlatRingsGeometry gap(rings({6, 12, 0, 24}, kFlat));
  EXPECT_NEAR(gap.ringRadii()[0], 27.5, kEpsilon);
  EXPECT_NEAR(gap.ringRadii()[1], 67.5, kEpsilon);
  EXPECT_NEAR(gap.ringRadii()[2], 107.5, kEpsilon);
  EXPECT_NEAR(gap.ringRadii()[3], 107.5, kEpsilon);
  // Ring 3 lies on the band the empty ring 2 would have had; its beams are hit.
  EXPECT_EQ(gap.beamIndexAtPoint(at(15, 107.5)), beam(6 + 12 + 1));
  FlatRingsGeometry noFirstRing(rings({1, 0, 8, 0}, kFlat));
  EXPECT_EQ(noFirstRing.beamIndexAtPoint(noFirstRing.locationOfBeam(3)), beam(3));

  auto geometryIndex = [](SegmentsByRing counts, ZQBeamShape shape) {
    return RingsBeamLayoutCalculator(rings(counts, shape)).geometry().index();
  };
  EXPECT_EQ(geometryIndex({1, 6, 0, 0}, kFlat), 2u);   // bee eye
  EXPECT_EQ(geometryIndex({1, 0, 6, 12}, kFlat), 2u);  // compact [1, 6, 12]
  EXPECT_EQ(geometryIndex({1, 6, 12, 18}, kFlat), 1u);
  EXPECT_EQ(geometryIndex({0, 6, 0, 0}, kFlat), 1u);
  EXPECT_EQ(geometryIndex({1, 6, 0, 0}, kRound), 0u);
  EXPECT_EQ(geometryIndex({1, 6, 0, 0}, ZQBeamShape(9)), 0u);  // unknown shapes are drawn round
}

TEST(BeamLayoutGeometry, Hexagons) {
  HexagonsBeamLayoutCalculator round(hexagons({1, 6, 12, 0}));
  EXPECT_NEAR(round.ringInradii()[1], 40, kEpsilon);
  EXPECT_NEAR(round.ringInradii()[2], 80, kEpsilon);
  EXPECT_NEAR(round.ringSides()[1], 46.188021535170066, kEpsilon);
  EXPECT_NEAR(round.ringSides()[2], 92.37604307034013, kEpsilon);
  expectRect(round.boundingRect(), {{-112.37604307034013, -100}, {2 * 112.37604307034013, 200}});
  expectNear(round.locationOfBeam(0), {0, 0});
  expectNear(round.locationOfBeam(1), {46.188021535170066 / 2, 40});  // the first corner of ring 1
  expectNear(round.locationOfBeam(8), {0, 80});                       // ring 2, middle of the first side
  EXPECT_EQ(round.beamSize(18), 40);

  HexagonsBeamLayoutCalculator flat(hexagons({1, 6, 12, 0}, kFlat));
  EXPECT_NEAR(flat.ringInradii()[1], 45, kEpsilon);
  EXPECT_NEAR(flat.ringInradii()[2], 90, kEpsilon);
  EXPECT_NEAR(flat.ringSides()[1], 51.96152422706632, kEpsilon);
  EXPECT_NEAR(flat.ringSides()[2], 103.92304845413264, kEpsilon);
  expectRect(flat.boundingRect(), {{-129.9038105676658, -120}, {2 * 129.9038105676658, 240}});
  // Neighbours on a side are one step apart.
  Point a = flat.locationOfBeam(7), b = flat.locationOfBeam(8);
  EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y), 51.96152422706632, kEpsilon);

  EXPECT_EQ(round.beamIndexAtPoint({0, 113}), std::nullopt);  // beyond half the width
  EXPECT_EQ(round.beamIndexAtPoint({0, 112}), beam(8));

  HexagonsBeamLayoutCalculator hollow(hexagons({0, 0, 12, 0}));
  EXPECT_NEAR(hollow.ringInradii()[2], 40 * std::sqrt(3.0), kEpsilon);  // its own size, no inner ring
}

TEST(BeamLayoutGeometry, PerfectBeeEye) {
  PerfectBeeEyeGeometry eye(rings({1, 6, 12, 0}, kFlat));
  EXPECT_NEAR(PerfectBeeEyeGeometry::hexagons()[1].inradius, 68.86751345948129, kEpsilon);
  EXPECT_NEAR(PerfectBeeEyeGeometry::hexagons()[0].circumradius(), 28.86751345948129, kEpsilon);
  EXPECT_NEAR(eye.outerRadius(), 119.5213548685034, kEpsilon);
  expectNear(eye.locationOfBeam(7), at(-15, 99.5213548685034));
  expectNear(eye.locationOfBeam(2), at(60, 48.86751345948129));
  EXPECT_EQ(eye.beamIndexAtPoint({0, 0}), beam(0));
  EXPECT_EQ(eye.beamIndexAtPoint({0, 26}), beam(1));  // above the centre hexagon's top edge at 25
  EXPECT_EQ(eye.beamIndexAtPoint({0, 24}), beam(0));
  EXPECT_EQ(eye.beamIndexAtPoint({0, 100}), beam(8));  // ring 2, at 15 degrees: rounds to cell 1
  EXPECT_EQ(eye.beamIndexAtPoint({0, 120}), std::nullopt);

  PerfectBeeEyeGeometry small(rings({1, 6, 0, 0}, kFlat));
  EXPECT_NEAR(small.outerRadius(), 68.86751345948129, kEpsilon);
  EXPECT_EQ(small.beamIndexAtPoint(at(120, 60)), beam(3));
  EXPECT_EQ(small.beamIndexAtPoint(at(120, 69)), std::nullopt);

  platform::LogCapture capture;
  expectNear(eye.locationOfBeam(19), {0, 0});
  EXPECT_TRUE(capture.contains("Invalid beam index 19 (19)."));
}

// Every beam is hit at its own location, for every kind that places beams apart.
TEST(BeamLayoutGeometry, EveryBeamIsHitAtItsLocation) {
  const std::vector<AnyBeamLayout> layouts{
      SingleBeamLayout(kFlat),
      StripBeamLayout(9),
      ArrayBeamLayout(4),
      GridBeamLayout(cells({{0, 0}, {3, 0}, {1, 1}, {-2, 4}})),
      RowsBeamLayout({{2, 4}, {1, 1}, {3, 7}}),
      CoronaBeamLayout(24, kRound),
      CoronaBeamLayout(5, kFlat),
      rings({1, 8, 16, 24}),
      rings({0, 3, 0, 40}),
      rings({0, 2, 0, 0}),  // beams 20 from an empty centre
      rings({0, 0, 0, 1}),
      rings({6, 12, 0, 24}, kFlat),
      rings({1, 8, 16, 0}, kFlat),
      rings({1, 6, 12, 0}, kFlat),
      rings({1, 6, 0, 0}, kFlat),
      hexagons({1, 6, 12, 18}),
      hexagons({6, 0, 18, 42}),
      hexagons({1, 6, 12, 18}, kFlat),
      hexagons({0, 12, 0, 24}, kFlat),
  };
  for (const AnyBeamLayout& layout : layouts) {
    SCOPED_TRACE(std::string(typeName(layout)) + " of " + std::to_string(numberOfBeams(layout)));
    AnyBeamLayoutCalculator calculator(layout);
    Rect bounds = calculator.boundingRect();
    for (BeamIndex b = 0; b < numberOfBeams(layout); ++b) {
      Point location = calculator.locationOfBeam(b);
      EXPECT_EQ(calculator.beamIndexAtPoint(location), beam(b)) << "beam " << b;
      EXPECT_GE(location.x, bounds.minX());
      EXPECT_LE(location.x, bounds.maxX());
      EXPECT_GE(location.y, bounds.minY());
      EXPECT_LE(location.y, bounds.maxY());
    }
    // Asking past the last beam is refused, not fatal.
    expectNear(expectReported([&] { return calculator.locationOfBeam(numberOfBeamsAsUInt16(layout)); }),
               {0, 0});
  }
}

// The outlines of flat ring beams hold their beams and keep clear of each other.
TEST(BeamLayoutGeometry, FlatRingOutlines) {
  const std::vector<SegmentsByRing> cases{
      {1, 8, 16, 0},   // polygonal centre and first ring, then ring sectors
      {1, 5, 0, 0},    // a pentagon
      {6, 12, 0, 24},  // sectors only
      {0, 1, 8, 0},    // a single beam ring
      {1, 6, 12, 0},   // bee eye
      {1, 6, 0, 0},    // small bee eye
  };
  for (const SegmentsByRing& counts : cases) {
    RingsBeamLayoutCalculator calculator(rings(counts, kFlat));
    const auto total = calculator.beamLayout().numberOfBeams();
    SCOPED_TRACE(::testing::PrintToString(counts));
    std::vector<QPainterPath> paths;
    for (BeamIndex b = 0; b < total; ++b) {
      QPainterPath path = calculator.beamPath(b, 0, true);
      ASSERT_FALSE(path.isEmpty()) << "beam " << b;
      Point location = calculator.locationOfBeam(b);
      EXPECT_TRUE(path.contains(QPointF(location.x, location.y))) << "beam " << b;
      QRectF bounds = path.boundingRect();
      EXPECT_LE(std::hypot(std::max(std::abs(bounds.left()), std::abs(bounds.right())),
                           std::max(std::abs(bounds.top()), std::abs(bounds.bottom()))),
                calculator.boundingRect().size.width / 2 * std::sqrt(2.0) + 1)
          << "beam " << b;
      paths.push_back(path);
    }
    for (std::size_t i = 0; i < paths.size(); ++i)
      for (std::size_t j = i + 1; j < paths.size(); ++j)
        EXPECT_FALSE(paths[i].intersects(paths[j])) << "beams " << i << " and " << j;
    EXPECT_TRUE(expectReported([&] { return calculator.beamPath(BeamIndex(total), 0, true); }).isEmpty());
  }
}

TEST(BeamLayoutGeometry, GapWidthOfFlatRingOutlines) {
  RingsBeamLayoutCalculator calculator(rings({6, 12, 0, 0}, kFlat));
  // Beam 7 of ring 1 (radius 67.5) with the default gap of 5, and with no gap.
  QPainterPath standard = calculator.beamPath(7, 99, true);
  QPainterPath tight = calculator.beamPath(7, 0, false);
  EXPECT_TRUE(tight.boundingRect().contains(standard.boundingRect()));
  EXPECT_GT(tight.boundingRect().width(), standard.boundingRect().width());
  // With no gap the neighbouring sectors touch (their edges meet).
  Point location = calculator.locationOfBeam(7);
  EXPECT_TRUE(tight.contains(QPointF(location.x, location.y)));
}
