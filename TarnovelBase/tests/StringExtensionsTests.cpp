#include "TarnovelBase/StringExtensions.h"

#include "platform/strings/LocalizedStrings.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace tarnovel;
using platform::CharacterSet;

TEST(StringExtensions, CamelCaseToSnakeCase) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"fixtureID", "fixture_id"},
      {"DMXValue", "dmx_value"},
      {"beamIndex", "beam_index"},
      {"URL", "url"},
      {"already_snake", "already_snake"},
      {"value2Max", "value2max"},
      {"ÜberWert", "über_wert"},
      {"a", "a"},
      {"ABc", "a_bc"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(camelCaseToSnakeCase(in), out) << in;
  // Malformed bytes pass through unchanged.
  EXPECT_EQ(camelCaseToSnakeCase("a\xff"
                                 "B"),
            "a\xff"
            "b");
}

TEST(StringExtensions, FuzzyMatch) {
  EXPECT_TRUE(fuzzyMatchWithString("Moving Head", "mvhd"));
  EXPECT_FALSE(fuzzyMatchWithString("Moving Head", "hm"));
  EXPECT_TRUE(fuzzyMatchWithString("Moving Head", ""));
  EXPECT_TRUE(fuzzyMatchWithString("Crème brûlée", "CREMEBRULEE"));
  EXPECT_TRUE(fuzzyMatchWithString("cafe", "café"));
  EXPECT_FALSE(fuzzyMatchWithString("", "a"));
  // Each character is found after the previous match, not again at it.
  EXPECT_FALSE(fuzzyMatchWithString("ab", "aa"));
  EXPECT_TRUE(fuzzyMatchWithString("aba", "aa"));
}

TEST(StringExtensions, LeadingCounter) {
  EXPECT_EQ(findRangeOfLeadingCounter("12  Red"), (LeadingCounterRanges{{0, 2}, {2, 2}, {4, 3}}));
  EXPECT_EQ(findRangeOfLeadingCounter("12Red"), std::nullopt);
  EXPECT_EQ(findRangeOfLeadingCounter("12"), (LeadingCounterRanges{{0, 2}, {2, 0}, {2, 0}}));
  EXPECT_EQ(findRangeOfLeadingCounter("-1.5e2 x"), (LeadingCounterRanges{{0, 6}, {6, 1}, {7, 1}}));
  EXPECT_EQ(findRangeOfLeadingCounter(" 12 Red"), std::nullopt);
  EXPECT_EQ(findRangeOfLeadingCounter("Red 12"), std::nullopt);
  EXPECT_EQ(findRangeOfLeadingCounter(""), std::nullopt);
  EXPECT_EQ(findRangeOfLeadingCounter("12\tRed"), (LeadingCounterRanges{{0, 2}, {2, 1}, {3, 3}}));

  EXPECT_EQ(findLeadingCounter("012 Intro"), (LeadingCounter{"012", " Intro"}));
  EXPECT_EQ(findLeadingCounter("3.5"), (LeadingCounter{"3.5", ""}));
  EXPECT_EQ(findLeadingCounter("12Intro"), std::nullopt);
}

TEST(StringExtensions, TrailingNumber) {
  EXPECT_EQ(findTrailingNumber("Par 12"), (TrailingNumber{12, TextRange{0, 4}}));
  EXPECT_EQ(findTrailingNumber("123"), (TrailingNumber{123, TextRange{0, 0}}));
  EXPECT_EQ(findTrailingNumber("Par"), (TrailingNumber{0, std::nullopt}));
  EXPECT_EQ(findTrailingNumber(""), (TrailingNumber{0, std::nullopt}));
  EXPECT_EQ(findTrailingNumber("Red9"), (TrailingNumber{9, TextRange{0, 3}}));
  EXPECT_EQ(findTrailingNumber("Red 007"), (TrailingNumber{7, TextRange{0, 4}}));
  EXPECT_EQ(findTrailingNumber("Cue 99999999999999999999999"),
            (TrailingNumber{std::numeric_limits<std::int64_t>::max(), TextRange{0, 4}}));
}

TEST(StringExtensions, FirstLetterCase) {
  EXPECT_EQ(stringWithUppercaseBeginning("light"), "Light");
  EXPECT_EQ(stringWithUppercaseBeginning("Light"), "Light");
  EXPECT_EQ(stringWithUppercaseBeginning(""), "");
  EXPECT_EQ(stringWithUppercaseBeginning("élan vital"), "Élan vital");
  EXPECT_EQ(stringWithLowercaseBeginning("DMX Value"), "dMX Value");
  EXPECT_EQ(stringWithLowercaseBeginning("1st"), "1st");
}

TEST(StringExtensions, Ellipsis) {
  EXPECT_EQ(stringByAppendingEllipsis("Open"), "Open" + platform::localizedString("EllipsisSuffix"));
  EXPECT_EQ(stringByAppendingEllipsis("Open"), "Open…");
}

TEST(StringExtensions, RemovingCharacters) {
  EXPECT_EQ(singleLineString("first\n second"), "firstsecond");
  EXPECT_EQ(singleLineString("\nline"), "\nline");
  EXPECT_EQ(singleLineString("no breaks"), "no breaks");
  EXPECT_EQ(singleLineString(""), "");
  EXPECT_EQ(singleLineString("a\r\nb\u2028c"), "abc");
  // Line breaks only after a single piece leave the text unchanged, as breaks only before it do.
  EXPECT_EQ(singleLineString("a\n\n"), "a\n\n");
  EXPECT_EQ(singleLineString("a\nb\n"), "ab");
  // Pieces lose the white space at their start, not at their end.
  EXPECT_EQ(singleLineString("a \n  b"), "a b");
  const CharacterSet commas = CharacterSet::characters(",;");
  EXPECT_EQ(stringByRemovingCharactersInSet("1,2;3", commas), "123");
  EXPECT_EQ(stringByRemovingCharactersInSet(",,a", commas), ",,a");
  EXPECT_EQ(stringByRemovingCharactersInSet("a,,", commas), "a");
  EXPECT_EQ(stringByRemovingCharactersInSet(",,,", commas), "");
  EXPECT_EQ(stringByRemovingCharactersInSet("   ", commas), "");
}

TEST(StringExtensions, ReplaceOccurrences) {
  std::string text = "a-b-c";
  EXPECT_EQ(replaceOccurrences(text, "-", "--"), 2u);
  EXPECT_EQ(text, "a--b--c");
  EXPECT_EQ(replaceOccurrences(text, "---", "x"), 0u);
  EXPECT_EQ(replaceOccurrences(text, "", "x"), 0u);
  EXPECT_EQ(text, "a--b--c");
  text = "aaa";
  EXPECT_EQ(replaceOccurrences(text, "aa", "b"), 1u);
  EXPECT_EQ(text, "ba");
  text = "Fixture A, fixture B";
  EXPECT_EQ(replaceOccurrences(text, "Fixture", "Light"), 1u);
  EXPECT_EQ(text, "Light A, fixture B");
  text = "%N and %N";
  EXPECT_EQ(replaceOccurrencesWithFormat(text, "%N", "#%d", {7}), 2u);
  EXPECT_EQ(text, "#7 and #7");
}

TEST(StringExtensions, UniqueNamesCountOnFromATrailingNumber) {
  const std::vector<std::tuple<std::string, std::vector<std::string>, std::string>> cases{
      {"Light", {}, "Light"},
      {"Light", {"light"}, "Light 2"},  // case is ignored
      {"Light", {"Light", "Light 2"}, "Light 3"},
      {"Light 2", {"Light 2", "Light 3"}, "Light 4"},
      {"Light3", {"Light3"}, "Light4"},
      {"Light 0", {"Light 0"}, "Light 0 2"},
      {"Cue 007", {"Cue 007"}, "Cue 7"},
      {"12", {"12"}, "13"},
  };
  for (const auto& [name, names, expected] : cases)
    EXPECT_EQ(uniqueNameAmongNames(name, names), expected) << name;
}
