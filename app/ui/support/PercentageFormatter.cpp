#include "app/ui/support/PercentageFormatter.h"

#include "platform/strings/LocalizedStrings.h"

#include <cmath>
#include <string>

namespace tarnovel {

std::optional<std::string> PercentageFormatter::stringForObjectValue(
    const platform::PropertyValue& object) const {
  const auto value = formatterNumberAsDouble(object);
  if (!value) return std::nullopt;
  const double rounded = std::round(*value * 100);
  // NaN and values beyond the integer range count as 0.
  const std::int64_t percent = rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0
                                   ? static_cast<std::int64_t>(rounded)
                                   : 0;
  if (usesSpelledOutValues && (percent == 0 || percent == 100)) {
    if (isForSegmentDisplay) return percent == 0 ? "OFF" : "FUL";
    return platform::localizedString(percent == 0 ? "PercentFormatter-Off" : "PercentFormatter-Full");
  }
  if (isForSegmentDisplay) return std::to_string(percent);
  return std::to_string(percent) + "\u2009%";
}

std::optional<platform::PropertyValue> PercentageFormatter::objectValueForString(
    std::optional<std::string_view>) const {
  return std::nullopt;
}

}  // namespace tarnovel
