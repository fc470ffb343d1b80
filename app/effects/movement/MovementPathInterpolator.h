#pragma once

// A movement path as a closed cycle: a pan/tilt position (radians) for every
// phase from 0 up to 1. The path's interpolation method picks the point
// interpolator (straight lines timed by length, a centripetal Catmull-Rom
// loop, or held points of equal time); every one runs on a total time of
// 1000 per cycle.
//
//   MovementPathInterpolator interpolator(path);
//   FixturePosition p = interpolator.position(0.25);
//   interpolator.forEachPosition(0, n, false, 30, [&](double pan, double tilt, double t, bool& stop) {...});
//
// A plain value: copies share the immutable point interpolator, so any
// thread may evaluate one. `position` allocates nothing; building one does.

#include "TarnovelBase/FixturePosition.h"
#include "app/effects/values/MovementPath.h"
#include "app/playback/MovementInterpolator.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace tarnovel {

class MovementPathInterpolator {
 public:
  static constexpr double kTotalTime = 1000.0;

  // A path with fewer than two key positions is a programming error.
  explicit MovementPathInterpolator(MovementPath path);

  const MovementPath& movementPath() const { return movementPath_; }

  // The position at the phase, clamped into [0, 1]; phase 1 is the start of
  // the next cycle, so it gives the position of phase 0. Degenerate paths
  // may answer non-finite angles: callers check.
  FixturePosition position(double phase) const;

  // The length measure of the segments first..<end: the sum of the key
  // position distances (linear), of their square roots (Catmull-Rom), or 0
  // (points). Needs first <= end <= number of key positions.
  double segmentsLength(std::size_t first, std::size_t end) const;

  // The body gets pan, tilt, the fraction of the cycle and a stop flag.
  using PositionBody = std::function<void(double pan, double tilt, double fraction, bool& stop)>;
  // Samples `density` positions per unit of the length measure along the
  // segments first..<end (backwards when reversed; a reversed walk must
  // start at key position 0) and hands every finite one to the body.
  void forEachPosition(std::size_t first, std::size_t end, bool reversed, double density,
                       const PositionBody& body) const;
  // Adds the straight distances between successive valid samples to the
  // running length, carrying the last point between calls.
  void accumulatePathLength(std::size_t first, std::size_t end, bool reversed, double density,
                            std::optional<FixturePosition>& lastPoint, double& length) const;

 private:
  MovementPath movementPath_;
  std::shared_ptr<const MovementInterpolator> interpolator_;
};

}  // namespace tarnovel
