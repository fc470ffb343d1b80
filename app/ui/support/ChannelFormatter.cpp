#include "app/ui/support/ChannelFormatter.h"

#include "platform/strings/Scanner.h"

#include <limits>
#include <string>

namespace tarnovel {

std::optional<std::string> ChannelFormatter::stringForObjectValue(
    const platform::PropertyValue& object) const {
  const auto channel = formatterNumberAsInteger(object);
  if (!channel || *channel == std::numeric_limits<std::int64_t>::max()) return std::nullopt;
  return std::to_string(*channel + 1);
}

std::optional<platform::PropertyValue> ChannelFormatter::objectValueForString(
    std::optional<std::string_view> text) const {
  if (!text) return std::nullopt;
  platform::Scanner scanner{std::string(*text)};
  const auto channel = scanner.scanInteger();
  if (!channel || !scanner.isAtEnd() || *channel < 1) return std::nullopt;
  return platform::PropertyValue(*channel - 1);
}

}  // namespace tarnovel
