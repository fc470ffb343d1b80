#pragma once

#include "platform/core/UTF8.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnovel::platform {

// Text helpers for the engine's texts, on the UTF-8 reading and writing of
// platform/core (decodeUTF8, appendUTF8, kReplacementCharacter).

// '0' to '9' only: digits of other scripts do not count, as the number
// readers and the string formats take only these.
constexpr bool isASCIIDigit(char32_t c) {
  return c >= U'0' && c <= U'9';
}
constexpr bool isASCIIDigit(char c) {
  return c >= '0' && c <= '9';
}

// The number of code points (malformed bytes count one each).
std::size_t countCodePoints(std::string_view text);

// Simple case mapping of one code point for ASCII, Latin-1, Latin Extended-A,
// basic Greek and basic Cyrillic; other code points are returned unchanged.
char32_t lowercaseCodePoint(char32_t c);
char32_t uppercaseCodePoint(char32_t c);

// Case conversion of a whole text with the mappings above. Uppercasing writes
// "SS" for "ß", as the usual rules of German spelling have it.
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

// Appends the comparison form of one code point: with foldCase, its lowercase
// form ("ß" becomes "ss"); with foldDiacritics, its base letters ("é" -> "e",
// "ø" -> "o", "æ" -> "ae", "Þ" -> "th") for Latin-1 and Latin Extended-A, and
// nothing for a combining mark, so decomposed and precomposed texts fold alike.
void appendFolded(std::u32string& out, char32_t c, bool foldCase, bool foldDiacritics);

}  // namespace tarnovel::platform
