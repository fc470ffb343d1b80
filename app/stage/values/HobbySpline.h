#pragma once

// The smooth curve through a list of knots behind every spline-shaped thing
// on the stage plan (lines, splines and trusses, LED-strip icons, knot
// handles): John Hobby's curve (tension 1), one cubic Bézier segment between
// each two consecutive knots, closed back to the first knot when asked.
// Lengths, points and directions at a distance along the curve, and the
// bounding rectangles, are measured on those segments with `accuracy` chords
// per segment.
//
//   if (HobbySpline::areSplineKnotsValid(knots))
//     auto spline = HobbySpline::make(knots, /*isClosed=*/false, /*omega=*/0, /*accuracy=*/30);
//   auto middle = spline->pointAtLength(spline->totalLength() / 2);
//
// Immutable: every derived quantity is computed when the spline is made, so
// a spline may be read from any thread.

#include "platform/core/Geometry.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QTransform;

namespace tarnovel {

class HobbySpline {
  struct Token {
    explicit Token() = default;
  };

 public:
  using Point = platform::Point;

  // At least two knots and no knot equal to the one before it; a closed
  // spline's last knot must also differ from its first (the closing chord
  // would have no length and no direction).
  static bool areSplineKnotsValid(std::span<const Point> knots, bool isClosed = false);

  // Invalid knots or an accuracy below 1 are a programming error that stops
  // the program: test outside input with areSplineKnotsValid first.
  static std::shared_ptr<const HobbySpline> make(std::vector<Point> knots, bool isClosed, double omega,
                                                 int accuracy);
  HobbySpline(Token, std::vector<Point> knots, bool isClosed, double omega, int accuracy);

  const std::vector<Point>& knotPoints() const { return knots_; }
  bool isClosed() const { return isClosed_; }
  double omega() const { return omega_; }
  int accuracy() const { return accuracy_; }
  std::size_t segmentCount() const { return isClosed_ ? knots_.size() : knots_.size() - 1; }

  // One entry per segment.
  const std::vector<Point>& controlPoints1() const { return controlPoints1_; }
  const std::vector<Point>& controlPoints2() const { return controlPoints2_; }

  double totalLength() const { return totalLength_; }
  platform::Rect knotsBoundingRect() const { return knotsBoundingRect_; }
  platform::Rect splineBoundingRect() const { return splineBoundingRect_; }

  // From knot 0 along the curve; an index past the last knot stops the program.
  double lengthToKnot(std::size_t knotIndex) const;
  Point pointAtLength(double distance) const;
  // Not normalised; samples 0 means the spline's accuracy.
  Point tangentAtLength(double distance, int samples = 0) const;
  // t is clamped to 0 ... 1; a segment that does not exist, or a t that is
  // not finite, stops the program.
  Point pointOnSegment(std::size_t segment, double t) const;
  Point derivativeOnSegment(std::size_t segment, double t) const;

  // The knots mapped by the transform; none when they are no longer valid.
  std::shared_ptr<const HobbySpline> applyingTransform(const QTransform& transform) const;

  // "<HobbySpline open, knots=[(0.0, 0.0), (30.0, 22.0)]>".
  std::string description() const;

  // Same knots, closedness, omega and accuracy.
  friend bool operator==(const HobbySpline& a, const HobbySpline& b) {
    return a.knots_ == b.knots_ && a.isClosed_ == b.isClosed_ && a.omega_ == b.omega_ &&
           a.accuracy_ == b.accuracy_;
  }

 private:
  void computeControlPoints();
  void computeLengthsAndBounds();
  Point knot(std::size_t index) const { return knots_[index % knots_.size()]; }
  bool isStraight() const { return !isClosed_ && knots_.size() == 2; }

  std::vector<Point> knots_;
  bool isClosed_ = false;
  double omega_ = 0;
  int accuracy_ = 1;
  std::vector<Point> controlPoints1_;
  std::vector<Point> controlPoints2_;
  std::vector<double> segmentLengths_;
  double totalLength_ = 0;
  platform::Rect knotsBoundingRect_;
  platform::Rect splineBoundingRect_;
};

}  // namespace tarnovel
