#pragma once

#include "platform/strings/CharacterSet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel::platform {

// Reads numbers and runs of text from the front of a UTF-8 text, the way
// the engine's small parsers (ranges, versions, identifiers, formatters) need.
//
// Before every scan the characters of `charactersToBeSkipped` (white space
// and line breaks unless set otherwise; an empty set skips nothing) are
// passed over. A scan that succeeds moves the location past what it read; a
// scan that fails leaves the location exactly where it was, skipped
// characters included. The location counts bytes of the UTF-8 text.
//
// Integer scans read an optional sign and at least one ASCII digit; a lone
// sign fails. On overflow they read all the digits, give the nearest
// representable value (clamping) and succeed, and `lastScanOverflowed()`
// tells so; a parser with a range check (0 ... 255, 1 ... 65535) needs
// nothing more, as the clamped value lies outside its range.
class Scanner {
 public:
  explicit Scanner(std::string text);

  const std::string& string() const { return text_; }

  std::size_t scanLocation() const { return location_; }
  // A location beyond the end is reported with softAssert and
  // moved to the end.
  void setScanLocation(std::size_t location);

  const CharacterSet& charactersToBeSkipped() const { return skipped_; }
  void setCharactersToBeSkipped(CharacterSet set) { skipped_ = std::move(set); }

  // The decimal separator that scanDouble accepts ("." unless set).
  void setDecimalSeparator(std::string separator) { decimalSeparator_ = std::move(separator); }

  // True when nothing but skipped characters remains.
  bool isAtEnd() const;

  // Whether the last integer, hexadecimal or floating-point scan clamped
  // a value that did not fit.
  bool lastScanOverflowed() const { return overflowed_; }

  std::optional<std::int32_t> scanInt();
  std::optional<std::int64_t> scanInteger();
  // Optional sign, digits with an optional decimal separator and fraction
  // (at least one digit in all), and an optional exponent ("1e3", "-2.5E-2");
  // "inf", "nan" and hexadecimal forms are not numbers here. A value too
  // large gives plus or minus infinity (and counts as an overflow); one too
  // small gives zero.
  std::optional<double> scanDouble();
  // Hexadecimal digits of either case with an optional "0x" or "0X" before them.
  std::optional<std::uint32_t> scanHexInt();
  std::optional<std::uint64_t> scanHexLongLong();

  // Reads exactly the literal, compared byte for byte (case-sensitively).
  // An empty literal reads nothing and fails.
  bool scanString(std::string_view literal);
  // Reads everything up to the literal or the end of the text, without the
  // literal; fails when that is nothing. An empty literal reads to the end.
  std::optional<std::string> scanUpToString(std::string_view literal);
  // Reads the longest run of characters of the set; fails when it is empty.
  std::optional<std::string> scanCharacters(const CharacterSet& set);
  // Reads everything up to a character of the set or the end; fails when
  // that is nothing.
  std::optional<std::string> scanUpToCharacters(const CharacterSet& set);

 private:
  std::size_t skip(std::size_t from) const;
  std::optional<std::int64_t> scanSigned(std::int64_t min, std::int64_t max);
  std::optional<std::uint64_t> scanHex(std::uint64_t max);

  std::string text_;
  std::size_t location_ = 0;
  CharacterSet skipped_ = CharacterSet::whitespaceAndNewlines();
  std::string decimalSeparator_ = ".";
  bool overflowed_ = false;
};

}  // namespace tarnovel::platform
