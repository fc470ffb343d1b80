#include "app/ui/support/ZQCursors.h"

#include "platform/log/Assert.h"
#include "platform/ui/Image.h"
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

QImage catalogueImage(const char* name, bool required) {
  const platform::ui::Image image = platform::ui::Image::named(name);
  if (!image) {
    if (required) platform::fatal(std::string("The cursor picture \"") + name + "\" is missing");
    return {};
  }
  return image.render(image.size());
}

// A catalogue picture with its hot spot at its centre (or the given point).
QCursor imageCursor(const char* name, std::optional<QPoint> hotSpot = std::nullopt, bool required = false) {
  const QImage image = catalogueImage(name, required);
  if (image.isNull()) return QCursor(Qt::ArrowCursor);
  const QPoint hot = hotSpot.value_or(QPoint(image.width() / 2, image.height() / 2));
  return QCursor(QPixmap::fromImage(image), hot.x(), hot.y());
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

const QCursor& resizeHorizontallyCursor() {
  static const QCursor cursor = imageCursor("Cursor-ResizeH");
  return cursor;
}

const QCursor& resizeVerticallyCursor() {
  static const QCursor cursor = imageCursor("Cursor-ResizeV");
  return cursor;
}

const QCursor& resizeDiagonallyUpCursor() {
  static const QCursor cursor = imageCursor("Cursor-ResizeDiagUp");
  return cursor;
}

const QCursor& resizeDiagonallyDownCursor() {
  static const QCursor cursor = imageCursor("Cursor-ResizeDiagDown");
  return cursor;
}

const QCursor& moveCursor() {
  static const QCursor cursor = imageCursor("Cursor-Move");
  return cursor;
}

const QCursor& whiteRotationCursorWithAngle(double degrees) {
  static std::optional<double> lastAngle;
  static QCursor last;
  if (lastAngle && std::abs(*lastAngle - degrees) <= 1) return last;
  const QImage picture = catalogueImage("Cursors/WhiteRotation", false);
  if (picture.isNull()) return last = QCursor(Qt::ArrowCursor);
  // Room for the turned picture and its shadow: 6 more each way.
  const QSize size = picture.size() + QSize(6, 6);
  QImage turned(size, QImage::Format_ARGB32_Premultiplied);
  turned.fill(Qt::transparent);
  {
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    painter.rotate(-degrees);  // anticlockwise on screen
    painter.drawImage(QPointF(-picture.width() / 2.0, -picture.height() / 2.0), picture);
  }
  QImage result(size, QImage::Format_ARGB32_Premultiplied);
  result.fill(Qt::transparent);
  {
    QPainter painter(&result);
    painter.setOpacity(0.5);
    painter.drawImage(QPointF(0, 1),
                      platform::ui::tintedImage(platform::ui::blurredAlpha(turned, 3), Qt::black));
    painter.setOpacity(1);
    painter.drawImage(QPointF(0, 0), turned);
  }
  last = QCursor(QPixmap::fromImage(result), size.width() / 2, size.height() / 2);
  lastAngle = degrees;
  return last;
}

const QCursor& whiteControlPointCursor() {
  static const QCursor cursor = imageCursor("Cursors/WhiteControlPoint", QPoint(3, 3));
  return cursor;
}

const QCursor& getInfoCursor() {
  static const QCursor cursor = imageCursor("Cursors/GetInfo", QPoint(13, 11), true);
  return cursor;
}

const QCursor& showPropertiesCursor() {
  static const QCursor cursor = imageCursor("Cursors/ShowProperties", QPoint(13, 11), true);
  return cursor;
}

}  // namespace ZQCursors

}  // namespace tarnovel
