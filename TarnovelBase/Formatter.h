#pragma once

#include "platform/notify/PropertyValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel {

// What a text field or a table cell asks of its formatter: the text of the
// value it shows, and the value of the text the user typed. Formatters are
// plain objects; the controls of the user interface call them.
class Formatter {
 public:
  virtual ~Formatter() = default;

  // The text of a value, or none when the formatter cannot show that kind of value.
  virtual std::optional<std::string> stringForObjectValue(const platform::PropertyValue& object) const = 0;
  // The value of a text, or none when the text is not valid. A missing text
  // (none) is not the same as an empty one; some formatters tell them apart.
  virtual std::optional<platform::PropertyValue> objectValueForString(
      std::optional<std::string_view> text) const = 0;
};

// A number held by a value object (an integer or a floating-point number), or none.
std::optional<double> formatterNumberAsDouble(const platform::PropertyValue& object);
// The same as an integer: floating-point numbers are cut toward zero; NaN,
// infinities and values beyond the 64-bit range give none.
std::optional<std::int64_t> formatterNumberAsInteger(const platform::PropertyValue& object);

// The decimal separator of the user's locale (LC_ALL, LC_NUMERIC, LANG),
// looked up once per run on first use, from any thread; "." when the locale
// is not available.
const std::string& localeDecimalSeparator();

// Replaces every "." of a number printed without a locale by the separator.
std::string withDecimalSeparator(std::string text, std::string_view separator);

}  // namespace tarnovel
