#pragma once

// A Catmull-Rom spline through two-dimensional points (see
// MovementInterpolator.h for what every interpolator answers).
//
// Timing: either explicit times per point (closed paths only: point 0 sits
// at time 0 and point k + 1 at times[k], point 0 again at the last time), or
// knots spaced over the period by the distances between the points: uniform
// (every pair counts 1), chordal (the distance) or centripetal (its square
// root). Without times, point 0 is reached at 0 and the last point of an
// open path, or point 0 again on a closed one, at exactly totalTime. Each
// segment is timed by the pair of points before it: segment k lasts in
// proportion to the interval between point k - 1 and point k (on a closed
// path segment 0 is timed by the closing pair, point n - 1 to point 0).
//
//   auto loop = ZQCatmullRomInterpolator::makeWithPoints(points, {3, 6, 9}, /*wraps*/ true);
//   loop->interpolateWithTime(3);      // points[1]
//
// Making one checks its preconditions and reports each broken one (a soft
// assertion): fewer than two points, a time list of another length than the
// points, a period not above zero. Such a path could not be evaluated, so
// none is made (null). Times that are not above zero and increasing, and
// knot times that do not increase (only with coordinates that are no
// numbers), are reported too, but the path is made. A time list on an open
// path is a programming error.

#include "app/playback/MovementInterpolator.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tarnovel {

enum class ZQCatmullRomCurveType : std::int32_t { uniform = 0, chordal = 1, centripetal = 2 };

class ZQCatmullRomInterpolator final : public MovementInterpolator {
  struct Private {};

 public:
  static std::shared_ptr<const ZQCatmullRomInterpolator> make(ZQCatmullRomCurveType curveType,
                                                              std::vector<platform::Point> points,
                                                              std::optional<std::vector<double>> times,
                                                              double totalTime, bool wraps);
  static std::shared_ptr<const ZQCatmullRomInterpolator> make(ZQCatmullRomCurveType curveType,
                                                              std::vector<platform::Point> points,
                                                              double totalTime, bool wraps) {
    return make(curveType, std::move(points), std::nullopt, totalTime, wraps);
  }
  // Curve type uniform (it plays no part with times); the period is the last time.
  static std::shared_ptr<const ZQCatmullRomInterpolator> makeWithPoints(std::vector<platform::Point> points,
                                                                        std::vector<double> times,
                                                                        bool wraps);

  ZQCatmullRomInterpolator(Private, ZQCatmullRomCurveType curveType, std::vector<platform::Point> points,
                           std::optional<std::vector<double>> times, double totalTime, bool wraps);

  ZQCatmullRomCurveType curveType() const { return curveType_; }
  const std::optional<std::vector<double>>& times() const { return times_; }
  bool wraps() const { return wraps_; }

  double startTimeForSegmentIndex(std::size_t segment) const override;
  std::size_t segmentIndexForTime(double time) const override;
  platform::Point interpolateWithSegmentIndex(std::size_t segment, double time) const override;

  // The extended point list (n + 2 entries open, n + 3 closed) and one knot
  // time per entry; point k is entry k + 1.
  const std::vector<platform::Point>& ipoPoints() const { return ipoPoints_; }
  const std::vector<double>& ipoTimes() const { return ipoTimes_; }

 private:
  void makeKnotTimesFromSpacing();
  void makeKnotTimesFromTimes();
  double timeInterval(platform::Point a, platform::Point b) const;

  ZQCatmullRomCurveType curveType_;
  std::optional<std::vector<double>> times_;
  bool wraps_;
  std::vector<platform::Point> ipoPoints_;
  std::vector<double> ipoTimes_;
};

}  // namespace tarnovel
