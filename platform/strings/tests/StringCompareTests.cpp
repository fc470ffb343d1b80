#include "platform/strings/CharacterSet.h"
#include "platform/strings/StringCompare.h"
#include "platform/strings/Unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace tarnovel::platform;

namespace {

int sign(std::weak_ordering order) {
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

}  // namespace

TEST(CompareStrings, OptionsTable) {
  constexpr auto none = CompareOptions::none;
  constexpr auto ci = CompareOptions::caseInsensitive;
  constexpr auto di = CompareOptions::diacriticInsensitive;
  constexpr auto num = CompareOptions::numeric;
  struct Case {
    const char* a;
    const char* b;
    CompareOptions options;
    int expected;
  } cases[] = {
      {"a2", "a10", none, 1},  // byte-wise: '2' > '1'
      {"a2", "a10", num, -1},
      {"Fixture 2", "Fixture 10", num, -1},
      {"x007", "x7", num, 0},
      {"x0", "x", num, 1},
      {"v99999999999999999999999", "v100000000000000000000000", num, -1},  // beyond 64 bits
      {"a1b2", "a1b10", num, -1},
      {"2a", "10", num, -1},
      {"B", "a", none, -1},
      {"B", "a", ci, 1},
      {"ABC", "abc", ci, 0},
      {"Straße", "STRASSE", ci, 0},
      {"ÄÖÜ", "äöü", ci, 0},
      {"é", "e", none, 1},
      {"é", "e", di, 0},
      {"É", "e", di, -1},  // case still counts: "E" < "e"
      {"É", "e", ci | di, 0},
      {"e\u0301cole", "école", di, 0},  // decomposed and precomposed
      {"Øst", "ost", ci | di, 0},
      {"Æble", "aeble", ci | di, 0},
      {"Łódź", "lodz", ci | di, 0},
      {"abc", "abcd", ci, -1},
      {"", "", none, 0},
      {"", "a", num, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sign(compareStrings(c.a, c.b, c.options)), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(sign(compareStrings(c.b, c.a, c.options)), -c.expected) << c.b << " vs " << c.a;
  }
}

TEST(LocalizedStandardCompare, SortsNamesLikeAFileBrowserAndBreaksTies) {
  std::vector<std::string> names = {"fixture 10", "Fixture 2", "école 3", "Ecole 1", "fixture 1",
                                    "Fixture 02", "Fixture 2", "Zebra",   "apple"};
  std::sort(names.begin(), names.end(), LocalizedStandardLess{});
  EXPECT_EQ(names, (std::vector<std::string>{"apple", "Ecole 1", "école 3", "fixture 1", "Fixture 02",
                                             "Fixture 2", "Fixture 2", "fixture 10", "Zebra"}));
  // Only identical texts are equal; equivalent ones are ordered byte-wise.
  EXPECT_EQ(localizedStandardCompare("Bridge", "Bridge"), std::strong_ordering::equal);
  EXPECT_EQ(localizedStandardCompare("Bridge", "bridge"), std::strong_ordering::less);
  EXPECT_EQ(localizedStandardCompare("bridge", "Bridge"), std::strong_ordering::greater);
  EXPECT_EQ(localizedStandardCompare("e", "é"), std::strong_ordering::less);
}

TEST(Unicode, CaseConversionAndTrimming) {
  EXPECT_EQ(lowercased("ÀÉÎÕÜ ÇÑ ÆØÅ Abc Ÿ ĞŁ ΣΑ ЖЁ"), "àéîõü çñ æøå abc ÿ ğł σα жё");
  EXPECT_EQ(uppercased("àéîõü çñ æøå abc ÿ ğł σα жё"), "ÀÉÎÕÜ ÇÑ ÆØÅ ABC Ÿ ĞŁ ΣΑ ЖЁ");
  EXPECT_EQ(uppercased("straße"), "STRASSE");
  // Malformed bytes pass through unchanged and never stop the walk.
  EXPECT_EQ(lowercased("A\xFF\xC3"), "a\xFF\xC3");
  EXPECT_EQ(countCodePoints("a\xFF\xE2\x82"), 4u);

  EXPECT_EQ(trimmed(" \t\n\u00A0 Spot 1 \u2009\r\n"), "Spot 1");
  EXPECT_EQ(trimmed("  "), "");
  EXPECT_EQ(trimmed("--1-2--", CharacterSet::characters("-")), "1-2");
  EXPECT_EQ(trimmed("–x–", CharacterSet::characters("-–")), "x");
  EXPECT_EQ(trimmed("a\xA9", CharacterSet::whitespace()), "a\xA9");
}
