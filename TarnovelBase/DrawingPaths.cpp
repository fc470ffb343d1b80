#include "TarnovelBase/DrawingPaths.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnovel {

using platform::Point;
using platform::Rect;

namespace {

QPainterPath transformed(const QPainterPath& path, const QTransform& transform) {
  return transform.isIdentity() ? path : transform.map(path);
}

double length(Point p) {
  return std::hypot(p.x, p.y);
}

// Continues the path from its current point towards `corner`, turning towards
// `to` along the arc of the radius that touches both lines (a line to the
// corner when the radius is not positive or the lines do not turn).
void addArcToPoint(QPainterPath& path, Point corner, Point to, double radius) {
  Point from{path.currentPosition().x(), path.currentPosition().y()};
  Point in = from - corner;
  Point out = to - corner;
  double inLength = length(in);
  double outLength = length(out);
  if (!(radius > 0) || inLength == 0 || outLength == 0) {
    path.lineTo(corner.x, corner.y);
    return;
  }
  Point u1{in.x / inLength, in.y / inLength};
  Point u2{out.x / outLength, out.y / outLength};
  double angle = std::acos(std::clamp(u1.x * u2.x + u1.y * u2.y, -1.0, 1.0));
  if (angle < 1e-12 || std::numbers::pi - angle < 1e-12) {
    path.lineTo(corner.x, corner.y);
    return;
  }
  double tangentDistance = radius / std::tan(angle / 2);
  Point t1{corner.x + u1.x * tangentDistance, corner.y + u1.y * tangentDistance};
  Point t2{corner.x + u2.x * tangentDistance, corner.y + u2.y * tangentDistance};
  Point bisector = u1 + u2;
  double bisectorLength = length(bisector);
  double centerDistance = radius / std::sin(angle / 2);
  Point c{corner.x + bisector.x / bisectorLength * centerDistance,
          corner.y + bisector.y / bisectorLength * centerDistance};
  // Qt's arc angles are in degrees, counter-clockwise on a y-down surface.
  auto angleOf = [&](Point p) { return std::atan2(-(p.y - c.y), p.x - c.x) * 180 / std::numbers::pi; };
  double start = angleOf(t1);
  double sweep = angleOf(t2) - start;
  if (sweep > 180) sweep -= 360;
  if (sweep < -180) sweep += 360;
  path.lineTo(t1.x, t1.y);
  path.arcTo(QRectF(c.x - radius, c.y - radius, 2 * radius, 2 * radius), start, sweep);
}

}  // namespace

QPainterPath makeCirclePathWithRadius(Point center, double radius, const QTransform& transform) {
  QPainterPath path;
  path.addEllipse(QRectF(center.x - radius, center.y - radius, 2 * radius, 2 * radius));
  return transformed(path, transform);
}

QPainterPath makeCirclePath(Point center, double diameter, const QTransform& transform) {
  return makeCirclePathWithRadius(center, diameter / 2, transform);
}

QPainterPath makeRoundedRectPath(const Rect& rect, const CornerRadii& radii, const QTransform& transform) {
  const double minX = rect.minX(), minY = rect.minY(), maxX = rect.maxX(), maxY = rect.maxY();
  const double midX = rect.midX(), midY = rect.midY();
  QPainterPath path;
  path.moveTo(midX, minY);
  addArcToPoint(path, {minX, minY}, {minX, midY}, radii.minXMinY);
  addArcToPoint(path, {minX, maxY}, {midX, maxY}, radii.minXMaxY);
  addArcToPoint(path, {maxX, maxY}, {maxX, midY}, radii.maxXMaxY);
  addArcToPoint(path, {maxX, minY}, {midX, minY}, radii.maxXMinY);
  path.closeSubpath();
  return transformed(path, transform);
}

QPainterPath makeDiamondPath(const Rect& rect, const QTransform& transform) {
  QPainterPath path;
  path.moveTo(rect.midX(), rect.minY());
  path.lineTo(rect.maxX(), rect.midY());
  path.lineTo(rect.midX(), rect.maxY());
  path.lineTo(rect.minX(), rect.midY());
  path.closeSubpath();
  return transformed(path, transform);
}

QPainterPath makeTransformedPath(const QPainterPath& path, const QTransform& transform) {
  return transform.map(path);
}

}  // namespace tarnovel
