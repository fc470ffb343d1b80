#include "platform/strings/Unicode.h"

namespace tarnovel::platform {

namespace {

// Base letters of U+0100 ... U+017F, one per code point; the two-letter
// ligatures (U+0132/3 "ij", U+0152/3 "oe") are handled before this table.
constexpr std::string_view kLatinExtendedABase =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTt"
    "UuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(kLatinExtendedABase.size() == 0x80);

bool isCombiningMark(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// Appends the base letters of a Latin letter with a diacritic, keeping its
// case; returns false for anything else.
bool appendBaseLetters(std::u32string& out, char32_t c) {
  auto put = [&](std::u32string_view letters) {
    out += letters;
    return true;
  };
  if (c >= 0xC0 && c <= 0xFF) {
    switch (c) {
      case 0xC6:
        return put(U"AE");
      case 0xE6:
        return put(U"ae");
      case 0xD0:
        return put(U"D");
      case 0xF0:
        return put(U"d");
      case 0xD7:
      case 0xF7:
        return false;  // multiplication and division signs
      case 0xDE:
        return put(U"TH");
      case 0xFE:
        return put(U"th");
      case 0xDF:
        return put(U"ss");
      case 0xD8:
        return put(U"O");
      case 0xF8:
        return put(U"o");
      case 0xDD:
        return put(U"Y");
      case 0xFD:
      case 0xFF:
        return put(U"y");
      default:
        break;
    }
    bool lower = c >= 0xE0;
    char32_t upper = lower ? c - 0x20 : c;
    char32_t base = upper <= 0xC5   ? U'A'
                    : upper == 0xC7 ? U'C'
                    : upper <= 0xCB ? U'E'
                    : upper <= 0xCF ? U'I'
                    : upper == 0xD1 ? U'N'
                    : upper <= 0xD6 ? U'O'
                                    : U'U';
    out += lower ? base + 0x20 : base;
    return true;
  }
  if (c >= 0x100 && c <= 0x17F) {
    switch (c) {
      case 0x132:
        return put(U"IJ");
      case 0x133:
        return put(U"ij");
      case 0x152:
        return put(U"OE");
      case 0x153:
        return put(U"oe");
      default:
        break;
    }
    out += static_cast<char32_t>(kLatinExtendedABase[c - 0x100]);
    return true;
  }
  if (c == 0x1E9E) return put(U"SS");
  return false;
}

}  // namespace

std::size_t countCodePoints(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) decodeUTF8(text, i);
  return count;
}

char32_t lowercaseCodePoint(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130) return U'i';
    if (c == 0x178) return 0xFF;
    bool evenUpper = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (evenUpper && c % 2 == 0) return c + 1;
    if (oddUpper && c % 2 == 1) return c + 1;
    return c;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 0x3F;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c == 0x1E9E) return 0xDF;
  return c;
}

char32_t uppercaseCodePoint(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c == 0xB5) return 0x39C;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x131) return U'I';
    if (c == 0x17F) return U'S';
    bool evenUpper = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (evenUpper && c % 2 == 1 && c != 0x131) return c - 1;
    if (oddUpper && c % 2 == 0) return c - 1;
    return c;
  }
  if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return c - 0x20;
  if (c == 0x3C2) return 0x3A3;  // final sigma
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

std::string lowercased(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      char c = text[i++];
      out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
      continue;
    }
    std::size_t start = i;
    char32_t c = decodeUTF8(text, i);
    if (c == kReplacementCharacter && i == start + 1)
      out += text[start];  // keep malformed bytes as they are
    else
      appendUTF8(out, lowercaseCodePoint(c));
  }
  return out;
}

std::string uppercased(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      char c = text[i++];
      out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
      continue;
    }
    std::size_t start = i;
    char32_t c = decodeUTF8(text, i);
    if (c == kReplacementCharacter && i == start + 1)
      out += text[start];
    else if (c == 0xDF)
      out += "SS";
    else
      appendUTF8(out, uppercaseCodePoint(c));
  }
  return out;
}

void appendFolded(std::u32string& out, char32_t c, bool foldCase, bool foldDiacritics) {
  if (foldDiacritics) {
    if (isCombiningMark(c)) return;
    std::size_t start = out.size();
    if (appendBaseLetters(out, c)) {
      if (foldCase)
        for (std::size_t i = start; i < out.size(); ++i) out[i] = lowercaseCodePoint(out[i]);
      return;
    }
  }
  if (foldCase) {
    if (c == 0xDF || c == 0x1E9E) {
      out += U"ss";
      return;
    }
    c = lowercaseCodePoint(c);
  }
  out += c;
}

}  // namespace tarnovel::platform
