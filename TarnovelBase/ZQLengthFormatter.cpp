#include "TarnovelBase/ZQLengthFormatter.h"

#include "platform/strings/Scanner.h"

namespace tarnovel {

std::string ZQLengthFormatter::stringFromLength(std::int64_t length) const {
  if (length < 1) return {};
  return std::to_string(length);
}

std::optional<std::int64_t> ZQLengthFormatter::getLengthFromString(
    std::optional<std::string_view> text) const {
  if (!text || text->empty()) return -1;
  platform::Scanner scanner{std::string(*text)};
  std::optional<std::int64_t> length = scanner.scanInteger();
  if (!length || scanner.lastScanOverflowed() || !scanner.isAtEnd()) return std::nullopt;
  if (*length < minLength || *length > maxLength) return std::nullopt;
  return length;
}

std::optional<std::string> ZQLengthFormatter::stringForObjectValue(
    const platform::PropertyValue& object) const {
  if (std::optional<std::int64_t> length = formatterNumberAsInteger(object)) return stringFromLength(*length);
  return std::nullopt;
}

std::optional<platform::PropertyValue> ZQLengthFormatter::objectValueForString(
    std::optional<std::string_view> text) const {
  if (std::optional<std::int64_t> length = getLengthFromString(text)) return platform::PropertyValue(*length);
  return std::nullopt;
}

}  // namespace tarnovel
