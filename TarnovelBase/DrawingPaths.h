#pragma once

// Paths of the shapes that layers and items draw: circles, rounded
// rectangles with separate corner radii, diamonds.

#include "platform/core/Geometry.h"

#include <QPainterPath>
#include <QTransform>

#include <cstddef>

namespace tarnovel {

// The circle of the radius around the centre, with the transform applied.
QPainterPath makeCirclePathWithRadius(platform::Point center, double radius,
                                      const QTransform& transform = {});
// The circle of the diameter around the centre.
QPainterPath makeCirclePath(platform::Point center, double diameter, const QTransform& transform = {});

// The corner radii of a rounded rectangle.
struct CornerRadii {
  double minXMinY = 0;
  double minXMaxY = 0;
  double maxXMinY = 0;
  double maxXMaxY = 0;
};

// A closed path that starts at the middle of the minY edge and runs through
// the corners (minX, minY), (minX, maxY), (maxX, maxY), (maxX, minY), each
// rounded by a tangent arc of its radius (a radius of 0 keeps the corner sharp).
QPainterPath makeRoundedRectPath(const platform::Rect& rect, const CornerRadii& radii,
                                 const QTransform& transform = {});

// The closed path through the midpoints of the edges: (midX, minY), (maxX, midY),
// (midX, maxY), (minX, midY).
QPainterPath makeDiamondPath(const platform::Rect& rect, const QTransform& transform = {});

QPainterPath makeTransformedPath(const QPainterPath& path, const QTransform& transform);

// The number of layers in a layer tree: the layer itself and, recursively, all
// layers below it. `sublayers(layer)` gives a range of the layer's direct
// sublayers (pointers or references).
template <typename Layer, typename Sublayers>
std::size_t sublayerCount(const Layer& layer, const Sublayers& sublayers) {
  std::size_t count = 1;
  for (const auto& sublayer : sublayers(layer)) {
    if constexpr (requires { *sublayer; })
      count += sublayerCount(*sublayer, sublayers);
    else
      count += sublayerCount(sublayer, sublayers);
  }
  return count;
}

}  // namespace tarnovel
