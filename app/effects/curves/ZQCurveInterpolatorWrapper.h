#pragma once

// The object face of a parametric curve: the curve gallery draws its
// thumbnails from wrapped interpolators, and the renaming of old documents'
// curve parameters asks the class for variable counts and defaults.
//
//   auto ramp = ZQCurveInterpolatorWrapper::initWithCurve(1100, 2, 1, 0, 1, 0, 0, {});
//   double v = ramp->interpolateValueForTime(1, 0);       // 0.5
//
// Immutable after creation: any thread.

#include "app/effects/curves/LegacyCurves.h"

#include <cstdint>
#include <memory>

namespace tarnovel {

class ZQCurveInterpolatorWrapper {
  struct Private {};

 public:
  static constexpr std::size_t maxCurveVariables() { return kMaxCurveVariables; }
  // 0 for an integer that names no curve type.
  static std::int64_t variablesForCurve(std::int64_t curve);
  static double defaultValueForVariable(std::int64_t variable, std::int64_t curve);

  // A duration not above 0 or a divider of 0 is a programming error. A
  // negative phase is brought into 0...1 (-0.25 becomes 0.75).
  static std::shared_ptr<const ZQCurveInterpolatorWrapper> initWithCurve(std::int64_t curve, double duration,
                                                                         std::uint64_t divider, double phase,
                                                                         double amplitude, double offset,
                                                                         double shift,
                                                                         CurveVariables variables);
  ZQCurveInterpolatorWrapper(Private, CurveInterpolator interpolator) : interpolator_(interpolator) {}

  std::int64_t curve() const { return interpolator_.curve; }
  double duration() const { return interpolator_.duration; }
  std::uint64_t divider() const { return interpolator_.divider; }
  double phase() const { return interpolator_.phase; }
  double amplitude() const { return interpolator_.amplitude; }
  double offset() const { return interpolator_.offset; }
  double shift() const { return interpolator_.shift; }
  double variable0() const { return interpolator_.variables[0]; }
  double variable1() const { return interpolator_.variables[1]; }
  double variable2() const { return interpolator_.variables[2]; }
  double variable3() const { return interpolator_.variables[3]; }

  double interpolateValueForTime(double time, std::int64_t index) const {
    return interpolator_.value(time, index);
  }

 private:
  const CurveInterpolator interpolator_;
};

}  // namespace tarnovel
