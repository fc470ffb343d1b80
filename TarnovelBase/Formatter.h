#pragma once

#include "platform/notify/PropertyValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

// How a run of rich text looks. Unset fields take the control's own.
struct TextAttributes {
  enum class Alignment { natural, left, center, right };
  std::optional<double> fontSize;  // points
  bool bold = false;
  // Digits of equal width, so that changing numbers do not jitter.
  bool monospacedDigits = false;
  std::optional<std::uint32_t> color;  // 0xAARRGGBB
  Alignment alignment = Alignment::natural;

  friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

// Text in runs of attributes: what a formatter gives for a value that shows
// in two looks (a small bold label, then the value).
struct RichText {
  struct Run {
    std::string text;
    TextAttributes attributes;
    friend bool operator==(const Run&, const Run&) = default;
  };
  std::vector<Run> runs;

  std::string plainText() const;
  bool empty() const { return runs.empty(); }
  friend bool operator==(const RichText&, const RichText&) = default;
};

// What a text field or a table cell asks of its formatter: the text of the
// value it shows, and the value of the text the user typed. Formatters are
// plain objects; the controls of the user interface call them.
//
// While the user types, the field asks isPartialStringValid after every
// change: a refused text is not taken (the field keeps what it had and
// beeps), a replacement is shown instead of what was typed.
class Formatter {
 public:
  struct PartialCheck {
    bool valid = true;
    // The text to show instead (a corrected form), when the formatter has one.
    std::optional<std::string> replacement;
    // Why the text was refused, for the user.
    std::optional<std::string> error;
  };

  virtual ~Formatter() = default;

  // The text of a value, or none when the formatter cannot show that kind of value.
  virtual std::optional<std::string> stringForObjectValue(const platform::PropertyValue& object) const = 0;
  // The value of a text, or none when the text is not valid. A missing text
  // (none) is not the same as an empty one; some formatters tell them apart.
  virtual std::optional<platform::PropertyValue> objectValueForString(
      std::optional<std::string_view> text) const = 0;

  // The value as rich text; the default is the plain text in the default
  // attributes, none when there is no text.
  virtual std::optional<RichText> richTextForObjectValue(const platform::PropertyValue& object,
                                                         const TextAttributes& defaults) const;
  // Whether a text being typed may stand (the default takes every text).
  virtual PartialCheck isPartialStringValid(std::string_view partial) const;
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
