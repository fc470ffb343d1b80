#include "FixtureSpecs/ScalarValueTransformer.h"

#include <algorithm>
#include <cmath>

namespace tarnovel {

TransformedValue ScalarValueTransformer::transform(double value) const noexcept {
  unsigned low = outputRange.min;
  unsigned high = std::max(outputRange.max, outputRange.min);
  if (!(inputMin < inputMax)) return TransformedValue{static_cast<std::uint8_t>((low + high) / 2), 0};
  double position = 0.5;
  if (transformation != kConstant) {
    double clamped = std::isnan(value) ? inputMin : std::clamp(value, inputMin, inputMax);
    position = (clamped - inputMin) / (inputMax - inputMin);
    // An input interval too wide for doubles gives a position outside 0 ... 1.
    if (!(position >= 0)) position = 0;
    if (position > 1) position = 1;
    if (transformation == kDecreasing) position = 1 - position;
  }
  if (low == 0 && high == 255) {
    auto word = static_cast<std::uint32_t>(position * 65535.0);
    return TransformedValue{static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word & 0xFF)};
  }
  double scaled = position * static_cast<double>(high - low);
  double whole = std::floor(scaled);
  auto coarse = static_cast<std::uint8_t>(low + static_cast<unsigned>(whole));
  if (scaled == whole) return TransformedValue{coarse, 0};
  double fraction = (scaled - whole) * 255.0 / (std::ceil(scaled) - whole);
  return TransformedValue{coarse, static_cast<std::uint8_t>(fraction)};
}

}  // namespace tarnovel
