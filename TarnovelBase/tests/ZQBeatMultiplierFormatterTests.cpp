#include "TarnovelBase/BaseFunctions.h"
#include "TarnovelBase/ZQBeatMultiplierFormatter.h"

#include <gtest/gtest.h>

using namespace tarnovel;

TEST(ZQBeatMultiplierFormatter, PrintsMultipliers) {
  ZQBeatMultiplierFormatter formatter;
  EXPECT_EQ(formatter.stringFromBeatMultiplier(24), "\u00D7\u20091");
  EXPECT_EQ(formatter.stringFromBeatMultiplier(48), "\u00D7\u20092");
  EXPECT_EQ(formatter.stringFromBeatMultiplier(288), "\u00D7\u200912");
  EXPECT_EQ(formatter.stringFromBeatMultiplier(12), "\u00F7\u20092");
  EXPECT_EQ(formatter.stringFromBeatMultiplier(2), "\u00F7\u200912");
  EXPECT_EQ(formatter.stringFromBeatMultiplier(0), std::nullopt);
  // Values that are not multipliers still print, by integer division.
  EXPECT_EQ(formatter.stringFromBeatMultiplier(5), "\u00F7\u20094");
  EXPECT_EQ(formatter.stringFromBeatMultiplier(1), "\u00F7\u200924");
  EXPECT_EQ(formatter.stringFromBeatMultiplier(50), "\u00D7\u20092");

  EXPECT_EQ(formatter.stringForObjectValue(platform::PropertyValue(72)), "\u00D7\u20093");
  EXPECT_EQ(formatter.stringForObjectValue(platform::PropertyValue(0)), std::nullopt);
  EXPECT_EQ(formatter.stringForObjectValue(platform::PropertyValue(-24)), std::nullopt);
  EXPECT_EQ(formatter.stringForObjectValue(platform::PropertyValue("48")), std::nullopt);
}

TEST(ZQBeatMultiplierFormatter, ReadsOnlyTheTextsOfValidMultipliers) {
  ZQBeatMultiplierFormatter formatter;
  for (std::uint64_t multiplier : kValidBeatMultipliers) {
    std::optional<std::string> text = formatter.stringFromBeatMultiplier(multiplier);
    ASSERT_TRUE(text);
    EXPECT_EQ(formatter.getBeatMultiplierFromString(*text), multiplier) << *text;
  }
  for (const char* text :
       {"\u00F72", "\u00D72", "\u00D7 2", "2", "", "\u00D7\u200913", "\u00F7\u20094 ", "\u00D7\u20092x"})
    EXPECT_EQ(formatter.getBeatMultiplierFromString(text), std::nullopt) << text;
  EXPECT_EQ(formatter.getBeatMultiplierFromString(std::nullopt), std::nullopt);
  EXPECT_EQ(formatter.objectValueForString("\u00D7\u20092"), platform::PropertyValue(48));
}
