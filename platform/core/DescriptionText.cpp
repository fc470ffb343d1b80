#include "platform/core/DescriptionText.h"

#include <charconv>
#include <cmath>

namespace tarnovel::platform {

namespace {
constexpr char kHexDigits[] = "0123456789abcdef";
}

void appendDescriptionReal(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "nan";
  } else if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
  } else {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string_view text(buffer, result.ptr - buffer);
    out += text;
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
  }
}

void appendDescriptionQuoted(std::string& out, std::string_view text) {
  out += '"';
  appendJSONEscaped(out, text);
  out += '"';
}

void appendJSONEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += kHexDigits[static_cast<unsigned char>(c) >> 4];
          out += kHexDigits[static_cast<unsigned char>(c) & 0xF];
        } else {
          out += c;
        }
    }
  }
}

void appendDescriptionData(std::string& out, std::span<const std::uint8_t> bytes) {
  out += '<';
  for (std::uint8_t byte : bytes) {
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
  }
  out += '>';
}

}  // namespace tarnovel::platform
