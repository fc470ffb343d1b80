#include "BeamLayouts/RingsGeometry.h"

#include "BeamLayouts/BeamOutlines.h"
#include "TarnovelBase/GeometryHelpers.h"
#include "platform/log/Assert.h"

#include <QTransform>

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tarnovel {

namespace {

using platform::Point;

constexpr Point kOrigin{0, 0};
constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180;

// The beams of rings 0 ..< ring.
std::int64_t beamsBeforeRing(const SegmentsByRing& segments, std::size_t ring) {
  std::int64_t start = 0;
  for (std::size_t index = 0; index < ring && index < segments.size(); ++index) start += segments[index];
  return start;
}

// Where the beams of dot and flat rings sit: ring 0 with a single beam at
// the centre, every other beam k of ring j at angle k * 360 / s_j.
std::vector<Point> ringBeamLocations(const SegmentsByRing& segments, const std::array<double, 4>& radii) {
  std::vector<Point> locations;
  for (std::size_t ring = 0; ring < 4; ++ring) {
    std::int64_t count = segments[ring];
    if (count <= 0) continue;
    if (ring == 0 && count == 1) {
      locations.push_back(kOrigin);
      continue;
    }
    for (std::int64_t k = 0; k < count; ++k)
      locations.push_back(detail::pointAtAngle(double(k) * 2 * kPi / double(count), radii[ring]));
  }
  return locations;
}

double outermostRadius(const SegmentsByRing& segments, const std::array<double, 4>& radii) {
  for (std::size_t ring = 3; ring > 0; --ring)
    if (segments[ring] > 0) return radii[ring];
  return radii[0];
}

// The first ring whose reach (radius plus half a beam) holds the point.
// An empty centre keeps the middle free of beams, but never the beams of
// the first ring (one or two beams sit only 20 from the centre); empty outer
// rings are passed over, as a flat layout gives them the band of the next
// ring, whose beams would otherwise never be hit.
std::optional<BeamIndex> ringBeamAtPoint(const SegmentsByRing& segments, const std::array<double, 4>& radii,
                                         double reach, Point point) {
  double distance = distanceTo(kOrigin, point);
  if (segments[0] <= 0) {
    double centre = radii[0] + reach;
    for (std::size_t ring = 1; ring < 4; ++ring)
      if (segments[ring] > 0) {
        centre = std::min(centre, radii[ring] - reach);
        break;
      }
    if (distance <= centre) return std::nullopt;
  }
  for (std::size_t ring = 0; ring < 4; ++ring) {
    if (segments[ring] <= 0) continue;
    if (distance > radii[ring] + reach) continue;
    std::int64_t beam = beamsBeforeRing(segments, ring) + detail::angularIndex(point, segments[ring]);
    if (beam >= kMaxNumberOfBeams) return std::nullopt;
    return static_cast<BeamIndex>(beam);
  }
  return std::nullopt;
}

Point locationFromList(const std::vector<Point>& locations, BeamIndex beam) {
  if (!checkBeamIndex(beam, std::int64_t(locations.size()))) return kOrigin;
  return locations[beam];
}

void reportInvalidBeam(BeamIndex beam, std::int64_t total) {
  platform::softAssert(false, fmt::format("Invalid beam index {} ({}).", beam, total));
}

Point scaled(Point p, double factor) {
  return {p.x * factor, p.y * factor};
}
Point unit(Point p) {
  double l = std::hypot(p.x, p.y);
  return l > 0 ? scaled(p, 1 / l) : Point{0, 0};
}

}  // namespace

// ---- Round dots

DotRingsGeometry::DotRingsGeometry(const RingsBeamLayout& layout) : beamLayout_(layout) {
  const SegmentsByRing& s = layout.segmentsByRing();
  auto naturalRadius = [](std::int64_t count) {
    // Beams of size 40 that just touch their neighbours.
    return std::max(20.0, 40 / (2 * std::sin(kPi / double(count))));
  };
  double b = std::numeric_limits<double>::lowest();
  if (s[0] == 1) {
    b = 0;
  } else if (s[0] >= 2) {
    ringRadii_[0] = naturalRadius(s[0]);
    b = ringRadii_[0];
  }
  for (std::size_t ring = 1; ring < 4; ++ring) {
    if (s[ring] <= 0) continue;
    double natural = s[ring] == 1 ? 20 : naturalRadius(s[ring]);
    b = std::max(b + 40, natural);
    ringRadii_[ring] = b;
  }
  outerRadius_ = outermostRadius(s, ringRadii_) + 20;
  beamLocations_ = ringBeamLocations(s, ringRadii_);
}

Point DotRingsGeometry::locationOfBeam(BeamIndex beam) const {
  return locationFromList(beamLocations_, beam);
}

std::optional<BeamIndex> DotRingsGeometry::beamIndexAtPoint(Point point) const {
  return ringBeamAtPoint(beamLayout_.segmentsByRing(), ringRadii_, 20, point);
}

QPainterPath DotRingsGeometry::beamPath(BeamIndex, double, bool) const {
  platform::softAssert(false, "Round ring beams have no outline path.");
  return {};
}

// ---- Flat rings

FlatRingsGeometry::FlatRingsGeometry(const RingsBeamLayout& layout) : beamLayout_(layout) {
  const SegmentsByRing& s = layout.segmentsByRing();
  const double c0 = s[0] >= 2 ? 7.5 / std::sin(kPi / double(s[0])) - 7.5 : 0;
  const double f = c0 == 0 ? 26.666666666666664 : c0 + 40;
  std::array<double, 4> starts{};
  starts[0] = c0;
  starts[1] = f;
  starts[2] = s[1] > 0 ? starts[1] + 40 : f;
  starts[3] = s[2] > 0 ? starts[2] + 40 : starts[2];
  ringRadii_[0] = (c0 + f) / 2;
  for (std::size_t ring = 1; ring < 4; ++ring) ringRadii_[ring] = starts[ring] + 20;
  outerRadius_ = outermostRadius(s, ringRadii_) + 17.5;
  beamLocations_ = ringBeamLocations(s, ringRadii_);
}

Point FlatRingsGeometry::locationOfBeam(BeamIndex beam) const {
  return locationFromList(beamLocations_, beam);
}

std::optional<BeamIndex> FlatRingsGeometry::beamIndexAtPoint(Point point) const {
  return ringBeamAtPoint(beamLayout_.segmentsByRing(), ringRadii_, 17.5, point);
}

QPainterPath FlatRingsGeometry::beamPath(BeamIndex beam, double gapWidth, bool useDefaultGap) const {
  const double w = useDefaultGap ? kDefaultGapWidth : gapWidth;
  auto position = beamLayout_.ringAndOffsetOfBeam(beam);
  if (!position) {
    reportInvalidBeam(beam, beamLayout_.numberOfBeams());
    return {};
  }
  const auto ring = std::size_t(position->ring);
  const std::int64_t count = beamLayout_.segmentsByRing()[ring];
  const double inner = (ring == 0 && count == 1) ? 0 : ringRadii_[ring] - 20;
  const double outer = (ring == 0 && count == 1) ? 20 : ringRadii_[ring] + 20;
  const std::vector<std::int64_t> compact = beamLayout_.compactSegmentCounts();
  const bool polygonal = compact.size() >= 2 && compact[0] <= 1 && compact[1] >= 3;
  const double theta = 2 * kPi / double(count);

  // The centre: a disc, or a rounded polygon matching the first ring's segments.
  if (inner == 0 && count < 2) {
    const double radius = outer * 4 / 3 - w / 2;
    if (!polygonal) return detail::ringBand(0, radius);
    const auto corners = compact[1];
    std::vector<Point> points;
    for (std::int64_t k = 0; k < corners; ++k)
      points.push_back(
          detail::pointAtAngle(kPi / double(corners) + double(k) * 2 * kPi / double(corners), radius));
    return detail::roundedPolygon(points, std::vector<double>(points.size(), 5));
  }

  // The first ring around a polygonal centre: segments with a pointed outer edge.
  if (polygonal && beamLayout_.compactRingIndex(position->ring) == 1) {
    const double e = w / 2;
    const double outerEdge = outer - e;
    const double innerEdge = inner + e;
    const double outerSpan = theta - 2 * std::asin(std::clamp(e / outerEdge, -1.0, 1.0));
    const double innerSpan = theta - 2 * std::asin(std::clamp(e / innerEdge, -1.0, 1.0));
    const Point innerLeft = detail::pointAtAngle(innerSpan / 2, innerEdge);
    const Point innerRight = detail::pointAtAngle(-innerSpan / 2, innerEdge);
    const Point outerLeft = detail::pointAtAngle(outerSpan / 2, outerEdge);
    const Point outerRight = detail::pointAtAngle(-outerSpan / 2, outerEdge);
    const Point top{0, outerEdge};
    const double a = 0.2 * (outerEdge - innerEdge);
    const std::vector<Point> outline{
        innerLeft,
        innerRight,
        outerRight + scaled(unit(innerRight - outerRight), a),
        outerRight + scaled(unit(top - outerRight), a),
        top,
        outerLeft + scaled(unit(top - outerLeft), a),
        outerLeft + scaled(unit(innerLeft - outerLeft), a),
    };
    QPainterPath segment = detail::roundedPolygon(outline, std::vector<double>(outline.size(), 5));
    return detail::rotatedPath(segment, double(position->offset) * theta);
  }

  if (count < 2) return detail::ringBand(inner + w / 2, outer - w / 2);

  QPainterPath sector = detail::roundedRingSector(inner, outer, double(count), w / 2 + 5, 10);
  return detail::rotatedPath(sector, double(position->offset) * theta + kPi / 2);
}

// ---- Perfect bee eye

namespace {

constexpr double kCentreCircumradius = 28.86751345948129;
constexpr double kMiddleCircumradius = 79.5213548685034;
constexpr double kMiddleInradius = 68.86751345948129;
constexpr double kCornerRadius = 7;
constexpr double kCutBack = 6;

}  // namespace

double PerfectBeeEyeGeometry::Hexagon::circumradius() const {
  return inradius * 2 / std::sqrt(3.0);
}

QPainterPath PerfectBeeEyeGeometry::Hexagon::path() const {
  QPainterPath path;
  for (int corner = 0; corner < 6; ++corner) {
    Point p = detail::pointAtAngle((30.0 + 60.0 * corner) * kDegree, circumradius());
    if (corner == 0)
      path.moveTo(p.x, p.y);
    else
      path.lineTo(p.x, p.y);
  }
  path.closeSubpath();
  path.setFillRule(Qt::WindingFill);
  return path;
}

bool PerfectBeeEyeGeometry::Hexagon::contains(Point point) const {
  return path().contains(QPointF(point.x, point.y));
}

const std::array<PerfectBeeEyeGeometry::Hexagon, 2>& PerfectBeeEyeGeometry::hexagons() {
  static const std::array<Hexagon, 2> shared{Hexagon{25}, Hexagon{25 * 2 / std::sqrt(3.0) + 40}};
  return shared;
}

bool PerfectBeeEyeGeometry::appliesTo(const RingsBeamLayout& layout) {
  const auto compact = layout.compactSegmentCounts();
  return compact == std::vector<std::int64_t>{1, 6} || compact == std::vector<std::int64_t>{1, 6, 12};
}

PerfectBeeEyeGeometry::PerfectBeeEyeGeometry(const RingsBeamLayout& layout)
    : beamLayout_(layout), compactSegmentCounts_(layout.compactSegmentCounts()) {}

double PerfectBeeEyeGeometry::outerRadius() const {
  return compactSegmentCounts_.size() >= 3 ? kMiddleCircumradius + 40 : kCentreCircumradius + 40;
}

Point PerfectBeeEyeGeometry::locationOfBeam(BeamIndex beam) const {
  auto position = beamLayout_.ringAndOffsetOfBeam(beam);
  if (!position) {
    reportInvalidBeam(beam, beamLayout_.numberOfBeams());
    return kOrigin;
  }
  const double p = double(position->offset);
  switch (beamLayout_.compactRingIndex(position->ring)) {
    case 0:
      return kOrigin;
    case 1:
      return detail::pointAtAngle(p * 60 * kDegree, kCentreCircumradius + 20);
    case 2:
      return detail::pointAtAngle((p * 30 - 15) * kDegree, kMiddleCircumradius + 20);
    default:
      platform::softAssert(false, "The bee eye has no ring beyond the second.");
      return kOrigin;
  }
}

std::optional<BeamIndex> PerfectBeeEyeGeometry::beamIndexAtPoint(Point point) const {
  std::size_t compactRing;
  if (hexagons()[0].contains(point))
    compactRing = 0;
  else if (compactSegmentCounts_.size() == 3 && hexagons()[1].contains(point))
    compactRing = 1;
  else if (distanceTo(kOrigin, point) <= outerRadius())
    compactRing = compactSegmentCounts_.size() - 1;
  else
    return std::nullopt;
  const std::int64_t count = compactSegmentCounts_[compactRing];
  if (count <= 0) return std::nullopt;
  std::int64_t beam = 0;
  for (std::size_t ring = 0; ring < compactRing; ++ring) beam += compactSegmentCounts_[ring];
  beam += detail::angularIndex(point, count, compactRing == 2 ? 15 * kDegree : 0);
  return static_cast<BeamIndex>(beam);
}

QPainterPath PerfectBeeEyeGeometry::beamPath(BeamIndex beam, double gapWidth, bool useDefaultGap) const {
  const double w = useDefaultGap ? kDefaultGapWidth : gapWidth;
  auto position = beamLayout_.ringAndOffsetOfBeam(beam);
  if (!position) {
    reportInvalidBeam(beam, beamLayout_.numberOfBeams());
    return {};
  }
  const double p = double(position->offset);
  const double r0Height = kCentreCircumradius * std::sqrt(3.0) / 2;

  // Each corner moves w/2 along both of its edges, away from the gap.
  auto inset = [&](std::vector<detail::CellCorner> corners) {
    const std::size_t n = corners.size();
    std::vector<detail::CellCorner> moved = corners;
    for (std::size_t i = 0; i < n; ++i) {
      const Point v = corners[i].point;
      moved[i].point = v + scaled(unit(corners[(i + n - 1) % n].point - v), w / 2) +
                       scaled(unit(corners[(i + 1) % n].point - v), w / 2);
    }
    return moved;
  };

  switch (beamLayout_.compactRingIndex(position->ring)) {
    case 0: {
      std::vector<Point> corners;
      for (int corner = 0; corner < 6; ++corner)
        corners.push_back(
            detail::pointAtAngle((30.0 + 60.0 * corner) * kDegree, kCentreCircumradius - w / 2));
      return detail::roundedPolygon(corners, std::vector<double>(corners.size(), kCornerRadius));
    }
    case 1: {
      QPainterPath cell;
      if (compactSegmentCounts_.size() < 3) {
        const double outer = kCentreCircumradius + 40;
        cell = detail::roundedCell(inset({{{kCentreCircumradius / 2, r0Height}},
                                          {detail::pointAtAngle(-30 * kDegree, outer)},
                                          {detail::pointAtAngle(30 * kDegree, outer)},
                                          {{-kCentreCircumradius / 2, r0Height}}}),
                                   kCornerRadius, kCutBack, 1, outer - w / 2);
      } else {
        cell = detail::roundedCell(inset({{{kCentreCircumradius / 2, r0Height}},
                                          {detail::pointAtAngle(-30 * kDegree, kMiddleInradius), true},
                                          {{0, kMiddleCircumradius}},
                                          {detail::pointAtAngle(30 * kDegree, kMiddleInradius), true},
                                          {{-kCentreCircumradius / 2, r0Height}}}),
                                   kCornerRadius, kCutBack, std::nullopt, 0);
      }
      return detail::rotatedPath(cell, p * 60 * kDegree);
    }
    case 2: {
      const double outer = kMiddleCircumradius + 40;
      QPainterPath cell =
          detail::roundedCell(inset({{detail::pointAtAngle(-30 * kDegree, kMiddleInradius), true},
                                     {detail::pointAtAngle(-30 * kDegree, outer)},
                                     {{0, outer}},
                                     {{0, kMiddleCircumradius}}}),
                              kCornerRadius, kCutBack, 1, outer - w / 2);
      const auto offset = position->offset;
      if (offset % 2 == 0) return detail::rotatedPath(cell, p * 30 * kDegree);
      // Odd cells are the mirror images of their even neighbours.
      QTransform transform;
      transform.rotateRadians((1 - p) * 30 * kDegree);
      QPainterPath mirrored = (transform * QTransform::fromScale(-1, 1)).map(cell);
      mirrored.setFillRule(Qt::WindingFill);
      return mirrored;
    }
    default:
      platform::softAssert(false, "The bee eye has no ring beyond the second.");
      return {};
  }
}

// ---- Choice

AnyRingsGeometry makeRingsGeometry(const RingsBeamLayout& layout) {
  if (layout.beamShape() != ZQBeamShape::flat) return DotRingsGeometry(layout);
  if (PerfectBeeEyeGeometry::appliesTo(layout)) return PerfectBeeEyeGeometry(layout);
  return FlatRingsGeometry(layout);
}

}  // namespace tarnovel
