#include "app/playback/ZQLinearInterpolator.h"

#include "platform/log/Assert.h"

#include <algorithm>
#include <cmath>

namespace tarnovel {

using platform::Point;

namespace {

double distance(Point a, Point b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

std::shared_ptr<const ZQLinearInterpolator> ZQLinearInterpolator::make(std::vector<Point> points,
                                                                       double totalTime) {
  if (!pointsAndPeriodAreUsable(points, totalTime)) return nullptr;
  return std::make_shared<const ZQLinearInterpolator>(Private{}, std::move(points), totalTime);
}

ZQLinearInterpolator::ZQLinearInterpolator(Private, std::vector<Point> points, double totalTime)
    : MovementInterpolator(std::move(points), totalTime) {
  const std::vector<Point>& p = this->points();
  const std::size_t n = p.size();
  std::vector<double> cumulative(n);
  double length = 0;
  for (std::size_t k = 0; k < n; ++k) {
    length += distance(p[k], p[(k + 1) % n]);
    cumulative[k] = length;
  }
  ipoTimes_.resize(n);
  for (std::size_t k = 0; k < n; ++k)
    ipoTimes_[k] = cumulative[k] == 0 ? 0 : cumulative[k] / length * totalTime;
}

double ZQLinearInterpolator::startTimeForSegmentIndex(std::size_t segment) const {
  segment = checkedSegment(segment, numPoints());
  return segment == 0 ? 0 : endTime(segment - 1);
}

std::size_t ZQLinearInterpolator::segmentIndexForTime(double time) const {
  const std::size_t n = numPoints();
  const double r = reducedIntoPeriod(time, totalTime());
  const auto found = std::find_if(ipoTimes_.begin(), ipoTimes_.end(), [r](double end) { return r < end; });
  return std::min(static_cast<std::size_t>(found - ipoTimes_.begin()), n - 1);
}

Point ZQLinearInterpolator::interpolateWithSegmentIndex(std::size_t segment, double t) const {
  const std::size_t n = numPoints();
  segment = checkedSegment(segment, n);
  const double a = startTimeForSegmentIndex(segment);
  const double b = endTime(segment);
  const double f = a < b ? (std::max(std::min(t, b), a) - a) / (b - a) : 0;
  const Point& from = points()[segment];
  const Point& to = points()[(segment + 1) % n];
  return Point{from.x + f * (to.x - from.x), from.y + f * (to.y - from.y)};
}

}  // namespace tarnovel
