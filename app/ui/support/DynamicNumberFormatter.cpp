#include "app/ui/support/DynamicNumberFormatter.h"

namespace tarnovel {

std::optional<std::string> DynamicNumberFormatter::stringForObjectValue(
    const platform::PropertyValue& object) const {
  const auto number = formatterNumberAsDouble(object);
  if (!number || !closure_) return std::nullopt;
  return closure_(*number);
}

std::optional<platform::PropertyValue> DynamicNumberFormatter::objectValueForString(
    std::optional<std::string_view>) const {
  return std::nullopt;
}

}  // namespace tarnovel
