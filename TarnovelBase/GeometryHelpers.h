#pragma once

// Angle arithmetic, rectangle helpers, hit tests and small vector and matrix
// constructors for the stage plan, the canvases and the beam drawing.

#include "TarnovelBase/SharedEnumerations.h"
#include "platform/core/Geometry.h"

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>

class QPainterPath;

namespace tarnovel {

// ---------------------------------------------------------------------------
// Angles

template <std::floating_point T>
T toDegrees(T radians) {
  return radians * T(180) / std::numbers::pi_v<T>;
}

template <std::floating_point T>
T toRadians(T degrees) {
  return degrees * std::numbers::pi_v<T> / T(180);
}

// Whether the angle is a whole multiple of a quarter turn (exactly, as the
// remainder to the nearest multiple).
template <std::floating_point T>
bool isMultipleOf90Degrees(T degrees) {
  return std::remainder(degrees, T(90)) == 0;
}

template <std::floating_point T>
bool isMultipleOfHalfPi(T radians) {
  return std::remainder(radians, std::numbers::pi_v<T> / 2) == 0;
}

// The angle in [0, 360).
template <std::floating_point T>
T normalizedAngleInDegrees(T degrees) {
  T r = std::fmod(degrees, T(360));
  return r < 0 ? r + T(360) : r;
}

// The angle in [0, 2 pi).
template <std::floating_point T>
T normalizedAngleInRadians(T radians) {
  const T fullTurn = 2 * std::numbers::pi_v<T>;
  T r = std::fmod(radians, fullTurn);
  return r < 0 ? r + fullTurn : r;
}

// The angle equal to `angle` modulo a full turn that lies in [lower, lower + 360).
template <std::floating_point T>
T equivalentAngleInDegreesNotBelow(T lower, T angle) {
  T r = lower + std::fmod(angle - lower, T(360));
  return r < lower ? r + T(360) : r;
}

// The angle equal to `angle` modulo a full turn that lies in [lower, lower + 2 pi).
template <std::floating_point T>
T equivalentAngleInRadiansNotBelow(T lower, T angle) {
  const T fullTurn = 2 * std::numbers::pi_v<T>;
  T r = lower + std::fmod(angle - lower, fullTurn);
  return r < lower ? r + fullTurn : r;
}

// The direction of the vector (x, y) in radians, in (-pi, pi]; 0 for the zero vector.
double ZQAngleOfVector(double x, double y);

// ---------------------------------------------------------------------------
// Points, sizes and rectangles

double distanceTo(platform::Point from, platform::Point to);

inline platform::Point center(const platform::Rect& rect) {
  return {rect.midX(), rect.midY()};
}

// The coordinate (x or y) of a point and the length (width or height) of a
// size along a dimension, for reading and writing.
inline double& component(platform::Point& point, ZQDimension dimension) {
  return dimension == ZQDimension::horizontal ? point.x : point.y;
}
inline double component(const platform::Point& point, ZQDimension dimension) {
  return dimension == ZQDimension::horizontal ? point.x : point.y;
}
inline double& component(platform::Size& size, ZQDimension dimension) {
  return dimension == ZQDimension::horizontal ? size.width : size.height;
}
inline double component(const platform::Size& size, ZQDimension dimension) {
  return dimension == ZQDimension::horizontal ? size.width : size.height;
}

// The rectangle of the size centred on the point.
platform::Rect rectWithCenter(platform::Point center, platform::Size size);
// The square of side `side` centred on the point.
platform::Rect squareWithCenter(platform::Point center, double side);
// The rectangle with the two points as opposite corners.
platform::Rect rectSpanning(platform::Point a, platform::Point b);

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// The rectangle inset by the insets; in a flipped (y-down) space the top
// inset moves the origin, otherwise the bottom one does.
platform::Rect insetRect(const platform::Rect& rect, const EdgeInsets& insets, bool flipped);

// The null rectangle (no rectangle at all) and the infinite one, as the
// graphics code uses them.
inline constexpr platform::Rect kNullRect{
    {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()}, {0, 0}};
inline constexpr platform::Rect kInfiniteRect{
    {-std::numeric_limits<double>::max() / 2, -std::numeric_limits<double>::max() / 2},
    {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()}};
bool isNull(const platform::Rect& rect);
bool isInfinite(const platform::Rect& rect);
// The same rectangle with a non-negative width and height.
platform::Rect standardized(const platform::Rect& rect);

// The smallest rectangle holding both (null and empty rectangles are not treated specially).
platform::Rect ZQRectUnion(const platform::Rect& r1, const platform::Rect& r2);
// Whether the rectangles overlap or touch.
bool ZQRectsTouchOrIntersect(const platform::Rect& r1, const platform::Rect& r2);

// The edges of a rectangle, with the platform's raw values. Other raw values
// may be held and pass through the functions below unchanged.
enum class RectEdge : std::uint32_t { minX = 0, minY = 1, maxX = 2, maxY = 3 };

RectEdge oppositeEdge(RectEdge edge);
// The same for the 64-bit raw edge values of the other edge type.
std::uint64_t oppositeEdge(std::uint64_t edge);
// "minX", "minY", "maxX", "maxY", otherwise the raw value in decimal.
std::string description(RectEdge edge);

// The size scaled to fit the target (never enlarged unless allowed; rounded to
// whole points, halves away from zero, when asked) and centred in it.
platform::Rect ZQAspectFitRect(platform::Size size, const platform::Rect& target, bool allowsEnlarging,
                               bool roundsToWholePoints);

// The quadrants (bit q for [90q, 90q + 90]) that the arc from `start` to `end`
// degrees, in increasing angle, touches. `start` lies in [0, 360); an end of 0
// with a start above it means 360.
unsigned ZQQuadrantsCoveredByArc(double start, double end);

// ---------------------------------------------------------------------------
// Hit tests

// Whether the point lies inside or on the ellipse of the radii (width and
// height) around the centre; false when a radius is not positive.
bool ZQPointInEllipse(platform::Point center, platform::Point point, platform::Size radii);
// Whether the ellipse and the rectangle share a point; false when a radius is not positive.
bool ZQEllipseIntersectsRect(platform::Point center, platform::Size radii, const platform::Rect& rect);
// Whether two rectangles, each rotated about its centre by an angle in degrees, overlap.
bool ZQRotatedRectsIntersect(platform::Point center1, platform::Size size1, double rotation1,
                             platform::Point center2, platform::Size size2, double rotation2);
// Whether the filled path covers any part of the rectangle (even-odd or
// non-zero winding): the rectangle is mapped onto a single pixel into which
// the path is filled without antialiasing. An empty or null rectangle gives
// false, an infinite one true; no path gives false.
bool ZQPathIntersectsRect(const QPainterPath& path, bool evenOdd, const platform::Rect& rect);
bool ZQPathIntersectsRect(const QPainterPath* path, bool evenOdd, const platform::Rect& rect);

// ---------------------------------------------------------------------------
// Edges and corners two rectangles share

// Bits of adjoiningEdges: the edges of the first rectangle along which the other lies.
inline constexpr unsigned kAdjoiningMaxXEdge = 1;
inline constexpr unsigned kAdjoiningMinYEdge = 2;
inline constexpr unsigned kAdjoiningMinXEdge = 4;
inline constexpr unsigned kAdjoiningMaxYEdge = 8;

// The edges of r1 along which r2 lies, outside and flush: the smaller of the
// two (by the extent along the edge; r1 on a tie) must lie within the larger
// one's extent along that edge.
unsigned adjoiningEdges(const platform::Rect& r1, const platform::Rect& r2);

// Bits of sharedCorners: the corners of r2 that coincide with a corner of r1.
inline constexpr unsigned kCornerMinXMaxY = 1;
inline constexpr unsigned kCornerMaxXMaxY = 2;
inline constexpr unsigned kCornerMaxXMinY = 4;
inline constexpr unsigned kCornerMinXMinY = 8;

unsigned sharedCorners(const platform::Rect& r1, const platform::Rect& r2);

// ---------------------------------------------------------------------------
// Vectors and matrices

struct Vector2d {
  double x = 0, y = 0;
  friend bool operator==(const Vector2d&, const Vector2d&) = default;
};
struct Vector2f {
  float x = 0, y = 0;
  friend bool operator==(const Vector2f&, const Vector2f&) = default;
};
struct Vector3d {
  double x = 0, y = 0, z = 0;
  friend bool operator==(const Vector3d&, const Vector3d&) = default;
};
struct Vector4d {
  double x = 0, y = 0, z = 0, w = 0;
  friend bool operator==(const Vector4d&, const Vector4d&) = default;
};

inline Vector2d xy(const Vector4d& v) {
  return {v.x, v.y};
}
inline Vector3d xyz(const Vector4d& v) {
  return {v.x, v.y, v.z};
}

inline Vector2d vector2d(platform::Point p) {
  return {p.x, p.y};
}
inline Vector2d vector2d(platform::Size s) {
  return {s.width, s.height};
}
inline Vector2f vector2f(platform::Point p) {
  return {float(p.x), float(p.y)};
}
inline Vector2f vector2f(platform::Size s) {
  return {float(s.width), float(s.height)};
}
inline platform::Point pointFromVector(Vector2d v) {
  return {v.x, v.y};
}
inline platform::Point pointFromVector(Vector2f v) {
  return {v.x, v.y};
}
inline platform::Size sizeFromVector(Vector2d v) {
  return {v.x, v.y};
}
inline platform::Size sizeFromVector(Vector2f v) {
  return {v.x, v.y};
}

// A 3x3 matrix of columns.
struct Matrix3d {
  std::array<Vector3d, 3> columns{};

  // From nine values, column by column.
  static Matrix3d withColumns(double c0x, double c0y, double c0z, double c1x, double c1y, double c1z,
                              double c2x, double c2y, double c2z) {
    return {{Vector3d{c0x, c0y, c0z}, Vector3d{c1x, c1y, c1z}, Vector3d{c2x, c2y, c2z}}};
  }

  friend bool operator==(const Matrix3d&, const Matrix3d&) = default;
};

inline Vector3d operator*(const Matrix3d& m, const Vector3d& v) {
  const auto& [c0, c1, c2] = m.columns;
  return {c0.x * v.x + c1.x * v.y + c2.x * v.z, c0.y * v.x + c1.y * v.y + c2.y * v.z,
          c0.z * v.x + c1.z * v.y + c2.z * v.z};
}

// The diagonal matrix of the three scale factors.
Matrix3d scaleMatrix(double sx, double sy, double sz);
Matrix3d scaleMatrix(Vector2d sxy, double sz);
// The right-handed rotation by `angle` radians about the axis (normalised first).
Matrix3d rotationMatrix(double angle, Vector3d axis);

}  // namespace tarnovel
