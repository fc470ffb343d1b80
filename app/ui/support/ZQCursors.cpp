#include "app/ui/support/ZQCursors.h"

#include "platform/ui/PaintHelpers.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <cmath>
#include <initializer_list>
#include <optional>

namespace tarnovel {

namespace {

QPainterPath polygon(std::initializer_list<QPointF> points) {
  QPainterPath path;
  bool first = true;
  for (const QPointF& point : points) {
    if (first) {
      path.moveTo(point);
      first = false;
    } else {
      path.lineTo(point);
    }
  }
  path.closeSubpath();
  return path;
}

QCursor makeCursor(ZQCursorShape shape, double side, double degrees, double shadowAlpha) {
  const QImage image = ZQDrawnCursorImage(shape, QSizeF(side, side), degrees, shadowAlpha);
  const int hot = static_cast<int>(side / 2);
  return QCursor(QPixmap::fromImage(image), hot, hot);
}

}  // namespace

QPainterPath ZQCursorShapePath(ZQCursorShape shape) {
  switch (shape) {
    case ZQCursorShape::resizeArrow:
      return polygon({{-4.5, -1.5},
                      {-4.5, -5},
                      {-9.5, 0},
                      {-4.5, 5},
                      {-4.5, 1.5},
                      {-1.5, 1.5},
                      {-1.5, 3.5},
                      {1.5, 3.5},
                      {1.5, 1.5},
                      {4.5, 1.5},
                      {4.5, 5},
                      {9.5, 0},
                      {4.5, -5},
                      {4.5, -1.5},
                      {1.5, -1.5},
                      {1.5, -3.5},
                      {-1.5, -3.5},
                      {-1.5, -1.5}});
    case ZQCursorShape::boldResizeArrow:
      return polygon({{-5.5, -2.5},
                      {-5.5, -6.5},
                      {-12, 0},
                      {-5.5, 6.5},
                      {-5.5, 2.5},
                      {5.5, 2.5},
                      {5.5, 6.5},
                      {12, 0},
                      {5.5, -6.5},
                      {5.5, -2.5}});
    case ZQCursorShape::plus:
      return polygon({{-7.5, 1.5},
                      {-7.5, -1.5},
                      {-1.5, -1.5},
                      {-1.5, -7.5},
                      {1.5, -7.5},
                      {1.5, -1.5},
                      {7.5, -1.5},
                      {7.5, 1.5},
                      {1.5, 1.5},
                      {1.5, 7.5},
                      {-1.5, 7.5},
                      {-1.5, 1.5}});
    case ZQCursorShape::fourWayArrow:
      return polygon({{-4.5, 1.5},  {-4.5, 5.5},  {-10, 0}, {-4.5, -5.5}, {-4.5, -1.5}, {-1.5, -1.5},
                      {-1.5, -4.5}, {-5.5, -4.5}, {0, -10}, {5.5, -4.5},  {1.5, -4.5},  {1.5, -1.5},
                      {4.5, -1.5},  {4.5, -5.5},  {10, 0},  {4.5, 5.5},   {4.5, 1.5},   {1.5, 1.5},
                      {1.5, 4.5},   {5.5, 4.5},   {0, 10},  {-5.5, 4.5},  {-1.5, 4.5},  {-1.5, 1.5}});
    case ZQCursorShape::elevatorArrows: {
      QPainterPath path = polygon({{-6.5, 1.5}, {0, 9}, {6.5, 1.5}});
      path.addPath(polygon({{-6.5, -1.5}, {0, -9}, {6.5, -1.5}}));
      return path;
    }
  }
  return {};
}

QImage ZQDrawnCursorImage(ZQCursorShape shape, QSizeF size, double degrees, double shadowAlpha) {
  const QSize pixels(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
  QImage shapeImage(pixels, QImage::Format_ARGB32_Premultiplied);
  shapeImage.fill(Qt::transparent);
  {
    QPainter painter(&shapeImage);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shapes are given y up about the centre.
    painter.translate(size.width() / 2, size.height() / 2);
    painter.scale(1, -1);
    painter.rotate(degrees);
    QPainterPath path = ZQCursorShapePath(shape);
    path.setFillRule(Qt::WindingFill);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawPath(path);
  }
  QImage result(pixels, QImage::Format_ARGB32_Premultiplied);
  result.fill(Qt::transparent);
  QPainter painter(&result);
  QImage shadow = platform::ui::tintedImage(platform::ui::blurredAlpha(shapeImage, 3), Qt::black);
  painter.setOpacity(shadowAlpha);
  painter.drawImage(QPointF(0, 1), shadow);  // one point down
  painter.setOpacity(1);
  painter.drawImage(QPointF(0, 0), shapeImage);
  return result;
}

namespace ZQCursors {

const QCursor& whiteResizeHorizontallyCursor() {
  static const QCursor cursor = makeCursor(ZQCursorShape::resizeArrow, 26, 0, 0.7);
  return cursor;
}

const QCursor& whiteResizeVerticallyCursor() {
  static const QCursor cursor = makeCursor(ZQCursorShape::resizeArrow, 26, 90, 0.7);
  return cursor;
}

const QCursor& whiteResizeDiagonallyUpCursor() {
  static const QCursor cursor = makeCursor(ZQCursorShape::resizeArrow, 26, 45, 0.7);
  return cursor;
}

const QCursor& whiteResizeDiagonallyDownCursor() {
  static const QCursor cursor = makeCursor(ZQCursorShape::resizeArrow, 26, -45, 0.7);
  return cursor;
}

const QCursor& whiteResizeCursorWithAngle(double degrees) {
  static std::optional<double> lastAngle;
  static QCursor last;
  // A degree either way is the same cursor.
  if (!lastAngle || std::abs(*lastAngle - degrees) > 1) {
    last = makeCursor(ZQCursorShape::resizeArrow, 26, degrees, 0.7);
    lastAngle = degrees;
  }
  return last;
}

const QCursor& whiteBoldResizeHorizontallyCursor() {
  static const QCursor cursor = makeCursor(ZQCursorShape::boldResizeArrow, 30, 0, 0.5);
  return cursor;
}

const QCursor& whiteBoldResizeVerticallyCursor() {
  static const QCursor cursor = makeCursor(ZQCursorShape::boldResizeArrow, 30, 90, 0.5);
  return cursor;
}

const QCursor& whiteCrosshairCursor() {
  static const QCursor cursor = makeCursor(ZQCursorShape::plus, 22, 0, 0.7);
  return cursor;
}

const QCursor& whiteMoveCursor() {
  static const QCursor cursor = makeCursor(ZQCursorShape::fourWayArrow, 26, 0, 0.7);
  return cursor;
}

const QCursor& whiteElevatorArrowsCursor() {
  static const QCursor cursor = makeCursor(ZQCursorShape::elevatorArrows, 24, 0, 0.7);
  return cursor;
}

const QCursor& coloredCrosshairCursor() {
  static const QCursor cursor = [] {
    QImage image(15, 15, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QColor systemBlue(0, 122, 255);
    painter.fillRect(QRectF(0, 7, 15, 1), systemBlue);
    painter.fillRect(QRectF(7, 0, 1, 15), systemBlue);
    painter.end();
    // The hot spot (7.5, 7.5) falls on the pixel the two lines share.
    return QCursor(QPixmap::fromImage(image), 7, 7);
  }();
  return cursor;
}

}  // namespace ZQCursors

}  // namespace tarnovel
