#pragma once

// Small drawing helpers of the controls and layers.
//
//   painter.fillPath(roundedRectPath(rect, 6, kMinXMinYCorner | kMaxXMinYCorner), colour);
//   drawInTransparencyLayer(painter, rect, [&](QPainter& p) {        // as one image
//     p.drawImage(rect, checkmark);
//     fillSourceAtop(p, rect, Qt::black);                              // turns the mark black
//   });
//   painter.drawImage(at, tintedImage(templateImage, accent));
//   QColor hover = blendedColor(base, Qt::white, 0.15);

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>
#include <QtGui/QTransform>

#include <functional>

class QPainter;

namespace tarnovel::platform::ui {

// A rectangle starting and ending at the middle of its left edge, with an
// arc of the radius (at most half the shorter side) at each corner whose
// bit is set (Layer.h's corner bits) and a square corner elsewhere; the
// transform, when given, is applied to every segment.
QPainterPath roundedRectPath(const QRectF& rect, double radius, unsigned cornerMask = 15,
                             const QTransform* transform = nullptr);

// Draws into an image of the area, then puts that image down at once (with
// the opacity): compositing modes used inside affect only what was drawn
// inside.
void drawInTransparencyLayer(QPainter& painter, const QRectF& area,
                             const std::function<void(QPainter&)>& draw, double opacity = 1);

// Fills the rectangle only where something is drawn already (source-atop).
void fillSourceAtop(QPainter& painter, const QRectF& rect, const QColor& color);

// A template image (only its alpha counts) in one colour.
QImage tintedImage(const QImage& image, const QColor& color);

// a mixed with b: fraction 0 is a, 1 is b (alpha mixes too).
QColor blendedColor(const QColor& a, const QColor& b, double fraction);

// The alpha of the image blurred by the radius (a shadow's shape).
QImage blurredAlpha(const QImage& image, double radius);

}  // namespace tarnovel::platform::ui
