#include "platform/strings/PluralForms.h"

#include "platform/strings/StringFormat.h"

namespace tarnovel::platform {

PluralCategory pluralCategory(std::int64_t count) {
  return count == 1 || count == -1 ? PluralCategory::one : PluralCategory::other;
}

std::string_view pluralKeySuffix(PluralCategory category) {
  return category == PluralCategory::one ? "[one]" : "[other]";
}

std::string localizedCountString(std::string_view key, std::int64_t count, std::string_view table) {
  auto form = [&](PluralCategory category) {
    return localizedStringIfPresent(std::string(key) + std::string(pluralKeySuffix(category)), table);
  };
  std::optional<std::string> format = form(pluralCategory(count));
  if (!format) format = form(PluralCategory::other);
  if (!format) format = localizedString(key, table);
  return formatString(*format, {count});
}

}  // namespace tarnovel::platform
