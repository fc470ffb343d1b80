#include "app/playback/ZQConstantInterpolator.h"

#include "platform/log/Assert.h"

#include <algorithm>
#include <cmath>

namespace tarnovel {

using platform::Point;

std::shared_ptr<const ZQConstantInterpolator> ZQConstantInterpolator::make(std::vector<Point> points,
                                                                           double totalTime) {
  if (!pointsAndPeriodAreUsable(points, totalTime)) return nullptr;
  return std::make_shared<const ZQConstantInterpolator>(Private{}, std::move(points), totalTime);
}

ZQConstantInterpolator::ZQConstantInterpolator(Private, std::vector<Point> points, double totalTime)
    : MovementInterpolator(std::move(points), totalTime),
      timePerSegment_(totalTime / static_cast<double>(numPoints())) {}

double ZQConstantInterpolator::startTimeForSegmentIndex(std::size_t segment) const {
  segment = checkedSegment(segment, numPoints());
  return static_cast<double>(segment) * timePerSegment_;
}

std::size_t ZQConstantInterpolator::segmentIndexForTime(double time) const {
  const double segment = std::floor(reducedIntoPeriod(time, totalTime()) / timePerSegment_);
  // A time that is not a number has no segment; take the first.
  if (!(segment >= 0)) return 0;
  const double last = static_cast<double>(numPoints() - 1);
  return static_cast<std::size_t>(std::min(segment, last));
}

Point ZQConstantInterpolator::interpolateWithSegmentIndex(std::size_t segment, double) const {
  const std::size_t n = numPoints();
  segment = checkedSegment(segment, n);
  return points()[segment == 0 ? n - 1 : segment - 1];
}

}  // namespace tarnovel
