#include "app/ui/values/EasingCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnovel {
namespace {

TEST(EasingCurve, EachCurveAtItsPoints) {
  struct Case {
    std::uint64_t raw;
    double x;
    double y;
  };
  const Case cases[] = {
      {0, 0.3, 0.3},
      {1, 0, 0},
      {1, 1, 1},
      {1, 0.5, 1 - std::sqrt(0.5)},
      {2, 0.5, std::sqrt(0.5)},
      {2, 1, 1},
      {3, 0.5, 0.5},
      {3, 0, 0},
      {3, 1, 1},
      {4, 0.5, 0.25},
      {5, 1, 1},
      {5, 0.5, 0.75},
      {6, 0.25, 0.125},
      {6, 0.75, 0.875},
      {6, 0.5, 0.5},
      {7, 0.5, 0.125},
      {8, 0.5, 0.875},
      {9, 0.25, 0.0625},
      {9, 0.5, 0.5},
      {9, 0.75, 0.9375},
      {12, 0.3, 0.3},
      {10, 0.7, 0.7},
      // No clamping outside 0...1.
      {4, 2, 4},
      {0, -1, -1},
  };
  for (const auto& c : cases) EXPECT_NEAR(applyEasingCurve(c.raw, c.x), c.y, 1e-12) << c.raw << " at " << c.x;
  EXPECT_NEAR(applyEasingCurve(EasingCurve::cubicOut, 0.5), 0.875, 1e-12);
}

}  // namespace
}  // namespace tarnovel
