#include "platform/strings/Scanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarnovel::platform;

TEST(Scanner, IntegersDoublesAndHexTable) {
  struct Case {
    const char* text;
    char kind;  // i: scanInt, I: scanInteger, d: scanDouble, x: scanHexInt, X: scanHexLongLong
    std::optional<double> value;
    std::size_t location;  // after the scan
    bool overflow = false;
  } cases[] = {
      {"  42 rest", 'i', 42, 4},
      {"\n\t-17", 'i', -17, 5},
      {"+5", 'i', 5, 2},
      {"12-40", 'i', 12, 2},
      {"256", 'i', 256, 3},
      {"-", 'i', std::nullopt, 0},
      {" - 5", 'i', std::nullopt, 0},
      {"abc", 'i', std::nullopt, 0},
      {"", 'i', std::nullopt, 0},
      {"1.5", 'i', 1, 1},
      {"2147483647", 'i', 2147483647, 10},
      {"-2147483648", 'i', -2147483648.0, 11},
      {"2147483648x", 'i', 2147483647, 10, true},
      {"-99999999999", 'i', -2147483648.0, 12, true},
      {"9223372036854775807", 'I', 9223372036854775807.0, 19},
      {"-9223372036854775808", 'I', -9223372036854775808.0, 20},
      {"123456789012345678901234", 'I', 9223372036854775807.0, 24, true},
      {"1e3", 'd', 1000, 3},
      {" -2.5E-1x", 'd', -0.25, 8},
      {".5", 'd', 0.5, 2},
      {"7.", 'd', 7, 2},
      {"1e", 'd', 1, 1},
      {"1e+", 'd', 1, 1},
      {"-", 'd', std::nullopt, 0},
      {".", 'd', std::nullopt, 0},
      {"-.e3", 'd', std::nullopt, 0},
      {"nan", 'd', std::nullopt, 0},
      {"inf", 'd', std::nullopt, 0},
      {"1e999", 'd', std::numeric_limits<double>::infinity(), 5, true},
      {"1e-999", 'd', 0, 6},
      {"ff8000", 'x', 0xff8000, 6},
      {"0x1A", 'x', 0x1a, 4},
      {"0xg", 'x', 0, 1},
      {"g", 'x', std::nullopt, 0},
      {"1FFFFFFFF", 'x', 0xFFFFFFFF, 9, true},
      {"ffffffffffffffff", 'X', 18446744073709551615.0, 16},
  };
  for (const auto& c : cases) {
    Scanner scanner(c.text);
    std::optional<double> value;
    switch (c.kind) {
      case 'i':
        if (auto v = scanner.scanInt()) value = *v;
        break;
      case 'I':
        if (auto v = scanner.scanInteger()) value = static_cast<double>(*v);
        break;
      case 'd':
        value = scanner.scanDouble();
        break;
      case 'x':
        if (auto v = scanner.scanHexInt()) value = *v;
        break;
      case 'X':
        if (auto v = scanner.scanHexLongLong()) value = static_cast<double>(*v);
        break;
    }
    EXPECT_EQ(value, c.value) << c.kind << " " << c.text;
    EXPECT_EQ(scanner.scanLocation(), c.location) << c.kind << " " << c.text;
    EXPECT_EQ(scanner.lastScanOverflowed(), c.overflow) << c.kind << " " << c.text;
  }
  // Exact integers beyond a double's precision.
  Scanner big("-9223372036854775807 fffffffffffffffe");
  EXPECT_EQ(big.scanInteger(), -9223372036854775807LL);
  EXPECT_EQ(big.scanHexLongLong(), 0xfffffffffffffffeULL);
}

TEST(Scanner, SkippingAndFailedScansKeepTheLocation) {
  Scanner scanner(" \n 12 – 40\t");
  EXPECT_FALSE(scanner.isAtEnd());
  EXPECT_FALSE(scanner.scanString("-"));
  EXPECT_EQ(scanner.scanLocation(), 0u);  // the skipped white space is not consumed by a failure
  EXPECT_EQ(scanner.scanInt(), 12);
  EXPECT_EQ(scanner.scanCharacters(CharacterSet::characters("-–")), "–");
  EXPECT_EQ(scanner.scanInt(), 40);
  EXPECT_TRUE(scanner.isAtEnd());  // only skipped characters remain
  EXPECT_EQ(scanner.scanLocation(), 12u);
  EXPECT_FALSE(scanner.scanInt());
  EXPECT_EQ(scanner.scanLocation(), 12u);

  // Without skipping, white space is text.
  Scanner exact(" 5");
  exact.setCharactersToBeSkipped(CharacterSet());
  EXPECT_FALSE(exact.isAtEnd());
  EXPECT_FALSE(exact.scanInt());
  EXPECT_EQ(exact.scanCharacters(CharacterSet::whitespace()), " ");
  EXPECT_EQ(exact.scanInt(), 5);
  EXPECT_TRUE(exact.isAtEnd());

  // A set that overlaps the skipped characters never sees them.
  Scanner overlap("  x");
  EXPECT_FALSE(overlap.scanCharacters(CharacterSet::whitespace()));
  EXPECT_EQ(overlap.scanLocation(), 0u);
}

TEST(Scanner, TextScans) {
  Scanner scanner("numeric.12abc");
  scanner.setCharactersToBeSkipped(CharacterSet());
  EXPECT_FALSE(scanner.scanString("NUMERIC."));  // case-sensitive
  EXPECT_FALSE(scanner.scanString(""));
  EXPECT_EQ(scanner.scanUpToString("."), "numeric");
  EXPECT_FALSE(scanner.scanUpToString("."));  // nothing before the literal
  EXPECT_TRUE(scanner.scanString("."));
  EXPECT_EQ(scanner.scanUpToCharacters(CharacterSet::decimalDigits()), std::nullopt);
  EXPECT_EQ(scanner.scanInteger(), 12);
  EXPECT_EQ(scanner.scanUpToString("zzz"), "abc");  // up to the end
  EXPECT_TRUE(scanner.isAtEnd());
  EXPECT_FALSE(scanner.scanUpToString("zzz"));
  EXPECT_FALSE(scanner.scanUpToCharacters(CharacterSet::decimalDigits()));

  // Skipped characters before a text scan are not part of its result,
  // trailing ones are.
  Scanner words("  PrismWheel 1 ");
  EXPECT_EQ(words.scanUpToCharacters(CharacterSet::decimalDigits()), "PrismWheel ");
  EXPECT_EQ(words.scanInteger(), 1);
  EXPECT_EQ(words.scanCharacters(CharacterSet::decimalDigits().inverted()), std::nullopt);
  EXPECT_TRUE(words.isAtEnd());

  // Text scans step over whole UTF-8 characters.
  Scanner utf8("°C 12");
  EXPECT_EQ(utf8.scanCharacters(CharacterSet::characters("°C")), "°C");
  EXPECT_EQ(utf8.scanInt(), 12);

  // Moving the location back scans again; beyond the end it stops at the end.
  scanner.setScanLocation(8);
  EXPECT_EQ(scanner.scanInt(), 12);
  scanner.setScanLocation(100);
  EXPECT_EQ(scanner.scanLocation(), scanner.string().size());
}

TEST(Scanner, DecimalSeparator) {
  Scanner scanner("12,5 3.5");
  scanner.setDecimalSeparator(",");
  EXPECT_EQ(scanner.scanDouble(), 12.5);
  EXPECT_EQ(scanner.scanDouble(), 3.0);
  EXPECT_EQ(scanner.scanLocation(), 6u);
}
