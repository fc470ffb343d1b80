#pragma once

#include "platform/core/Data.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarnovel::platform {

// Standard Base64 (RFC 4648 alphabet, with "=" padding).
std::string base64Encode(std::span<const std::uint8_t> data);

// Decodes standard Base64. ASCII whitespace is skipped (property lists wrap
// their data lines) and padding may be left off; any other character, or a
// length no encoder produces, yields nothing.
std::optional<Data> base64Decode(std::string_view text);

}  // namespace tarnovel::platform
