#include "TarnovelBase/NumberFormatter.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tarnovel {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return !suffix.empty() && text.size() >= suffix.size() &&
         text.substr(text.size() - suffix.size()) == suffix;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Removes every occurrence of `what` from `text`.
std::string without(std::string_view text, std::string_view what) {
  std::string out;
  if (what.empty()) return std::string(text);
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i, what.size()) == what) {
      i += what.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

double NumberFormatter::effectiveMultiplier() const {
  if (multiplier) return *multiplier;
  return style == Style::percent ? 100.0 : 1.0;
}

std::string NumberFormatter::suffix(bool negative) const {
  const auto& own = negative ? negativeSuffix : positiveSuffix;
  if (own) return *own;
  return style == Style::percent ? "%" : "";
}

const std::string& NumberFormatter::separator() const {
  return decimalSeparator ? *decimalSeparator : localeDecimalSeparator();
}

std::string NumberFormatter::stringFromNumber(double value) const {
  const double shown = value * effectiveMultiplier();
  platform::DecimalStyle decimal;
  decimal.minimumFractionDigits = allowsFloats ? std::clamp(minimumFractionDigits, 0, 20) : 0;
  decimal.maximumFractionDigits =
      allowsFloats ? std::clamp(maximumFractionDigits, decimal.minimumFractionDigits, 20) : 0;
  decimal.rounding = rounding;
  decimal.usesGrouping = usesGroupingSeparator;
  decimal.groupingSeparator = groupingSeparator;
  decimal.decimalSeparator = separator();
  decimal.minusSign = "";
  std::string digits = platform::decimalString(std::fabs(shown), decimal);
  if (std::isfinite(shown)) {
    // Leading zeros up to the minimum count of integer digits.
    const std::size_t separatorAt = digits.find(separator());
    const std::string_view integerPart(digits.data(),
                                       separatorAt == std::string::npos ? digits.size() : separatorAt);
    const auto integerDigits =
        static_cast<std::size_t>(std::count_if(integerPart.begin(), integerPart.end(), [](char c) {
          return std::isdigit(static_cast<unsigned char>(c));
        }));
    if (static_cast<int>(integerDigits) < minimumIntegerDigits)
      digits.insert(0, static_cast<std::size_t>(minimumIntegerDigits) - integerDigits, '0');
    if (minimumIntegerDigits == 0 && digits.rfind("0" + separator(), 0) == 0) digits.erase(0, 1);
  }
  // A value that rounds to zero shows no sign.
  const bool negative = shown < 0 && digits.find_first_of("123456789") != std::string::npos;
  return (negative ? negativePrefix : positivePrefix) + digits + suffix(negative);
}

std::optional<double> NumberFormatter::numberFromString(std::string_view text) const {
  std::string_view body = trim(text);
  if (body.empty()) return std::nullopt;
  bool negative = false;
  for (bool negativeForm : {true, false}) {
    const std::string& prefix = negativeForm ? negativePrefix : positivePrefix;
    if (startsWith(body, prefix)) {
      body.remove_prefix(prefix.size());
      negative = negativeForm;
      break;
    }
  }
  body = trim(body);
  for (const std::string& end : {suffix(true), suffix(false)})
    if (endsWith(body, end)) {
      body.remove_suffix(end.size());
      break;
    }
  body = trim(body);
  if (!negative && !body.empty() && (body.front() == '-' || body.front() == '+')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  std::string plain = usesGroupingSeparator ? without(body, groupingSeparator) : std::string(body);
  // Our own digits only: a sign, letters or a second separator refuse the text.
  std::string ascii;
  bool sawSeparator = false;
  for (std::size_t i = 0; i < plain.size();) {
    if (std::isdigit(static_cast<unsigned char>(plain[i]))) {
      ascii += plain[i++];
    } else if (plain.compare(i, separator().size(), separator()) == 0 && !sawSeparator && allowsFloats) {
      ascii += '.';
      sawSeparator = true;
      i += separator().size();
    } else {
      return std::nullopt;
    }
  }
  if (ascii.empty() || ascii == ".") return std::nullopt;
  errno = 0;
  double shown = std::strtod(ascii.c_str(), nullptr);
  if (errno == ERANGE || !std::isfinite(shown)) return std::nullopt;
  if (negative) shown = -shown;
  const double value = shown / effectiveMultiplier();
  if (!std::isfinite(value)) return std::nullopt;
  if ((minimum && value < *minimum) || (maximum && value > *maximum)) return std::nullopt;
  return value;
}

std::optional<std::string> NumberFormatter::stringForObjectValue(
    const platform::PropertyValue& object) const {
  if (object.isNone()) return nilSymbol;
  auto number = formatterNumberAsDouble(object);
  if (!number) return std::nullopt;
  return stringFromNumber(*number);
}

std::optional<platform::PropertyValue> NumberFormatter::objectValueForString(
    std::optional<std::string_view> text) const {
  if (!text || trim(*text).empty()) return platform::PropertyValue();
  auto number = numberFromString(*text);
  if (!number) return std::nullopt;
  if (!allowsFloats) return platform::PropertyValue(static_cast<std::int64_t>(std::llround(*number)));
  return platform::PropertyValue(*number);
}

Formatter::PartialCheck NumberFormatter::isPartialStringValid(std::string_view partial) const {
  std::string allowed = "0123456789+-";
  for (const std::string& part : {positivePrefix, negativePrefix, suffix(false), suffix(true)})
    allowed += part;
  if (usesGroupingSeparator) allowed += groupingSeparator;
  bool sawSeparator = false;
  for (std::size_t i = 0; i < partial.size();) {
    if (allowsFloats && partial.compare(i, separator().size(), separator()) == 0) {
      if (sawSeparator) return {false, std::nullopt, std::nullopt};
      sawSeparator = true;
      i += separator().size();
      continue;
    }
    if (allowed.find(partial[i]) == std::string::npos && partial[i] != ' ')
      return {false, std::nullopt, std::nullopt};
    ++i;
  }
  return {};
}

}  // namespace tarnovel
