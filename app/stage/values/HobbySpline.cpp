#include "app/stage/values/HobbySpline.h"

#include <fmt/core.h>
#include "platform/log/Assert.h"

#include <QtGui/QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnovel {

namespace {

using Point = platform::Point;

double length(Point v) {
  return std::hypot(v.x, v.y);
}
Point scaled(Point v, double factor) {
  return {v.x * factor, v.y * factor};
}
Point rotated(Point v, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
Point unit(Point v) {
  const double l = length(v);
  return l > 0 ? scaled(v, 1 / l) : Point{};
}

Point cubicBezierPoint(Point p0, Point p1, Point p2, Point p3, double t) {
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

Point cubicBezierDerivative(Point p0, Point p1, Point p2, Point p3, double t) {
  const double u = 1 - t;
  const double a = 3 * u * u, b = 6 * u * t, c = 3 * t * t;
  return {a * (p1.x - p0.x) + b * (p2.x - p1.x) + c * (p3.x - p2.x),
          a * (p1.y - p0.y) + b * (p2.y - p1.y) + c * (p3.y - p2.y)};
}

// Hobby's velocity function for the two angles at the ends of a segment.
double velocity(double a, double b) {
  const double numerator = 4 + 2.8284271247461903 * (std::sin(a) - std::sin(b) * 0.0625) *
                                   (std::sin(b) - std::sin(a) * 0.0625) * (std::cos(a) - std::cos(b));
  const double denominator = 2 + 1.2360679774997898 * std::cos(a) + 0.7639320225002102 * std::cos(b);
  return numerator / denominator;
}

// The Thomas algorithm: no pivoting; the rows of Hobby's systems are
// diagonally dominant.
std::vector<double> solveTridiagonal(const std::vector<double>& a, const std::vector<double>& b,
                                     const std::vector<double>& c, const std::vector<double>& d) {
  const std::size_t n = b.size();
  std::vector<double> cp(n), dp(n), x(n);
  cp[0] = c[0] / b[0];
  dp[0] = d[0] / b[0];
  for (std::size_t k = 1; k < n; ++k) {
    const double m = b[k] - cp[k - 1] * a[k];
    cp[k] = c[k] / m;
    dp[k] = (d[k] - a[k] * dp[k - 1]) / m;
  }
  x[n - 1] = dp[n - 1];
  for (std::size_t k = n - 1; k-- > 0;) x[k] = dp[k] - cp[k] * x[k + 1];
  return x;
}

// The corner coefficients of the closed curve's system go through a
// Sherman-Morrison correction of two tridiagonal solutions.
std::vector<double> solveCyclicTridiagonal(std::vector<double> a, std::vector<double> b,
                                           std::vector<double> c, const std::vector<double>& d) {
  const std::size_t n = b.size();
  const double alpha = a[0];
  const double beta = c[n - 1];
  a[0] = 0;
  c[n - 1] = 0;
  b[0] -= beta;
  b[n - 1] -= alpha;
  std::vector<double> u(n, 0.0);
  u[0] = 1;
  u[n - 1] = 1;
  const auto x = solveTridiagonal(a, b, c, d);
  const auto z = solveTridiagonal(a, b, c, u);
  const double f = (beta * x[0] + alpha * x[n - 1]) / (1 + beta * z[0] + alpha * z[n - 1]);
  std::vector<double> theta(n);
  for (std::size_t k = 0; k < n; ++k) theta[k] = x[k] - f * z[k];
  return theta;
}

std::string numberText(double value) {
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e16)
    return fmt::format("{:.1f}", value);
  return fmt::format("{}", value);
}

}  // namespace

bool HobbySpline::areSplineKnotsValid(std::span<const Point> knots, bool isClosed) {
  if (knots.size() < 2) return false;
  for (std::size_t i = 1; i < knots.size(); ++i)
    if (knots[i] == knots[i - 1]) return false;
  for (const auto& knot : knots)
    if (!std::isfinite(knot.x) || !std::isfinite(knot.y)) return false;
  return !isClosed || !(knots.front() == knots.back());
}

std::shared_ptr<const HobbySpline> HobbySpline::make(std::vector<Point> knots, bool isClosed, double omega,
                                                     int accuracy) {
  return std::make_shared<const HobbySpline>(Token{}, std::move(knots), isClosed, omega, accuracy);
}

HobbySpline::HobbySpline(Token, std::vector<Point> knots, bool isClosed, double omega, int accuracy)
    : knots_(std::move(knots)), isClosed_(isClosed), omega_(omega), accuracy_(accuracy) {
  if (!areSplineKnotsValid(knots_, isClosed_))
    platform::fatal(fmt::format(
        "A spline needs at least two knots, none equal to the one before it ({} given)", knots_.size()));
  if (accuracy_ < 1)
    platform::fatal(fmt::format("A spline's accuracy must be at least 1, not {}", accuracy_));
  computeControlPoints();
  computeLengthsAndBounds();
}

void HobbySpline::computeControlPoints() {
  const std::size_t n = knots_.size();
  const std::size_t s = segmentCount();
  std::vector<Point> chords(s);
  std::vector<double> d(s);
  for (std::size_t i = 0; i < s; ++i) {
    chords[i] = knot(i + 1) - knot(i);
    d[i] = length(chords[i]);
  }
  auto hasBothNeighbours = [&](std::size_t k) { return isClosed_ || (k > 0 && k + 1 < n); };
  auto incoming = [&](std::size_t k) { return (k + s - 1) % s; };

  std::vector<double> psi(n, 0.0);
  for (std::size_t k = 0; k < n; ++k) {
    if (!hasBothNeighbours(k)) continue;
    const Point in = chords[incoming(k)];
    const Point out = chords[k % s];
    psi[k] = std::atan2(in.x * out.y - in.y * out.x, in.x * out.x + in.y * out.y);
  }

  std::vector<double> a(n, 0.0), b(n, 0.0), c(n, 0.0), rhs(n, 0.0);
  for (std::size_t k = 0; k < n; ++k) {
    if (!hasBothNeighbours(k)) continue;
    const double dPrevious = d[incoming(k)];
    const double dNext = d[k % s];
    a[k] = 1 / dPrevious;
    b[k] = (2 * dNext + 2 * dPrevious) / (dPrevious * dNext);
    c[k] = 1 / dNext;
    rhs[k] = -(2 * psi[k] * dNext + psi[(k + 1) % n] * dPrevious) / (dPrevious * dNext);
  }
  std::vector<double> theta;
  if (isClosed_) {
    theta = solveCyclicTridiagonal(a, b, c, rhs);
  } else {
    const double curl = omega_;
    b[0] = 2 + curl;
    c[0] = 2 * curl + 1;
    rhs[0] = -(2 * curl + 1) * psi[1];
    a[n - 1] = 2 * curl + 1;
    b[n - 1] = 2 + curl;
    rhs[n - 1] = 0;
    theta = solveTridiagonal(a, b, c, rhs);
  }

  controlPoints1_.resize(s);
  controlPoints2_.resize(s);
  for (std::size_t i = 0; i < s; ++i) {
    const std::size_t next = (i + 1) % n;
    const double t = theta[i];
    const double phi = -psi[next] - theta[next];
    const Point direction = unit(chords[i]);
    controlPoints1_[i] = knot(i) + scaled(rotated(direction, t), d[i] * velocity(t, phi) / 3);
    controlPoints2_[i] = knot(i + 1) - scaled(rotated(direction, -phi), d[i] * velocity(phi, t) / 3);
  }
}

void HobbySpline::computeLengthsAndBounds() {
  const std::size_t s = segmentCount();
  segmentLengths_.assign(s, 0.0);
  if (isStraight()) {
    segmentLengths_[0] = length(knots_[1] - knots_[0]);
  } else {
    for (std::size_t i = 0; i < s; ++i) {
      Point previous = knot(i);
      for (int k = 1; k <= accuracy_; ++k) {
        const Point next = pointOnSegment(i, static_cast<double>(k) / accuracy_);
        segmentLengths_[i] += length(next - previous);
        previous = next;
      }
    }
  }
  totalLength_ = 0;
  for (double segmentLength : segmentLengths_) totalLength_ += segmentLength;

  double minX = std::numeric_limits<double>::max(), minY = minX;
  double maxX = -std::numeric_limits<double>::max(), maxY = maxX;
  auto include = [&](Point p) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  };
  for (const auto& knotPoint : knots_) include(knotPoint);
  knotsBoundingRect_ = {{minX, minY}, {maxX - minX, maxY - minY}};
  if (isStraight()) {
    splineBoundingRect_ = knotsBoundingRect_;
    return;
  }
  minX = minY = std::numeric_limits<double>::max();
  maxX = maxY = -std::numeric_limits<double>::max();
  for (std::size_t i = 0; i < s; ++i) {
    const Point p0 = knot(i), p1 = controlPoints1_[i], p2 = controlPoints2_[i], p3 = knot(i + 1);
    include(p0);
    include(p3);
    // Extremes lie where the derivative of one coordinate vanishes.
    for (int axis = 0; axis < 2; ++axis) {
      auto coordinate = [axis](Point p) { return axis == 0 ? p.x : p.y; };
      const double q0 = coordinate(p0), q1 = coordinate(p1), q2 = coordinate(p2), q3 = coordinate(p3);
      const double qa = 3 * (-q0 + 3 * q1 - 3 * q2 + q3);
      const double qb = 6 * (q0 - 2 * q1 + q2);
      const double qc = 3 * (q1 - q0);
      std::vector<double> roots;
      if (std::fabs(qa) < 1e-12) {
        if (std::fabs(qb) >= 1e-12) roots.push_back(-qc / qb);
      } else {
        const double discriminant = qb * qb - 4 * qa * qc;
        if (discriminant >= 0) {
          roots.push_back((-qb + std::sqrt(discriminant)) / (2 * qa));
          roots.push_back((-qb - std::sqrt(discriminant)) / (2 * qa));
        }
      }
      for (double t : roots)
        if (t > 0 && t < 1) include(cubicBezierPoint(p0, p1, p2, p3, t));
    }
  }
  splineBoundingRect_ = {{minX, minY}, {maxX - minX, maxY - minY}};
}

double HobbySpline::lengthToKnot(std::size_t knotIndex) const {
  if (knotIndex >= knots_.size())
    platform::fatal(fmt::format("Knot {} of a spline with {} knots", knotIndex, knots_.size()));
  double sum = 0;
  for (std::size_t i = 0; i < knotIndex; ++i) sum += segmentLengths_[i];
  return sum;
}

HobbySpline::Point HobbySpline::pointAtLength(double distance) const {
  if (!(distance > 0)) return knots_.front();
  if (distance >= totalLength_) return isClosed_ ? knots_.front() : knots_.back();
  if (isStraight()) return knots_[0] + scaled(knots_[1] - knots_[0], distance / totalLength_);
  std::size_t segment = 0;
  while (segment + 1 < segmentLengths_.size() && distance >= segmentLengths_[segment])
    distance -= segmentLengths_[segment++];
  Point previous = knot(segment);
  for (int k = 1; k <= accuracy_; ++k) {
    const Point next = pointOnSegment(segment, static_cast<double>(k) / accuracy_);
    const double chord = length(next - previous);
    if (distance <= chord) return chord > 0 ? previous + scaled(next - previous, distance / chord) : previous;
    distance -= chord;
    previous = next;
  }
  return knot(segment + 1);
}

HobbySpline::Point HobbySpline::tangentAtLength(double distance, int samples) const {
  if (isStraight()) return knots_[1] - knots_[0];
  const int m = samples > 0 ? samples : accuracy_;
  distance = std::clamp(distance, 0.0, totalLength_);
  std::size_t segment = 0;
  while (segment < segmentLengths_.size() && distance >= segmentLengths_[segment])
    distance -= segmentLengths_[segment++];
  if (segment == segmentLengths_.size()) return derivativeOnSegment(segment - 1, 1);
  double t0 = 0;
  Point previous = knot(segment);
  for (int k = 1; k <= m; ++k) {
    const double t1 = static_cast<double>(k) / m;
    const Point next = pointOnSegment(segment, t1);
    const double chord = length(next - previous);
    if (distance <= chord)
      return derivativeOnSegment(segment, chord > 0 ? t0 + (t1 - t0) * distance / chord : t0);
    distance -= chord;
    previous = next;
    t0 = t1;
  }
  return derivativeOnSegment(segment, 1);
}

HobbySpline::Point HobbySpline::pointOnSegment(std::size_t segment, double t) const {
  if (segment >= segmentCount() || !std::isfinite(t))
    platform::fatal(
        fmt::format("Point {} on segment {} of a spline with {} segments", t, segment, segmentCount()));
  t = std::clamp(t, 0.0, 1.0);
  return cubicBezierPoint(knot(segment), controlPoints1_[segment], controlPoints2_[segment],
                          knot(segment + 1), t);
}

HobbySpline::Point HobbySpline::derivativeOnSegment(std::size_t segment, double t) const {
  if (segment >= segmentCount() || !std::isfinite(t))
    platform::fatal(
        fmt::format("Derivative {} on segment {} of a spline with {} segments", t, segment, segmentCount()));
  t = std::clamp(t, 0.0, 1.0);
  return cubicBezierDerivative(knot(segment), controlPoints1_[segment], controlPoints2_[segment],
                               knot(segment + 1), t);
}

std::shared_ptr<const HobbySpline> HobbySpline::applyingTransform(const QTransform& transform) const {
  std::vector<Point> mapped;
  mapped.reserve(knots_.size());
  for (const auto& knotPoint : knots_) {
    const QPointF p = transform.map(QPointF(knotPoint.x, knotPoint.y));
    mapped.push_back({p.x(), p.y()});
  }
  if (!areSplineKnotsValid(mapped, isClosed_)) return nullptr;
  return make(std::move(mapped), isClosed_, omega_, accuracy_);
}

std::string HobbySpline::description() const {
  std::string knotsText;
  for (const auto& knotPoint : knots_) {
    if (!knotsText.empty()) knotsText += ", ";
    knotsText += "(" + numberText(knotPoint.x) + ", " + numberText(knotPoint.y) + ")";
  }
  return fmt::format("<HobbySpline {}, knots=[{}]>", isClosed_ ? "closed" : "open", knotsText);
}

}  // namespace tarnovel
