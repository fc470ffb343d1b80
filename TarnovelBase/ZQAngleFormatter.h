#pragma once

#include "TarnovelBase/Formatter.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel {

// Angles (pan, tilt, rotation) as "12.3°", "+12.3°" or "−5.0°" (with the
// typographic minus sign), and back. Values are degrees, or radians with
// useRadianValues; the limits always apply to the degrees as typed.
class ZQAngleFormatter : public Formatter {
 public:
  double minAngle = -std::numeric_limits<double>::infinity();
  double maxAngle = std::numeric_limits<double>::infinity();
  std::uint64_t fractionDigits = 0;
  bool acceptsEmptyStringAsZero = false;
  bool prependsSignToPositiveAngles = false;
  bool useRadianValues = false;
  // The decimal separator; none uses the user's locale.
  std::optional<std::string> decimalSeparator;

  // NaN shows as an en dash.
  std::string stringFromAngle(double angle) const;
  // A number, optionally followed by "°" (anything after it is ignored).
  // Texts that overflow to infinity are refused.
  std::optional<double> getAngleFromString(std::optional<std::string_view> text) const;

  std::optional<std::string> stringForObjectValue(const platform::PropertyValue& object) const override;
  std::optional<platform::PropertyValue> objectValueForString(
      std::optional<std::string_view> text) const override;

 private:
  const std::string& separator() const {
    return decimalSeparator ? *decimalSeparator : localeDecimalSeparator();
  }
};

}  // namespace tarnovel
