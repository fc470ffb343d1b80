#pragma once

// The parametric curve types that curve effects used before they stored
// drawn curves: their evaluator, and their conversion into a drawn curve
// (the curve gallery offers them as templates, old effects are converted
// with them while they are read).
//
//   CurveInterpolator sine{ZQCurve::sine};
//   double v = sine.value(0.25, 0);                       // 1
//   auto curve = curveTemplate(ZQCurve::square, {0.25, 0, 0, 0}, 1, 0, 2, 0.5);
//
// Plain functions on values: any thread.

#include "TarnovelBase/Curve.h"
#include "app/effects/runtime/PatternKinds.h"

#include <array>
#include <cstdint>
#include <expected>

namespace tarnovel {

inline constexpr std::size_t kMaxCurveVariables = 4;
using CurveVariables = std::array<double, kMaxCurveVariables>;

// How many variables a type uses, and the default of each (0 for unused).
std::int64_t variablesForCurve(ZQCurve curve);
double defaultValueForVariable(ZQCurve curve, std::size_t variable);

struct CurveInterpolator {
  // The raw type: an integer that names no type gives the flat 0.5.
  std::int64_t curve = static_cast<std::int64_t>(ZQCurve::constant);
  double duration = 1;
  std::uint64_t divider = 1;
  double phase = 0;
  double amplitude = 1;
  double offset = 0;
  double shift = 0;
  CurveVariables variables{};

  CurveInterpolator() = default;
  explicit CurveInterpolator(ZQCurve type, CurveVariables variables = {})
      : curve(static_cast<std::int64_t>(type)), variables(variables) {}

  // The value at the time for the pixel index (not clamped).
  double value(double time, std::int64_t pixelIndex) const;
};

// Consecutive slots of the given widths from 0: a bump of height 1 in the
// middle of the slot that holds the position, 0 past the last slot.
double bumpValue(const CurveVariables& widths, double position);

// The type as control points, or badVariable / badInput.
std::expected<Curve, CurveError> makeCurve(ZQCurve type, const CurveVariables& variables);
std::expected<Curve, CurveError> makeCurve(std::int64_t rawType, const CurveVariables& variables);

// y * amplitude + (1 - amplitude) * 0.5 + offset for every point.
std::expected<Curve, CurveError> applyingAmplitudeAndOffset(const Curve& curve, double amplitude,
                                                            double offset);
// The closed shape n times over the cycle; n must be at least 1.
std::expected<Curve, CurveError> repeated(const Curve& curve, std::uint64_t divider);
// The closed curve started at the phase (0...1).
std::expected<Curve, CurveError> shiftedByPhase(const Curve& curve, double phase);

// The drawn curve of a type with its parameters: the shape, amplitude and
// offset, repetition, phase.
std::expected<Curve, CurveError> curveTemplate(std::int64_t rawType, const CurveVariables& variables,
                                               double amplitude, double offset, std::uint64_t divider,
                                               double phase);

}  // namespace tarnovel
