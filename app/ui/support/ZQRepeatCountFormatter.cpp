#include "app/ui/support/ZQRepeatCountFormatter.h"

#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/Scanner.h"

#include <string>

namespace tarnovel {

namespace {

std::string infiniteText() {
  return platform::localizedString("RepeatCount-Infinite");
}

}  // namespace

std::optional<std::string> ZQRepeatCountFormatter::stringForObjectValue(
    const platform::PropertyValue& object) const {
  if (object.isNone()) return infiniteText();
  if (const auto* text = object.getIf<std::string>()) {
    if (text->empty()) return infiniteText();
    return std::nullopt;
  }
  const auto count = formatterNumberAsInteger(object);
  if (!count) return std::nullopt;
  return *count == 0 ? infiniteText() : std::to_string(*count);
}

std::optional<platform::PropertyValue> ZQRepeatCountFormatter::objectValueForString(
    std::optional<std::string_view> text) const {
  if (!text) return std::nullopt;
  platform::Scanner scanner{std::string(*text)};
  if (auto count = scanner.scanInteger(); count && scanner.isAtEnd()) return platform::PropertyValue(*count);
  if (scanner.scanString(infiniteText()) && scanner.isAtEnd())
    return platform::PropertyValue(std::int64_t{0});
  return std::nullopt;
}

}  // namespace tarnovel
