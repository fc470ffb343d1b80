#include "TarnovelBase/GeometryHelpers.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {
constexpr double pi = std::numbers::pi;
}

TEST(GeometryHelpers, AngleArithmetic) {
  EXPECT_DOUBLE_EQ(toDegrees(pi / 2), 90.0);
  EXPECT_DOUBLE_EQ(toRadians(180.0), pi);
  EXPECT_FLOAT_EQ(toRadians(90.0f), std::numbers::pi_v<float> / 2);

  const std::pair<double, double> normalized[] = {{-90, 270},     {720, 0},  {360, 0},
                                                  {359.5, 359.5}, {-720, 0}, {-1, 359}};
  for (auto [in, out] : normalized) EXPECT_DOUBLE_EQ(normalizedAngleInDegrees(in), out) << in;
  EXPECT_DOUBLE_EQ(normalizedAngleInRadians(-pi / 2), 3 * pi / 2);
  EXPECT_DOUBLE_EQ(normalizedAngleInRadians(4 * pi), 0);

  EXPECT_DOUBLE_EQ(equivalentAngleInDegreesNotBelow(350.0, 10.0), 370);
  EXPECT_DOUBLE_EQ(equivalentAngleInDegreesNotBelow(0.0, 370.0), 10);
  EXPECT_DOUBLE_EQ(equivalentAngleInDegreesNotBelow(10.0, 10.0), 10);
  EXPECT_DOUBLE_EQ(equivalentAngleInDegreesNotBelow(10.0, -710.0), 10);
  EXPECT_DOUBLE_EQ(equivalentAngleInRadiansNotBelow(3 * pi / 2, pi / 4), 9 * pi / 4);

  EXPECT_TRUE(isMultipleOf90Degrees(-270.0));
  EXPECT_TRUE(isMultipleOf90Degrees(0.0));
  EXPECT_FALSE(isMultipleOf90Degrees(45.0));
  EXPECT_FALSE(isMultipleOf90Degrees(90.5));
  EXPECT_TRUE(isMultipleOfHalfPi(pi));
  EXPECT_FALSE(isMultipleOfHalfPi(pi / 3));
}

TEST(GeometryHelpers, AngleOfVectorCoversTheFullCircle) {
  struct Case {
    double x, y, angle;
  };
  const Case cases[] = {
      {1, 0, 0},           {-1, 0, pi},           {0, 0, 0},       {0, 2, pi / 2}, {0, -2, -pi / 2},
      {-1, 1, 3 * pi / 4}, {-1, -1, -3 * pi / 4}, {1, -1, -pi / 4}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ZQAngleOfVector(c.x, c.y), c.angle) << c.x << ", " << c.y;
}

TEST(GeometryHelpers, PointsSizesAndRectangles) {
  EXPECT_DOUBLE_EQ(distanceTo({1, 1}, {4, 5}), 5);
  EXPECT_EQ(center(Rect{{10, 20}, {4, 6}}), (Point{12, 23}));
  EXPECT_EQ(rectWithCenter({10, 10}, {4, 2}), (Rect{{8, 9}, {4, 2}}));
  EXPECT_EQ(squareWithCenter({10, 10}, 6), (Rect{{7, 7}, {6, 6}}));
  EXPECT_EQ(rectSpanning({5, 1}, {2, 7}), (Rect{{2, 1}, {3, 6}}));

  const Rect r{{0, 0}, {100, 50}};
  const EdgeInsets insets{1, 2, 3, 4};
  EXPECT_EQ(insetRect(r, insets, true), (Rect{{2, 1}, {94, 46}}));
  EXPECT_EQ(insetRect(r, insets, false), (Rect{{2, 3}, {94, 46}}));

  EXPECT_EQ(ZQRectUnion({{0, 0}, {1, 1}}, {{5, -2}, {1, 1}}), (Rect{{0, -2}, {6, 3}}));
  // An empty rectangle still counts with its origin.
  EXPECT_EQ(ZQRectUnion({{0, 0}, {0, 0}}, {{5, 5}, {1, 1}}), (Rect{{0, 0}, {6, 6}}));
  EXPECT_TRUE(ZQRectsTouchOrIntersect({{0, 0}, {10, 10}}, {{10, 10}, {5, 5}}));
  EXPECT_TRUE(ZQRectsTouchOrIntersect({{0, 0}, {10, 10}}, {{2, 2}, {1, 1}}));
  EXPECT_FALSE(ZQRectsTouchOrIntersect({{0, 0}, {10, 10}}, {{10.001, 0}, {5, 5}}));

  EXPECT_EQ(standardized({{10, 10}, {-4, -6}}), (Rect{{6, 4}, {4, 6}}));
  EXPECT_TRUE(isNull(kNullRect));
  EXPECT_TRUE(isInfinite(kInfiniteRect));
  EXPECT_FALSE(isInfinite(r));
  EXPECT_FALSE(isNull(r));

  EXPECT_EQ(vector2d(Point{1, 2}), (Vector2d{1, 2}));
  EXPECT_EQ(pointFromVector(vector2f(Point{1.5, -2})), (Point{1.5, -2}));
  EXPECT_EQ(sizeFromVector(vector2d(Size{3, 4})), (Size{3, 4}));
  EXPECT_EQ(xyz(Vector4d{1, 2, 3, 4}), (Vector3d{1, 2, 3}));
  EXPECT_EQ(xy(Vector4d{1, 2, 3, 4}), (Vector2d{1, 2}));
}

TEST(GeometryHelpers, ComponentsByDimension) {
  Point p{1, 2};
  Size s{3, 4};
  EXPECT_EQ(component(p, ZQDimension::horizontal), 1);
  EXPECT_EQ(component(std::as_const(s), ZQDimension::vertical), 4);
  component(p, ZQDimension::vertical) = 7;
  component(s, ZQDimension::horizontal) += 1;
  EXPECT_EQ(p, (Point{1, 7}));
  EXPECT_EQ(s, (Size{4, 4}));
  for (ZQDimension d : allCases<ZQDimension>()) {
    Point moved = p;
    component(moved, other(d)) = 0;
    EXPECT_EQ(component(moved, d), component(p, d));
  }
}

TEST(GeometryHelpers, RectEdges) {
  const std::pair<RectEdge, RectEdge> opposites[] = {{RectEdge::minX, RectEdge::maxX},
                                                     {RectEdge::minY, RectEdge::maxY},
                                                     {RectEdge::maxX, RectEdge::minX},
                                                     {RectEdge::maxY, RectEdge::minY},
                                                     {RectEdge{7}, RectEdge{7}}};
  for (auto [edge, opposite] : opposites) EXPECT_EQ(oppositeEdge(edge), opposite);
  EXPECT_EQ(oppositeEdge(std::uint64_t{1}), 3u);
  EXPECT_EQ(oppositeEdge(std::uint64_t{42}), 42u);
  EXPECT_EQ(description(RectEdge::minX), "minX");
  EXPECT_EQ(description(RectEdge::maxY), "maxY");
  EXPECT_EQ(description(RectEdge{7}), "7");
}

TEST(GeometryHelpers, AspectFit) {
  const Rect target{{0, 0}, {300, 300}};
  EXPECT_EQ(ZQAspectFitRect({100, 50}, target, false, false), (Rect{{100, 125}, {100, 50}}));
  EXPECT_EQ(ZQAspectFitRect({100, 50}, target, true, false), (Rect{{0, 75}, {300, 150}}));
  EXPECT_EQ(ZQAspectFitRect({600, 300}, {{10, 10}, {300, 300}}, false, false), (Rect{{10, 85}, {300, 150}}));
  // 300 x 300 / 7 x 3: the scale 42.857... gives 128.57 x 300, rounded 129 x 300.
  EXPECT_EQ(ZQAspectFitRect({3, 7}, target, true, true), (Rect{{85.5, 0}, {129, 300}}));
  // A size without area stays without area instead of becoming NaN.
  EXPECT_EQ(ZQAspectFitRect({0, 0}, target, true, false), (Rect{{150, 150}, {0, 0}}));
  EXPECT_EQ(ZQAspectFitRect({0, 0}, {{0, 0}, {0, 0}}, true, false), (Rect{{0, 0}, {0, 0}}));
}

TEST(GeometryHelpers, QuadrantsCoveredByArc) {
  struct Case {
    double start, end;
    unsigned mask;
  };
  const Case cases[] = {
      {80, 100, 0b0011}, {350, 10, 0b1001},  {10, 20, 0b0001},  {350, 0, 0b1000},
      {45, 270, 0b0111}, {100, 350, 0b1110}, {90, 100, 0b0010}, {80, 90, 0b0001},
      {100, 80, 0b1111}, {0, 0, 0b1111},     {10, 400, 0b1111}, {10, -50, 0b1111},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZQQuadrantsCoveredByArc(c.start, c.end), c.mask) << c.start << " ... " << c.end;
}

TEST(GeometryHelpers, EllipseHitTests) {
  const Point c{0, 0};
  const Size radii{2, 1};
  struct Case {
    Point p;
    bool inside;
  };
  const Case points[] = {{{2, 0}, true},      {{0, 1}, true},     {{0, -1}, true}, {{-2.01, 0}, false},
                         {{1.5, 0.7}, false}, {{1.2, 0.7}, true}, {{0, 0}, true},  {{0, 1.001}, false}};
  for (const Case& t : points) EXPECT_EQ(ZQPointInEllipse(c, t.p, radii), t.inside) << t.p.x << ", " << t.p.y;
  EXPECT_FALSE(ZQPointInEllipse(c, c, {0, 1}));
  EXPECT_FALSE(ZQPointInEllipse(c, c, {1, -1}));

  EXPECT_TRUE(ZQEllipseIntersectsRect(c, radii, {{1.9, -5}, {1, 10}}));
  EXPECT_FALSE(ZQEllipseIntersectsRect(c, radii, {{2.1, -5}, {1, 10}}));
  EXPECT_TRUE(ZQEllipseIntersectsRect(c, radii, {{-10, -10}, {20, 20}}));
  // Overlapping bounding boxes, but the rectangle sits beyond the curve.
  EXPECT_FALSE(ZQEllipseIntersectsRect(c, radii, {{1.5, 0.8}, {1, 1}}));
  // Rectangles of negative size are taken as their standardised form.
  EXPECT_FALSE(ZQEllipseIntersectsRect(c, radii, {{2.5, 1.8}, {-1, -1}}));
  EXPECT_TRUE(ZQEllipseIntersectsRect(c, radii, {{2.9, 5}, {-1, -10}}));
  EXPECT_FALSE(ZQEllipseIntersectsRect(c, {0, 1}, {{-1, -1}, {2, 2}}));
}

TEST(GeometryHelpers, RotatedRectangles) {
  // Parallel bars apart; the second turned upright crosses the first.
  EXPECT_FALSE(ZQRotatedRectsIntersect({0, 0}, {10, 2}, 0, {0, 5}, {10, 2}, 0));
  EXPECT_TRUE(ZQRotatedRectsIntersect({0, 0}, {10, 2}, 0, {0, 5}, {10, 2}, 90));
  // Touching edges count.
  EXPECT_TRUE(ZQRotatedRectsIntersect({0, 0}, {2, 2}, 0, {2, 0}, {2, 2}, 0));
  // A diamond and a square whose bounding boxes overlap but which do not meet:
  // only an axis of the diamond separates them.
  EXPECT_FALSE(ZQRotatedRectsIntersect({0, 0}, {2, 2}, 45, {1.9, 1.9}, {2, 2}, 0));
  EXPECT_TRUE(ZQRotatedRectsIntersect({0, 0}, {2, 2}, 45, {1.5, 1.5}, {2, 2}, 0));
  // Order does not matter.
  EXPECT_FALSE(ZQRotatedRectsIntersect({1.9, 1.9}, {2, 2}, 0, {0, 0}, {2, 2}, 45));
}

TEST(GeometryHelpers, AdjoiningEdges) {
  const Rect square{{0, 0}, {10, 10}};
  const Rect right{{10, 0}, {10, 10}};
  EXPECT_EQ(adjoiningEdges(square, right), kAdjoiningMaxXEdge);
  EXPECT_EQ(adjoiningEdges(right, square), kAdjoiningMinXEdge);
  EXPECT_EQ(adjoiningEdges(square, {{0, 10}, {10, 10}}), kAdjoiningMaxYEdge);
  EXPECT_EQ(adjoiningEdges(square, {{0, -10}, {10, 10}}), kAdjoiningMinYEdge);
  // A smaller square on the maxY edge of a wide rectangle but reaching beyond its maxX.
  EXPECT_EQ(adjoiningEdges({{0, 0}, {100, 10}}, {{95, 10}, {10, 10}}), 0u);
  EXPECT_EQ(adjoiningEdges({{0, 0}, {100, 10}}, {{50, 10}, {10, 10}}), kAdjoiningMaxYEdge);
  // The larger rectangle is the second: its minX edge is the first one's maxX edge.
  EXPECT_EQ(adjoiningEdges({{0, 0}, {5, 5}}, {{5, -10}, {10, 30}}), kAdjoiningMaxXEdge);
  EXPECT_EQ(adjoiningEdges({{0, 0}, {5, 5}}, {{-10, 5}, {30, 10}}), kAdjoiningMaxYEdge);
  EXPECT_EQ(adjoiningEdges(square, {{11, 0}, {10, 10}}), 0u);
}

TEST(GeometryHelpers, SharedCorners) {
  const Rect r{{0, 0}, {10, 10}};
  EXPECT_EQ(sharedCorners(r, {{10, 0}, {10, 10}}), kCornerMinXMaxY | kCornerMinXMinY);
  EXPECT_EQ(sharedCorners(r, {{-10, 0}, {10, 10}}), kCornerMaxXMinY | kCornerMaxXMaxY);
  EXPECT_EQ(sharedCorners(r, {{0, 10}, {10, 5}}), kCornerMinXMinY | kCornerMaxXMinY);
  EXPECT_EQ(sharedCorners(r, {{0, -5}, {10, 5}}), kCornerMinXMaxY | kCornerMaxXMaxY);
  EXPECT_EQ(sharedCorners(r, {{10, 2}, {10, 5}}), 0u);
  // Flush at maxX and sharing only the top corner.
  EXPECT_EQ(sharedCorners(r, {{10, 0}, {3, 4}}), kCornerMinXMinY);
}

TEST(GeometryHelpers, Matrices) {
  EXPECT_EQ((scaleMatrix(2, 3, 4) * Vector3d{1, 1, 1}), (Vector3d{2, 3, 4}));
  EXPECT_EQ(scaleMatrix(Vector2d{2, 3}, 4), scaleMatrix(2, 3, 4));
  EXPECT_EQ((Matrix3d::withColumns(1, 2, 3, 4, 5, 6, 7, 8, 9).columns[1]), (Vector3d{4, 5, 6}));

  auto expectNear = [](Vector3d a, Vector3d b) {
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
    EXPECT_NEAR(a.z, b.z, 1e-12);
  };
  // Right-handed: a quarter turn about z takes x to y; the axis need not be a unit vector.
  expectNear(rotationMatrix(pi / 2, {0, 0, 5}) * Vector3d{1, 0, 0}, {0, 1, 0});
  expectNear(rotationMatrix(pi / 2, {1, 0, 0}) * Vector3d{0, 1, 0}, {0, 0, 1});
  expectNear(rotationMatrix(pi / 2, {0, 1, 0}) * Vector3d{0, 0, 1}, {1, 0, 0});
  // A third of a turn about the diagonal cycles the axes.
  expectNear(rotationMatrix(2 * pi / 3, {1, 1, 1}) * Vector3d{1, 0, 0}, {0, 1, 0});
}
