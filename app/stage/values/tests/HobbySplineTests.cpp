#include "app/stage/values/HobbySpline.h"

#include <gtest/gtest.h>

#include <QtGui/QTransform>

#include <cmath>

using namespace tarnovel;
using platform::Point;

namespace {

void expectNear(Point actual, Point expected, double tolerance = 1e-9) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// The derivative at the end of one segment and the start of the next point
// the same way: Hobby's curve has no corners at its knots.
void expectSmoothAtKnots(const HobbySpline& spline) {
  const std::size_t segments = spline.segmentCount();
  const std::size_t joints = spline.isClosed() ? segments : segments - 1;
  for (std::size_t i = 0; i < joints; ++i) {
    const Point out = spline.derivativeOnSegment(i, 1);
    const Point in = spline.derivativeOnSegment((i + 1) % segments, 0);
    const double cross = out.x * in.y - out.y * in.x;
    EXPECT_NEAR(cross / (std::hypot(out.x, out.y) * std::hypot(in.x, in.y)), 0, 1e-9) << "knot " << i + 1;
    EXPECT_GT(out.x * in.x + out.y * in.y, 0) << "knot " << i + 1;
  }
}

}  // namespace

TEST(HobbySpline, TwoKnotsMakeAStraightSegment) {
  auto spline = HobbySpline::make({{0, 0}, {30, 22}}, false, 0, 30);
  EXPECT_EQ(spline->segmentCount(), 1u);
  EXPECT_DOUBLE_EQ(spline->totalLength(), std::hypot(30, 22));
  expectNear(spline->pointAtLength(spline->totalLength() / 2), {15, 11});
  expectNear(spline->tangentAtLength(3), {30, 22});
  expectNear(spline->controlPoints1()[0], {10, 22.0 / 3});
  expectNear(spline->controlPoints2()[0], {20, 44.0 / 3});
  EXPECT_EQ(spline->splineBoundingRect(), spline->knotsBoundingRect());
  EXPECT_EQ(spline->lengthToKnot(1), spline->totalLength());
  EXPECT_EQ(spline->description(), "<HobbySpline open, knots=[(0.0, 0.0), (30.0, 22.0)]>");
}

TEST(HobbySpline, DistancesOutsideTheCurveGiveItsEnds) {
  auto open = HobbySpline::make({{0, 0}, {50, 40}, {100, 0}}, false, 0, 30);
  auto closed = HobbySpline::make({{0, 0}, {50, 40}, {100, 0}}, true, 0, 30);
  for (const auto& spline : {open, closed}) {
    EXPECT_EQ(spline->pointAtLength(-5), (Point{0, 0}));
    EXPECT_EQ(spline->pointAtLength(0), (Point{0, 0}));
    EXPECT_EQ(spline->lengthToKnot(0), 0);
  }
  EXPECT_EQ(open->pointAtLength(open->totalLength()), (Point{100, 0}));
  EXPECT_EQ(closed->pointAtLength(closed->totalLength() + 1), (Point{0, 0}));
  EXPECT_DOUBLE_EQ(open->lengthToKnot(2), open->totalLength());
  // Walking a distance lands on the curve: the knot itself at its own length.
  expectNear(open->pointAtLength(open->lengthToKnot(1)), {50, 40}, 1e-6);
  expectSmoothAtKnots(*open);
  expectSmoothAtKnots(*closed);
}

TEST(HobbySpline, ClosedCurvesAndBulgesReachBeyondTheKnots) {
  auto loop = HobbySpline::make({{0, 0}, {100, 0}}, true, 0, 30);
  EXPECT_EQ(loop->segmentCount(), 2u);
  EXPECT_GT(loop->totalLength(), 200);  // there and back on two curved segments
  EXPECT_GT(loop->splineBoundingRect().size.height, 0);
  EXPECT_EQ(loop->knotsBoundingRect().size.height, 0);

  auto triangle = HobbySpline::make({{0, 0}, {100, 0}, {50, 80}}, true, 0, 30);
  EXPECT_LT(triangle->splineBoundingRect().minY(), 0);
  EXPECT_GT(triangle->splineBoundingRect().maxX(), 100);
  // Every sampled point of the curve lies inside its exact bounds.
  for (double d = 0; d < triangle->totalLength(); d += 1) {
    const Point p = triangle->pointAtLength(d);
    EXPECT_GE(p.y, triangle->splineBoundingRect().minY() - 1e-9);
    EXPECT_LE(p.x, triangle->splineBoundingRect().maxX() + 1e-9);
  }

  // A symmetric arch has its top at the middle knot.
  auto arch = HobbySpline::make({{0, 0}, {50, 40}, {100, 0}}, false, 0, 30);
  EXPECT_EQ(arch->splineBoundingRect().maxY(), 40);
  // A symmetric arch peaks in the middle, where its tangent is horizontal.
  expectNear(arch->pointAtLength(arch->totalLength() / 2), {50, arch->splineBoundingRect().maxY()}, 1e-2);
  const Point tangent = arch->tangentAtLength(arch->totalLength() / 2);
  EXPECT_NEAR(tangent.y / tangent.x, 0, 1e-2);
}

TEST(HobbySpline, KnotValidityAndTransforms) {
  EXPECT_FALSE(HobbySpline::areSplineKnotsValid(std::vector<Point>{{1, 1}}));
  EXPECT_FALSE(HobbySpline::areSplineKnotsValid(std::vector<Point>{{1, 1}, {1, 1}, {2, 2}}));
  EXPECT_FALSE(HobbySpline::areSplineKnotsValid(std::vector<Point>{{0, 0}, {NAN, 1}}));
  EXPECT_TRUE(HobbySpline::areSplineKnotsValid(std::vector<Point>{{0, 0}, {1, 1}, {0, 0}}));
  // A closed curve whose last knot is its first would close with no direction.
  EXPECT_FALSE(HobbySpline::areSplineKnotsValid(std::vector<Point>{{0, 0}, {1, 1}, {0, 0}}, true));

  auto corner = HobbySpline::make({{0, 0}, {0, 5}, {10, 5}}, false, 0, 30);
  EXPECT_EQ(corner->applyingTransform(QTransform::fromScale(1, 0)), nullptr) << "two knots fall together";
  auto spline = HobbySpline::make({{0, 0}, {10, 5}, {20, 0}}, false, 0, 30);
  auto flattened = HobbySpline::make({{0, 0}, {10, 5}, {20, 10}}, false, 0, 30)
                       ->applyingTransform(QTransform::fromScale(1, 0));
  ASSERT_TRUE(flattened);
  EXPECT_EQ(flattened->knotPoints()[2], (Point{20, 0}));
  auto moved = spline->applyingTransform(QTransform::fromTranslate(5, -5));
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->knotPoints()[1], (Point{15, 0}));
  EXPECT_NEAR(moved->totalLength(), spline->totalLength(), 1e-9);
  EXPECT_EQ(moved->accuracy(), 30);
}

TEST(HobbySpline, OpenEndsFollowTheCurlRows) {
  // With omega 0: 2 theta0 + theta1 = -psi1 and theta(n-2) + 2 theta(n-1) = 0.
  // For a symmetric arch both end angles are equal and opposite: the curve
  // leaves the first knot as steeply as it reaches the last.
  auto arch = HobbySpline::make({{0, 0}, {50, 40}, {100, 0}}, false, 0, 30);
  const Point start = arch->derivativeOnSegment(0, 0);
  const Point end = arch->derivativeOnSegment(1, 1);
  EXPECT_NEAR(std::atan2(start.y, start.x), -std::atan2(end.y, end.x), 1e-9);
  EXPECT_GT(std::atan2(start.y, start.x), std::atan2(40, 50)) << "bends outwards past the chord";
}
