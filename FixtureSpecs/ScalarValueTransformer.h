#pragma once

// Maps a feature value (an amount 0 ... 1, a speed in the spec's unit) onto
// the DMX values of a setting, as a coarse and a fine byte.
//
//   ScalarValueTransformer transformer{0, 1, DMXRange{0, 255}, 0};
//   auto [coarse, fine] = transformer.transform(0.5);     // 127, 255
//
// A full range 0 ... 255 spreads the value over 65536 steps (16 bits); any
// other range gives min + the whole part of the position, and the fine byte
// the fraction scaled to 0 ... 254. Constant and allocation-free.

#include "TarnovelBase/DMXRange.h"

#include <cstdint>

namespace tarnovel {

struct TransformedValue {
  std::uint8_t coarse = 0;
  std::uint8_t fine = 0;
  friend constexpr bool operator==(const TransformedValue&, const TransformedValue&) = default;
};

struct ScalarValueTransformer {
  // The codes of the setting parameter "transformation".
  static constexpr std::int8_t kConstant = -1;
  static constexpr std::int8_t kIncreasing = 0;
  static constexpr std::int8_t kDecreasing = 1;

  double inputMin = 0;
  double inputMax = 1;
  // The DMX values the setting covers; a range whose max lies below its min
  // (a fault the specs report while validating) is used as the single value
  // min.
  DMXRange outputRange = DMXRange::full();
  // kConstant, kIncreasing or kDecreasing; any other code increases.
  std::int8_t transformation = kIncreasing;

  // inputMin >= inputMax gives the middle of the range (and fine 0); the
  // constant transformation the middle position; a value that is not a
  // number counts as inputMin; values are clamped to the input interval.
  TransformedValue transform(double value) const noexcept;

  friend constexpr bool operator==(const ScalarValueTransformer&, const ScalarValueTransformer&) = default;
};

}  // namespace tarnovel
