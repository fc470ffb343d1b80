#include "TarnovelBase/DurationTextFormatter.h"

#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/NumberFormatting.h"
#include "platform/strings/StringFormat.h"

#include <cmath>

namespace tarnovel {

namespace {

std::string unitText(double amount, const char* singularKey, const char* pluralKey, int fractionDigits) {
  platform::DecimalStyle style;
  style.maximumFractionDigits = fractionDigits;
  style.decimalSeparator = localeDecimalSeparator();
  const std::string number = platform::decimalString(amount, style);
  const std::string format = platform::localizedString(number == "1" ? singularKey : pluralKey);
  return platform::formatString(format, {number});
}

}  // namespace

std::optional<std::string> DurationTextFormatter::stringFromDuration(double seconds) const {
  if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
  const int fraction = allowsFractionalUnits ? 3 : 0;
  // Rounded first, so that 59.9996 seconds read as a whole minute.
  double remaining = fraction > 0 ? std::round(seconds * 1000.0) / 1000.0 : std::round(seconds);
  std::vector<std::string> parts;
  if (includesHours && remaining >= 3600) {
    const double hours = std::floor(remaining / 3600);
    parts.push_back(unitText(hours, "DurationText-Hour", "DurationText-Hours", 0));
    remaining -= hours * 3600;
  }
  if (includesMinutes && remaining >= 60) {
    const double minutes = std::floor(remaining / 60);
    parts.push_back(unitText(minutes, "DurationText-Minute", "DurationText-Minutes", 0));
    remaining -= minutes * 60;
  }
  if (remaining > 0 || parts.empty())
    parts.push_back(unitText(remaining, "DurationText-Second", "DurationText-Seconds", fraction));
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += platform::localizedString("DurationText-Separator");
    text += parts[i];
  }
  return text;
}

std::optional<std::string> DurationTextFormatter::stringForObjectValue(
    const platform::PropertyValue& object) const {
  auto seconds = formatterNumberAsDouble(object);
  if (!seconds) return std::nullopt;
  return stringFromDuration(*seconds);
}

std::optional<platform::PropertyValue> DurationTextFormatter::objectValueForString(
    std::optional<std::string_view>) const {
  return std::nullopt;
}

}  // namespace tarnovel
