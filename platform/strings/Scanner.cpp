#include "platform/strings/Scanner.h"

#include "platform/log/Assert.h"
#include "platform/strings/Unicode.h"

#include <locale.h>
#include <stdlib.h>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tarnovel::platform {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// strtod reads the decimal point of the process's locale (which a user
// interface toolkit may set from the environment); numbers here always use
// the "C" rules on a text this scanner has already checked.
locale_t cLocale() {
  static locale_t locale = ::newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

}  // namespace

Scanner::Scanner(std::string text) : text_(std::move(text)) {}

void Scanner::setScanLocation(std::size_t location) {
  if (!softAssert(location <= text_.size(), "The scan location is past the end of the text"))
    location = text_.size();
  location_ = location;
}

std::size_t Scanner::skip(std::size_t from) const {
  std::size_t position = from;
  while (position < text_.size()) {
    std::size_t next = position;
    if (!skipped_.contains(decodeUTF8(text_, next))) break;
    position = next;
  }
  return position;
}

bool Scanner::isAtEnd() const {
  return skip(location_) == text_.size();
}

std::optional<std::int64_t> Scanner::scanSigned(std::int64_t min, std::int64_t max) {
  overflowed_ = false;
  std::size_t p = skip(location_);
  bool negative = false;
  if (p < text_.size() && (text_[p] == '-' || text_[p] == '+')) negative = text_[p++] == '-';
  if (p >= text_.size() || !isASCIIDigit(text_[p])) return std::nullopt;
  // The magnitude is gathered up to the limit of the sign's side; further
  // digits are read but only mark the overflow.
  std::uint64_t limit =
      negative ? static_cast<std::uint64_t>(-(min + 1)) + 1 : static_cast<std::uint64_t>(max);
  std::uint64_t magnitude = 0;
  bool overflow = false;
  for (; p < text_.size() && isASCIIDigit(text_[p]); ++p) {
    unsigned digit = static_cast<unsigned>(text_[p] - '0');
    if (overflow || magnitude > (limit - digit) / 10) {
      overflow = true;
      continue;
    }
    magnitude = magnitude * 10 + digit;
  }
  location_ = p;
  overflowed_ = overflow;
  if (overflow) return negative ? min : max;
  if (negative) return magnitude == 0 ? 0 : -static_cast<std::int64_t>(magnitude - 1) - 1;
  return static_cast<std::int64_t>(magnitude);
}

std::optional<std::int32_t> Scanner::scanInt() {
  auto value = scanSigned(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
  if (!value) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

std::optional<std::int64_t> Scanner::scanInteger() {
  return scanSigned(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
}

std::optional<std::uint64_t> Scanner::scanHex(std::uint64_t max) {
  overflowed_ = false;
  std::size_t p = skip(location_);
  if (p + 2 < text_.size() && text_[p] == '0' && (text_[p + 1] == 'x' || text_[p + 1] == 'X') &&
      hexValue(text_[p + 2]) >= 0)
    p += 2;
  if (p >= text_.size() || hexValue(text_[p]) < 0) return std::nullopt;
  std::uint64_t value = 0;
  bool overflow = false;
  for (int digit; p < text_.size() && (digit = hexValue(text_[p])) >= 0; ++p) {
    if (overflow || value > (max - static_cast<unsigned>(digit)) / 16) {
      overflow = true;
      continue;
    }
    value = value * 16 + static_cast<unsigned>(digit);
  }
  location_ = p;
  overflowed_ = overflow;
  return overflow ? max : value;
}

std::optional<std::uint32_t> Scanner::scanHexInt() {
  auto value = scanHex(std::numeric_limits<std::uint32_t>::max());
  if (!value) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::optional<std::uint64_t> Scanner::scanHexLongLong() {
  return scanHex(std::numeric_limits<std::uint64_t>::max());
}

std::optional<double> Scanner::scanDouble() {
  overflowed_ = false;
  std::size_t p = skip(location_);
  std::string number;  // the checked text in the "C" form
  if (p < text_.size() && (text_[p] == '-' || text_[p] == '+')) number += text_[p++];
  std::size_t digits = 0;
  for (; p < text_.size() && isASCIIDigit(text_[p]); ++p, ++digits) number += text_[p];
  if (!decimalSeparator_.empty() && std::string_view(text_).substr(p).starts_with(decimalSeparator_)) {
    std::size_t q = p + decimalSeparator_.size();
    std::size_t fraction = 0;
    std::string fractionDigits;
    for (; q < text_.size() && isASCIIDigit(text_[q]); ++q, ++fraction) fractionDigits += text_[q];
    if (digits + fraction > 0) {
      number += '.';
      number += fractionDigits;
      digits += fraction;
      p = q;
    }
  }
  if (digits == 0) return std::nullopt;
  if (p < text_.size() && (text_[p] == 'e' || text_[p] == 'E')) {
    std::size_t q = p + 1;
    std::string exponent = "e";
    if (q < text_.size() && (text_[q] == '-' || text_[q] == '+')) exponent += text_[q++];
    if (q < text_.size() && isASCIIDigit(text_[q])) {
      for (; q < text_.size() && isASCIIDigit(text_[q]); ++q) exponent += text_[q];
      number += exponent;
      p = q;
    }
  }
  locale_t c = cLocale();
  double value = c ? ::strtod_l(number.c_str(), nullptr, c) : std::strtod(number.c_str(), nullptr);
  overflowed_ = std::isinf(value);
  location_ = p;
  return value;
}

bool Scanner::scanString(std::string_view literal) {
  std::size_t p = skip(location_);
  if (literal.empty() || std::string_view(text_).substr(p).substr(0, literal.size()) != literal) return false;
  location_ = p + literal.size();
  return true;
}

std::optional<std::string> Scanner::scanUpToString(std::string_view literal) {
  std::size_t p = skip(location_);
  std::size_t end = literal.empty() ? std::string::npos : text_.find(literal, p);
  if (end == std::string::npos) end = text_.size();
  if (end == p) return std::nullopt;
  location_ = end;
  return text_.substr(p, end - p);
}

std::optional<std::string> Scanner::scanCharacters(const CharacterSet& set) {
  std::size_t p = skip(location_);
  std::size_t end = p;
  while (end < text_.size()) {
    std::size_t next = end;
    if (!set.contains(decodeUTF8(text_, next))) break;
    end = next;
  }
  if (end == p) return std::nullopt;
  location_ = end;
  return text_.substr(p, end - p);
}

std::optional<std::string> Scanner::scanUpToCharacters(const CharacterSet& set) {
  std::size_t p = skip(location_);
  std::size_t end = p;
  while (end < text_.size()) {
    std::size_t next = end;
    if (set.contains(decodeUTF8(text_, next))) break;
    end = next;
  }
  if (end == p) return std::nullopt;
  location_ = end;
  return text_.substr(p, end - p);
}

}  // namespace tarnovel::platform
