#include "app/effects/movement/MovementPathRenderer.h"

#include "app/effects/movement/MovementPathInterpolator.h"
#include "platform/log/Log.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnovel {

namespace {

// The point of a position in the 100-unit drawing square (y up).
QPointF drawingPoint(double pan, double tilt) {
  double angle = std::fmod(pan - std::numbers::pi / 2, 2 * std::numbers::pi);
  if (angle < 0) angle += 2 * std::numbers::pi;
  const double share = tilt / std::numbers::pi;
  double radius = std::abs(share) * 49 + 1;
  if (std::signbit(share)) radius = -radius;
  return {50 + radius * std::cos(angle), 50 + radius * std::sin(angle)};
}

// Scales the box into the destination's size less a one-point margin,
// centred; the y axis grows upwards as in the drawing square.
double fit(QPainter& painter, const QRectF& destination, const QRectF& box) {
  const double insetWidth = destination.width() - 2;
  const double insetHeight = destination.height() - 2;
  const double horizontal = box.width() > 0 ? insetWidth / box.width() : 1;
  const double vertical = box.height() > 0 ? insetHeight / box.height() : 1;
  const double k = std::min(horizontal, vertical);
  painter.translate(0, destination.height());
  painter.scale(1, -1);
  painter.translate((destination.width() - box.width() * k) / 2,
                    (destination.height() - box.height() * k) / 2);
  painter.scale(k, k);
  painter.translate(-box.x(), -box.y());
  return k;
}

}  // namespace

std::optional<MovementPathImage> MovementPathRenderer::renderImage(int width, int height) const {
  if (!movementPath || width <= 0 || height <= 0) return std::nullopt;
  const MovementPathInterpolator interpolator(*movementPath);
  MovementPathImage result;
  result.image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
  result.image.fill(Qt::transparent);
  result.isTemplate = !color;
  QPainter painter(&result.image);
  painter.setRenderHint(QPainter::Antialiasing);
  drawPath(painter, QRectF(0, 0, width, height), interpolator);
  return result;
}

bool MovementPathRenderer::drawPath(QPainter& painter, const QRectF& destination,
                                    const MovementPathInterpolator& interpolator) const {
  const MovementPath& path = interpolator.movementPath();
  const QColor ink = color.value_or(QColor(Qt::white));
  painter.save();
  if (path.interpolationMethod == MovementPath::InterpolationMethod::points) {
    QPolygonF points;
    for (const auto& position : path.keyPositions)
      points << drawingPoint(position.panAngle, position.tiltAngle);
    const double k = fit(painter, destination, points.boundingRect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    for (const QPointF& point : points) painter.drawEllipse(point, 1 / k, 1 / k);
    painter.restore();
    return true;
  }
  const double product = interpolator.segmentsLength(0, path.keyPositions.size()) * 8.0;
  // A path from a damaged file can measure NaN or infinity: nothing to draw.
  if (!std::isfinite(product) || product < 0 || product > 9.2e18) {
    painter.restore();
    return false;
  }
  const auto count = static_cast<std::int64_t>(product);
  QPainterPath outline;
  std::int64_t skipped = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    const double t = std::clamp(static_cast<double>(i) / static_cast<double>(count), 0.0, 1.0);
    const FixturePosition position = interpolator.position(t);
    if (!std::isfinite(position.panAngle) || !std::isfinite(position.tiltAngle)) {
      ++skipped;
      continue;
    }
    const QPointF point = drawingPoint(position.panAngle, position.tiltAngle);
    if (outline.elementCount() == 0)
      outline.moveTo(point);
    else
      outline.lineTo(point);
  }
  if (skipped > 0)
    platform::Logger::main().debug("*** Skipped {} invalid interpolated position(s) in movement path \"{}\"!",
                                   skipped, path.name);
  if (outline.elementCount() == 0) {
    painter.restore();
    return false;
  }
  outline.closeSubpath();
  const double k = fit(painter, destination, outline.boundingRect());
  QPen pen(ink);
  pen.setWidthF(1 / k);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(outline);
  painter.restore();
  return true;
}

}  // namespace tarnovel
