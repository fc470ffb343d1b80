#include "app/ui/values/EasingCurve.h"

#include <cmath>
#include <numbers>

namespace tarnovel {

double applyEasingCurve(EasingCurve curve, double x) {
  constexpr double pi = std::numbers::pi;
  switch (curve) {
    case EasingCurve::sineIn:
      return std::sin((x - 1) * pi / 2) + 1;
    case EasingCurve::sineOut:
      return std::sin(x * pi / 2);
    case EasingCurve::sineInOut:
      return (std::sin(x * pi - pi / 2) + 1) / 2;
    case EasingCurve::quadIn:
      return x * x;
    case EasingCurve::quadOut:
      return x * (2 - x);
    case EasingCurve::quadInOut:
      return x < 0.5 ? 2 * x * x : 4 * x - 2 * x * x - 1;
    case EasingCurve::cubicIn:
      return x * x * x;
    case EasingCurve::cubicOut:
      return std::pow(x - 1, 3) + 1;
    case EasingCurve::cubicInOut:
      return x < 0.5 ? 4 * x * x * x : std::pow(2 * x - 2, 3) / 2 + 1;
    case EasingCurve::linear:
    default:
      return x;
  }
}

double applyEasingCurve(std::uint64_t rawValue, double x) {
  if (rawValue > static_cast<std::uint64_t>(EasingCurve::cubicInOut)) return x;
  return applyEasingCurve(static_cast<EasingCurve>(rawValue), x);
}

}  // namespace tarnovel
