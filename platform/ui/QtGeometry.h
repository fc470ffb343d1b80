#pragma once

// Our geometry values and Qt's, and the one mirroring helper a view uses
// where a drawing was specified with the origin at the bottom left (y up):
// Qt's coordinates have the origin at the top left (y down), and so do ours.
//
//   const Mirror mirror{height()};                    // the view's height
//   painter.drawRect(toQRectF(mirror.rect(unflippedRect)));
//   Point hit = mirror.point(toPoint(event->position()));

#include "platform/core/Geometry.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

namespace tarnovel::platform::ui {

inline QPointF toQPointF(Point point) {
  return {point.x, point.y};
}
inline QSizeF toQSizeF(Size size) {
  return {size.width, size.height};
}
inline QRectF toQRectF(Rect rect) {
  return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}
inline Point toPoint(QPointF point) {
  return {point.x(), point.y()};
}
inline Size toSize(QSizeF size) {
  return {size.width(), size.height()};
}
inline Rect toRect(QRectF rect) {
  return {{rect.x(), rect.y()}, {rect.width(), rect.height()}};
}

// Mirrors y within a view of the given height: y up becomes y down and back.
struct Mirror {
  double height = 0;

  double y(double value) const { return height - value; }
  Point point(Point p) const { return {p.x, height - p.y}; }
  Rect rect(Rect r) const { return {{r.origin.x, height - r.origin.y - r.size.height}, r.size}; }
};

}  // namespace tarnovel::platform::ui
