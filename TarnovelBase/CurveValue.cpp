#include "TarnovelBase/CurveValue.h"

#include "TarnovelBase/Curve.h"

namespace tarnovel {

namespace {

// The polynomial of lowest degree through points a ... b, in Lagrange form.
double runPolynomial(const std::vector<Curve::Point>& points, std::size_t a, std::size_t b, double x) {
  double sum = 0;
  for (std::size_t i = a; i <= b; ++i) {
    double term = points[i].y;
    for (std::size_t j = a; j <= b; ++j) {
      if (j == i) continue;
      term *= x - points[j].x;
      term /= points[i].x - points[j].x;
    }
    sum += term;
  }
  return sum;
}

}  // namespace

double curveValueAt(const Curve& curve, double x) {
  const auto& points = curve.controlPoints();
  const auto& segments = curve.segmentTypes();
  if (points.empty()) return 0;
  if (points.size() < 2) return points.back().y;
  std::size_t last = points.size() - 1;
  auto isVertical = [&](std::size_t segment) { return points[segment].x == points[segment + 1].x; };
  auto isCurved = [&](std::size_t segment) {
    return segment < segments.size() && segments[segment] == Curve::SegmentType::curved &&
           !isVertical(segment);
  };
  std::size_t a = 0;
  while (a < last) {
    std::size_t b = a + 1;
    if (!isCurved(a)) {
      if (!isVertical(a) && x < points[b].x)
        return points[a].y + (points[b].y - points[a].y) * ((x - points[a].x) / (points[b].x - points[a].x));
    } else {
      while (b < last && isCurved(b)) ++b;
      if (x < points[b].x) return runPolynomial(points, a, b, x);
    }
    a = b;
  }
  return points.back().y;
}

}  // namespace tarnovel
