#pragma once

#include "platform/coding/Coding.h"

#include <string>

namespace tarnovel {

// A CIE 1931 xy chromaticity, as Hue lights take colours. Compared exactly,
// coordinate by coordinate (so a point with a NaN equals nothing).
//
// Serialised form: {"x": double, "y": double}, in that order; both keys are
// required when reading. Documents keep it inside a light's stored gamut.
struct HueColorPoint {
  double x = 0;
  double y = 0;

  // "(0.70, 0.30)": x then y with two decimals.
  std::string description() const;

  // Both coordinates are finite.
  bool isFinite() const;

  void encode(platform::Encoder& encoder) const;
  static HueColorPoint decode(platform::Decoder& decoder);

  friend constexpr bool operator==(const HueColorPoint&, const HueColorPoint&) = default;
};

}  // namespace tarnovel
