#pragma once

// A closed sequence of steps through two-dimensional points: the period is
// cut into one equal segment per point, and each segment holds one point.
// Segment k yields point k - 1, segment 0 the last point: a movement path of
// points shows each point as the step that leads to the next one. See
// MovementInterpolator.h.
//
//   auto steps = ZQConstantInterpolator::make({p0, p1, p2, p3}, 8);
//   steps->interpolateWithTime(1);    // p3
//   steps->interpolateWithTime(2);    // p0
//
// Fewer than two points or a period not above zero are reported (a soft
// assertion) and give no interpolator (null).

#include "app/playback/MovementInterpolator.h"

#include <memory>
#include <vector>

namespace tarnovel {

class ZQConstantInterpolator final : public MovementInterpolator {
  struct Private {};

 public:
  static std::shared_ptr<const ZQConstantInterpolator> make(std::vector<platform::Point> points,
                                                            double totalTime);

  ZQConstantInterpolator(Private, std::vector<platform::Point> points, double totalTime);

  double timePerSegment() const { return timePerSegment_; }

  double startTimeForSegmentIndex(std::size_t segment) const override;
  std::size_t segmentIndexForTime(double time) const override;
  // The time plays no part.
  platform::Point interpolateWithSegmentIndex(std::size_t segment, double time) const override;

 private:
  double timePerSegment_;
};

}  // namespace tarnovel
