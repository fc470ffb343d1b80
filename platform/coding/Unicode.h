#pragma once

// UTF-8 and UTF-16 helpers of the back ends; not part of the coding interface.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel::platform::detail {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUTF8(std::string_view text);
bool isASCII(std::string_view text);

// Nothing when the text is not well-formed UTF-8.
std::optional<std::u16string> utf16FromUTF8(std::string_view text);

// From big-endian UTF-16 code units; nothing on an unpaired surrogate.
std::optional<std::string> utf8FromUTF16BE(const std::uint8_t* bytes, std::size_t units);

// Appends a scalar value; false for surrogates and values above U+10FFFF.
bool appendUTF8(std::string& out, char32_t scalar);

}  // namespace tarnovel::platform::detail
