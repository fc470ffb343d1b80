#pragma once

// A closed polyline through two-dimensional points, timed by arc length:
// segment k runs from point k to point k + 1 (the last one back to point 0)
// and lasts its share of the polyline's length. See MovementInterpolator.h.
//
//   auto square = ZQLinearInterpolator::make({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 8);
//   square->interpolateWithTime(3);   // {1, 0.5}
//
// Fewer than two points or a period not above zero are reported (a soft
// assertion) and give no interpolator (null). Points that all
// coincide give a path of no length: every segment ends at 0 and every time
// yields the last point.

#include "app/playback/MovementInterpolator.h"

#include <memory>
#include <vector>

namespace tarnovel {

class ZQLinearInterpolator final : public MovementInterpolator {
  struct Private {};

 public:
  static std::shared_ptr<const ZQLinearInterpolator> make(std::vector<platform::Point> points,
                                                          double totalTime);

  ZQLinearInterpolator(Private, std::vector<platform::Point> points, double totalTime);

  double startTimeForSegmentIndex(std::size_t segment) const override;
  std::size_t segmentIndexForTime(double time) const override;
  platform::Point interpolateWithSegmentIndex(std::size_t segment, double time) const override;

  // The end time of each segment.
  const std::vector<double>& ipoTimes() const { return ipoTimes_; }

 private:
  double endTime(std::size_t segment) const { return ipoTimes_[segment]; }

  std::vector<double> ipoTimes_;
};

}  // namespace tarnovel
