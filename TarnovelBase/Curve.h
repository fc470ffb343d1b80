#pragma once

// Curves: the shape of a fade or of one channel of a curve effect, a function
// over the unit interval given by control points joined by straight or
// curved segments. Evaluating and drawing a curve belong to the fades and the
// curve editor, which rely on the invariants kept here.
//
//   auto curve = Curve::initValidating({{0, 0}, {0.5, 1}, {1, 0}},
//                                      {Curve::SegmentType::curved, Curve::SegmentType::straight});
//   if (!curve) show(curve.error().message());
//   curve->modify([](auto& points, auto& segments) { points[1].y = 0.8; });
//
// A curve made here always has at least two points, one segment type fewer
// than points, its first point at x = 0, its last at x = 1 and x never
// decreasing. A curve read from its keyed serialised form is taken as stored
// (stored forms are not validated); such a curve may break the invariants,
// which isValid() tells, and reading one logs a warning.

#include "platform/core/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarnovel::platform {
class Encoder;
class Decoder;
template <class T>
struct CodingTraits;
}  // namespace tarnovel::platform

namespace tarnovel {

// The error of curve construction and of the code that converts and edits
// curves elsewhere (old curve-effect parameters, the curve editor).
class CurveError {
 public:
  enum class Kind { badInput, badVariable, internalInconsistency, noCurve, badIndex };

  static CurveError badInput(std::string message) { return CurveError(Kind::badInput, std::move(message)); }
  // A curve-effect variable (0...3) whose value cannot be used.
  static CurveError badVariable(std::int64_t variable, double value) {
    CurveError error(Kind::badVariable, {});
    error.variable_ = variable;
    error.value_ = value;
    return error;
  }
  static CurveError internalInconsistency() { return CurveError(Kind::internalInconsistency, {}); }
  static CurveError noCurve() { return CurveError(Kind::noCurve, {}); }
  static CurveError badIndex() { return CurveError(Kind::badIndex, {}); }

  Kind kind() const { return kind_; }
  // The message of badInput; empty for the other cases.
  const std::string& message() const { return message_; }
  // The variable and its value of badVariable; 0 for the other cases.
  std::int64_t variable() const { return variable_; }
  double value() const { return value_; }

  // The case and its payload, for logs: badInput("Too few control points.").
  std::string debugDescription() const;

  friend bool operator==(const CurveError&, const CurveError&) = default;

 private:
  CurveError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  Kind kind_;
  std::string message_;
  std::int64_t variable_ = 0;
  double value_ = 0;
};

class Curve {
 public:
  // A control point in the unit square (y is not limited).
  struct Point {
    double x = 0;
    double y = 0;

    // (0, 0), made once.
    static const Point& zero();

    // The point of the unit square mapped into the rectangle:
    // (x * width + minX, y * height + minY).
    platform::Point location(const platform::Rect& rect) const;
    // The inverse of location: the curve point of a point in the rectangle.
    static Point initLocation(platform::Point location, const platform::Rect& rect);

    // "(0.0, 0.5)".
    std::string description() const;

    Point& operator+=(const Point& other) {
      x += other.x;
      y += other.y;
      return *this;
    }
    Point& operator-=(const Point& other) {
      x -= other.x;
      y -= other.y;
      return *this;
    }
    friend Point operator+(Point a, const Point& b) { return a += b; }
    friend Point operator-(Point a, const Point& b) { return a -= b; }
    friend bool operator==(const Point&, const Point&) = default;

    // {"x": 0.0, "y": 0.5}
    void encode(platform::Encoder& encoder) const;
    static Point decode(platform::Decoder& decoder);
  };

  // The kind of segment between control point i and i + 1.
  enum class SegmentType : std::uint8_t { straight = 0, curved = 1 };

  // The flat curve: (0, 0.5) to (1, 0.5), one straight segment.
  Curve();

  // The curve of these points and segments, or badInput with the first
  // check that fails: "Too few control points.", "Wrong number of
  // segments.", "First point must be at x=0.", "Last point must be at x=1.",
  // "Point x-coordinates must be ascending." (equal x values pass).
  static std::expected<Curve, CurveError> initValidating(std::vector<Point> controlPoints,
                                                         std::vector<SegmentType> segmentTypes);
  // The error initValidating would give, or none.
  static std::optional<CurveError> validationError(const std::vector<Point>& controlPoints,
                                                   const std::vector<SegmentType>& segmentTypes);

  // 0.5 + 0.5 sin(2 pi x) through nine points at x = 0, 0.125, ... 1, joined by
  // curved segments; made once and shared.
  static const Curve& sine();

  const std::vector<Point>& controlPoints() const { return controlPoints_; }
  const std::vector<SegmentType>& segmentTypes() const { return segmentTypes_; }

  // Whether the curve keeps the invariants; only a curve read from a stored
  // form can break them.
  bool isValid() const { return !validationError(controlPoints_, segmentTypes_); }

  // Runs the body on copies of the points and segment types, then takes them
  // if they make a valid curve. The body may return void or a
  // std::expected<..., CurveError>; its error, or the validation error,
  // passes on and leaves the curve as it was.
  template <class Body>
  std::expected<void, CurveError> modify(Body&& body) {
    std::vector<Point> points = controlPoints_;
    std::vector<SegmentType> segments = segmentTypes_;
    using Result = std::invoke_result_t<Body&, std::vector<Point>&, std::vector<SegmentType>&>;
    if constexpr (std::is_void_v<Result>) {
      body(points, segments);
    } else {
      auto result = body(points, segments);
      if (!result) return std::unexpected(CurveError(std::move(result.error())));
    }
    auto modified = initValidating(std::move(points), std::move(segments));
    if (!modified) return std::unexpected(std::move(modified.error()));
    *this = std::move(*modified);
    return {};
  }

  // x(i + 1) - x(i) for a segment 0 <= i < number of points - 1, or none
  // when that is exactly 0 (a vertical step). Any other index stops the
  // program. Allocates nothing.
  std::optional<double> segmentWidth(std::size_t segment) const;

  // Same number of points, every pair exactly equal, equal segment types.
  friend bool operator==(const Curve&, const Curve&) = default;

  // {"controlPoints": [{"x": ..., "y": ...}, ...], "segmentTypes": [{"straight": {}}, ...]}
  void encode(platform::Encoder& encoder) const;
  static Curve decode(platform::Decoder& decoder);

 private:
  Curve(std::vector<Point> controlPoints, std::vector<SegmentType> segmentTypes)
      : controlPoints_(std::move(controlPoints)), segmentTypes_(std::move(segmentTypes)) {}

  std::vector<Point> controlPoints_;
  std::vector<SegmentType> segmentTypes_;
};

// "s" for straight, "c" for curved.
std::string_view description(Curve::SegmentType type);

}  // namespace tarnovel

namespace tarnovel::platform {
// {"straight": {}} or {"curved": {}}; reading fails with typeMismatch
// "Invalid number of keys found, expected one." unless exactly one is there.
template <>
struct CodingTraits<tarnovel::Curve::SegmentType> {
  static void encode(Encoder& encoder, tarnovel::Curve::SegmentType type);
  static tarnovel::Curve::SegmentType decode(Decoder& decoder);
};
}  // namespace tarnovel::platform

template <>
struct std::hash<tarnovel::Curve::Point> {
  std::size_t operator()(const tarnovel::Curve::Point& point) const noexcept;
};
