#pragma once

// Paths through two-dimensional points, evaluated at a time within one
// period. Three kinds answer the same four questions:
//
// - ZQCatmullRomInterpolator: a Catmull-Rom spline, open or closed, timed by
//   explicit per-point times or by knot spacing from the point distances;
// - ZQLinearInterpolator: a closed polyline timed by arc length;
// - ZQConstantInterpolator: a closed sequence of steps, each point held for
//   the same share of the period.
//
// Smoothed sequences move fixtures along closed Catmull-Rom paths through
// (pan, tilt) points; movement effects hold one interpolator per path and
// the position HUD reads segment numbers and start times to draw and edit
// paths. The coordinates mean nothing to the interpolators themselves.
//
//   auto path = ZQCatmullRomInterpolator::make(ZQCatmullRomCurveType::centripetal, points,
//                                              std::nullopt, 1000.0, /*wraps*/ true);
//   platform::Point p = path->interpolateWithTime(reducedIntoPeriod(t, path->totalTime()));
//
// Contract:
// - Immutable once made; any thread may evaluate one without locking.
// - All spacing work happens when one is made; evaluation allocates nothing
//   and costs a fixed number of operations per coordinate, plus a linear
//   scan over the knot times to find the segment.
// - Segments are numbered from 0: segment k runs from point k to point k + 1,
//   on a closed path the last one from point n - 1 back to point 0 (n
//   segments; an open Catmull-Rom path has n - 1). The constant kind has n
//   equal segments.
// - The evaluations never reduce the time they evaluate at:
//   interpolateWithTime picks the segment from the time reduced into one
//   period but evaluates that segment at the time as given. Callers pass
//   times within [0, totalTime) (reducedIntoPeriod below).
// - A segment index at or beyond the number of segments is reported (a soft
//   assertion) and the last segment answers instead, so nothing is read out
//   of bounds.

#include "platform/core/Geometry.h"

#include <cstddef>
#include <vector>

namespace tarnovel {

// The time reduced into [0, period): the IEEE remainder (quotient rounded to
// the nearest integer), plus the period when negative. A period of exactly
// the time reduces to 0.
double reducedIntoPeriod(double time, double period);

class MovementInterpolator {
 public:
  virtual ~MovementInterpolator() = default;
  MovementInterpolator(const MovementInterpolator&) = delete;
  MovementInterpolator& operator=(const MovementInterpolator&) = delete;

  // The points as given, and the period.
  const std::vector<platform::Point>& points() const { return points_; }
  double totalTime() const { return totalTime_; }

  // The knot time at which a segment starts.
  virtual double startTimeForSegmentIndex(std::size_t segment) const = 0;
  // The segment that holds the time (reduced into the period first, where
  // the kind reduces).
  virtual std::size_t segmentIndexForTime(double time) const = 0;
  // The point of one segment's curve at the time (outside the segment's knot
  // interval the same curve is extrapolated).
  virtual platform::Point interpolateWithSegmentIndex(std::size_t segment, double time) const = 0;

  // interpolateWithSegmentIndex(segmentIndexForTime(time), time).
  platform::Point interpolateWithTime(double time) const {
    return interpolateWithSegmentIndex(segmentIndexForTime(time), time);
  }

 protected:
  MovementInterpolator(std::vector<platform::Point> points, double totalTime)
      : points_(std::move(points)), totalTime_(totalTime) {}

  std::size_t numPoints() const { return points_.size(); }

  // Reports each broken precondition that every kind shares (at least two
  // points, a period above zero) and tells whether the path can be made.
  static bool pointsAndPeriodAreUsable(const std::vector<platform::Point>& points, double totalTime);
  // The segment when it is below the count; else reported, and the last one.
  static std::size_t checkedSegment(std::size_t segment, std::size_t segments);

 private:
  std::vector<platform::Point> points_;
  double totalTime_;
};

}  // namespace tarnovel
