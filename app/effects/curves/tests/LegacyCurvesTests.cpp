#include "app/effects/curves/LegacyCurves.h"
#include "app/effects/curves/ZQCurveInterpolatorWrapper.h"

#include "TarnovelBase/CurveValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace tarnovel;

namespace legacy_curves_tests {

using Point = Curve::Point;
using Segment = Curve::SegmentType;

CurveVariables defaultsOf(ZQCurve type) {
  CurveVariables variables{};
  for (std::size_t i = 0; i < kMaxCurveVariables; ++i) variables[i] = defaultValueForVariable(type, i);
  return variables;
}

TEST(LegacyCurves, EvaluatorValues) {
  struct Case {
    std::string what;
    CurveInterpolator interpolator;
    double time;
    std::int64_t pixel;
    double expected;
  };
  CurveInterpolator flatDown{ZQCurve::constant};
  flatDown.offset = -0.5;
  CurveInterpolator square{ZQCurve::square, {0.25, 0, 0, 0}};
  CurveInterpolator lagging{ZQCurve::ramp};
  lagging.shift = 0.1;
  CurveInterpolator halfAmplitude{ZQCurve::ramp};
  halfAmplitude.amplitude = 0.5;
  halfAmplitude.duration = 4;
  halfAmplitude.divider = 2;
  CurveInterpolator unknown;
  unknown.curve = 1234;
  unknown.amplitude = 2;
  const std::vector<Case> cases = {
      {"constant, offset -0.5", flatDown, 0.3, 0, 0},
      {"sine at 0", CurveInterpolator{ZQCurve::sine}, 0, 0, 0.5},
      {"sine at a quarter", CurveInterpolator{ZQCurve::sine}, 0.25, 0, 1},
      {"square below V0", square, 0.2, 0, 1},
      {"square at V0", square, 0.25, 0, 0},
      // Pixel 3 lags 0.3 cycles: frac(-0.3) = 0.7.
      {"ramp, pixel 3 with shift 0.1", lagging, 0, 3, 0.7},
      // Two repetitions over 4 s, half amplitude: t = 2 * 1.5 / 4 = 0.75.
      {"ramp, divider 2, amplitude 0.5", halfAmplitude, 1.5, 0, 0.25 + 0.75 * 0.5},
      {"no type", unknown, 0.4, 0, 0.5},
      {"bump in its middle", CurveInterpolator{ZQCurve::bump, {0.5, 0, 0, 0}}, 0.25, 0, 1},
      {"bump past its slot", CurveInterpolator{ZQCurve::bump, {0.5, 0, 0, 0}}, 0.75, 0, 0},
      {"bathtub floor", CurveInterpolator{ZQCurve::bathtub, {0.25, 0.25, 0.25, 0}}, 0.3, 0, 0},
      {"bathtub eased wall", CurveInterpolator{ZQCurve::bathtub, {0.25, 0.25, 0.25, 0}}, 0.0625, 0, 0.875},
      {"oscillation top", CurveInterpolator{ZQCurve::oscillation}, 0.5, 0, 1},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.interpolator.value(c.time, c.pixel), c.expected, 1e-12) << c.what;

  EXPECT_EQ(bumpValue({0.5, 0, 0, 0}, 0.25), 1);
  EXPECT_EQ(bumpValue({0.5, 0, 0, 0}, 0.75), 0);
  EXPECT_NEAR(bumpValue({0, 0.2, 0, 0.4}, 0.4), 1, 1e-12);  // an empty slot is passed over
}

TEST(LegacyCurves, VariablesAndTheirDefaults) {
  EXPECT_EQ(variablesForCurve(ZQCurve::fourBumps), 4);
  EXPECT_EQ(variablesForCurve(ZQCurve::sine), 0);
  EXPECT_EQ(defaultsOf(ZQCurve::bump), (CurveVariables{0.75, 0, 0, 0}));
  EXPECT_EQ(defaultsOf(ZQCurve::twoBumps), (CurveVariables{0.3, 0.3, 0, 0}));
  EXPECT_EQ(defaultsOf(ZQCurve::bathtub), (CurveVariables{0.25, 0.25, 0.25, 0}));
  EXPECT_EQ(defaultsOf(ZQCurve::curveDown), (CurveVariables{0.5, 0, 0, 0}));
}

// Every type that converts, with its default variables: the drawn curve
// follows the evaluator. Straight shapes match exactly; curved runs are
// polynomials through samples of the shape, within 0.03.
TEST(LegacyCurves, ConvertedCurvesFollowTheEvaluator) {
  for (ZQCurve type : allCurves()) {
    if (type == ZQCurve::tangent) continue;
    const auto variables = defaultsOf(type);
    auto curve = makeCurve(type, variables);
    ASSERT_TRUE(curve) << static_cast<int>(type) << " " << curve.error().debugDescription();
    const CurveInterpolator evaluator(type, variables);
    const bool straightOnly = std::all_of(curve->segmentTypes().begin(), curve->segmentTypes().end(),
                                          [](Segment s) { return s == Segment::straight; });
    const double tolerance = type == ZQCurve::oscillation ? 0.06 : straightOnly ? 1e-9 : 0.03;
    for (int i = 1; i < 200; ++i) {
      const double x = i / 200.0 + 0.0013;  // off the control points' steps
      EXPECT_NEAR(curveValueAt(*curve, x), evaluator.value(x, 0), tolerance)
          << static_cast<int>(type) << " at " << x;
    }
  }
}

TEST(LegacyCurves, ControlPointsOfTheShapes) {
  auto square = makeCurve(ZQCurve::square, {0.25, 0, 0, 0});
  ASSERT_TRUE(square);
  EXPECT_EQ(square->controlPoints(), (std::vector<Point>{{0, 1}, {0.25, 1}, {0.25, 0}, {1, 0}}));
  auto oscillation = makeCurve(ZQCurve::oscillation, {});
  ASSERT_TRUE(oscillation);
  EXPECT_EQ(oscillation->controlPoints().size(), 43u);
  EXPECT_EQ(std::count_if(oscillation->controlPoints().begin(), oscillation->controlPoints().end(),
                          [](const Point& p) { return p.x == 0.5; }),
            3);
  auto two = makeCurve(ZQCurve::twoBumps, {0.3, 0.3, 0, 0});
  ASSERT_TRUE(two);
  EXPECT_EQ(two->controlPoints().size(), 19u);
  EXPECT_EQ(two->segmentTypes()[8], Segment::straight);  // between the bumps
  auto bathtub = makeCurve(ZQCurve::bathtub, {0.25, 0.25, 0.25, 0});
  ASSERT_TRUE(bathtub);
  EXPECT_EQ(bathtub->controlPoints().size(), 15u);
}

TEST(LegacyCurves, BadVariablesAndTypesAreRefused) {
  struct Case {
    std::int64_t type;
    CurveVariables variables;
    CurveError error;
  };
  const std::vector<Case> cases = {
      {6001, {1.0, 0, 0, 0}, CurveError::badVariable(0, 1.0)},
      {6002, {0.6, 0.5, 0, 0}, CurveError::badVariable(1, 0.5)},
      {2501, {0.25, -0.1, 0.25, 0}, CurveError::badVariable(1, -0.1)},
      {6004, {0.3, 0.3, 0.3, 0.2}, CurveError::badVariable(3, 0.2)},
      {1400, {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0}, CurveError::badVariable(0, 0)},
      {5005, {}, CurveError::badInput("Unexpected curve type 5005!")},
      {42, {}, CurveError::badInput("Unexpected curve type 42!")},
  };
  for (const auto& c : cases) {
    auto curve = makeCurve(c.type, c.variables);
    ASSERT_FALSE(curve) << c.type;
    EXPECT_EQ(curve.error().kind(), c.error.kind()) << c.type;
    EXPECT_EQ(curve.error().variable(), c.error.variable()) << c.type;
    EXPECT_EQ(curve.error().message(), c.error.message()) << c.type;
    if (!std::isnan(c.variables[0])) {
      EXPECT_EQ(curve.error().value(), c.error.value()) << c.type;
    }
  }
}

TEST(LegacyCurves, RepetitionAndPhase) {
  auto ramp = makeCurve(ZQCurve::ramp, {});
  ASSERT_TRUE(ramp);
  auto twice = repeated(*ramp, 2);
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->controlPoints(), (std::vector<Point>{{0, 0}, {0.5, 1}, {0.5, 0}, {1, 1}, {1, 0}}));
  EXPECT_EQ(twice->segmentTypes(), std::vector<Segment>(4, Segment::straight));
  EXPECT_EQ(repeated(*ramp, 1), ramp);
  EXPECT_FALSE(repeated(*ramp, 0));

  // The sine started a quarter on starts at its top; the shifted curve at x
  // is the old one at x + p.
  auto sine = makeCurve(ZQCurve::sine, {});
  ASSERT_TRUE(sine);
  auto shifted = shiftedByPhase(*sine, 0.25);
  ASSERT_TRUE(shifted);
  EXPECT_EQ(shifted->controlPoints().front(), (Point{0, 1}));
  EXPECT_EQ(shifted->controlPoints().back(), (Point{1, 1}));
  for (double x : {0.1, 0.4, 0.6, 0.9})
    EXPECT_NEAR(curveValueAt(*shifted, x), curveValueAt(*sine, std::fmod(x + 0.25, 1)), 0.01) << x;

  // A split between control points is inserted.
  auto square = makeCurve(ZQCurve::square, {0.5, 0, 0, 0});
  auto rotated = shiftedByPhase(*square, 0.3);
  ASSERT_TRUE(rotated);
  for (double x : {0.1, 0.3, 0.5, 0.9})
    EXPECT_DOUBLE_EQ(curveValueAt(*rotated, x), curveValueAt(*square, std::fmod(x + 0.3, 1))) << x;

  for (double bad : {1.5, -0.1, std::numeric_limits<double>::quiet_NaN()}) {
    auto refused = shiftedByPhase(*sine, bad);
    ASSERT_FALSE(refused) << bad;
    EXPECT_EQ(refused.error().message().rfind("Phase value out of range: ", 0), 0u) << bad;
  }
  EXPECT_EQ(shiftedByPhase(*sine, 1.5).error().message(), "Phase value out of range: 1.5");

  // The whole template: half a ramp's amplitude, twice, half a cycle on.
  auto made = curveTemplate(1100, {}, 0.5, 0.1, 2, 0.5);
  ASSERT_TRUE(made);
  EXPECT_NEAR(curveValueAt(*made, 0.1), 0.25 + 0.5 * 0.2 + 0.1, 1e-12);
}

}  // namespace legacy_curves_tests

namespace legacy_curves_tests {

TEST(CurveInterpolatorWrapper, PhasesAndValues) {
  const auto wrapped = [](double phase, double amplitude) {
    return ZQCurveInterpolatorWrapper::initWithCurve(1100, 2, 1, phase, amplitude, 0, 0, {});
  };
  EXPECT_EQ(wrapped(-1.25, 1)->phase(), 0.75);
  EXPECT_EQ(wrapped(1.5, 1)->phase(), 1.5);
  EXPECT_NEAR(wrapped(1.5, 1)->interpolateValueForTime(0, 0), 0.5, 1e-12);
  EXPECT_EQ(wrapped(0, 1)->interpolateValueForTime(1, 0), 0.5);
  EXPECT_EQ(wrapped(0, 0.5)->interpolateValueForTime(1, 0), 0.5);
  EXPECT_EQ(wrapped(0, 0.5)->interpolateValueForTime(0.5, 0), 0.375);
  EXPECT_EQ(ZQCurveInterpolatorWrapper::variablesForCurve(5000), 0);
  EXPECT_EQ(ZQCurveInterpolatorWrapper::defaultValueForVariable(1, 42), 0);
  EXPECT_DEATH(ZQCurveInterpolatorWrapper::initWithCurve(1100, 0, 1, 0, 1, 0, 0, {}), "duration above 0");
}

}  // namespace legacy_curves_tests
