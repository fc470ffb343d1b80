#pragma once

// Ten fixed curves from 0...1 to 0...1 that the pattern effects shape their
// movements with; the effects store the raw value.
//
//   EasingCurve::apply(3, 0.5);   // sineInOut at the middle: 0.5
//
// Values outside 0...1 are not clamped; a raw value above 9 is linear.

#include <cstdint>

namespace tarnovel {

enum class EasingCurve : std::uint64_t {
  linear = 0,
  sineIn = 1,
  sineOut = 2,
  sineInOut = 3,
  quadIn = 4,
  quadOut = 5,
  quadInOut = 6,
  cubicIn = 7,
  cubicOut = 8,
  cubicInOut = 9,
};

double applyEasingCurve(EasingCurve curve, double x);
// By raw value, as the effects store it.
double applyEasingCurve(std::uint64_t rawValue, double x);

}  // namespace tarnovel
