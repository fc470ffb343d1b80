#include "app/playback/MovementInterpolator.h"

#include "platform/log/Assert.h"

#include <cmath>

namespace tarnovel {

double reducedIntoPeriod(double time, double period) {
  const double r = std::remainder(time, period);
  return r < 0 ? r + period : r;
}

bool MovementInterpolator::pointsAndPeriodAreUsable(const std::vector<platform::Point>& points,
                                                    double totalTime) {
  const bool enoughPoints = static_cast<bool>(platform::softAssert(
      points.size() >= 2, "A movement path needs at least two points, not", points.size()));
  // Written so that a NaN period fails too.
  const bool positivePeriod = static_cast<bool>(
      platform::softAssert(totalTime > 0, "The period of a movement path must be above 0, not", totalTime));
  return enoughPoints && positivePeriod;
}

std::size_t MovementInterpolator::checkedSegment(std::size_t segment, std::size_t segments) {
  if (!platform::softAssert(segment < segments, "Segment", segment, "is past the last of the path's",
                            segments, "segments; the last one answers"))
    return segments - 1;
  return segment;
}

}  // namespace tarnovel
