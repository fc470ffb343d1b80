#include "platform/strings/CharacterSet.h"

#include "platform/strings/Unicode.h"

#include <algorithm>

namespace tarnovel::platform {

namespace {

bool isSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

bool isNewline(char32_t c) {
  return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

}  // namespace

CharacterSet CharacterSet::whitespace() {
  CharacterSet set;
  set.classes_ = kWhitespace;
  return set;
}

CharacterSet CharacterSet::newlines() {
  CharacterSet set;
  set.classes_ = kNewlines;
  return set;
}

CharacterSet CharacterSet::whitespaceAndNewlines() {
  CharacterSet set;
  set.classes_ = kWhitespace | kNewlines;
  return set;
}

CharacterSet CharacterSet::decimalDigits() {
  CharacterSet set;
  set.classes_ = kDigits;
  return set;
}

CharacterSet CharacterSet::characters(std::string_view members) {
  CharacterSet set;
  for (std::size_t i = 0; i < members.size();) set.members_.push_back(decodeUTF8(members, i));
  std::sort(set.members_.begin(), set.members_.end());
  set.members_.erase(std::unique(set.members_.begin(), set.members_.end()), set.members_.end());
  return set;
}

CharacterSet CharacterSet::inverted() const {
  CharacterSet set = *this;
  set.inverted_ = !inverted_;
  return set;
}

bool CharacterSet::contains(char32_t c) const {
  bool found = ((classes_ & kWhitespace) && isSpace(c)) || ((classes_ & kNewlines) && isNewline(c)) ||
               ((classes_ & kDigits) && c >= U'0' && c <= U'9') ||
               std::binary_search(members_.begin(), members_.end(), c);
  return found != inverted_;
}

std::string_view trimmed(std::string_view text, const CharacterSet& set) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = start;
    if (!set.contains(decodeUTF8(text, next))) break;
    start = next;
  }
  std::size_t end = text.size();
  while (end > start) {
    // Step back to the first byte of the last code point.
    std::size_t begin = end - 1;
    while (begin > start && end - begin < 4 && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80)
      --begin;
    std::size_t next = begin;
    char32_t c = decodeUTF8(text, next);
    if (next != end) {  // not one well-formed code point: take the last byte alone
      begin = end - 1;
      next = begin;
      c = decodeUTF8(text, next);
    }
    if (!set.contains(c)) break;
    end = begin;
  }
  return text.substr(start, end - start);
}

}  // namespace tarnovel::platform
