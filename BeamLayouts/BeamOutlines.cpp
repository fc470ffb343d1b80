#include "BeamLayouts/BeamOutlines.h"

#include "BeamLayouts/BeamLayout.h"
#include "TarnovelBase/GeometryHelpers.h"

#include <QPainterPathStroker>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace tarnovel::detail {

namespace {

using platform::Point;

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

Point scaled(Point p, double factor) {
  return {p.x * factor, p.y * factor};
}
double dot(Point a, Point b) {
  return a.x * b.x + a.y * b.y;
}
double length(Point p) {
  return std::hypot(p.x, p.y);
}
Point unit(Point p) {
  double l = length(p);
  return l > 0 ? scaled(p, 1 / l) : Point{0, 0};
}
double mathAngle(Point p) {
  return std::atan2(p.y, p.x);
}
QPointF qt(Point p) {
  return {p.x, p.y};
}

// The signed sweep from one math angle to another, the short way round.
double shortSweep(double from, double to) {
  double sweep = std::remainder(to - from, 2 * std::numbers::pi);
  return sweep;
}

// An arc about `center` from the math angle `start` by `sweep` radians.
// Qt measures its angles with y pointing down, hence the negated angles.
void addArc(QPainterPath& path, Point center, double radius, double start, double sweep) {
  QRectF rect(center.x - radius, center.y - radius, 2 * radius, 2 * radius);
  path.arcTo(rect, -start * kDegreesPerRadian, -sweep * kDegreesPerRadian);
}

// The tangent arc at corner `corner` between the edges from `previous` and
// to `next`: entry and exit points on the edges and the arc's centre.
struct Fillet {
  Point entry;
  Point exit;
  Point center;
  double radius = 0;
};

std::optional<Fillet> cornerFillet(Point previous, Point corner, Point next, double radius) {
  Point toPrevious = previous - corner;
  Point toNext = next - corner;
  double previousLength = length(toPrevious);
  double nextLength = length(toNext);
  if (radius <= 0 || previousLength <= 0 || nextLength <= 0) return std::nullopt;
  Point u = scaled(toPrevious, 1 / previousLength);
  Point v = scaled(toNext, 1 / nextLength);
  double cosine = std::clamp(dot(u, v), -1.0, 1.0);
  double angle = std::acos(cosine);
  if (angle < 1e-9 || std::numbers::pi - angle < 1e-9) return std::nullopt;  // no corner to round
  double tangent = radius / std::tan(angle / 2);
  // Edges too short for the radius (tiny cells, wide gaps): a smaller arc
  // that ends at the middle of the shorter edge.
  double limit = std::min(previousLength, nextLength) / 2;
  if (tangent > limit) {
    tangent = limit;
    radius = tangent * std::tan(angle / 2);
  }
  Point bisector = unit(u + v);
  return Fillet{corner + scaled(u, tangent), corner + scaled(v, tangent),
                corner + scaled(bisector, radius / std::sin(angle / 2)), radius};
}

// The arc of radius r tangent to the line through `from` and `to` (on the
// side of `inside`) and inside the circle of radius `circle` about the origin.
std::optional<Fillet> lineCircleFillet(Point from, Point to, Point inside, double circle, double r,
                                       bool lineComesFirst) {
  Point d = unit(to - from);
  if (length(d) == 0) return std::nullopt;
  Point normal{-d.y, d.x};
  if (dot(inside - from, normal) < 0) normal = scaled(normal, -1);
  Point offsetPoint = from + scaled(normal, r);
  // |offsetPoint + t d| = circle - r
  double target = circle - r;
  double b = dot(offsetPoint, d);
  double c = dot(offsetPoint, offsetPoint) - target * target;
  double discriminant = b * b - c;
  if (target <= 0 || discriminant < 0) return std::nullopt;
  double root = std::sqrt(discriminant);
  // The centre nearer to the corner at `to`.
  double t1 = -b - root, t2 = -b + root;
  double tCorner = dot(to - offsetPoint, d);
  double t = std::abs(t1 - tCorner) < std::abs(t2 - tCorner) ? t1 : t2;
  Point center = offsetPoint + scaled(d, t);
  Point onLine = center - scaled(normal, r);
  Point onCircle = scaled(unit(center), circle);
  if (lineComesFirst) return Fillet{onLine, onCircle, center, r};
  return Fillet{onCircle, onLine, center, r};
}

void addFillet(QPainterPath& path, const Fillet& fillet) {
  double start = mathAngle(fillet.entry - fillet.center);
  double end = mathAngle(fillet.exit - fillet.center);
  addArc(path, fillet.center, fillet.radius, start, shortSweep(start, end));
}

}  // namespace

std::int64_t angularIndex(Point point, std::int64_t count, double shift) {
  if (count <= 0) return 0;
  double angle = normalizedAngleInRadians(ZQAngleOfVector(point.x, point.y) - std::numbers::pi / 2 + shift);
  auto index =
      static_cast<std::int64_t>(roundHalfAwayFromZero(double(count) * angle / (2 * std::numbers::pi)));
  return index >= count ? 0 : index;
}

Point pointAtAngle(double angle, double distance) {
  return {-distance * std::sin(angle), distance * std::cos(angle)};
}

Point rotated(Point point, double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  return {point.x * c - point.y * s, point.x * s + point.y * c};
}

QPainterPath rotatedPath(const QPainterPath& path, double angle) {
  QTransform transform;
  transform.rotateRadians(angle);
  return transform.map(path);
}

QPainterPath roundedPolygon(const std::vector<Point>& corners, const std::vector<double>& radii) {
  QPainterPath path;
  const std::size_t n = corners.size();
  if (n < 3) return path;
  bool started = false;
  for (std::size_t i = 0; i < n; ++i) {
    Point previous = corners[(i + n - 1) % n];
    Point next = corners[(i + 1) % n];
    auto fillet = cornerFillet(previous, corners[i], next, i < radii.size() ? radii[i] : 0);
    Point entry = fillet ? fillet->entry : corners[i];
    if (!started) {
      path.moveTo(qt(entry));
      started = true;
    } else {
      path.lineTo(qt(entry));
    }
    if (fillet) addFillet(path, *fillet);
  }
  path.closeSubpath();
  return path;
}

void addCircle(QPainterPath& path, double radius, bool clockwise) {
  path.moveTo(radius, 0);
  addArc(path, {0, 0}, radius, 0, clockwise ? -2 * std::numbers::pi : 2 * std::numbers::pi);
  path.closeSubpath();
}

QPainterPath ringBand(double innerRadius, double outerRadius) {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  addCircle(path, outerRadius, false);
  if (innerRadius > 0) addCircle(path, innerRadius, true);
  return path;
}

QPainterPath roundedRingSector(double innerRadius, double outerRadius, double count, double inset,
                               double strokeWidth) {
  const double theta = 2 * std::numbers::pi / count;
  const double outer = outerRadius - inset;
  const double inner = innerRadius + inset;
  const double outerSpan = theta - 2 * std::asin(std::clamp(inset / outer, -1.0, 1.0));
  const double innerSpan = inner > 0 ? theta - 2 * std::asin(std::clamp(inset / inner, -1.0, 1.0)) : 0;

  QPainterPath sector;
  sector.moveTo(qt(scaled({std::cos(-outerSpan / 2), std::sin(-outerSpan / 2)}, outer)));
  addArc(sector, {0, 0}, outer, -outerSpan / 2, outerSpan);
  if (innerSpan > 0) {
    sector.lineTo(qt(scaled({std::cos(innerSpan / 2), std::sin(innerSpan / 2)}, inner)));
    addArc(sector, {0, 0}, inner, innerSpan / 2, -innerSpan);
  } else {
    sector.lineTo(inner, 0);
  }
  sector.closeSubpath();

  QPainterPathStroker stroker;
  stroker.setWidth(strokeWidth);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  stroker.setMiterLimit(10);
  // The stroke is a ring around the sector's outline; together with the
  // sector only its outer contour remains.
  QPainterPath grown = stroker.createStroke(sector).united(sector).simplified();
  grown.setFillRule(Qt::WindingFill);
  return grown;
}

QPainterPath roundedCell(const std::vector<CellCorner>& corners, double cornerRadius, double cutBack,
                         std::optional<std::size_t> outerEdge, double outerRadius) {
  // Expand cut-back corners into their two points; remember which corners
  // begin and end the outer edge.
  struct Corner {
    Point point;
    bool startsOuterEdge = false;
    bool endsOuterEdge = false;
  };
  std::vector<Corner> expanded;
  const std::size_t n = corners.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point p = corners[i].point;
    bool starts = outerEdge && *outerEdge == i;
    bool ends = outerEdge && (*outerEdge + 1) % n == i;
    if (corners[i].isCutBack && !starts && !ends) {
      expanded.push_back({p + scaled(unit(corners[(i + n - 1) % n].point - p), cutBack)});
      expanded.push_back({p + scaled(unit(corners[(i + 1) % n].point - p), cutBack)});
    } else {
      expanded.push_back({p, starts, ends});
    }
  }
  const std::size_t m = expanded.size();
  Point centroid{0, 0};
  for (const Corner& corner : expanded) centroid += corner.point;
  centroid = scaled(centroid, 1.0 / double(m));

  std::vector<std::optional<Fillet>> fillets(m);
  for (std::size_t i = 0; i < m; ++i) {
    Point previous = expanded[(i + m - 1) % m].point;
    Point next = expanded[(i + 1) % m].point;
    if (expanded[i].startsOuterEdge)
      fillets[i] = lineCircleFillet(previous, expanded[i].point, centroid, outerRadius, cornerRadius, true);
    else if (expanded[i].endsOuterEdge)
      fillets[i] = lineCircleFillet(next, expanded[i].point, centroid, outerRadius, cornerRadius, false);
    else
      fillets[i] = cornerFillet(previous, expanded[i].point, next, cornerRadius);
  }

  QPainterPath path;
  auto entryOf = [&](std::size_t i) { return fillets[i] ? fillets[i]->entry : expanded[i].point; };
  auto exitOf = [&](std::size_t i) { return fillets[i] ? fillets[i]->exit : expanded[i].point; };
  path.moveTo(qt(entryOf(0)));
  for (std::size_t i = 0; i < m; ++i) {
    if (fillets[i]) addFillet(path, *fillets[i]);
    std::size_t next = (i + 1) % m;
    Point from = exitOf(i);
    Point to = entryOf(next);
    if (expanded[i].startsOuterEdge) {
      double start = mathAngle(from);
      addArc(path, {0, 0}, outerRadius, start, shortSweep(start, mathAngle(to)));
    } else if (next != 0) {
      path.lineTo(qt(to));
    }
  }
  path.closeSubpath();
  path.setFillRule(Qt::WindingFill);
  return path;
}

}  // namespace tarnovel::detail
