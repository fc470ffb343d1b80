#include "app/effects/curves/LegacyCurves.h"

#include "TarnovelBase/CurveValue.h"

#include <fmt/format.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace tarnovel {

namespace {

using Point = Curve::Point;
using Segment = Curve::SegmentType;

bool usesOneVariableInsideTheUnit(ZQCurve curve) {
  switch (curve) {
    case ZQCurve::trapezoid:
    case ZQCurve::square:
    case ZQCurve::rampUp:
    case ZQCurve::rampDown:
    case ZQCurve::curveUp:
    case ZQCurve::curveDown:
    case ZQCurve::bump:
      return true;
    default:
      return false;
  }
}

double quadraticEase(double w) {
  return w < 0.5 ? 2 * w * w : 4 * w - 2 * w * w - 1;
}

double bathtubShape(double t, const CurveVariables& v, bool eased) {
  auto ease = [eased](double w) { return eased ? quadraticEase(w) : w; };
  if (t < v[0]) return ease(1 - t / v[0]);
  if (t < v[0] + v[1]) return 0;
  if (t < v[0] + v[1] + v[2]) return ease((t - v[0] - v[1]) / v[2]);
  return 1;
}

double shape(std::int64_t rawType, double x, double t, const CurveVariables& v) {
  const auto type = curveFromRawValue(rawType);
  if (!type) return 0.5;
  switch (*type) {
    case ZQCurve::constant:
      return 0.5;
    case ZQCurve::ramp:
      return t;
    case ZQCurve::trapezoid:
      return t < v[0] ? t / v[0] : (1 - t) / (1 - v[0]);
    case ZQCurve::square:
      return t < v[0] ? 1 : 0;
    case ZQCurve::rampUp:
      return t < v[0] ? t / v[0] : 0;
    case ZQCurve::rampDown:
      return t < v[0] ? 1 - t / v[0] : 0;
    case ZQCurve::curveUp: {
      const double u = t / v[0];
      return t < v[0] ? u * (2 - u) : 0;
    }
    case ZQCurve::curveDown: {
      const double u = t / v[0];
      return t < v[0] ? (u - 2) * u + 1 : 0;
    }
    case ZQCurve::bathtub:
      return bathtubShape(t, v, true);
    case ZQCurve::bathtubAngled:
      return bathtubShape(t, v, false);
    case ZQCurve::sine:
      return 0.5 + 0.5 * std::sin(2 * std::numbers::pi * x);
    case ZQCurve::tangent:
      return 0.5 + std::tan(std::numbers::pi * x) / 100;
    case ZQCurve::bump:
      return bumpValue({v[0], 0, 0, 0}, t);
    case ZQCurve::twoBumps:
      return bumpValue({v[0], v[1], 0, 0}, t);
    case ZQCurve::threeBumps:
      return bumpValue({v[0], v[1], v[2], 0}, t);
    case ZQCurve::fourBumps:
      return bumpValue(v, t);
    case ZQCurve::oscillation: {
      const double u = 3 * t - 1.5;
      return 0.5 + 0.5 * std::cos(6 * std::numbers::pi * u) * std::exp(-std::numbers::pi * u * u);
    }
  }
  return 0.5;
}

// The checks of the variables, in the order the errors are reported.
std::optional<CurveError> variableError(ZQCurve type, const CurveVariables& v) {
  if (usesOneVariableInsideTheUnit(type)) {
    if (!(v[0] > 0 && v[0] < 1)) return CurveError::badVariable(0, v[0]);
    return std::nullopt;
  }
  std::size_t count = 0;
  switch (type) {
    case ZQCurve::bathtub:
    case ZQCurve::bathtubAngled:
    case ZQCurve::threeBumps:
      count = 3;
      break;
    case ZQCurve::twoBumps:
      count = 2;
      break;
    case ZQCurve::fourBumps:
      count = 4;
      break;
    default:
      return std::nullopt;
  }
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!(v[i] > 0)) return CurveError::badVariable(static_cast<std::int64_t>(i), v[i]);
    sum += v[i];
  }
  if (!(sum < 1)) return CurveError::badVariable(static_cast<std::int64_t>(count - 1), v[count - 1]);
  return std::nullopt;
}

// A closed copy: a jump back to the first value at x = 1 when the ends differ.
void close(std::vector<Point>& points, std::vector<Segment>& segments) {
  if (std::abs(points.front().y - points.back().y) > 0.001) {
    points.push_back({1, points.front().y});
    segments.push_back(Segment::straight);
  }
}

}  // namespace

std::int64_t variablesForCurve(ZQCurve curve) {
  switch (curve) {
    case ZQCurve::trapezoid:
    case ZQCurve::square:
    case ZQCurve::rampUp:
    case ZQCurve::rampDown:
    case ZQCurve::curveUp:
    case ZQCurve::curveDown:
    case ZQCurve::bump:
      return 1;
    case ZQCurve::twoBumps:
      return 2;
    case ZQCurve::bathtub:
    case ZQCurve::bathtubAngled:
    case ZQCurve::threeBumps:
      return 3;
    case ZQCurve::fourBumps:
      return 4;
    default:
      return 0;
  }
}

double defaultValueForVariable(ZQCurve curve, std::size_t variable) {
  if (static_cast<std::int64_t>(variable) >= variablesForCurve(curve)) return 0;
  switch (curve) {
    case ZQCurve::bathtub:
    case ZQCurve::bathtubAngled:
    case ZQCurve::threeBumps:
      return 0.25;
    case ZQCurve::bump:
      return 0.75;
    case ZQCurve::twoBumps:
      return 0.3;
    case ZQCurve::fourBumps:
      return 0.2;
    default:
      return 0.5;
  }
}

double CurveInterpolator::value(double time, std::int64_t pixelIndex) const {
  const double b = -static_cast<double>(pixelIndex) * shift;
  const double f = b < 0 ? b - std::floor(b) : b;
  const double x = static_cast<double>(divider) * (time / duration + phase + f);
  const double t = std::fmod(x, 1.0);
  const double c = shape(curve, x, t, variables);
  return (1 - amplitude) * 0.5 + c * amplitude + offset;
}

double bumpValue(const CurveVariables& widths, double position) {
  double start = 0;
  for (double width : widths) {
    if (width > 0 && start + width > position) {
      const double d = position - start;
      const double ratio = d / width - 1;
      return 256 * std::pow(d, 4) * std::pow(ratio, 4) / std::pow(width, 4);
    }
    start += std::max(width, 0.0);
  }
  return 0;
}

std::expected<Curve, CurveError> makeCurve(std::int64_t rawType, const CurveVariables& variables) {
  const auto type = curveFromRawValue(rawType);
  if (!type || *type == ZQCurve::tangent)
    return std::unexpected(CurveError::badInput(fmt::format("Unexpected curve type {}!", rawType)));
  return makeCurve(*type, variables);
}

std::expected<Curve, CurveError> makeCurve(ZQCurve type, const CurveVariables& v) {
  if (type == ZQCurve::tangent)
    return std::unexpected(
        CurveError::badInput(fmt::format("Unexpected curve type {}!", static_cast<std::int64_t>(type))));
  if (auto error = variableError(type, v)) return std::unexpected(*error);
  const CurveInterpolator sampler(type, v);
  auto c = [&](double x) { return sampler.value(x, 0); };
  std::vector<Point> points;
  std::vector<Segment> segments;
  auto add = [&](Point point, std::optional<Segment> before) {
    points.push_back(point);
    if (before) segments.push_back(*before);
  };
  // Nine points of a bump over a...a + w, the last one exactly 0; joined
  // to what comes before by a straight segment.
  auto addBump = [&](double a, double w) {
    for (int k = 0; k <= 8; ++k) {
      const double x = a + k / 8.0 * w;
      add({x, k == 8 ? 0 : c(x)},
          points.empty() ? std::nullopt : std::optional(k == 0 ? Segment::straight : Segment::curved));
    }
  };
  switch (type) {
    case ZQCurve::constant:
      add({0, 0.5}, {});
      add({1, 0.5}, Segment::straight);
      break;
    case ZQCurve::ramp:
      add({0, 0}, {});
      add({1, 1}, Segment::straight);
      break;
    case ZQCurve::trapezoid:
      add({0, 0}, {});
      add({v[0], 1}, Segment::straight);
      add({1, 0}, Segment::straight);
      break;
    case ZQCurve::square:
      add({0, 1}, {});
      add({v[0], 1}, Segment::straight);
      add({v[0], 0}, Segment::straight);
      add({1, 0}, Segment::straight);
      break;
    case ZQCurve::rampUp:
      add({0, 0}, {});
      add({v[0], 1}, Segment::straight);
      add({v[0], 0}, Segment::straight);
      add({1, 0}, Segment::straight);
      break;
    case ZQCurve::rampDown:
      add({0, 1}, {});
      add({v[0], 0}, Segment::straight);
      add({1, 0}, Segment::straight);
      break;
    case ZQCurve::curveUp:
      add({0, c(0)}, {});
      add({v[0] / 2, c(v[0] / 2)}, Segment::curved);
      add({v[0], 1}, Segment::curved);
      add({v[0], 0}, Segment::straight);
      add({1, 0}, Segment::straight);
      break;
    case ZQCurve::curveDown:
      add({0, c(0)}, {});
      add({v[0] / 2, c(v[0] / 2)}, Segment::curved);
      add({v[0], 0}, Segment::curved);
      add({1, 0}, Segment::straight);
      break;
    case ZQCurve::bathtub:
      for (int k = 0; k <= 6; ++k) {
        const double x = k / 6.0 * v[0];
        add({x, k == 6 ? 0 : c(x)}, k == 0 ? std::nullopt : std::optional(Segment::curved));
      }
      add({v[0] + v[1], 0}, Segment::straight);
      for (int k = 1; k <= 6; ++k) {
        const double x = v[0] + v[1] + k / 6.0 * v[2];
        add({x, k == 6 ? 1 : c(x)}, Segment::curved);
      }
      add({1, 1}, Segment::straight);
      break;
    case ZQCurve::bathtubAngled:
      add({0, 1}, {});
      add({v[0], 0}, Segment::straight);
      add({v[0] + v[1], 0}, Segment::straight);
      add({v[0] + v[1] + v[2], 1}, Segment::straight);
      add({1, 1}, Segment::straight);
      break;
    case ZQCurve::sine:
      for (int k = 0; k <= 8; ++k)
        add({k / 8.0, c(k / 8.0)}, k == 0 ? std::nullopt : std::optional(Segment::curved));
      break;
    case ZQCurve::bump:
    case ZQCurve::twoBumps:
    case ZQCurve::threeBumps:
    case ZQCurve::fourBumps: {
      double a = 0;
      for (std::int64_t i = 0; i < variablesForCurve(type); ++i) {
        addBump(a, v[static_cast<std::size_t>(i)]);
        a += v[static_cast<std::size_t>(i)];
      }
      add({1, 0}, Segment::straight);
      break;
    }
    case ZQCurve::oscillation: {
      std::vector<double> positions;
      for (int w = 0; w <= 3; ++w) {
        const int n = 8 - 2 * w;
        for (int k = 0; k < n; ++k) positions.push_back((static_cast<double>(k) / n + w) / 9 + 0.5);
      }
      add({0, c(0)}, {});
      for (auto p = positions.rbegin(); p != positions.rend(); ++p)
        add({1 - *p, c(1 - *p)}, Segment::straight);
      add({0.5, c(0.5)}, Segment::straight);
      for (double p : positions) add({p, c(p)}, Segment::straight);
      add({1, c(1)}, Segment::straight);
      break;
    }
    case ZQCurve::tangent:
      break;
  }
  return Curve::initValidating(std::move(points), std::move(segments));
}

std::expected<Curve, CurveError> applyingAmplitudeAndOffset(const Curve& curve, double amplitude,
                                                            double offset) {
  std::vector<Point> points = curve.controlPoints();
  for (auto& point : points) point.y = point.y * amplitude + (1 - amplitude) * 0.5 + offset;
  return Curve::initValidating(std::move(points), curve.segmentTypes());
}

std::expected<Curve, CurveError> repeated(const Curve& curve, std::uint64_t divider) {
  // Stored dividers below 1 are refused here rather than trusted.
  if (divider < 1)
    return std::unexpected(CurveError::badInput(fmt::format("Divider out of range: {}", divider)));
  if (divider == 1) return curve;
  std::vector<Point> points = curve.controlPoints();
  std::vector<Segment> segments = curve.segmentTypes();
  close(points, segments);
  const double n = static_cast<double>(divider);
  for (auto& point : points) point.x /= n;
  std::vector<Point> result{points.front()};
  std::vector<Segment> resultSegments;
  for (std::uint64_t k = 0; k < divider; ++k) {
    const double shift = static_cast<double>(k) / n;
    for (std::size_t i = 1; i < points.size(); ++i) result.push_back({points[i].x + shift, points[i].y});
    resultSegments.insert(resultSegments.end(), segments.begin(), segments.end());
  }
  result.front().x = 0;
  result.back().x = 1;
  return Curve::initValidating(std::move(result), std::move(resultSegments));
}

std::expected<Curve, CurveError> shiftedByPhase(const Curve& curve, double phase) {
  if (phase == 0 || phase == 1) return curve;
  if (!(phase > 0 && phase < 1))
    return std::unexpected(CurveError::badInput(fmt::format("Phase value out of range: {}", phase)));
  const double s = 1 - phase;
  const double a = 1 - s;
  const double splitValue = curveValueAt(curve, a);
  std::vector<Point> points = curve.controlPoints();
  std::vector<Segment> segments = curve.segmentTypes();
  close(points, segments);
  std::size_t split = points.size();
  for (std::size_t i = 0; i < points.size(); ++i)
    if (std::abs(points[i].x - a) <= 0.001) {
      split = i;
      break;
    }
  if (split == points.size()) {
    std::size_t after = 0;
    while (after < points.size() && !(points[after].x > a)) ++after;
    if (after == 0 || after == points.size())
      return std::unexpected(CurveError::badInput(fmt::format("Cannot find control point with x > {}.", a)));
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(after), {a, splitValue});
    segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(after - 1), segments[after - 1]);
    split = after;
  }
  for (auto& point : points) point.x += s;
  std::vector<Point> rotated;
  for (std::size_t i = split; i + 1 < points.size(); ++i) rotated.push_back({points[i].x - 1, points[i].y});
  for (std::size_t i = 0; i <= split; ++i) rotated.push_back(points[i]);
  std::vector<Segment> rotatedSegments(segments.begin() + static_cast<std::ptrdiff_t>(split), segments.end());
  rotatedSegments.insert(rotatedSegments.end(), segments.begin(),
                         segments.begin() + static_cast<std::ptrdiff_t>(split));
  rotated.front().x = 0;
  rotated.back().x = 1;
  return Curve::initValidating(std::move(rotated), std::move(rotatedSegments));
}

std::expected<Curve, CurveError> curveTemplate(std::int64_t rawType, const CurveVariables& variables,
                                               double amplitude, double offset, std::uint64_t divider,
                                               double phase) {
  auto curve = makeCurve(rawType, variables);
  if (!curve) return curve;
  curve = applyingAmplitudeAndOffset(*curve, amplitude, offset);
  if (!curve) return curve;
  curve = repeated(*curve, divider);
  if (!curve) return curve;
  curve = shiftedByPhase(*curve, phase);
  if (!curve) return curve;
  return Curve::initValidating(curve->controlPoints(), curve->segmentTypes());
}

}  // namespace tarnovel
