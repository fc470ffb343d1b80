#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnovel::platform {

// Small UTF-8 helpers for the engine's texts. They never fail: a byte that
// does not start a well-formed UTF-8 sequence (overlong forms and encoded
// surrogates included) reads as U+FFFD and counts as one byte, so callers can
// walk any bytes without looping forever.

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// The code point at `index`; moves `index` past it. `index` must be below text.size().
char32_t decodeUTF8(std::string_view text, std::size_t& index);

// Appends the UTF-8 form of a code point (surrogates and values beyond
// U+10FFFF are written as U+FFFD).
void appendUTF8(std::string& out, char32_t codePoint);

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
