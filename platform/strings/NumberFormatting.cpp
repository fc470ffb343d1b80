#include "platform/strings/NumberFormatting.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

namespace tarnovel::platform {

namespace {

// The integer and fraction digits of |value| in its shortest decimal form.
void shortestDigits(double magnitude, std::string& integerDigits, std::string& fractionDigits) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
  std::string_view text(buffer, result.ptr);  // d[.ddd]e±xx
  std::size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e))
    if (c != '.') digits += c;
  int exponent = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);
  int point = exponent + 1;  // digits before the decimal point
  int length = static_cast<int>(digits.size());
  if (point <= 0) {
    integerDigits = "0";
    fractionDigits = std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (point >= length) {
    integerDigits = digits + std::string(static_cast<std::size_t>(point - length), '0');
    fractionDigits.clear();
  } else {
    integerDigits = digits.substr(0, static_cast<std::size_t>(point));
    fractionDigits = digits.substr(static_cast<std::size_t>(point));
  }
}

// Adds one to the last digit of a run of decimal digits; may grow it.
void incrementDigits(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

std::string grouped(const std::string& digits, const std::string& separator) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string decimalString(double value, const DecimalStyle& style) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? style.minusSign + "∞" : "∞";
  int maxDigits = std::clamp(style.maximumFractionDigits, 0, 20);
  int minDigits = std::clamp(style.minimumFractionDigits, 0, maxDigits);

  std::string integerDigits, fractionDigits;
  shortestDigits(std::fabs(value), integerDigits, fractionDigits);
  if (fractionDigits.size() > static_cast<std::size_t>(maxDigits)) {
    std::string_view dropped = std::string_view(fractionDigits).substr(static_cast<std::size_t>(maxDigits));
    bool beyondHalf = dropped.find_first_not_of('0', 1) != std::string_view::npos;
    char last =
        maxDigits > 0 ? fractionDigits[static_cast<std::size_t>(maxDigits) - 1] : integerDigits.back();
    bool up = style.rounding == RoundingMode::halfUp
                  ? dropped[0] >= '5'
                  : dropped[0] > '5' || (dropped[0] == '5' && (beyondHalf || (last - '0') % 2 == 1));
    fractionDigits.resize(static_cast<std::size_t>(maxDigits));
    if (up) {
      std::string all = integerDigits + fractionDigits;
      incrementDigits(all);
      integerDigits = all.substr(0, all.size() - fractionDigits.size());
      fractionDigits = all.substr(all.size() - fractionDigits.size());
    }
  }
  while (fractionDigits.size() > static_cast<std::size_t>(minDigits) && fractionDigits.back() == '0')
    fractionDigits.pop_back();
  fractionDigits.resize(std::max(fractionDigits.size(), static_cast<std::size_t>(minDigits)), '0');

  bool zero = integerDigits.find_first_not_of('0') == std::string::npos &&
              fractionDigits.find_first_not_of('0') == std::string::npos;
  std::string out = value < 0 && !zero ? style.minusSign : "";
  out += style.usesGrouping ? grouped(integerDigits, style.groupingSeparator) : integerDigits;
  if (!fractionDigits.empty()) out += style.decimalSeparator + fractionDigits;
  return out;
}

std::string decimalString(double value, int fractionDigits) {
  DecimalStyle style;
  style.minimumFractionDigits = style.maximumFractionDigits = fractionDigits;
  return decimalString(value, style);
}

std::string formatDate(Date date, std::string_view pattern) {
  double t = date.timeIntervalSinceReferenceDate;
  if (!std::isfinite(t)) t = 0;
  double whole = std::floor(t);
  // The fraction of a double this size is off by up to a fraction of a
  // microsecond; a microsecond of slack keeps 0.123 from showing as 122.
  int millis = std::min(999, static_cast<int>(std::floor((t - whole) * 1000.0 + 1e-3)));
  std::time_t seconds = static_cast<std::time_t>(whole) + static_cast<std::time_t>(kUnixTimeOfReferenceDate);
  std::tm local{};
  ::localtime_r(&seconds, &local);

  auto number = [](std::string& out, long value, std::size_t width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    if (value < 0) out += '-';
    out += digits;
  };
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    char c = pattern[i];
    if (c == '\'') {
      std::size_t j = i + 1;
      if (j < pattern.size() && pattern[j] == '\'') {
        out += '\'';
        i = j + 1;
        continue;
      }
      for (; j < pattern.size(); ++j) {
        if (pattern[j] != '\'')
          out += pattern[j];
        else if (j + 1 < pattern.size() && pattern[j + 1] == '\'')
          out += pattern[j++];
        else
          break;
      }
      i = j + 1;
      continue;
    }
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    switch (c) {
      case 'y':
        number(out, run == 2 ? (local.tm_year + 1900) % 100 : local.tm_year + 1900L, run);
        break;
      case 'M':
        number(out, local.tm_mon + 1, run);
        break;
      case 'd':
        number(out, local.tm_mday, run);
        break;
      case 'H':
        number(out, local.tm_hour, run);
        break;
      case 'm':
        number(out, local.tm_min, run);
        break;
      case 's':
        number(out, local.tm_sec, run);
        break;
      case 'S': {
        std::string digits = std::to_string(millis);
        digits.insert(0, 3 - digits.size(), '0');
        digits.resize(run, '0');
        out += digits;
        break;
      }
      default:
        out.append(pattern.substr(i, run));
        break;
    }
    i += run;
  }
  return out;
}

std::string doubleDescription(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  std::string sign = std::signbit(value) ? "-" : "";
  if (value == 0) return sign + "0.0";
  char buffer[64];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
  std::string_view text(buffer, result.ptr);  // d[.ddd]e±xx
  std::size_t e = text.find('e');
  int exponent = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);
  if (exponent < -4 || exponent >= 16) {
    std::string exponentDigits = std::to_string(exponent < 0 ? -exponent : exponent);
    if (exponentDigits.size() < 2) exponentDigits.insert(0, "0");
    return sign + std::string(text.substr(0, e)) + (exponent < 0 ? "e-" : "e+") + exponentDigits;
  }
  std::string integerDigits, fractionDigits;
  shortestDigits(std::fabs(value), integerDigits, fractionDigits);
  return sign + integerDigits + "." + (fractionDigits.empty() ? "0" : fractionDigits);
}

}  // namespace tarnovel::platform
