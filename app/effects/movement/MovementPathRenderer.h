#pragma once

// The icon of a movement effect: its path drawn in the polar pan/tilt view
// (pan turns around the centre, pan 0 straight down; tilt is the distance
// from the centre), scaled to fill an image of any size with a one-point
// margin. Uncoloured images are drawn in white and marked as templates, for
// the interface to tint.
//
//   MovementPathRenderer renderer{path, std::nullopt};
//   auto image = renderer.renderImage(32, 32);           // redrawn at each size
//
// Main thread (drawing); the renderer holds no lock.

#include "app/effects/values/MovementPath.h"

#include <QColor>
#include <QImage>
#include <QRectF>

#include <optional>

class QPainter;

namespace tarnovel {

class MovementPathInterpolator;

struct MovementPathImage {
  QImage image;
  bool isTemplate = false;
};

class MovementPathRenderer {
 public:
  std::optional<MovementPath> movementPath;
  std::optional<QColor> color;

  // None without a path.
  std::optional<MovementPathImage> renderImage(int width, int height) const;
  // Draws the path fitted into the rectangle's size; false when nothing
  // could be drawn (every interpolated position was unusable).
  bool drawPath(QPainter& painter, const QRectF& destination,
                const MovementPathInterpolator& interpolator) const;
};

}  // namespace tarnovel
