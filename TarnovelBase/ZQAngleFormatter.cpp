#include "TarnovelBase/ZQAngleFormatter.h"

#include "platform/strings/Scanner.h"
#include "platform/strings/StringFormat.h"

#include <cmath>
#include <numbers>

namespace tarnovel {

namespace {
constexpr std::string_view kMinusSign = "\u2212";

std::string replacingAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string result;
  result.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t found; (found = text.find(from, start)) != std::string_view::npos;
       start = found + from.size()) {
    result += text.substr(start, found - start);
    result += to;
  }
  result += text.substr(start);
  return result;
}
}  // namespace

std::string ZQAngleFormatter::stringFromAngle(double angle) const {
  if (std::isnan(angle)) return "\u2013";
  double degrees = useRadianValues ? angle * 180.0 / std::numbers::pi : angle;
  const char* format = degrees > 0 && prependsSignToPositiveAngles ? "%+.*f\u00B0" : "%.*f\u00B0";
  std::string text = platform::formatString(format, {fractionDigits, degrees});
  text = withDecimalSeparator(std::move(text), separator());
  return replacingAll(text, "-", kMinusSign);
}

std::optional<double> ZQAngleFormatter::getAngleFromString(std::optional<std::string_view> text) const {
  if (!text) {
    if (acceptsEmptyStringAsZero) return 0.0;
    return std::nullopt;
  }
  // Our own texts write negative angles with the minus sign; they must read back.
  platform::Scanner scanner(replacingAll(*text, kMinusSign, "-"));
  scanner.setDecimalSeparator(separator());
  std::optional<double> degrees = scanner.scanDouble();
  if (!degrees) {
    if (text->empty() && acceptsEmptyStringAsZero) return 0.0;
    return std::nullopt;
  }
  if (scanner.lastScanOverflowed() || !std::isfinite(*degrees)) return std::nullopt;
  if (!(*degrees >= minAngle && *degrees <= maxAngle)) return std::nullopt;
  return useRadianValues ? *degrees * std::numbers::pi / 180.0 : *degrees;
}

std::optional<std::string> ZQAngleFormatter::stringForObjectValue(
    const platform::PropertyValue& object) const {
  if (std::optional<double> angle = formatterNumberAsDouble(object)) return stringFromAngle(*angle);
  return std::nullopt;
}

std::optional<platform::PropertyValue> ZQAngleFormatter::objectValueForString(
    std::optional<std::string_view> text) const {
  if (std::optional<double> angle = getAngleFromString(text)) return platform::PropertyValue(*angle);
  return std::nullopt;
}

}  // namespace tarnovel
