#include "app/effects/movement/MovementPathInterpolator.h"

#include "app/effects/BuiltInMovementPathsStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace tarnovel;

namespace movement_path_interpolator_tests {

constexpr double kDegree = std::numbers::pi / 180;

MovementPath pathOf(MovementPath::InterpolationMethod method, std::vector<FixturePosition> positions) {
  return MovementPath{MovementPath::Identifier::builtin(999), "Test", method, std::move(positions)};
}

// Where a closed polyline timed by arc length stands at a phase, worked out
// here independently of the interpolators.
FixturePosition alongPolyline(const std::vector<FixturePosition>& points, double phase) {
  const std::size_t n = points.size();
  std::vector<double> lengths;
  double total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto& a = points[i];
    const auto& b = points[(i + 1) % n];
    lengths.push_back(std::hypot(b.panAngle - a.panAngle, b.tiltAngle - a.tiltAngle));
    total += lengths.back();
  }
  double distance = phase * total;
  for (std::size_t i = 0; i < n; ++i) {
    if (distance <= lengths[i] || i == n - 1) {
      const double f = lengths[i] > 0 ? distance / lengths[i] : 0;
      const auto& a = points[i];
      const auto& b = points[(i + 1) % n];
      return {a.panAngle + f * (b.panAngle - a.panAngle), a.tiltAngle + f * (b.tiltAngle - a.tiltAngle)};
    }
    distance -= lengths[i];
  }
  return points[0];
}

void expectNear(FixturePosition actual, FixturePosition expected, const std::string& where) {
  EXPECT_NEAR(actual.panAngle, expected.panAngle, 1e-9) << where;
  EXPECT_NEAR(actual.tiltAngle, expected.tiltAngle, 1e-9) << where;
}

TEST(MovementPathInterpolator, EveryBuiltInPathAtTheQuarterPhases) {
  const auto& paths = BuiltInMovementPathsStore::shared().movementPaths();
  ASSERT_EQ(paths.size(), 14u);
  for (const auto& path : paths) {
    MovementPathInterpolator interpolator(path);
    const auto& keys = path.keyPositions;
    const std::size_t n = keys.size();
    const std::string name = path.identifier.stringValue();
    switch (path.interpolationMethod) {
      case MovementPath::InterpolationMethod::linear:
        for (double phase : {0.0, 0.25, 0.5, 0.75})
          expectNear(interpolator.position(phase), alongPolyline(keys, phase),
                     name + " at " + std::to_string(phase));
        break;
      case MovementPath::InterpolationMethod::points:
        // Segment k holds key position k - 1, segment 0 the last one.
        for (double phase : {0.0, 0.25, 0.5, 0.75}) {
          const auto segment = static_cast<std::size_t>(std::floor(phase * static_cast<double>(n)));
          expectNear(interpolator.position(phase), keys[(segment + n - 1) % n],
                     name + " at " + std::to_string(phase));
        }
        break;
      case MovementPath::InterpolationMethod::catmullRomSpline: {
        // The loop starts at the first position and passes through each
        // key position when its segment begins.
        expectNear(interpolator.position(0), keys[0], name + " at 0");
        std::vector<double> weights;
        double total = 0;
        for (std::size_t i = 0; i < n; ++i) {
          const auto& a = keys[i];
          const auto& b = keys[(i + 1) % n];
          const double chord = std::hypot(b.panAngle - a.panAngle, b.tiltAngle - a.tiltAngle);
          weights.push_back(chord > 0 ? std::sqrt(chord) : 1);
          total += weights.back();
        }
        // The segment of key k starts after the closing pair's share and
        // the pairs before k (the timing's own convention).
        double start = 0;
        for (std::size_t k = 1; k < n; ++k) {
          start += weights[(k + n - 2) % n];
          const double phase = start / total;
          const auto position = interpolator.position(phase);
          EXPECT_NEAR(position.panAngle, keys[k].panAngle, 1e-6) << name << " key " << k;
          EXPECT_NEAR(position.tiltAngle, keys[k].tiltAngle, 1e-6) << name << " key " << k;
        }
        for (double phase : {0.25, 0.5, 0.75}) {
          const auto position = interpolator.position(phase);
          EXPECT_TRUE(std::isfinite(position.panAngle) && std::isfinite(position.tiltAngle)) << name;
        }
        break;
      }
    }
  }
}

TEST(MovementPathInterpolator, TwoPointsGoOutAndBackAndTheCycleCloses) {
  MovementPathInterpolator line(
      pathOf(MovementPath::InterpolationMethod::linear, {{0, 45 * kDegree}, {0, -45 * kDegree}}));
  expectNear(line.position(0), {0, 45 * kDegree}, "0");
  expectNear(line.position(0.25), {0, 0}, "0.25");
  expectNear(line.position(0.5), {0, -45 * kDegree}, "0.5");
  expectNear(line.position(-3), line.position(0), "negative");
  expectNear(line.position(1), line.position(0), "1");
  expectNear(line.position(std::numeric_limits<double>::quiet_NaN()), line.position(0), "NaN");
  EXPECT_NEAR(line.position(1 - 1e-9).tiltAngle, 45 * kDegree, 1e-6);

  const std::vector<FixturePosition> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  MovementPathInterpolator spline(pathOf(MovementPath::InterpolationMethod::catmullRomSpline, square));
  const auto nearEnd = spline.position(1 - 1e-9);
  EXPECT_NEAR(nearEnd.panAngle, 0, 1e-6);
  EXPECT_NEAR(nearEnd.tiltAngle, 0, 1e-6);
}

TEST(MovementPathInterpolator, PointsHoldEachPositionForAnEqualShare) {
  std::vector<FixturePosition> keys;
  for (int i = 0; i < 14; ++i) keys.push_back({i * 0.1, -i * 0.1});
  MovementPathInterpolator points(pathOf(MovementPath::InterpolationMethod::points, keys));
  expectNear(points.position(0), keys[13], "0");
  expectNear(points.position(0.999 / 14), keys[13], "just before 1/14");
  expectNear(points.position(1.0 / 14), keys[0], "1/14");
  expectNear(points.position(1.999 / 14), keys[0], "just before 2/14");
  expectNear(points.position(1 - 1e-9), keys[12], "just before 1");

  // Held points have no length: nothing is sampled.
  EXPECT_EQ(points.segmentsLength(0, 14), 0);
  int samples = 0;
  points.forEachPosition(0, 14, false, 30, [&](double, double, double, bool&) { ++samples; });
  EXPECT_EQ(samples, 0);
}

TEST(MovementPathInterpolator, LengthMeasuresAndSampling) {
  const std::vector<FixturePosition> keys = {{0, 0}, {4, 0}, {4, 3}};
  MovementPathInterpolator line(pathOf(MovementPath::InterpolationMethod::linear, keys));
  MovementPathInterpolator spline(pathOf(MovementPath::InterpolationMethod::catmullRomSpline, keys));
  EXPECT_DOUBLE_EQ(line.segmentsLength(0, 3), 4 + 3 + 5);
  EXPECT_DOUBLE_EQ(line.segmentsLength(1, 2), 3);
  EXPECT_DOUBLE_EQ(line.segmentsLength(2, 2), 0);
  EXPECT_DOUBLE_EQ(spline.segmentsLength(0, 3), 2 + std::sqrt(3.0) + std::sqrt(5.0));

  // One segment at density 2: 8 samples from (0, 0) towards (4, 0).
  std::vector<double> pans;
  line.forEachPosition(0, 1, false, 2, [&](double pan, double tilt, double, bool&) {
    EXPECT_EQ(tilt, 0);
    pans.push_back(pan);
  });
  ASSERT_EQ(pans.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_NEAR(pans[i], 0.5 * static_cast<double>(i), 1e-9);

  // A reversed walk over the whole path runs from the end back; the body
  // can stop it.
  std::vector<double> fractions;
  line.forEachPosition(0, 3, true, 1, [&](double, double, double t, bool& stop) {
    fractions.push_back(t);
    stop = fractions.size() == 3;
  });
  ASSERT_EQ(fractions.size(), 3u);
  EXPECT_DOUBLE_EQ(fractions[0], 1);
  EXPECT_DOUBLE_EQ(fractions[1], 1 - 1.0 / 12);

  // The straight length of one segment sampled at 30 per unit.
  std::optional<FixturePosition> last;
  double length = 0;
  line.accumulatePathLength(0, 1, false, 30, last, length);
  line.accumulatePathLength(1, 2, false, 30, last, length);
  EXPECT_NEAR(length, 4 + 3 - 3.0 / 90, 1e-9);
  ASSERT_TRUE(last);
  EXPECT_NEAR(last->tiltAngle, 3 - 3.0 / 90, 1e-9);
}

TEST(MovementPathInterpolator, NonFinitePositionsAreSkipped) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  MovementPathInterpolator broken(pathOf(MovementPath::InterpolationMethod::linear, {{0, 0}, {inf, 0}}));
  EXPECT_EQ(broken.segmentsLength(0, 1), inf);
  int unmeasured = 0;
  broken.forEachPosition(0, 2, false, 30, [&](double, double, double, bool&) { ++unmeasured; });
  EXPECT_EQ(unmeasured, 0);
  // A finite measure over bad points: the samples come out NaN and are skipped.
  MovementPathInterpolator nan(pathOf(MovementPath::InterpolationMethod::linear,
                                      {{0, 0}, {1, 0}, {std::numeric_limits<double>::quiet_NaN(), 1}}));
  int handed = 0;
  nan.forEachPosition(0, 1, false, 30, [&](double pan, double tilt, double, bool&) {
    EXPECT_TRUE(std::isfinite(pan) && std::isfinite(tilt));
    ++handed;
  });
  EXPECT_EQ(handed, 0);
}

TEST(MovementPathInterpolatorDeathTest, RangesOutsideThePathAreRefused) {
  MovementPathInterpolator line(pathOf(MovementPath::InterpolationMethod::linear, {{0, 0}, {1, 0}, {1, 1}}));
  EXPECT_DEATH(line.segmentsLength(2, 1), "outside a path of 3");
  EXPECT_DEATH(line.segmentsLength(0, 4), "outside a path of 3");
  EXPECT_DEATH(line.forEachPosition(1, 3, true, 1, [](double, double, double, bool&) {}), "first position");
}

}  // namespace movement_path_interpolator_tests
