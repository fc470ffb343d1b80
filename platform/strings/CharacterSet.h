#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel::platform {

// A set of Unicode code points for scanning and trimming. The built-in
// classes cover what the engine's parsers need; a set of listed characters
// is made from a UTF-8 text of its members. The default set is empty.
class CharacterSet {
 public:
  CharacterSet() = default;

  // Space, tab and the Unicode space separators (no-break, en, em, thin,
  // ideographic spaces and the like).
  static CharacterSet whitespace();
  // Line feed, vertical tab, form feed, carriage return, U+0085, U+2028, U+2029.
  static CharacterSet newlines();
  static CharacterSet whitespaceAndNewlines();
  // The ASCII digits 0-9 only.
  static CharacterSet decimalDigits();
  // Exactly the code points of a UTF-8 text.
  static CharacterSet characters(std::string_view members);

  // Every code point that this set does not hold.
  CharacterSet inverted() const;

  bool contains(char32_t c) const;

  friend bool operator==(const CharacterSet&, const CharacterSet&) = default;

 private:
  enum Class : std::uint8_t { kWhitespace = 1, kNewlines = 2, kDigits = 4 };
  std::uint8_t classes_ = 0;
  bool inverted_ = false;
  std::vector<char32_t> members_;  // sorted, unique
};

// The text without the leading and trailing code points of the set.
std::string_view trimmed(std::string_view text,
                         const CharacterSet& set = CharacterSet::whitespaceAndNewlines());

}  // namespace tarnovel::platform
