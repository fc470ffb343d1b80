#include "platform/strings/NumberFormatting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

using namespace tarnovel::platform;

TEST(DecimalString, RoundingAndDigitsTable) {
  struct Case {
    double value;
    int minDigits, maxDigits;
    RoundingMode rounding;
    const char* expected;
  } cases[] = {
      {2.5, 0, 0, RoundingMode::halfEven, "2"},
      {3.5, 0, 0, RoundingMode::halfEven, "4"},
      {2.5, 0, 0, RoundingMode::halfUp, "3"},
      {-2.5, 0, 0, RoundingMode::halfUp, "-3"},
      {0.125, 2, 2, RoundingMode::halfEven, "0.12"},
      {0.125, 2, 2, RoundingMode::halfUp, "0.13"},
      {0.15, 1, 1, RoundingMode::halfEven, "0.2"},  // the decimal tie, not the binary value below it
      {2.675, 2, 2, RoundingMode::halfEven, "2.68"},
      {0.1251, 2, 2, RoundingMode::halfEven, "0.13"},
      {9.995, 2, 2, RoundingMode::halfUp, "10.00"},
      {99.96, 0, 1, RoundingMode::halfEven, "100"},
      {1.5, 0, 1, RoundingMode::halfEven, "1.5"},
      {2.0, 0, 1, RoundingMode::halfEven, "2"},
      {2.0, 1, 1, RoundingMode::halfEven, "2.0"},
      {1.25, 1, 3, RoundingMode::halfEven, "1.25"},
      {0.0006, 3, 3, RoundingMode::halfEven, "0.001"},
      {0.0004, 0, 3, RoundingMode::halfEven, "0"},
      {-0.4, 0, 0, RoundingMode::halfEven, "0"},
      {-0.0, 1, 1, RoundingMode::halfEven, "0.0"},
      {1e21, 0, 0, RoundingMode::halfEven, "1000000000000000000000"},
      {1234567.891, 2, 2, RoundingMode::halfEven, "1234567.89"},
  };
  for (const auto& c : cases) {
    DecimalStyle style;
    style.minimumFractionDigits = c.minDigits;
    style.maximumFractionDigits = c.maxDigits;
    style.rounding = c.rounding;
    EXPECT_EQ(decimalString(c.value, style), c.expected)
        << c.value << " " << c.minDigits << "-" << c.maxDigits;
  }
}

TEST(DecimalString, SeparatorsSignsAndSpecialValues) {
  DecimalStyle style;
  style.maximumFractionDigits = 1;
  style.usesGrouping = true;
  style.decimalSeparator = ",";
  style.groupingSeparator = ".";
  style.minusSign = "\u2212";
  EXPECT_EQ(decimalString(-1234567.25, style), "\u22121.234.567,2");
  EXPECT_EQ(decimalString(999, style), "999");
  EXPECT_EQ(decimalString(-std::numeric_limits<double>::infinity(), style), "\u2212∞");
  EXPECT_EQ(decimalString(std::nan(""), style), "NaN");
  EXPECT_EQ(decimalString(3.14159, 3), "3.142");
  EXPECT_EQ(decimalString(12345, 0), "12345");  // no grouping by default
}

TEST(FormatDate, PatternsInTheLocalTimeZone) {
  const char* saved = std::getenv("TZ");
  std::string previous = saved ? saved : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // 2024-03-05 07:08:09.123 UTC
  Date date = Date::fromUnixTime(1709622489.123);
  EXPECT_EQ(formatDate(date, "HH:mm:ss.SSS"), "07:08:09.123");
  EXPECT_EQ(formatDate(date, "yyyy-MM-dd HH:mm:ss.SSS"), "2024-03-05 07:08:09.123");
  EXPECT_EQ(formatDate(Date::fromUnixTime(1709622489.9999), "ss.SSS 'at' H''"), "09.999 at 7'");
  EXPECT_EQ(formatDate(Date{-0.5}, "yyyy-MM-dd HH:mm:ss.SSS"), "2000-12-31 23:59:59.500");
  ::setenv("TZ", "CET-1", 1);
  ::tzset();
  EXPECT_EQ(formatDate(date, "HH:mm"), "08:08");
  if (saved)
    ::setenv("TZ", previous.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

TEST(DoubleDescription, ShortestRoundTripWithAFractionPart) {
  struct Case {
    double value;
    const char* text;
  };
  const double infinity = std::numeric_limits<double>::infinity();
  for (const Case& c :
       {Case{3200, "3200.0"}, Case{0.5, "0.5"}, Case{-2.25, "-2.25"}, Case{0.1, "0.1"},
        Case{3200.0000001, "3200.0000001"}, Case{0, "0.0"}, Case{-0.0, "-0.0"}, Case{0.0001, "0.0001"},
        Case{0.00001, "1e-05"}, Case{1.5e-7, "1.5e-07"}, Case{1e15, "1000000000000000.0"},
        Case{1e16, "1e+16"}, Case{1.5e300, "1.5e+300"}, Case{1.0 / 3, "0.3333333333333333"},
        Case{infinity, "inf"}, Case{-infinity, "-inf"}, Case{std::nan(""), "nan"}})
    EXPECT_EQ(doubleDescription(c.value), c.text) << c.text;
}
