#pragma once

// A number formatter for text fields, table cells and slider tags: decimal
// or percent, a multiplier, integer and fraction digits, bounds, prefixes
// and suffixes. Reading a text is lenient about the prefix and suffix (a
// user may type "50" into a field that shows "50 %") and strict about
// everything else: a text that is not a whole number in range is refused.
//
//   NumberFormatter percent;
//   percent.style = NumberFormatter::Style::percent;    // multiplier 100, suffix "%"
//   percent.maximumFractionDigits = 0;
//   percent.minimum = 0.0;
//   percent.maximum = 1.0;
//   percent.stringFromNumber(0.255);                    // "26%" (half-even: 25.5 -> 26)
//   percent.numberFromString("40");                     // 0.4
//   percent.numberFromString("140%");                   // none: above the maximum
//
// Values are doubles (integers read as doubles); with allowsFloats false the
// value of a text is an integer.

#include "TarnovelBase/Formatter.h"
#include "platform/strings/NumberFormatting.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarnovel {

class NumberFormatter : public Formatter {
 public:
  enum class Style { decimal, percent };

  Style style = Style::decimal;
  // The shown number is the value times this (none: 100 for percent, else 1).
  std::optional<double> multiplier;
  int minimumIntegerDigits = 1;
  int minimumFractionDigits = 0;
  int maximumFractionDigits = 3;
  platform::RoundingMode rounding = platform::RoundingMode::halfEven;
  bool usesGroupingSeparator = false;
  // Bounds of the value (not of the shown number).
  std::optional<double> minimum;
  std::optional<double> maximum;
  // Around the number; the percent style's suffix defaults to "%".
  std::string positivePrefix;
  std::optional<std::string> positiveSuffix;
  std::string negativePrefix = "-";
  std::optional<std::string> negativeSuffix;
  // The text of none (a missing value).
  std::string nilSymbol;
  bool allowsFloats = true;
  // None: the user's locale.
  std::optional<std::string> decimalSeparator;
  std::string groupingSeparator = ",";

  std::string stringFromNumber(double value) const;
  std::optional<double> numberFromString(std::string_view text) const;

  std::optional<std::string> stringForObjectValue(const platform::PropertyValue& object) const override;
  // An empty text is none (a valid missing value); a refused text gives nullopt.
  std::optional<platform::PropertyValue> objectValueForString(
      std::optional<std::string_view> text) const override;
  // Takes what can still become a number: a sign, digits, one decimal
  // separator, grouping separators and the characters of the prefix and
  // suffix; refuses anything else.
  PartialCheck isPartialStringValid(std::string_view partial) const override;

 private:
  double effectiveMultiplier() const;
  std::string suffix(bool negative) const;
  const std::string& separator() const;
};

}  // namespace tarnovel
