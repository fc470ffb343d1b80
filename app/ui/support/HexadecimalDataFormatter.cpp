#include "app/ui/support/HexadecimalDataFormatter.h"

#include "platform/core/Data.h"
#include "platform/core/UTF8.h"

#include <algorithm>

namespace tarnovel {

namespace {

int hexDigit(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a' + 10);
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A' + 10);
  return -1;
}

std::optional<platform::Data> bytesOf(const platform::PropertyValue& object) {
  if (const auto* any = object.getIf<platform::AnyValue>()) {
    if (const auto* data = any->get<platform::Data>()) return *data;
    return std::nullopt;
  }
  if (object.array() == nullptr) return std::nullopt;
  return object.as<platform::Data>();
}

}  // namespace

std::optional<std::string> HexadecimalDataFormatter::stringForObjectValue(
    const platform::PropertyValue& object) const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const auto bytes = bytesOf(object);
  if (!bytes) return std::nullopt;
  std::string text;
  text.reserve(bytes->size() * 2);
  for (std::uint8_t byte : *bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

std::optional<platform::PropertyValue> HexadecimalDataFormatter::objectValueForString(
    std::optional<std::string_view> text) const {
  if (!text) return std::nullopt;
  std::u32string characters;
  for (std::size_t i = 0; i < text->size();) characters += platform::decodeUTF8(*text, i);
  platform::Data bytes;
  bytes.reserve(characters.size() / 2);
  const std::uint8_t lower = std::min(allowedByteRange.lower, allowedByteRange.upper);
  for (std::size_t i = 0; i + 1 < characters.size(); i += 2) {
    const int high = hexDigit(characters[i]);
    const int low = hexDigit(characters[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(std::clamp(static_cast<std::uint8_t>(high * 16 + low), lower, allowedByteRange.upper));
  }
  return platform::PropertyValue::from(bytes);
}

}  // namespace tarnovel
