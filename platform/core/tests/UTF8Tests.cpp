#include "platform/core/UTF8.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarnovel::platform;

namespace {

std::vector<char32_t> decodeAll(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) out.push_back(decodeUTF8(text, i));
  return out;
}

}  // namespace

TEST(UTF8, DecodingReadsEveryLengthAndMalformedBytesOneByOne) {
  EXPECT_EQ(decodeAll("a\xC3\xA9\xE2\x80\x94\xF0\x9F\x8E\x9B"),
            (std::vector<char32_t>{'a', 0xE9, 0x2014, 0x1F39B}));
  const std::pair<const char*, std::vector<char32_t>> malformed[] = {
      {"\xFF", {kReplacementCharacter}},
      {"\xC0\xAF", {kReplacementCharacter, kReplacementCharacter}},  // overlong "/"
      {"\xED\xA0\x80", {kReplacementCharacter, kReplacementCharacter, kReplacementCharacter}},  // surrogate
      {"\xF4\x90\x80\x80x",
       {kReplacementCharacter, kReplacementCharacter, kReplacementCharacter, kReplacementCharacter,
        'x'}},                                                       // beyond U+10FFFF
      {"\xE2\x82", {kReplacementCharacter, kReplacementCharacter}},  // cut short
      {"\xC3(", {kReplacementCharacter, '('}},
  };
  for (const auto& [text, expected] : malformed) {
    EXPECT_EQ(decodeAll(text), expected) << text;
    EXPECT_FALSE(isValidUTF8(text)) << text;
  }
}

TEST(UTF8, AppendingWritesScalarsAndReplacesTheRest) {
  std::string out;
  EXPECT_TRUE(appendUTF8(out, 'a'));
  EXPECT_TRUE(appendUTF8(out, 0xE9));
  EXPECT_TRUE(appendUTF8(out, 0x2014));
  EXPECT_TRUE(appendUTF8(out, 0x10FFFF));
  EXPECT_EQ(out, "a\xC3\xA9\xE2\x80\x94\xF4\x8F\xBF\xBF");
  out.clear();
  EXPECT_FALSE(appendUTF8(out, 0xD800));
  EXPECT_FALSE(appendUTF8(out, 0x110000));
  EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(UTF8, ChecksTellWellFormedAndASCIIText) {
  EXPECT_TRUE(isValidUTF8(""));
  EXPECT_TRUE(isValidUTF8(std::string("nul \0 inside", 12)));
  EXPECT_TRUE(isValidUTF8("Grüße \xEF\xBF\xBD"));  // a real U+FFFD is well-formed
  EXPECT_TRUE(isASCII("plain text"));
  EXPECT_FALSE(isASCII("Grüße"));
}
