#include "app/playback/ZQCatmullRomInterpolator.h"

#include "platform/log/Assert.h"

#include <algorithm>
#include <cmath>

namespace tarnovel {

using platform::Point;

std::shared_ptr<const ZQCatmullRomInterpolator> ZQCatmullRomInterpolator::make(
    ZQCatmullRomCurveType curveType, std::vector<Point> points, std::optional<std::vector<double>> times,
    double totalTime, bool wraps) {
  if (times && !wraps)
    platform::fatal("ZQCatmullRomInterpolator: explicit times are defined only for closed paths");
  bool usable = pointsAndPeriodAreUsable(points, totalTime);
  usable = static_cast<bool>(platform::softAssert(
               !times || points.size() == times->size(), "A Catmull-Rom path needs one time per point:",
               times ? times->size() : 0, "times for", points.size(), "points")) &&
           usable;
  if (!usable) return nullptr;
  return std::make_shared<const ZQCatmullRomInterpolator>(Private{}, curveType, std::move(points),
                                                          std::move(times), totalTime, wraps);
}

std::shared_ptr<const ZQCatmullRomInterpolator> ZQCatmullRomInterpolator::makeWithPoints(
    std::vector<Point> points, std::vector<double> times, bool wraps) {
  const double period = times.empty() ? 0 : times.back();
  return make(ZQCatmullRomCurveType::uniform, std::move(points), std::move(times), period, wraps);
}

ZQCatmullRomInterpolator::ZQCatmullRomInterpolator(Private, ZQCatmullRomCurveType curveType,
                                                   std::vector<Point> points,
                                                   std::optional<std::vector<double>> times, double totalTime,
                                                   bool wraps)
    : MovementInterpolator(std::move(points), totalTime),
      curveType_(curveType),
      times_(std::move(times)),
      wraps_(wraps) {
  const std::vector<Point>& p = this->points();
  const std::size_t n = p.size();
  // Closed: p(n-1), p0 ... p(n-1), p0, p1. Open: phantom ends that mirror
  // the second and the second-to-last point.
  ipoPoints_.reserve(n + 3);
  if (wraps_) {
    ipoPoints_.push_back(p[n - 1]);
    ipoPoints_.insert(ipoPoints_.end(), p.begin(), p.end());
    ipoPoints_.push_back(p[0]);
    ipoPoints_.push_back(p[1]);
  } else {
    ipoPoints_.push_back(p[0] - (p[1] - p[0]));
    ipoPoints_.insert(ipoPoints_.end(), p.begin(), p.end());
    ipoPoints_.push_back(p[n - 1] + (p[n - 1] - p[n - 2]));
  }
  ipoTimes_.assign(ipoPoints_.size(), 0.0);

  if (times_) {
    makeKnotTimesFromTimes();
  } else {
    makeKnotTimesFromSpacing();
  }
  for (std::size_t i = 1; i < ipoTimes_.size(); ++i) {
    platform::softAssert(ipoTimes_[i] > ipoTimes_[i - 1],
                         "The knot times of a Catmull-Rom path must increase:", "knot", i, "at", ipoTimes_[i],
                         "follows", ipoTimes_[i - 1]);
  }
}

double ZQCatmullRomInterpolator::timeInterval(Point a, Point b) const {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  const double squared = dx * dx + dy * dy;
  double interval = 1;
  switch (curveType_) {
    case ZQCatmullRomCurveType::uniform:
      interval = 1;
      break;
    case ZQCatmullRomCurveType::chordal:
      interval = std::fabs(std::sqrt(squared));
      break;
    case ZQCatmullRomCurveType::centripetal:
      interval = std::pow(squared, 0.25);
      break;
  }
  // Coincident points would give a segment of no length in time.
  return interval == 0 ? 1 : interval;
}

void ZQCatmullRomInterpolator::makeKnotTimesFromSpacing() {
  const std::size_t n = numPoints();
  const std::vector<Point>& q = ipoPoints_;
  const std::size_t pairsInLength = wraps_ ? n : n - 1;
  double length = 0;
  for (std::size_t k = 0; k < pairsInLength; ++k) length += timeInterval(q[k], q[k + 1]);

  ipoTimes_[1] = 0;
  const std::size_t last = wraps_ ? n : n - 1;
  for (std::size_t i = 0; i <= last; ++i) {
    const double interval = timeInterval(q[i], q[i + 1]);
    platform::softAssert(interval > 0, "The knot interval between the points",
                         platform::stringFromPoint(q[i]), "and", platform::stringFromPoint(q[i + 1]), "is",
                         interval, "for curve type", static_cast<int>(curveType_),
                         "(a coordinate is no number)");
    ipoTimes_[i + 2] = ipoTimes_[i + 1] + interval / length * totalTime();
  }
  ipoTimes_[0] = wraps_ ? ipoTimes_[n + 1] - ipoTimes_[n + 2] : ipoTimes_[1] - ipoTimes_[2];
}

void ZQCatmullRomInterpolator::makeKnotTimesFromTimes() {
  const std::vector<double>& t = *times_;
  const std::size_t n = t.size();
  for (std::size_t i = 0; i < n; ++i) {
    platform::softAssert(t[i] > 0 && (i == 0 || t[i] > t[i - 1]),
                         "The times of a Catmull-Rom path must be above 0 and increase: time", i, "is", t[i]);
  }
  // t0 - t1, 0, t0, t1, ..., t(n-1), t0 + T.
  ipoTimes_[0] = t[0] - t[1];
  ipoTimes_[1] = 0;
  for (std::size_t i = 0; i < n; ++i) ipoTimes_[i + 2] = t[i];
  ipoTimes_[n + 2] = t[0] + totalTime();
}

double ZQCatmullRomInterpolator::startTimeForSegmentIndex(std::size_t segment) const {
  segment = checkedSegment(segment, numPoints());
  return ipoTimes_[segment + 1];
}

std::size_t ZQCatmullRomInterpolator::segmentIndexForTime(double time) const {
  const std::size_t n = numPoints();
  // An open path does not raise a negative time to 0.
  const double r = wraps_ ? reducedIntoPeriod(time, totalTime()) : std::min(time, totalTime());
  std::size_t segment = n;
  for (std::size_t k = 0; k < n; ++k) {
    if (r < ipoTimes_[k + 2]) {
      segment = k;
      break;
    }
  }
  return std::min(segment, wraps_ ? n - 1 : n - 2);
}

Point ZQCatmullRomInterpolator::interpolateWithSegmentIndex(std::size_t segment, double t) const {
  // An open path has one segment fewer; its extended list ends with the
  // fourth point of segment n - 2.
  const std::size_t segments = wraps_ ? numPoints() : numPoints() - 1;
  segment = checkedSegment(segment, segments);
  const Point* p = &ipoPoints_[segment];
  const double* k = &ipoTimes_[segment];
  const double t0 = k[0], t1 = k[1], t2 = k[2], t3 = k[3];
  // The pyramidal Barry-Goldman form, for knots at arbitrary times.
  auto blend = [t](double from, double to, double a, double b) {
    return ((to - t) * a + (t - from) * b) / (to - from);
  };
  auto coordinate = [&](double Point::*c) {
    const double a1 = blend(t0, t1, p[0].*c, p[1].*c);
    const double a2 = blend(t1, t2, p[1].*c, p[2].*c);
    const double a3 = blend(t2, t3, p[2].*c, p[3].*c);
    const double b1 = blend(t0, t2, a1, a2);
    const double b2 = blend(t1, t3, a2, a3);
    return blend(t1, t2, b1, b2);
  };
  return Point{coordinate(&Point::x), coordinate(&Point::y)};
}

}  // namespace tarnovel
