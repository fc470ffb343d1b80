#pragma once

#include "platform/core/Date.h"

#include <string>
#include <string_view>

namespace tarnovel::platform {

// How a decimal number is cut to its fraction digits. Rounding works on the
// shortest decimal form of the double (the digits that read back as the same
// double), so 0.15 counts as the tie it looks like, not as the binary
// 0.1499999... that printf rounds down.
enum class RoundingMode {
  halfEven,  // ties go to the even digit: 0.125 -> 0.12, 0.135 -> 0.14, 2.5 -> 2
  halfUp,    // ties go away from zero: 0.125 -> 0.13, -2.5 -> -3
};

// The form of decimalString.
struct DecimalStyle {
  int minimumFractionDigits = 0;
  int maximumFractionDigits = 0;  // at most 20; at least minimumFractionDigits
  RoundingMode rounding = RoundingMode::halfEven;
  bool usesGrouping = false;  // groups of three integer digits
  std::string groupingSeparator = ",";
  std::string decimalSeparator = ".";
  std::string minusSign = "-";  // "\u2212" where a text shows the typographic minus
};

// The number with at least the minimum and at most the maximum fraction
// digits (trailing zeros beyond the minimum are dropped). A value that rounds
// to zero has no sign. NaN gives "NaN" and the infinities "∞" and "-∞" (with
// the style's minus sign).
std::string decimalString(double value, const DecimalStyle& style = {});
// The number with exactly `fractionDigits` fraction digits, half-even.
std::string decimalString(double value, int fractionDigits);

// A date as text in the local time zone (the TZ variable, else the system's)
// by a pattern of these fields: "yyyy" year, "MM" month, "dd" day, "HH" hour
// (00-23), "mm" minute, "ss" second, "SSS" milliseconds (cut, not rounded);
// any other character stands for itself, and text in single quotes is
// copied literally ('' is a quote). Used for log lines: "HH:mm:ss.SSS",
// "yyyy-MM-dd HH:mm:ss.SSS".
std::string formatDate(Date date, std::string_view pattern);

// The text form that the model's descriptions give a double: the shortest
// digits that read back as the same double, always with a fraction part
// ("3200.0", "0.5", "-0.0"), in exponent form below 1e-4 and from 1e16 on
// ("1e-05", "1.5e+16"); "nan", "inf" and "-inf" for the special values.
std::string doubleDescription(double value);

}  // namespace tarnovel::platform
