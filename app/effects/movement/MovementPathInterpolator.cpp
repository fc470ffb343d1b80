#include "app/effects/movement/MovementPathInterpolator.h"

#include "app/playback/ZQCatmullRomInterpolator.h"
#include "app/playback/ZQConstantInterpolator.h"
#include "app/playback/ZQLinearInterpolator.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace tarnovel {

MovementPathInterpolator::MovementPathInterpolator(MovementPath path) : movementPath_(std::move(path)) {
  if (movementPath_.keyPositions.size() < 2)
    platform::fatal("A movement path needs at least two key positions.");
  std::vector<platform::Point> points;
  points.reserve(movementPath_.keyPositions.size());
  for (const auto& position : movementPath_.keyPositions)
    points.push_back({position.panAngle, position.tiltAngle});
  switch (movementPath_.interpolationMethod) {
    case MovementPath::InterpolationMethod::catmullRomSpline:
      interpolator_ = ZQCatmullRomInterpolator::make(ZQCatmullRomCurveType::centripetal, std::move(points),
                                                     kTotalTime, /*wraps*/ true);
      break;
    case MovementPath::InterpolationMethod::points:
      interpolator_ = ZQConstantInterpolator::make(std::move(points), kTotalTime);
      break;
    case MovementPath::InterpolationMethod::linear:
    default:
      interpolator_ = ZQLinearInterpolator::make(std::move(points), kTotalTime);
      break;
  }
}

FixturePosition MovementPathInterpolator::position(double phase) const {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  if (!interpolator_) return {nan, nan};
  // NaN, zero and below start the cycle; 1 and above wrap to its start too.
  if (!(phase > 0) || phase >= 1) phase = 0;
  const platform::Point point = interpolator_->interpolateWithTime(phase * interpolator_->totalTime());
  return {point.x, point.y};
}

double MovementPathInterpolator::segmentsLength(std::size_t first, std::size_t end) const {
  const std::size_t n = movementPath_.keyPositions.size();
  if (first > end || end > n)
    platform::fatal(fmt::format("Segment range {}..<{} is outside a path of {} positions.", first, end, n));
  if (first == end || movementPath_.interpolationMethod == MovementPath::InterpolationMethod::points)
    return 0;
  const bool centripetal =
      movementPath_.interpolationMethod == MovementPath::InterpolationMethod::catmullRomSpline;
  double length = 0;
  for (std::size_t i = first; i < end; ++i) {
    const auto& a = movementPath_.keyPositions[i];
    const auto& b = movementPath_.keyPositions[(i + 1) % n];
    const double distance = std::hypot(b.panAngle - a.panAngle, b.tiltAngle - a.tiltAngle);
    length += centripetal ? std::sqrt(distance) : distance;
  }
  return length;
}

void MovementPathInterpolator::forEachPosition(std::size_t first, std::size_t end, bool reversed,
                                               double density, const PositionBody& body) const {
  const std::size_t n = movementPath_.keyPositions.size();
  if (first > end || end > n || first >= n)
    platform::fatal(fmt::format("Segment range {}..<{} is outside a path of {} positions.", first, end, n));
  // Walking backwards mirrors the range through its start at position 0;
  // no caller walks backwards from anywhere else.
  if (reversed && first != 0)
    platform::fatal("A reversed walk over a movement path starts at its first position.");
  const double product = segmentsLength(first, end) * density;
  // A path from a damaged file can measure NaN or infinity: nothing is sampled.
  if (!std::isfinite(product) || product < -9.2e18 || product > 9.2e18) return;
  const auto count = static_cast<std::int64_t>(product);
  if (count <= 0 || !interpolator_) return;
  const double total = interpolator_->totalTime();
  const double start = interpolator_->startTimeForSegmentIndex(first) / total;
  const double finish = end == n ? 1.0 : interpolator_->startTimeForSegmentIndex(end) / total;
  std::int64_t skipped = 0;
  bool stop = false;
  for (std::int64_t i = 0; i < count && !stop; ++i) {
    double t = start + (static_cast<double>(i) / static_cast<double>(count)) * (finish - start);
    if (reversed) t = finish - t;
    const FixturePosition sample = position(std::clamp(t, 0.0, 1.0));
    if (!std::isfinite(sample.panAngle) || !std::isfinite(sample.tiltAngle)) {
      ++skipped;
      continue;
    }
    body(sample.panAngle, sample.tiltAngle, t, stop);
  }
  if (skipped > 0)
    platform::Logger::main().debug("*** Skipped {} invalid interpolated position(s) in movement path \"{}\"!",
                                   skipped, movementPath_.name);
}

void MovementPathInterpolator::accumulatePathLength(std::size_t first, std::size_t end, bool reversed,
                                                    double density, std::optional<FixturePosition>& lastPoint,
                                                    double& length) const {
  forEachPosition(first, end, reversed, density, [&](double pan, double tilt, double, bool&) {
    if (lastPoint) length += std::hypot(pan - lastPoint->panAngle, tilt - lastPoint->tiltAngle);
    lastPoint = FixturePosition{pan, tilt};
  });
}

}  // namespace tarnovel
