#include "app/playback/ZQCatmullRomInterpolator.h"
#include "app/playback/ZQConstantInterpolator.h"
#include "app/playback/ZQLinearInterpolator.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {
namespace {

using platform::Point;

constexpr double kTolerance = 1e-9;

void expectNear(Point actual, Point expected, const std::string& where) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance) << where;
  EXPECT_NEAR(actual.y, expected.y, kTolerance) << where;
}

// The Catmull-Rom segment from p1 to p2 with knots t0 ... t3 in Hermite form,
// with the tangents of non-uniform Catmull-Rom splines: an independent
// formulation of the same curve.
Point hermiteCatmullRom(const Point (&p)[4], const double (&k)[4], double t) {
  auto coordinate = [&](double Point::*c) {
    const double p0 = p[0].*c, p1 = p[1].*c, p2 = p[2].*c, p3 = p[3].*c;
    const double span = k[2] - k[1];
    const double m1 = span * ((p1 - p0) / (k[1] - k[0]) - (p2 - p0) / (k[2] - k[0]) + (p2 - p1) / span);
    const double m2 = span * ((p2 - p1) / span - (p3 - p1) / (k[3] - k[1]) + (p3 - p2) / (k[3] - k[2]));
    const double u = (t - k[1]) / span;
    const double u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * p1 + (u3 - 2 * u2 + u) * m1 + (-2 * u3 + 3 * u2) * p2 + (u3 - u2) * m2;
  };
  return Point{coordinate(&Point::x), coordinate(&Point::y)};
}

const std::vector<Point> kTriangle{{0, 0}, {4, 0}, {4, 3}};  // sides 4, 3 and 5

// Knot times derived from the spacing: each segment is timed by the pair of
// points before it, the closing pair included on a closed path.
TEST(CatmullRomInterpolator, KnotTimesFollowTheSpacingOfThePairBeforeEachSegment) {
  struct Row {
    ZQCatmullRomCurveType type;
    bool wraps;
    std::vector<double> knots;  // ipoTimes
  };
  // Closed triangle, period 12: pairs (p2,p0)=5, (p0,p1)=4, (p1,p2)=3 make
  // the length, and the closing pair (p2,p0) again times the knot after p0.
  // Open triangle: pairs (phantom,p0)=4 and (p0,p1)=4 make the length, then
  // (p1,p2)=3 times the phantom end.
  const double s5 = std::sqrt(5.0), s4 = 2, s3 = std::sqrt(3.0);
  const std::vector<Row> rows{
      {ZQCatmullRomCurveType::uniform, true, {-4, 0, 4, 8, 12, 16}},
      {ZQCatmullRomCurveType::chordal, true, {-5, 0, 5, 9, 12, 17}},
      {ZQCatmullRomCurveType::centripetal,
       true,
       {-12 * s5 / (s5 + s4 + s3), 0, 12 * s5 / (s5 + s4 + s3), 12 * (s5 + s4) / (s5 + s4 + s3), 12,
        12 + 12 * s5 / (s5 + s4 + s3)}},
      {ZQCatmullRomCurveType::uniform, false, {-6, 0, 6, 12, 18}},
      {ZQCatmullRomCurveType::chordal, false, {-6, 0, 6, 12, 16.5}},
  };
  for (const Row& row : rows) {
    const auto path = ZQCatmullRomInterpolator::make(row.type, kTriangle, 12, row.wraps);
    ASSERT_TRUE(path);
    ASSERT_EQ(path->ipoTimes().size(), row.knots.size());
    for (std::size_t i = 0; i < row.knots.size(); ++i)
      EXPECT_NEAR(path->ipoTimes()[i], row.knots[i], kTolerance)
          << "type " << static_cast<int>(row.type) << (row.wraps ? " closed" : " open") << ", knot " << i;
  }
}

// The curve passes through every point at its knot, and between knots it is
// the non-uniform Catmull-Rom cubic (checked against the Hermite form).
TEST(CatmullRomInterpolator, ClosedPathsPassThroughTheirPointsAndMatchTheHermiteForm) {
  const std::vector<Point> points{{0, 0}, {10, 2}, {12, 9}, {3, 7}};
  for (auto type :
       {ZQCatmullRomCurveType::uniform, ZQCatmullRomCurveType::chordal, ZQCatmullRomCurveType::centripetal}) {
    const auto path = ZQCatmullRomInterpolator::make(type, points, 20, true);
    ASSERT_TRUE(path);
    const auto& q = path->ipoPoints();
    const auto& k = path->ipoTimes();
    for (std::size_t i = 0; i < points.size(); ++i) {
      expectNear(path->interpolateWithTime(path->startTimeForSegmentIndex(i)), points[i],
                 "type " + std::to_string(static_cast<int>(type)) + " point " + std::to_string(i));
      for (double fraction : {0.25, 0.5, 0.9}) {
        const double t = k[i + 1] + fraction * (k[i + 2] - k[i + 1]);
        EXPECT_EQ(path->segmentIndexForTime(t), i);
        expectNear(
            path->interpolateWithTime(t),
            hermiteCatmullRom({q[i], q[i + 1], q[i + 2], q[i + 3]}, {k[i], k[i + 1], k[i + 2], k[i + 3]}, t),
            "segment " + std::to_string(i));
      }
    }
    // Point 0 again at the end of the period, which callers reduce to 0.
    expectNear(path->interpolateWithTime(reducedIntoPeriod(path->totalTime(), path->totalTime())), points[0],
               "end of period");
  }
}

TEST(CatmullRomInterpolator, UniformClosedSegmentsShareThePeriodAndFollowTheClassicBasis) {
  const std::vector<Point> points{{0, 0}, {8, 0}, {8, 8}, {0, 8}, {-4, 4}};
  const auto path = ZQCatmullRomInterpolator::make(ZQCatmullRomCurveType::uniform, points, 10, true);
  ASSERT_TRUE(path);
  for (std::size_t s = 0; s < points.size(); ++s) {
    EXPECT_NEAR(path->startTimeForSegmentIndex(s), 2.0 * static_cast<double>(s), kTolerance);
    // Halfway along a uniform segment: (-P0 + 9 P1 + 9 P2 - P3) / 16.
    const Point& p0 = points[(s + points.size() - 1) % points.size()];
    const Point& p1 = points[s];
    const Point& p2 = points[(s + 1) % points.size()];
    const Point& p3 = points[(s + 2) % points.size()];
    expectNear(path->interpolateWithTime(2.0 * static_cast<double>(s) + 1),
               Point{(-p0.x + 9 * p1.x + 9 * p2.x - p3.x) / 16, (-p0.y + 9 * p1.y + 9 * p2.y - p3.y) / 16},
               "segment " + std::to_string(s));
  }
}

TEST(CatmullRomInterpolator, TwoPointsMakeAClosedLoopOfTwoSegments) {
  const Point p0{1, 1}, p1{5, 4};
  const auto path = ZQCatmullRomInterpolator::make(ZQCatmullRomCurveType::centripetal, {p0, p1}, 6, true);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->segmentIndexForTime(0), 0u);
  EXPECT_EQ(path->segmentIndexForTime(4), 1u);
  expectNear(path->interpolateWithTime(0), p0, "start");
  expectNear(path->interpolateWithTime(3), p1, "knot between the segments");
  expectNear(path->interpolateWithTime(reducedIntoPeriod(6, 6)), p0, "end of period");
}

TEST(CatmullRomInterpolator, CoincidentPointsStillGetAKnotIntervalOfTheirOwn) {
  platform::LogCapture log;
  const auto path =
      ZQCatmullRomInterpolator::make(ZQCatmullRomCurveType::centripetal, {{0, 0}, {0, 0}, {9, 0}}, 8, true);
  ASSERT_TRUE(path);
  const auto& k = path->ipoTimes();
  for (std::size_t i = 1; i < k.size(); ++i) EXPECT_GT(k[i], k[i - 1]) << i;
  EXPECT_FALSE(log.contains("Assertion failed"));
  expectNear(path->interpolateWithTime(path->startTimeForSegmentIndex(1)), {0, 0}, "second of the pair");
}

TEST(CatmullRomInterpolator, ExplicitTimesPlaceEachPointAtTheEndOfThePreviousOne) {
  const Point p0{0, 0}, p1{2, 0}, p2{2, 2};
  const auto path = ZQCatmullRomInterpolator::makeWithPoints({p0, p1, p2}, {1, 2, 4}, true);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->totalTime(), 4);
  EXPECT_EQ(path->ipoTimes(), (std::vector<double>{-1, 0, 1, 2, 4, 5}));
  expectNear(path->interpolateWithTime(0), p0, "0");
  expectNear(path->interpolateWithTime(1), p1, "1");
  expectNear(path->interpolateWithTime(2), p2, "2");
  expectNear(path->interpolateWithSegmentIndex(2, 4), p0, "4, the end of the last segment");
  EXPECT_EQ(path->segmentIndexForTime(3), 2u);  // from p2 back to p0
}

// The segment comes from the reduced time, the evaluation takes the time as
// given: callers reduce first.
TEST(MovementInterpolators, ATimeOfExactlyThePeriodFindsSegmentZeroButIsNotReduced) {
  const std::vector<Point> points{{0, 0}, {5, 1}, {2, 6}};
  const std::shared_ptr<const MovementInterpolator> paths[]{
      ZQCatmullRomInterpolator::make(ZQCatmullRomCurveType::centripetal, points, 7, true),
      ZQLinearInterpolator::make(points, 7),
      ZQConstantInterpolator::make(points, 7),
  };
  for (const auto& path : paths) {
    ASSERT_TRUE(path);
    EXPECT_EQ(path->segmentIndexForTime(7), 0u);
  }
  // The linear segment 0 evaluated at 7 is clamped to its end, point 1.
  expectNear(paths[1]->interpolateWithTime(7), points[1], "linear, unreduced");
  EXPECT_EQ(reducedIntoPeriod(7, 7), 0);
  EXPECT_EQ(reducedIntoPeriod(-1, 7), 6);
  EXPECT_EQ(reducedIntoPeriod(10.5, 7), 3.5);
}

// An open path clamps times to the period but never raises a negative one:
// the end segments are evaluated outside their knots, as extrapolation.
TEST(CatmullRomInterpolator, OpenPathsUseTheEndSegmentsOutsideThePeriod) {
  const std::vector<Point> points{{0, 0}, {3, 0}, {6, 0}};
  const auto path = ZQCatmullRomInterpolator::make(ZQCatmullRomCurveType::uniform, points, 4, false);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->segmentIndexForTime(-1), 0u);
  EXPECT_EQ(path->segmentIndexForTime(4), 1u);
  EXPECT_EQ(path->segmentIndexForTime(100), 1u);
  expectNear(path->interpolateWithTime(4), points[2], "end");
  // Evenly spaced collinear points: the spline is the straight line, also
  // outside the period.
  expectNear(path->interpolateWithTime(-1), {-1.5, 0}, "before the start");
  expectNear(path->interpolateWithTime(5), {7.5, 0}, "after the end");
}

TEST(LinearInterpolator, SegmentsLastTheirShareOfTheClosedLength) {
  // Square of side 1 (length 4) over period 8: two time units a side.
  const auto path = ZQLinearInterpolator::make({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 8);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->ipoTimes(), (std::vector<double>{2, 4, 6, 8}));
  const struct {
    double time;
    std::size_t segment;
    Point point;
  } rows[]{{0, 0, {0, 0}}, {1, 0, {0.5, 0}}, {3, 1, {1, 0.5}}, {5, 2, {0.5, 1}}, {7.5, 3, {0, 0.25}}};
  for (const auto& row : rows) {
    EXPECT_EQ(path->segmentIndexForTime(row.time), row.segment) << row.time;
    expectNear(path->interpolateWithTime(row.time), row.point, "time " + std::to_string(row.time));
  }
  EXPECT_EQ(path->startTimeForSegmentIndex(2), 4);
}

TEST(LinearInterpolator, CoincidentPointsHaveNoLengthAndYieldTheLastPoint) {
  const auto path = ZQLinearInterpolator::make({{2, 2}, {2, 2}, {2, 2}}, 5);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->ipoTimes(), (std::vector<double>{0, 0, 0}));
  for (double t : {0.0, 1.0, 4.9}) {
    EXPECT_EQ(path->segmentIndexForTime(t), 2u);
    expectNear(path->interpolateWithTime(t), {2, 2}, std::to_string(t));
  }
}

TEST(ConstantInterpolator, EachSegmentHoldsThePointBeforeIt) {
  const std::vector<Point> p{{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  const auto path = ZQConstantInterpolator::make(p, 8);
  ASSERT_TRUE(path);
  const struct {
    double time;
    Point point;
  } rows[]{{0, p[3]}, {1.9, p[3]},  {2, p[0]}, {3.9, p[0]}, {4, p[1]},
           {6, p[2]}, {7.99, p[2]}, {8, p[3]}, {-1, p[2]}};
  for (const auto& row : rows)
    expectNear(path->interpolateWithTime(row.time), row.point, std::to_string(row.time));
  EXPECT_EQ(path->startTimeForSegmentIndex(3), 6);
}

// A path that could not be evaluated is reported and not made; checks that
// leave it usable are reported and the path is made.
TEST(MovementInterpolators, BrokenPreconditionsAreReportedAndUnusablePathsAreNotMade) {
  struct Row {
    const char* name;
    std::vector<Point> points;
    std::optional<std::vector<double>> times;
    double totalTime;
    bool made;
    std::vector<std::string> messages;
  };
  const std::vector<Row> rows{
      {"one point",
       {{0, 0}},
       std::nullopt,
       1,
       false,
       {"Assertion failed: A movement path needs at least two points, not 1"}},
      {"zero period",
       {{0, 0}, {1, 1}},
       std::nullopt,
       0,
       false,
       {"Assertion failed: The period of a movement path must be above 0, not 0"}},
      {"NaN period",
       {{0, 0}, {1, 1}},
       std::nullopt,
       NAN,
       false,
       {"Assertion failed: The period of a movement path must be above 0, not nan"}},
      {"times of another length",
       {{0, 0}, {1, 1}},
       std::vector<double>{1, 2, 3},
       3,
       false,
       {"Assertion failed: A Catmull-Rom path needs one time per point: 3 times for 2 points"}},
      {"times not increasing",
       {{0, 0}, {1, 1}, {2, 0}},
       std::vector<double>{2, 2, 3},
       3,
       true,
       {"Assertion failed: The times of a Catmull-Rom path must be above 0 and increase: time 1 is 2",
        "Assertion failed: The knot times of a Catmull-Rom path must increase: knot 3 at 2 follows 2"}},
  };
  for (const Row& row : rows) {
    platform::LogCapture log;
    const auto path = ZQCatmullRomInterpolator::make(ZQCatmullRomCurveType::centripetal, row.points,
                                                     row.times, row.totalTime, true);
    EXPECT_EQ(static_cast<bool>(path), row.made) << row.name;
    for (const std::string& message : row.messages)
      EXPECT_TRUE(log.contains(message)) << row.name << ": " << message;
  }
  platform::LogCapture log;
  EXPECT_FALSE(ZQLinearInterpolator::make({{0, 0}}, 1));
  EXPECT_FALSE(ZQConstantInterpolator::make({{0, 0}, {1, 1}}, -1));
  EXPECT_TRUE(log.contains("needs at least two points"));
  EXPECT_TRUE(log.contains("must be above 0, not -1"));
}

TEST(MovementInterpolators, ASegmentIndexOutOfRangeIsReportedAndTheLastSegmentAnswers) {
  const std::vector<Point> points{{0, 0}, {4, 0}, {4, 4}};
  const auto open = ZQCatmullRomInterpolator::make(ZQCatmullRomCurveType::uniform, points, 2, false);
  const auto linear = ZQLinearInterpolator::make(points, 2);
  ASSERT_TRUE(open && linear);
  platform::LogCapture log;
  // An open path has two segments; the third would read past its points.
  expectNear(open->interpolateWithSegmentIndex(2, 2), open->interpolateWithSegmentIndex(1, 2), "open");
  EXPECT_TRUE(log.contains("Assertion failed: Segment 2 is past the last of the path's 2 segments"));
  log.clear();
  EXPECT_EQ(linear->startTimeForSegmentIndex(7), linear->startTimeForSegmentIndex(2));
  EXPECT_TRUE(log.contains("Assertion failed: Segment 7 is past the last of the path's 3 segments"));
}

}  // namespace
}  // namespace tarnovel
