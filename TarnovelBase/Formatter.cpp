#include "TarnovelBase/Formatter.h"

#include <langinfo.h>
#include <locale.h>
#include <clocale>
#include <cmath>

namespace tarnovel {

std::string RichText::plainText() const {
  std::string text;
  for (const auto& run : runs) text += run.text;
  return text;
}

std::optional<RichText> Formatter::richTextForObjectValue(const platform::PropertyValue& object,
                                                          const TextAttributes& defaults) const {
  auto text = stringForObjectValue(object);
  if (!text) return std::nullopt;
  RichText rich;
  if (!text->empty()) rich.runs.push_back({std::move(*text), defaults});
  return rich;
}

Formatter::PartialCheck Formatter::isPartialStringValid(std::string_view) const {
  return {};
}

std::optional<double> formatterNumberAsDouble(const platform::PropertyValue& object) {
  if (const auto* number = object.getIf<double>()) return *number;
  if (const auto* number = object.getIf<std::int64_t>()) return static_cast<double>(*number);
  return std::nullopt;
}

std::optional<std::int64_t> formatterNumberAsInteger(const platform::PropertyValue& object) {
  if (const auto* number = object.getIf<std::int64_t>()) return *number;
  if (const auto* number = object.getIf<double>()) {
    double whole = std::trunc(*number);
    if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0)) return std::nullopt;
    return static_cast<std::int64_t>(whole);
  }
  return std::nullopt;
}

const std::string& localeDecimalSeparator() {
  static const std::string separator = [] {
    std::string found = ".";
    if (locale_t locale = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0))) {
      if (const char* radix = ::nl_langinfo_l(RADIXCHAR, locale); radix != nullptr && *radix != '\0')
        found = radix;
      ::freelocale(locale);
    }
    return found;
  }();
  return separator;
}

std::string withDecimalSeparator(std::string text, std::string_view separator) {
  if (separator == ".") return text;
  std::string result;
  result.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '.')
      result += separator;
    else
      result += c;
  }
  return result;
}

}  // namespace tarnovel
