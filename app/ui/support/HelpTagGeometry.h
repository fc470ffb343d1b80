#pragma once

// Where a help tag (the white balloon pointing at a rectangle) goes, and its
// outline. Both work in coordinates with y growing upwards, as the stored
// edges do: edge 0 is min X (left), 1 min Y (below), 2 max X (right), 3 max Y
// (above); 100 centres the tag on the rectangle without an arrow.
//
//   auto placed = helpTagFrame(pointedAt, bounds, tagSize, 2, false);  // right when there is room
//   QPainterPath outline = helpTagPath(QRectF(QPointF(), tagSize), helpTagArrowEdge(placed.edge));
//
// Main thread or any: pure functions.

#include <QtCore/QRectF>
#include <QtGui/QPainterPath>

namespace tarnovel {

inline constexpr int kHelpTagCentredEdge = 100;

struct HelpTagPlacement {
  QRectF frame;
  int edge = kHelpTagCentredEdge;
};

// The tag of size `size` beside `positioningRect`, on the preferred side
// unless only the other side has room inside `bounds` (an empty `bounds`
// leaves the choice to the preferred side).
HelpTagPlacement helpTagFrame(const QRectF& positioningRect, const QRectF& bounds, const QSizeF& size,
                              int preferredEdge, bool alwaysUsesPreferredEdge);

// The balloon's arrow sits on the side facing the rectangle: the opposite of
// the tag's edge (100 stays without arrow, anything else is 0).
int helpTagArrowEdge(int effectiveEdge);

// The outline inside `bounds` (6 points in horizontally, 8 vertically,
// corners of radius 6) with a 12-point arrow reaching 6 points out on
// `arrowEdge` (none for other values).
QPainterPath helpTagPath(const QRectF& bounds, int arrowEdge);

}  // namespace tarnovel
