#pragma once

#include "TarnovelBase/Formatter.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel {

// The user setting for the fraction digits of durations shown with minutes
// (integer, 1 to 3; registered as 1).
inline constexpr std::string_view kDurationFractionDigitsDefaultsKey = "DurationFractionDigits";

// Fade and hold times in seconds: "5.0s", or with minutes "01:15.5s".
class ZQDurationFormatter : public Formatter {
 public:
  ZQDurationFormatter();

  bool showsMinutes = false;
  bool showsSecondsSuffix = true;
  // Negative durations show as the empty text; a missing or blank text reads as −1.
  bool showsNegativeValuesAsEmpty = false;
  // The fraction digits of the minutes form (1 to 3); negative takes the user setting.
  std::int64_t fractionDigits = -1;
  double minDuration = -std::numeric_limits<double>::infinity();
  double maxDuration = std::numeric_limits<double>::infinity();
  // The decimal separator; none uses the user's locale.
  std::optional<std::string> decimalSeparator;

  std::string stringFromDuration(double duration) const;
  // "M:S" (with showsMinutes) or a number of seconds, with anything after
  // the number (such as the suffix "s") ignored. Texts that overflow to
  // infinity are refused.
  std::optional<double> getDurationFromString(std::optional<std::string_view> text) const;

  // The fraction digits in use for the minutes form.
  int effectiveFractionDigits() const;

  std::optional<std::string> stringForObjectValue(const platform::PropertyValue& object) const override;
  std::optional<platform::PropertyValue> objectValueForString(
      std::optional<std::string_view> text) const override;

 private:
  const std::string& separator() const {
    return decimalSeparator ? *decimalSeparator : localeDecimalSeparator();
  }
  bool inRange(double duration) const { return duration >= minDuration && duration <= maxDuration; }
};

}  // namespace tarnovel
