#include "platform/core/UTF8.h"

namespace tarnovel::platform {

namespace {

// The length of the well-formed sequence at `index`, or 0.
std::size_t sequenceLength(std::string_view text, std::size_t index, char32_t& value) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char first = byte(index);
  if (first < 0x80) {
    value = first;
    return 1;
  }
  std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 0;
  if (length == 0 || first > 0xF4 || text.size() - index < length) return 0;
  value = first & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(index + i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(index + i) & 0x3F);
  }
  constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

char32_t decodeUTF8(std::string_view text, std::size_t& index) {
  char32_t value = 0;
  std::size_t length = sequenceLength(text, index, value);
  if (length == 0) {
    ++index;
    return kReplacementCharacter;
  }
  index += length;
  return value;
}

bool appendUTF8(std::string& out, char32_t c) {
  bool valid = c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
  if (!valid) c = kReplacementCharacter;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return valid;
}

bool isValidUTF8(std::string_view text) {
  for (std::size_t index = 0; index < text.size();) {
    if (static_cast<unsigned char>(text[index]) < 0x80) {
      ++index;
      continue;
    }
    char32_t value = 0;
    std::size_t length = sequenceLength(text, index, value);
    if (length == 0) return false;
    index += length;
  }
  return true;
}

bool isASCII(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace tarnovel::platform
