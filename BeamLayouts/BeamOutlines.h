#pragma once

// Building blocks of the beam outlines of the circular layouts (for the
// module's own sources): points at angles, rounded polygons, ring bands and
// ring sectors with rounded corners.
//
// Angles in these helpers are the layouts' angles (0 along +y, positive
// towards -x) unless a name says "math" (0 along +x, positive towards +y).

#include "platform/core/Geometry.h"

#include <QPainterPath>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarnovel::detail {

// The beam of a ring of `count` beams that owns the direction of the point:
// beam k owns the directions within half a beam spacing of angle
// k * 360 / count (plus `shift`, radians).
std::int64_t angularIndex(platform::Point point, std::int64_t count, double shift = 0);

// (-d sin a, d cos a)
platform::Point pointAtAngle(double angle, double distance);
// The rotation (x cos a - y sin a, x sin a + y cos a).
platform::Point rotated(platform::Point point, double angle);
// The path rotated about the origin by the angle (radians).
QPainterPath rotatedPath(const QPainterPath& path, double angle);

// The closed path through the corners, each rounded by a tangent arc of its
// radius (shrunk where an edge is too short for it).
QPainterPath roundedPolygon(const std::vector<platform::Point>& corners, const std::vector<double>& radii);

// The closed path of a full circle about the origin; `clockwise` turns it
// the other way, so that a circle inside another one of the other direction
// cuts a hole under the non-zero winding rule.
void addCircle(QPainterPath& path, double radius, bool clockwise);
// The band between two circles about the origin.
QPainterPath ringBand(double innerRadius, double outerRadius);

// The sector of the band inner ... outer that is one of `count` equal parts
// of the ring, centred on +x, inset by `inset` from the neighbouring parts
// and from both circles, then grown again by strokeWidth / 2 with corners
// rounded to that radius (the outer contour of its stroke).
QPainterPath roundedRingSector(double innerRadius, double outerRadius, double count, double inset,
                               double strokeWidth);

// A polygon cell of the bee eye. Each corner is rounded by a tangent arc;
// a cut-back corner is first replaced by the two points `cutBack` from it
// along its edges. The edge from corner `outerEdge` to the next one, when
// given, is an arc about the origin of radius `outerRadius`, joined to its
// neighbouring sides by arcs of the corner radius tangent to both.
struct CellCorner {
  platform::Point point;
  bool isCutBack = false;
};
QPainterPath roundedCell(const std::vector<CellCorner>& corners, double cornerRadius, double cutBack,
                         std::optional<std::size_t> outerEdge, double outerRadius);

}  // namespace tarnovel::detail
