#include "app/ui/support/HelpTagGeometry.h"

#include "TarnovelBase/GeometryHelpers.h"

#include <cmath>

namespace tarnovel {

HelpTagPlacement helpTagFrame(const QRectF& p, const QRectF& b, const QSizeF& s, int preferredEdge,
                              bool alwaysUsesPreferredEdge) {
  // QRectF's top is the smaller y: with y up it is the minimum, as here.
  const double pMinX = p.left(), pMaxX = p.right(), pMinY = p.top(), pMaxY = p.bottom();
  const double pMidX = p.center().x(), pMidY = p.center().y();
  if (preferredEdge == 0 || preferredEdge == 2) {
    const double roomLeft = pMinX - b.left();
    const double roomRight = b.right() - pMaxX;
    bool right = preferredEdge == 2;
    if (!alwaysUsesPreferredEdge) {
      if (preferredEdge == 0 && roomLeft < s.width() && roomLeft <= roomRight) right = true;
      if (preferredEdge == 2 && s.width() > roomRight && roomLeft >= roomRight) right = false;
    }
    const double x = right ? pMaxX : pMinX - s.width();
    return {QRectF(x, std::floor(pMidY - s.height() / 2), s.width(), s.height()), right ? 2 : 0};
  }
  if (preferredEdge == 1 || preferredEdge == 3) {
    const double roomBelow = pMinY - b.top();
    const double roomAbove = b.bottom() - pMaxY;
    const bool fitsAbove = s.height() <= roomAbove;
    const bool fitsBelow = s.height() <= roomBelow;
    bool above = preferredEdge == 3;
    if (!alwaysUsesPreferredEdge) {
      if (preferredEdge == 1 && fitsAbove && !fitsBelow) above = true;
      if (preferredEdge == 3 && fitsBelow && !fitsAbove) above = false;
    }
    // The balloon overlaps the rectangle by 2 points.
    const double y = above ? pMaxY - 2 : pMinY - s.height() + 2;
    return {QRectF(std::floor(pMidX - s.width() / 2), y, s.width(), s.height()), above ? 3 : 1};
  }
  return {
      QRectF(std::floor(pMidX - s.width() / 2), std::floor(pMidY - s.height() / 2), s.width(), s.height()),
      kHelpTagCentredEdge};
}

int helpTagArrowEdge(int effectiveEdge) {
  if (effectiveEdge == kHelpTagCentredEdge) return kHelpTagCentredEdge;
  if (effectiveEdge < 0 || effectiveEdge > 3) return 0;
  return static_cast<int>(oppositeEdge(static_cast<std::uint64_t>(effectiveEdge)));
}

namespace {

// A corner arc of the given radius tangent to the lines current→corner and
// corner→next, as a quadratic curve through the tangent points.
void arcThrough(QPainterPath& path, QPointF corner, QPointF next, double radius) {
  const QPointF from = path.currentPosition();
  const auto toward = [](QPointF a, QPointF b, double distance) {
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    return length > 0 ? a + d * (std::min(distance, length / 2) / length) : a;
  };
  path.lineTo(toward(corner, from, radius));
  path.quadTo(corner, toward(corner, next, radius));
}

}  // namespace

QPainterPath helpTagPath(const QRectF& bounds, int arrowEdge) {
  const QRectF i = bounds.adjusted(6, 8, -6, -8);
  constexpr double r = 6;
  constexpr double half = 6;  // of the 12-point arrow base
  constexpr double reach = 6;
  // Corners counter-clockwise with y up: (minX, minY), (maxX, minY), (maxX, maxY), (minX, maxY).
  const QPointF c0(i.left(), i.top()), c1(i.right(), i.top()), c2(i.right(), i.bottom()),
      c3(i.left(), i.bottom());
  QPainterPath path;
  path.moveTo(i.left(), i.top() + r);
  // The arrow on an edge: base point, tip, base point, each as tangent arcs.
  const auto arrow = [&](QPointF base1, QPointF tip, QPointF base2, QPointF after) {
    arcThrough(path, base1, tip, r);
    arcThrough(path, tip, base2, 2);
    arcThrough(path, base2, after, r);
  };
  arcThrough(path, c0, c1, r);
  if (arrowEdge == 1)
    arrow({i.center().x() - half, i.top()}, {i.center().x(), i.top() - reach},
          {i.center().x() + half, i.top()}, c1);
  arcThrough(path, c1, c2, r);
  if (arrowEdge == 2)
    arrow({i.right(), i.center().y() - half}, {i.right() + reach, i.center().y()},
          {i.right(), i.center().y() + half}, c2);
  arcThrough(path, c2, c3, r);
  if (arrowEdge == 3)
    arrow({i.center().x() + half, i.bottom()}, {i.center().x(), i.bottom() + reach},
          {i.center().x() - half, i.bottom()}, c3);
  arcThrough(path, c3, c0, r);
  if (arrowEdge == 0)
    arrow({i.left(), i.center().y() + half}, {i.left() - reach, i.center().y()},
          {i.left(), i.center().y() - half}, c0);
  path.closeSubpath();
  return path;
}

}  // namespace tarnovel
