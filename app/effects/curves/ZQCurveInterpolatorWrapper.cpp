#include "app/effects/curves/ZQCurveInterpolatorWrapper.h"

#include "platform/log/Assert.h"

#include <cmath>

namespace tarnovel {

std::int64_t ZQCurveInterpolatorWrapper::variablesForCurve(std::int64_t curve) {
  auto type = curveFromRawValue(curve);
  return type ? tarnovel::variablesForCurve(*type) : 0;
}

double ZQCurveInterpolatorWrapper::defaultValueForVariable(std::int64_t variable, std::int64_t curve) {
  auto type = curveFromRawValue(curve);
  if (!type || variable < 0) return 0;
  return tarnovel::defaultValueForVariable(*type, static_cast<std::size_t>(variable));
}

std::shared_ptr<const ZQCurveInterpolatorWrapper> ZQCurveInterpolatorWrapper::initWithCurve(
    std::int64_t curve, double duration, std::uint64_t divider, double phase, double amplitude, double offset,
    double shift, CurveVariables variables) {
  if (!(duration > 0)) platform::fatal("A curve interpolator needs a duration above 0.");
  if (divider == 0) platform::fatal("A curve interpolator needs a divider of at least 1.");
  CurveInterpolator interpolator;
  interpolator.curve = curve;
  interpolator.duration = duration;
  interpolator.divider = divider;
  interpolator.phase = phase < 0 ? phase - std::floor(phase) : phase;
  interpolator.amplitude = amplitude;
  interpolator.offset = offset;
  interpolator.shift = shift;
  interpolator.variables = variables;
  return std::make_shared<const ZQCurveInterpolatorWrapper>(Private{}, interpolator);
}

}  // namespace tarnovel
