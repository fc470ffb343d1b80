#include "TarnovelBase/Curve.h"

#include "TarnovelBase/Hashing.h"
#include "TarnovelBase/NumberDescription.h"
#include "platform/coding/Coding.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <fmt/format.h>

#include <cmath>
#include <numbers>

namespace tarnovel {

std::string CurveError::debugDescription() const {
  switch (kind_) {
    case Kind::badInput:
      return fmt::format("badInput(\"{}\")", message_);
    case Kind::badVariable:
      return fmt::format("badVariable({}, value: {})", variable_, shortestDescription(value_));
    case Kind::internalInconsistency:
      return "internalInconsistency";
    case Kind::noCurve:
      return "noCurve";
    case Kind::badIndex:
      return "badIndex";
  }
  return "unknown";
}

// ---- Points

const Curve::Point& Curve::Point::zero() {
  static const Point point{0, 0};
  return point;
}

platform::Point Curve::Point::location(const platform::Rect& rect) const {
  return {x * rect.size.width + rect.minX(), y * rect.size.height + rect.minY()};
}

Curve::Point Curve::Point::initLocation(platform::Point location, const platform::Rect& rect) {
  return {(location.x - rect.minX()) / rect.size.width, (location.y - rect.minY()) / rect.size.height};
}

std::string Curve::Point::description() const {
  return "(" + shortestDescription(x) + ", " + shortestDescription(y) + ")";
}

void Curve::Point::encode(platform::Encoder& encoder) const {
  platform::encodeFields(encoder, "x", x, "y", y);
}

Curve::Point Curve::Point::decode(platform::Decoder& decoder) {
  Point point;
  platform::decodeFields(decoder, "x", point.x, "y", point.y);
  return point;
}

// ---- Curves

Curve::Curve() : Curve({{0, 0.5}, {1, 0.5}}, {SegmentType::straight}) {}

std::optional<CurveError> Curve::validationError(const std::vector<Point>& controlPoints,
                                                 const std::vector<SegmentType>& segmentTypes) {
  if (controlPoints.size() < 2) return CurveError::badInput("Too few control points.");
  if (controlPoints.size() != segmentTypes.size() + 1)
    return CurveError::badInput("Wrong number of segments.");
  if (!(controlPoints.front().x == 0)) return CurveError::badInput("First point must be at x=0.");
  if (!(controlPoints.back().x == 1)) return CurveError::badInput("Last point must be at x=1.");
  double largest = -INFINITY;
  for (const Point& point : controlPoints) {
    if (std::isnan(point.x) || point.x < largest)
      return CurveError::badInput("Point x-coordinates must be ascending.");
    largest = point.x;
  }
  return std::nullopt;
}

std::expected<Curve, CurveError> Curve::initValidating(std::vector<Point> controlPoints,
                                                       std::vector<SegmentType> segmentTypes) {
  if (auto error = validationError(controlPoints, segmentTypes)) return std::unexpected(std::move(*error));
  return Curve(std::move(controlPoints), std::move(segmentTypes));
}

const Curve& Curve::sine() {
  static const Curve curve = [] {
    std::vector<Point> points;
    for (int i = 0; i <= 8; ++i) {
      const double x = i * 0.125;
      points.push_back({x, 0.5 + 0.5 * std::sin(2 * std::numbers::pi * x)});
    }
    return Curve(std::move(points), std::vector<SegmentType>(8, SegmentType::curved));
  }();
  return curve;
}

std::optional<double> Curve::segmentWidth(std::size_t segment) const {
  if (segment + 1 >= controlPoints_.size())
    platform::fatal(fmt::format("Segment index {} out of range for a curve of {} control points.", segment,
                                controlPoints_.size()));
  const double width = controlPoints_[segment + 1].x - controlPoints_[segment].x;
  if (width == 0) return std::nullopt;
  return width;
}

void Curve::encode(platform::Encoder& encoder) const {
  platform::encodeFields(encoder, "controlPoints", controlPoints_, "segmentTypes", segmentTypes_);
}

Curve Curve::decode(platform::Decoder& decoder) {
  std::vector<Point> points;
  std::vector<SegmentType> segments;
  platform::decodeFields(decoder, "controlPoints", points, "segmentTypes", segments);
  // Stored curves are taken as they are; whoever evaluates one checks isValid().
  if (auto error = validationError(points, segments))
    platform::Logger::main().error("*** WARNING: Read a curve that is not valid ({}); it is kept as stored.",
                                   error->message());
  return Curve(std::move(points), std::move(segments));
}

std::string_view description(Curve::SegmentType type) {
  return type == Curve::SegmentType::curved ? "c" : "s";
}

}  // namespace tarnovel

namespace tarnovel::platform {

void CodingTraits<tarnovel::Curve::SegmentType>::encode(Encoder& encoder, tarnovel::Curve::SegmentType type) {
  encodeEnumCase(encoder, type == tarnovel::Curve::SegmentType::curved ? "curved" : "straight");
}

tarnovel::Curve::SegmentType CodingTraits<tarnovel::Curve::SegmentType>::decode(Decoder& decoder) {
  EnumCase found = decodeEnumCase(decoder, {"straight", "curved"}, "Curve.SegmentType");
  return found.index() == 0 ? tarnovel::Curve::SegmentType::straight : tarnovel::Curve::SegmentType::curved;
}

}  // namespace tarnovel::platform

std::size_t std::hash<tarnovel::Curve::Point>::operator()(
    const tarnovel::Curve::Point& point) const noexcept {
  std::size_t seed = tarnovel::hashOfDouble(point.x);
  tarnovel::hashCombine(seed, tarnovel::hashOfDouble(point.y));
  return seed;
}
