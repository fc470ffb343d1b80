#include "TarnovelBase/GeometryHelpers.h"

#include "platform/log/Log.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>

namespace tarnovel {

using platform::Point;
using platform::Rect;
using platform::Size;

double ZQAngleOfVector(double x, double y) {
  if (x > 0) return std::atan(y / x);
  if (x < 0) return y >= 0 ? std::atan(y / x) + std::numbers::pi : std::atan(y / x) - std::numbers::pi;
  if (y > 0) return std::numbers::pi / 2;
  if (y < 0) return -std::numbers::pi / 2;
  return 0;
}

double distanceTo(Point from, Point to) {
  double dx = to.x - from.x;
  double dy = to.y - from.y;
  return std::sqrt(dx * dx + dy * dy);
}

Rect rectWithCenter(Point center, Size size) {
  return {{center.x - size.width / 2, center.y - size.height / 2}, size};
}

Rect squareWithCenter(Point center, double side) {
  return {{center.x - side / 2, center.y - side / 2}, {side, side}};
}

Rect rectSpanning(Point a, Point b) {
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::abs(b.x - a.x), std::abs(b.y - a.y)}};
}

Rect insetRect(const Rect& rect, const EdgeInsets& insets, bool flipped) {
  return {{rect.origin.x + insets.left, rect.origin.y + (flipped ? insets.top : insets.bottom)},
          {rect.size.width - insets.left - insets.right, rect.size.height - insets.top - insets.bottom}};
}

bool isNull(const Rect& rect) {
  return std::isinf(rect.origin.x) || std::isinf(rect.origin.y);
}

bool isInfinite(const Rect& rect) {
  return rect == kInfiniteRect || (std::isinf(rect.size.width) && std::isinf(rect.size.height));
}

Rect standardized(const Rect& rect) {
  Rect result = rect;
  if (result.size.width < 0) {
    result.origin.x += result.size.width;
    result.size.width = -result.size.width;
  }
  if (result.size.height < 0) {
    result.origin.y += result.size.height;
    result.size.height = -result.size.height;
  }
  return result;
}

Rect ZQRectUnion(const Rect& r1, const Rect& r2) {
  double x = std::min(r1.minX(), r2.minX());
  double y = std::min(r1.minY(), r2.minY());
  double maxX = std::max(r1.maxX(), r2.maxX());
  double maxY = std::max(r1.maxY(), r2.maxY());
  return {{x, y}, {maxX - x, maxY - y}};
}

bool ZQRectsTouchOrIntersect(const Rect& r1, const Rect& r2) {
  return r1.minX() <= r2.maxX() && r2.minX() <= r1.maxX() && r1.minY() <= r2.maxY() && r2.minY() <= r1.maxY();
}

RectEdge oppositeEdge(RectEdge edge) {
  return static_cast<RectEdge>(oppositeEdge(static_cast<std::uint64_t>(edge)));
}

std::uint64_t oppositeEdge(std::uint64_t edge) {
  switch (edge) {
    case 0:
      return 2;
    case 1:
      return 3;
    case 2:
      return 0;
    case 3:
      return 1;
    default:
      return edge;
  }
}

std::string description(RectEdge edge) {
  switch (edge) {
    case RectEdge::minX:
      return "minX";
    case RectEdge::minY:
      return "minY";
    case RectEdge::maxX:
      return "maxX";
    case RectEdge::maxY:
      return "maxY";
  }
  return std::to_string(static_cast<std::uint32_t>(edge));
}

Rect ZQAspectFitRect(Size size, const Rect& target, bool allowsEnlarging, bool roundsToWholePoints) {
  double scale = std::min(target.size.width / size.width, target.size.height / size.height);
  if (!allowsEnlarging) scale = std::min(scale, 1.0);
  // A zero side scaled by an unbounded factor stays zero rather than becoming NaN.
  auto scaled = [&](double length) {
    double value = length * scale;
    if (std::isnan(value)) value = 0;
    return roundsToWholePoints ? std::round(value) : value;
  };
  Size fitted{scaled(size.width), scaled(size.height)};
  return {{target.origin.x + (target.size.width - fitted.width) / 2,
           target.origin.y + (target.size.height - fitted.height) / 2},
          fitted};
}

unsigned ZQQuadrantsCoveredByArc(double start, double end) {
  if (end == 0 && start > 0) end = 360;
  int q = 0;
  while (q < 3 && !(90.0 * (q + 1) > start)) ++q;
  const int startQuadrant = q;
  unsigned mask = 0;
  // Five visits at most: every quadrant once and the start quadrant again,
  // so that an end outside [0, 360] still ends the walk.
  for (int visit = 0; visit < 5; ++visit) {
    mask |= 1u << q;
    bool endsHere = end >= 90.0 * q && end <= 90.0 * q + 90;
    if (endsHere && (visit > 0 || q != startQuadrant || end > start)) break;
    q = (q + 1) % 4;
  }
  return mask;
}

bool ZQPointInEllipse(Point center, Point point, Size radii) {
  if (!(radii.width > 0) || !(radii.height > 0)) return false;
  double u = std::abs(point.x - center.x) / radii.width;
  double v = std::abs(point.y - center.y) / radii.height;
  double angle = u == 0 ? std::numbers::pi / 2 : std::atan(v / u);
  return u <= std::cos(angle) && v <= std::sin(angle);
}

bool ZQEllipseIntersectsRect(Point center, Size radii, const Rect& rect) {
  Rect r = standardized(rect);
  Point nearest{std::max(r.minX(), std::min(center.x, r.maxX())),
                std::max(r.minY(), std::min(center.y, r.maxY()))};
  return ZQPointInEllipse(center, nearest, radii);
}

namespace {

std::array<Point, 4> rotatedCorners(Point center, Size size, double degrees) {
  double radians = toRadians(degrees);
  double c = std::cos(radians);
  double s = std::sin(radians);
  double hw = size.width / 2;
  double hh = size.height / 2;
  const std::array<Point, 4> offsets{{{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}}};
  std::array<Point, 4> corners;
  for (std::size_t i = 0; i < 4; ++i)
    corners[i] = {center.x + offsets[i].x * c - offsets[i].y * s,
                  center.y + offsets[i].x * s + offsets[i].y * c};
  return corners;
}

// Whether the projections of the two corner sets on the axis are disjoint.
bool separates(Point axis, const std::array<Point, 4>& a, const std::array<Point, 4>& b) {
  auto interval = [&](const std::array<Point, 4>& corners) {
    double lo = INFINITY, hi = -INFINITY;
    for (Point p : corners) {
      double projection = p.x * axis.x + p.y * axis.y;
      lo = std::min(lo, projection);
      hi = std::max(hi, projection);
    }
    return std::pair{lo, hi};
  };
  auto [minA, maxA] = interval(a);
  auto [minB, maxB] = interval(b);
  return minA > maxB || minB > maxA;
}

}  // namespace

bool ZQRotatedRectsIntersect(Point center1, Size size1, double rotation1, Point center2, Size size2,
                             double rotation2) {
  const auto corners1 = rotatedCorners(center1, size1, rotation1);
  const auto corners2 = rotatedCorners(center2, size2, rotation2);
  for (const auto* corners : {&corners1, &corners2}) {
    for (std::size_t i = 0; i < 4; ++i) {
      Point edge = (*corners)[(i + 1) % 4] - (*corners)[i];
      if (separates({-edge.y, edge.x}, corners1, corners2)) return false;
    }
  }
  return true;
}

bool ZQPathIntersectsRect(const QPainterPath& path, bool evenOdd, const Rect& rect) {
  if (isInfinite(rect)) return true;
  if (isNull(rect)) return false;
  Rect r = standardized(rect);
  // A rectangle with a non-finite side cannot be mapped onto the pixel.
  if (!std::isfinite(r.origin.x) || !std::isfinite(r.origin.y) || !std::isfinite(r.size.width) ||
      !std::isfinite(r.size.height))
    return false;
  if (r.size.width == 0 || r.size.height == 0) return false;

  QImage pixel(1, 1, QImage::Format_Alpha8);
  if (pixel.isNull()) {
    platform::Logger::main().error("ERROR: {} failed to create bitmap context!", "ZQPathIntersectsRect");
    return false;
  }
  pixel.fill(0);
  {
    QPainter painter(&pixel);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setTransform(
        QTransform().scale(1 / r.size.width, 1 / r.size.height).translate(-r.origin.x, -r.origin.y));
    QPainterPath filled = path;
    filled.setFillRule(evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    painter.fillPath(filled, Qt::black);
  }
  return pixel.constScanLine(0)[0] != 0;
}

bool ZQPathIntersectsRect(const QPainterPath* path, bool evenOdd, const Rect& rect) {
  return path != nullptr && ZQPathIntersectsRect(*path, evenOdd, rect);
}

unsigned adjoiningEdges(const Rect& r1, const Rect& r2) {
  unsigned result = 0;
  // Edges at minX or maxX: the smaller rectangle's y range within the larger one's.
  {
    bool secondIsLarger = r2.size.height > r1.size.height;
    const Rect& larger = secondIsLarger ? r2 : r1;
    const Rect& smaller = secondIsLarger ? r1 : r2;
    unsigned found = 0;
    if (smaller.minY() >= larger.minY() && smaller.maxY() <= larger.maxY()) {
      if (smaller.minX() == larger.maxX())
        found = kAdjoiningMaxXEdge;
      else if (smaller.maxX() == larger.minX())
        found = kAdjoiningMinXEdge;
    }
    if (found != 0 && secondIsLarger)
      found = found == kAdjoiningMaxXEdge ? kAdjoiningMinXEdge : kAdjoiningMaxXEdge;
    result |= found;
  }
  // Edges at minY or maxY: the smaller rectangle's x range within the larger one's.
  {
    bool secondIsLarger = r2.size.width > r1.size.width;
    const Rect& larger = secondIsLarger ? r2 : r1;
    const Rect& smaller = secondIsLarger ? r1 : r2;
    unsigned found = 0;
    if (smaller.minX() >= larger.minX() && smaller.maxX() <= larger.maxX()) {
      if (smaller.minY() == larger.maxY())
        found = kAdjoiningMaxYEdge;
      else if (smaller.maxY() == larger.minY())
        found = kAdjoiningMinYEdge;
    }
    if (found != 0 && secondIsLarger)
      found = found == kAdjoiningMaxYEdge ? kAdjoiningMinYEdge : kAdjoiningMaxYEdge;
    result |= found;
  }
  return result;
}

unsigned sharedCorners(const Rect& r1, const Rect& r2) {
  const double x1 = r1.minX(), y1 = r1.minY(), X1 = r1.maxX(), Y1 = r1.maxY();
  const double x2 = r2.minX(), y2 = r2.minY(), X2 = r2.maxX(), Y2 = r2.maxY();
  unsigned result = 0;
  if (x2 == X1) {
    if (Y2 == Y1) result |= kCornerMinXMaxY;
    if (y2 == y1) result |= kCornerMinXMinY;
  } else if (X2 == x1) {
    if (y2 == y1) result |= kCornerMaxXMinY;
    if (Y2 == Y1) result |= kCornerMaxXMaxY;
  }
  if (y2 == Y1) {
    if (x2 == x1) result |= kCornerMinXMinY;
    if (X2 == X1) result |= kCornerMaxXMinY;
  } else if (Y2 == y1) {
    if (x2 == x1) result |= kCornerMinXMaxY;
    if (X2 == X1) result |= kCornerMaxXMaxY;
  }
  return result;
}

Matrix3d scaleMatrix(double sx, double sy, double sz) {
  return Matrix3d::withColumns(sx, 0, 0, 0, sy, 0, 0, 0, sz);
}

Matrix3d scaleMatrix(Vector2d sxy, double sz) {
  return scaleMatrix(sxy.x, sxy.y, sz);
}

Matrix3d rotationMatrix(double angle, Vector3d axis) {
  double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  double x = axis.x / length, y = axis.y / length, z = axis.z / length;
  double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  return Matrix3d::withColumns(c + x * x * t, x * y * t + z * s, x * z * t - y * s,  //
                               x * y * t - z * s, c + y * y * t, y * z * t + x * s,  //
                               x * z * t + y * s, y * z * t - x * s, c + z * z * t);
}

}  // namespace tarnovel
