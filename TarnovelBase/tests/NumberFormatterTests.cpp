#include "TarnovelBase/DurationTextFormatter.h"
#include "TarnovelBase/NumberFormatter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnovel {
namespace {

NumberFormatter percent() {
  NumberFormatter formatter;
  formatter.style = NumberFormatter::Style::percent;
  formatter.maximumFractionDigits = 0;
  formatter.minimum = 0.0;
  formatter.maximum = 1.0;
  formatter.decimalSeparator = ".";
  return formatter;
}

TEST(NumberFormatterTests, ShowsNumbersInTheirStyle) {
  NumberFormatter decimal;
  decimal.decimalSeparator = ",";
  decimal.minimumFractionDigits = 1;
  decimal.maximumFractionDigits = 2;
  decimal.positiveSuffix = " K";
  decimal.negativeSuffix = " K";
  struct Row {
    double value;
    const char* text;
  };
  for (const auto& [value, text] :
       {Row{3200, "3200,0 K"}, Row{0.125, "0,12 K"}, Row{-1.5, "-1,5 K"}, Row{-0.001, "0,0 K"}})
    EXPECT_EQ(decimal.stringFromNumber(value), text) << value;

  const NumberFormatter p = percent();
  EXPECT_EQ(p.stringFromNumber(0.255), "26%");
  EXPECT_EQ(p.stringFromNumber(0.245), "24%");
  EXPECT_EQ(*p.stringForObjectValue(platform::PropertyValue(1)), "100%");

  NumberFormatter padded;
  padded.minimumIntegerDigits = 3;
  padded.allowsFloats = false;
  padded.usesGroupingSeparator = true;
  EXPECT_EQ(padded.stringFromNumber(7.6), "008");
  EXPECT_EQ(padded.stringFromNumber(1234567), "1,234,567");

  NumberFormatter multiplied;
  multiplied.multiplier = 255.0;
  multiplied.maximumFractionDigits = 0;
  EXPECT_EQ(multiplied.stringFromNumber(0.5), "128");
}

TEST(NumberFormatterTests, ReadsTextsLenientlyAboutAffixesAndStrictlyAboutNumbers) {
  const NumberFormatter p = percent();
  struct Row {
    const char* text;
    std::optional<double> value;
  };
  for (const auto& [text, value] :
       {Row{"40", 0.4}, Row{"40%", 0.4}, Row{" 40 % ", 0.4}, Row{"100", 1.0}, Row{"140%", std::nullopt},
        Row{"-5", std::nullopt}, Row{"4o", std::nullopt}, Row{"", std::nullopt}, Row{"1.2.3", std::nullopt},
        Row{"1e999", std::nullopt}, Row{"12.5", 0.125}})
    EXPECT_EQ(p.numberFromString(text), value) << text;

  // An empty text is a missing value, not an error.
  EXPECT_EQ(p.objectValueForString(""), platform::PropertyValue());
  EXPECT_EQ(p.objectValueForString("abc"), std::nullopt);

  NumberFormatter whole;
  whole.allowsFloats = false;
  EXPECT_EQ(whole.objectValueForString("12"), platform::PropertyValue(std::int64_t{12}));
  EXPECT_EQ(whole.objectValueForString("12.5"), std::nullopt);
}

TEST(NumberFormatterTests, PartialTextsMayOnlyGrowIntoNumbers) {
  const NumberFormatter p = percent();
  for (const char* fine : {"", "-", "4", "40", "40.", "40.5", "40%", "40 %"})
    EXPECT_TRUE(p.isPartialStringValid(fine).valid) << fine;
  for (const char* wrong : {"a", "4x", "4..", "1.2.3"})
    EXPECT_FALSE(p.isPartialStringValid(wrong).valid) << wrong;
}

TEST(NumberFormatterTests, RichTextIsThePlainTextInTheDefaultLook) {
  const NumberFormatter p = percent();
  TextAttributes look;
  look.bold = true;
  auto rich = p.richTextForObjectValue(platform::PropertyValue(0.5), look);
  ASSERT_TRUE(rich);
  ASSERT_EQ(rich->runs.size(), 1u);
  EXPECT_EQ(rich->runs[0].text, "50%");
  EXPECT_TRUE(rich->runs[0].attributes.bold);
  EXPECT_EQ(rich->plainText(), "50%");
}

TEST(DurationTextFormatterTests, DurationsReadAsWords) {
  const DurationTextFormatter words;
  struct Row {
    double seconds;
    std::optional<std::string> text;
  };
  for (const auto& [seconds, text] :
       {Row{5, "5 seconds"}, Row{1, "1 second"}, Row{0, "0 seconds"}, Row{90, "1 minute, 30 seconds"},
        Row{3600, "1 hour"}, Row{7322, "2 hours, 2 minutes, 2 seconds"}, Row{-1, std::nullopt},
        Row{std::nan(""), std::nullopt}})
    EXPECT_EQ(words.stringFromDuration(seconds), text) << seconds;
  // Fractions go with the locale's separator.
  if (localeDecimalSeparator() == ".") {
    EXPECT_EQ(words.stringFromDuration(0.5), "0.5 seconds");
  }
  EXPECT_EQ(words.objectValueForString("5 seconds"), std::nullopt);
}

}  // namespace
}  // namespace tarnovel
