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
  const bool enoughPoints = platform::parameterAssert(points.size() >= 2, "points.count >= 2");
  // Written so that a NaN period fails too.
  const bool positivePeriod = platform::parameterAssert(totalTime > 0, "totalTime > 0");
  return enoughPoints && positivePeriod;
}

}  // namespace tarnovel
