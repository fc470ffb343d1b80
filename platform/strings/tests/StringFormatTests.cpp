#include "platform/strings/StringFormat.h"

#include "platform/core/UTF8.h"
#include "platform/log/Log.h"
#include "tests/support/AllocationMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace tarnovel::platform;

TEST(FormatString, Conversions) {
  struct Case {
    const char* format;
    std::vector<FormatArgument> arguments;
    const char* expected;
  };
  std::string name = "Spot 1";
  const Case cases[] = {
      {"%@ has %d beams", {name, 3}, "Spot 1 has 3 beams"},
      {"100%% %s", {"done"}, "100% done"},
      {"%@ %@ %@ %@", {"é", -7, 42u, 0.1}, "é -7 42 0.1"},
      {"%i|%5d|%-5d|%05d|%+d|% d|%.3d|%.0d", {7, 42, 42, -42, 5, 5, 7, 0}, "7|   42|42   |-0042|+5| 5|007|"},
      {"%ld %lld %zd %qd",
       {std::numeric_limits<long>::min(), 1LL << 40, std::size_t{9}, -1},
       "-9223372036854775808 1099511627776 9 -1"},
      // Integers are not truncated; negative numbers wrap by the length modifier.
      {"%d %u %lu",
       {5'000'000'000LL, 4'000'000'000u, 18'446'744'073'709'551'615ull},
       "5000000000 4000000000 18446744073709551615"},
      {"%x %X %#x %08x %o %#o %hhx %hx %x %lx",
       {255, 255, 255, 255, 8, 8, -1, -1, -1, -1},
       "ff FF 0xff 000000ff 10 010 ff ffff ffffffff ffffffffffffffff"},
      {"[%s category=%lx, index=%lx]",
       {"Order", 0x30000 & 0xFFFF0000, 0x12 & 0xFF},
       "[Order category=30000, index=12]"},
      {"%f %.2f %.0f %8.3f %-8.1f| %+.1f %e %g %g %G",
       {1.5, 2.675, 2.5, 3.14159, 2.0, 0.25, 1000.0, 0.0001, 1e20, 1e-5},
       "1.500000 2.67 2    3.142 2.0     | +0.2 1.000000e+03 0.0001 1e+20 1E-05"},
      {"%.1f %.*f %0*.*f %02.0f:%0*.*f",
       {5, 2, 1.005, 6, 2, 3.14159, 1.0, 4, 1, 15.5},
       "5.0 1.00 003.14 01:15.5"},
      {"%+.*f%s", {1, 12.34, "°"}, "+12.3°"},
      {"%#.3g %#g %#.0e %#.0f", {1.0, 0.0001, 5.0, 3.0}, "1.00 0.000100000 5.e+00 3."},
      {"%f %f %5.1f",
       {std::numeric_limits<double>::infinity(), std::nan(""), -std::numeric_limits<double>::infinity()},
       "inf nan  -inf"},
      {"%C%C%.0f", {0xD7, 0x2009, 2.0}, "×\u20092"},
      {"%c%c", {'O', 'K'}, "OK"},
      {"%5s|%-4@|%.2s|%.1@", {"ab", "ü", "éèê", "日本"}, "   ab|ü   |éè|日"},
      // Positional arguments reorder, and may use an argument twice.
      {"%2$@ before %1$@, %2$@ again", {"first", "second"}, "second before first, second again"},
      {"%1$d%%, %2$.1f", {50, 0.25}, "50%, 0.2"},
      {"%1$*2$d|", {7, 4}, "   7|"},
      {"unused %@", {"a", "b"}, "unused a"},
      {"no conversions", {}, "no conversions"},
  };
  for (const auto& c : cases) {
    LogCapture capture;
    EXPECT_EQ(formatString(c.format, c.arguments), c.expected) << c.format;
    EXPECT_TRUE(capture.records().empty()) << c.format;
  }
  // The largest precision allowed, on every path that sizes a buffer by it.
  EXPECT_EQ(formatString("%#.256g", {1.0}), "1." + std::string(255, '0'));
  EXPECT_EQ(formatString("%.256f", {1e308}).size(), 309u + 1 + 256);
  EXPECT_EQ(formatString("%256d", {1}).size(), 256u);
}

TEST(FormatString, BadFormatsCopyTheConversionAndLogOnce) {
  struct Case {
    const char* format;
    std::vector<FormatArgument> arguments;
    const char* expected;
  };
  const Case cases[] = {
      {"%@ and %@", {"one"}, "one and %@"},
      {"%3$@ %1$@", {"a", "b"}, "%3$@ a"},
      {"%0$@", {"a"}, "%0$@"},
      {"%d items", {"seven"}, "%d items"},
      {"%s", {7}, "%s"},
      {"%d %c", {1.5, 2.5}, "%d %c"},
      {"%.*f", {"x", 1.0}, "%.*f"},
      {"%n %k %", {1, 2}, "%n %k %"},
      {"%99999d|%.99999f", {1, 2.0}, "%99999d|%.99999f"},
      {"%257@|%.257f", {"a", 2.0}, "%257@|%.257f"},
      {"%1$4096@", {"a"}, "%1$4096@"},
      {"%ll", {1}, "%ll"},
  };
  for (const auto& c : cases) {
    LogCapture capture;
    EXPECT_EQ(formatString(c.format, c.arguments), c.expected) << c.format;
    auto records = capture.records();
    ASSERT_EQ(records.size(), 1u) << c.format;
    EXPECT_TRUE(records[0].message.starts_with("*** ERROR: Bad format")) << records[0].message;
    EXPECT_EQ(records[0].level, LogLevel::error);
  }
}

// A strings-table text can repeat a padded conversion, or one long argument,
// many times over: the result stays within a few times what went in.
TEST(FormatString, ResultsStayInProportionToTheFormatAndArguments) {
  std::string padded;
  for (int i = 0; i < 100000; ++i) padded += "%1$256@";  // 700 KB asking for 25.6 MB
  std::string longArgument(1 << 20, 'a');
  longArgument += "\u00e9";  // a cut must not split the last character
  std::string repeated;
  for (int i = 0; i < 1000; ++i) repeated += "%1$@";  // 4 KB asking for 1 GB
  struct Case {
    const char* name;
    std::string format;
    std::string argument;
  };
  const Case cases[] = {
      {"padded conversions", padded, "x"},
      {"one long argument repeated", repeated, longArgument},
  };
  for (const auto& c : cases) {
    LogCapture capture;
    tarnovel::test::PeakAllocation peak;
    const std::string result = formatString(c.format, {c.argument});
    const std::size_t limit = 64 * 1024 + 4 * (c.format.size() + c.argument.size());
    EXPECT_LE(result.size(), limit) << c.name;
    EXPECT_GT(result.size(), limit - 4) << c.name;
    EXPECT_TRUE(isValidUTF8(result)) << c.name;
    if (tarnovel::test::allocationsAreMetered()) {
      EXPECT_LT(peak.bytes(), 4 * limit) << c.name;
    }
    EXPECT_TRUE(capture.contains("a result longer than")) << c.name;
  }
  // Within the limit, an argument may be used more than once.
  EXPECT_EQ(formatString("%1$@, %1$@ and %1$@", {longArgument}).size(), 3 * longArgument.size() + 7);
}
