#include "BeamLayouts/BeamLayoutCalculators.h"

#include "BeamLayouts/BeamOutlines.h"
#include "TarnovelBase/GeometryHelpers.h"
#include "platform/log/Assert.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tarnovel {

namespace {

using platform::Point;
using platform::Rect;

constexpr Point kOrigin{0, 0};

// The half-open containment of the unit-cell kinds: on or above the minimum,
// below the maximum.
bool containsHalfOpen(const Rect& rect, Point point) {
  return point.x >= rect.minX() && point.y >= rect.minY() && point.x < rect.maxX() && point.y < rect.maxY();
}

// The strip's and the array's hit test.
std::optional<BeamIndex> lineBeamAtPoint(std::int64_t length, Point point) {
  if (!(point.y >= -0.5 && point.y < 0.5)) return std::nullopt;
  auto index = roundedInteger(point.x, 0, std::min(length, kMaxNumberOfBeams) - 1);
  if (!index) return std::nullopt;
  return static_cast<BeamIndex>(*index);
}

bool isFlat(ZQBeamShape shape) {
  return shape == ZQBeamShape::flat;
}

}  // namespace

// ---- Single

Point SingleBeamLayoutCalculator::locationOfBeam(BeamIndex beam) const {
  checkBeamIndex(beam, 1);
  return kOrigin;
}

double SingleBeamLayoutCalculator::beamSize(BeamIndex beam) const {
  return checkBeamIndex(beam, 1) ? 1 : 0;
}

std::optional<BeamIndex> SingleBeamLayoutCalculator::beamIndexAtPoint(Point point) const {
  bool hit = isFlat(beamLayout_.beamShape()) ? containsHalfOpen(boundingRect(), point)
                                             : distanceTo(kOrigin, point) <= 0.5;
  return hit ? std::optional<BeamIndex>(0) : std::nullopt;
}

// ---- Strip and array

Rect StripBeamLayoutCalculator::boundingRect() const {
  return {{-0.5, -0.5}, {double(beamLayout_.length()), 1}};
}

Point StripBeamLayoutCalculator::locationOfBeam(BeamIndex beam) const {
  if (!checkBeamIndex(beam, beamLayout_.length())) return kOrigin;
  return {double(beam), 0};
}

double StripBeamLayoutCalculator::beamSize(BeamIndex beam) const {
  return checkBeamIndex(beam, beamLayout_.length()) ? 1 : 0;
}

std::optional<BeamIndex> StripBeamLayoutCalculator::beamIndexAtPoint(Point point) const {
  return lineBeamAtPoint(beamLayout_.length(), point);
}

Rect ArrayBeamLayoutCalculator::boundingRect() const {
  return {{-0.5, -0.5}, {double(beamLayout_.length()), 1}};
}

Point ArrayBeamLayoutCalculator::locationOfBeam(BeamIndex beam) const {
  if (!checkBeamIndex(beam, beamLayout_.length())) return kOrigin;
  return {double(beam), 0};
}

double ArrayBeamLayoutCalculator::beamSize(BeamIndex beam) const {
  return checkBeamIndex(beam, beamLayout_.length()) ? 1 : 0;
}

std::optional<BeamIndex> ArrayBeamLayoutCalculator::beamIndexAtPoint(Point point) const {
  return lineBeamAtPoint(beamLayout_.length(), point);
}

// ---- Undefined and no beams

Point UndefinedBeamLayoutCalculator::locationOfBeam(BeamIndex beam) const {
  checkBeamIndex(beam, beamLayout_.numberOfBeams());
  return kOrigin;
}

double UndefinedBeamLayoutCalculator::beamSize(BeamIndex beam) const {
  return checkBeamIndex(beam, beamLayout_.numberOfBeams()) ? 1 : 0;
}

std::optional<BeamIndex> UndefinedBeamLayoutCalculator::beamIndexAtPoint(Point point) const {
  if (beamLayout_.numberOfBeams() < 1 || distanceTo(kOrigin, point) > 0.5) return std::nullopt;
  return 0;
}

Point NoBeamLayoutCalculator::locationOfBeam(BeamIndex beam) const {
  checkBeamIndex(beam, 0);
  return kOrigin;
}

double NoBeamLayoutCalculator::beamSize(BeamIndex beam) const {
  checkBeamIndex(beam, 0);
  return 0;
}

// ---- Grid

GridBeamLayoutCalculator::GridBeamLayoutCalculator(const GridBeamLayout& layout) : beamLayout_(layout) {
  std::int64_t minX = 10000, maxX = -10000, minY = 10000, maxY = -10000;
  for (const auto& location : layout.locations()) {
    minX = std::min(minX, location.x);
    maxX = std::max(maxX, location.x);
    minY = std::min(minY, location.y);
    maxY = std::max(maxY, location.y);
  }
  minX_ = minX;
  minY_ = minY;
  maxX_ = maxX + 1;
  maxY_ = maxY + 1;
  boundingRect_ = {{double(minX_) - 0.5, double(minY_) - 0.5},
                   {double(maxX_ - minX_), double(maxY_ - minY_)}};
}

GridBeamLayoutCalculator::GridBeamLayoutCalculator(std::vector<GridBeamLayout::Location> locations,
                                                   ZQBeamShape beamShape)
    : GridBeamLayoutCalculator(GridBeamLayout(std::move(locations), beamShape)) {}

Point GridBeamLayoutCalculator::locationOfBeam(BeamIndex beam) const {
  if (!checkBeamIndex(beam, beamLayout_.numberOfBeams())) return kOrigin;
  return beamLayout_.locations()[beam].point();
}

double GridBeamLayoutCalculator::beamSize(BeamIndex beam) const {
  return checkBeamIndex(beam, beamLayout_.numberOfBeams()) ? 1 : 0;
}

Rect GridBeamLayoutCalculator::beamRect(BeamIndex beam) const {
  if (!checkBeamIndex(beam, beamLayout_.numberOfBeams())) return {};
  Point location = beamLayout_.locations()[beam].point();
  return {{location.x - 0.5, location.y - 0.5}, {1, 1}};
}

bool GridBeamLayoutCalculator::isFull() const {
  return __int128(maxX_ - minX_) * (maxY_ - minY_) == beamLayout_.numberOfBeams();
}

std::optional<BeamIndex> GridBeamLayoutCalculator::beamIndexAtPoint(Point point) const {
  constexpr std::int64_t kLimit = std::int64_t(1) << 52;  // exact in a double
  auto x = roundedInteger(point.x, -kLimit, kLimit);
  auto y = roundedInteger(point.y, -kLimit, kLimit);
  if (!x || !y || *x < minX_ || *x >= maxX_ || *y < minY_ || *y >= maxY_) return std::nullopt;
  const auto& locations = beamLayout_.locations();
  GridBeamLayout::Location target{*x, *y};
  auto found = std::find(locations.begin(), locations.end(), target);
  if (found == locations.end() || found - locations.begin() >= kMaxNumberOfBeams) return std::nullopt;
  return static_cast<BeamIndex>(found - locations.begin());
}

// ---- Rows

RowsBeamLayoutCalculator::RowsBeamLayoutCalculator(const RowsBeamLayout& layout) : beamLayout_(layout) {
  double width = 0, height = 0;
  for (const auto& row : layout.rows()) {
    width = std::max(width, double(row.numberOfSegments));
    height += double(row.height);
  }
  boundingRect_ = {{0, 0}, {width, height}};
}

Rect RowsBeamLayoutCalculator::rowRect(std::int64_t row) const {
  const auto& rows = beamLayout_.rows();
  if (!platform::softAssert(row >= 0 && row < std::int64_t(rows.size()),
                            "The row index is past the last row"))
    return {};
  double y = 0;
  for (std::int64_t index = 0; index < row; ++index) y += double(rows[index].height);
  return {{0, y}, {boundingRect_.size.width, double(rows[row].height)}};
}

Rect RowsBeamLayoutCalculator::beamRect(BeamIndex beam) const {
  if (!checkBeamIndex(beam, beamLayout_.numberOfBeams())) return {};
  auto position = beamLayout_.rowAndPositionOfBeam(beam);
  if (!position) return {};
  const auto& row = beamLayout_.rows()[position->row];
  Rect band = rowRect(position->row);
  double cellWidth = band.size.width / double(row.numberOfSegments);
  return {{double(position->position) * cellWidth, band.minY()}, {cellWidth, double(row.height)}};
}

Point RowsBeamLayoutCalculator::locationOfBeam(BeamIndex beam) const {
  if (!checkBeamIndex(beam, beamLayout_.numberOfBeams())) return kOrigin;
  return center(beamRect(beam));
}

double RowsBeamLayoutCalculator::beamSize(BeamIndex beam) const {
  return checkBeamIndex(beam, beamLayout_.numberOfBeams()) ? 1 : 0;
}

std::optional<std::int64_t> RowsBeamLayoutCalculator::rowIndexAtPoint(Point point) const {
  if (!containsHalfOpen(boundingRect_, point)) return std::nullopt;
  double sum = boundingRect_.minY();
  const auto& rows = beamLayout_.rows();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    sum += double(rows[row].height);
    if (sum > point.y) return std::int64_t(row);
  }
  return std::nullopt;
}

std::optional<BeamIndex> RowsBeamLayoutCalculator::beamIndexAtPoint(Point point) const {
  auto row = rowIndexAtPoint(point);
  if (!row) return std::nullopt;
  std::int64_t segments = beamLayout_.rows()[*row].numberOfSegments;
  // A row without segments has no beam to hit (its width would divide by zero).
  if (segments <= 0) return std::nullopt;
  double cellWidth = boundingRect_.size.width / double(segments);
  auto position = std::clamp<std::int64_t>(
      static_cast<std::int64_t>(std::floor((point.x - boundingRect_.minX()) / cellWidth)), 0, segments - 1);
  std::int64_t beam = std::int64_t(beamLayout_.beamRangeOfRow(*row).lowerBound) + position;
  if (beam >= std::min(beamLayout_.numberOfBeams(), kMaxNumberOfBeams)) return std::nullopt;
  return static_cast<BeamIndex>(beam);
}

// ---- Corona

namespace {

constexpr double kCoronaCenterRadius = 20;
constexpr double kCoronaBandInner = 21;
constexpr double kCoronaBandOuter = 32;

double coronaBeamDistance(ZQBeamShape shape) {
  return isFlat(shape) ? 26.5 : 24;
}

}  // namespace

double CoronaBeamLayoutCalculator::outerRadius(ZQBeamShape beamShape) {
  return isFlat(beamShape) ? 31 : 28;
}

Rect CoronaBeamLayoutCalculator::boundingRect() const {
  double r = outerRadius(beamLayout_.beamShape());
  return {{-r, -r}, {2 * r, 2 * r}};
}

Point CoronaBeamLayoutCalculator::locationOfBeam(BeamIndex beam) const {
  if (beam == 0) return kOrigin;
  std::int64_t count = beamLayout_.numberOfCoronaBeams();
  if (beam > count) {
    platform::softAssert(false, "Invalid beam index.");
    return kOrigin;
  }
  double angle = double(beam - 1) * 2 * std::numbers::pi / double(count);
  return detail::pointAtAngle(angle, coronaBeamDistance(beamLayout_.beamShape()));
}

double CoronaBeamLayoutCalculator::beamSize(BeamIndex beam) const {
  if (!checkBeamIndex(beam, beamLayout_.numberOfBeams())) return 0;
  return beam == 0 ? 40 : 8;
}

std::optional<BeamIndex> CoronaBeamLayoutCalculator::beamIndexAtPoint(Point point) const {
  double distance = distanceTo(kOrigin, point);
  if (distance <= kCoronaCenterRadius) return 0;
  if (distance > outerRadius(beamLayout_.beamShape())) return std::nullopt;
  std::int64_t count = beamLayout_.numberOfCoronaBeams();
  if (count <= 0 || count >= kMaxNumberOfBeams) return std::nullopt;
  return static_cast<BeamIndex>(1 + detail::angularIndex(point, count));
}

QPainterPath CoronaBeamLayoutCalculator::beamPath(BeamIndex beam, std::int64_t numberOfCoronaBeams,
                                                  ZQBeamShape beamShape, double gapWidth) {
  if (numberOfCoronaBeams < 1 || beam < 1 || beam > numberOfCoronaBeams) {
    platform::softAssert(false, "Invalid beam index.");
    return {};
  }
  if (!platform::softAssert(isFlat(beamShape), "Only flat corona beams have an outline")) return {};
  if (numberOfCoronaBeams == 1)
    return detail::ringBand(kCoronaBandInner + gapWidth / 2, kCoronaBandOuter - gapWidth / 2);
  const double theta = 2 * std::numbers::pi / double(numberOfCoronaBeams);
  QPainterPath sector = detail::roundedRingSector(kCoronaBandInner, kCoronaBandOuter,
                                                  double(numberOfCoronaBeams), gapWidth / 2 + 2, 4);
  return detail::rotatedPath(sector, double(beam - 1) * theta + std::numbers::pi / 2);
}

// ---- Hexagons

namespace {

constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kFlatHexagonStep = 51.96152422706632;  // 30 * sqrt(3)

}  // namespace

HexagonsBeamLayoutCalculator::HexagonsBeamLayoutCalculator(const HexagonsBeamLayout& layout)
    : beamLayout_(layout) {
  const SegmentsByRing& s = layout.segmentsByRing();
  const bool flat = isFlat(layout.beamShape());
  const double lowest = std::numeric_limits<double>::lowest();
  double b = lowest;

  // Ring sizes: each ring's hexagon lies at least one beam outside the last.
  if (!flat) {
    if (s[0] == 1) {
      b = 0;
    } else if (s[0] > 0) {
      sides_[0] = double(s[0] / 6) * 40;
      inradii_[0] = sides_[0] * kSqrt3 / 2;
      b = inradii_[0];
    }
    for (std::size_t ring = 1; ring < 4; ++ring) {
      if (s[ring] <= 0) continue;
      b = std::max(b + 40, double(s[ring] / 6) * 40 * kSqrt3 / 2);
      inradii_[ring] = b;
      sides_[ring] = b * 2 / kSqrt3;
    }
  } else {
    if (s[0] > 0) {
      sides_[0] = double(s[0] / 6) * kFlatHexagonStep;
      inradii_[0] = sides_[0] * kSqrt3 / 2;
      b = sides_[0];
    }
    for (std::size_t ring = 1; ring < 4; ++ring) {
      if (s[ring] <= 0) continue;
      b = std::max(b + kFlatHexagonStep, double(s[ring] / 6) * kFlatHexagonStep);
      sides_[ring] = b;
      inradii_[ring] = b * kSqrt3 / 2;
    }
  }

  // Locations: k beams on each side, the first at the side's corner.
  std::int64_t q = 0;
  for (std::size_t ring = 0; ring < 4; ++ring) {
    if (s[ring] <= 0) continue;
    if (s[ring] == 1) {
      beamLocations_.push_back(kOrigin);
      continue;
    }
    std::int64_t k = s[ring] / 6;
    q = flat ? std::max(q + 1, k) : k;
    for (int side = 0; side < 6; ++side)
      for (std::int64_t l = 0; l < k; ++l) {
        Point onSide{sides_[ring] / 2 - (double(l) / double(q)) * sides_[ring], inradii_[ring]};
        beamLocations_.push_back(detail::rotated(onSide, side * std::numbers::pi / 3));
      }
  }

  std::int64_t outermost = 0;
  for (std::int64_t ring = 3; ring > 0; --ring)
    if (s[std::size_t(ring)] > 0) {
      outermost = ring;
      break;
    }
  double halfWidth, halfHeight;
  if (!flat) {
    halfWidth = sides_[outermost] + 20;
    halfHeight = inradii_[outermost] + 20;
  } else {
    // One step per ring outward, unless the outermost ring is wider than
    // that (a centre hexagon of 6 beams, a ring of more beams than its
    // number allows): its corners must stay inside, and within reach of
    // the hit test.
    halfWidth = std::max(double(outermost) * kFlatHexagonStep, sides_[outermost]) + kFlatHexagonStep / 2;
    halfHeight = inradii_[outermost] + 30;
  }
  boundingRect_ = {{-halfWidth, -halfHeight}, {2 * halfWidth, 2 * halfHeight}};
}

Point HexagonsBeamLayoutCalculator::locationOfBeam(BeamIndex beam) const {
  if (!checkBeamIndex(beam, std::int64_t(beamLocations_.size()))) return kOrigin;
  return beamLocations_[beam];
}

double HexagonsBeamLayoutCalculator::beamSize(BeamIndex beam) const {
  return checkBeamIndex(beam, std::int64_t(beamLocations_.size())) ? 40 : 0;
}

std::optional<BeamIndex> HexagonsBeamLayoutCalculator::beamIndexAtPoint(Point point) const {
  if (beamLocations_.empty() || distanceTo(kOrigin, point) > boundingRect_.size.width / 2)
    return std::nullopt;
  std::size_t nearest = 0;
  double nearestDistance = std::numeric_limits<double>::infinity();
  for (std::size_t index = 0; index < beamLocations_.size() && index < std::size_t(kMaxNumberOfBeams);
       ++index) {
    double distance = distanceTo(beamLocations_[index], point);
    if (distance < nearestDistance) {
      nearest = index;
      nearestDistance = distance;
    }
  }
  return static_cast<BeamIndex>(nearest);
}

// ---- Rings

RingsBeamLayoutCalculator::RingsBeamLayoutCalculator(const RingsBeamLayout& layout)
    : geo_(makeRingsGeometry(layout)) {}

const RingsBeamLayout& RingsBeamLayoutCalculator::beamLayout() const {
  return std::visit([](const auto& geometry) -> const RingsBeamLayout& { return geometry.beamLayout(); },
                    geo_);
}

Rect RingsBeamLayoutCalculator::boundingRect() const {
  double r = std::visit([](const auto& geometry) { return geometry.outerRadius(); }, geo_);
  return {{-r, -r}, {2 * r, 2 * r}};
}

Point RingsBeamLayoutCalculator::locationOfBeam(BeamIndex beam) const {
  return std::visit([&](const auto& geometry) { return geometry.locationOfBeam(beam); }, geo_);
}

double RingsBeamLayoutCalculator::beamSize(BeamIndex beam) const {
  return checkBeamIndex(beam, beamLayout().numberOfBeams()) ? 40 : 0;
}

std::optional<BeamIndex> RingsBeamLayoutCalculator::beamIndexAtPoint(Point point) const {
  return std::visit([&](const auto& geometry) { return geometry.beamIndexAtPoint(point); }, geo_);
}

QPainterPath RingsBeamLayoutCalculator::beamPath(BeamIndex beam, double gapWidth, bool useDefaultGap) const {
  return std::visit([&](const auto& geometry) { return geometry.beamPath(beam, gapWidth, useDefaultGap); },
                    geo_);
}

// ---- Any kind

namespace {

AnyBeamLayoutCalculator::Alternatives makeAlternative(const AnyBeamLayout& layout) {
  return std::visit(
      [](const auto& kind) -> AnyBeamLayoutCalculator::Alternatives { return makeCalculator(kind); }, layout);
}

}  // namespace

AnyBeamLayoutCalculator::AnyBeamLayoutCalculator(const AnyBeamLayout& layout)
    : calculator_(makeAlternative(layout)) {}

AnyBeamLayout AnyBeamLayoutCalculator::beamLayout() const {
  return std::visit([](const auto& calculator) -> AnyBeamLayout { return calculator.beamLayout(); },
                    calculator_);
}

Rect AnyBeamLayoutCalculator::boundingRect() const {
  return std::visit([](const auto& calculator) { return calculator.boundingRect(); }, calculator_);
}

Point AnyBeamLayoutCalculator::locationOfBeam(BeamIndex beam) const {
  return std::visit([&](const auto& calculator) { return calculator.locationOfBeam(beam); }, calculator_);
}

double AnyBeamLayoutCalculator::beamSize(BeamIndex beam) const {
  return std::visit([&](const auto& calculator) { return calculator.beamSize(beam); }, calculator_);
}

std::optional<BeamIndex> AnyBeamLayoutCalculator::beamIndexAtPoint(Point point) const {
  return std::visit([&](const auto& calculator) { return calculator.beamIndexAtPoint(point); }, calculator_);
}

AnyBeamLayoutCalculator makeCalculator(const AnyBeamLayout& layout) {
  return AnyBeamLayoutCalculator(layout);
}

}  // namespace tarnovel
