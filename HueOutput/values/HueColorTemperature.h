#pragma once

#include <concepts>
#include <optional>

namespace tarnovel {

// 1,000,000 divided by the value: kelvin to mirek and mirek to kelvin alike.
// Nothing for zero of either sign, which has no temperature; the Hue output
// reports that as its colour-temperature conversion error. Other values,
// NaN and infinities included, are divided as they are (infinity gives 0).
template <std::floating_point T>
constexpr std::optional<T> convertColorTemperature(T value) {
  if (value == T(0)) return std::nullopt;
  return T(1'000'000) / value;
}

}  // namespace tarnovel
