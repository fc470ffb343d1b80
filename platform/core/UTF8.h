#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnovel::platform {

// UTF-8 helpers shared by the text and the file-format code. Reading never
// fails: a byte that does not start a well-formed sequence (overlong forms and
// encoded surrogates included) reads as U+FFFD and counts as one byte, so any
// bytes can be walked without looping forever. The checks say where bytes are
// not well-formed, for the formats that must refuse them.

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// The code point at `index`; moves `index` past it. `index` must be below text.size().
char32_t decodeUTF8(std::string_view text, std::size_t& index);

// Appends the UTF-8 form of a code point. Surrogates and values beyond
// U+10FFFF are written as U+FFFD and answer false.
bool appendUTF8(std::string& out, char32_t codePoint);

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUTF8(std::string_view text);
bool isASCII(std::string_view text);

}  // namespace tarnovel::platform
