#include "TarnovelBase/ZQAngleFormatter.h"
#include "TarnovelBase/ZQDurationFormatter.h"
#include "TarnovelBase/ZQLengthFormatter.h"

#include "platform/defaults/Defaults.h"
#include "platform/log/Log.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>

using namespace tarnovel;
namespace fs = std::filesystem;

namespace {

using tarnovel::test::kNaN;

// The formatters read settings: they get a private settings folder for the
// whole test program, and each test forgets what it stored.
class DurationFormatterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home() = fs::temp_directory_path() / ("tarnovel-formatters-" + std::to_string(::getpid()));
    fs::create_directories(home());
    ::setenv("TARNOVEL_HOME", home().c_str(), 1);
  }
  static void TearDownTestSuite() {
    platform::Defaults::standard().removeObjectForKey(kDurationFractionDigitsDefaultsKey);
    platform::Defaults::standard().synchronize();
    std::error_code ignored;
    fs::remove_all(home(), ignored);
  }
  void TearDown() override {
    platform::Defaults::standard().removeObjectForKey(kDurationFractionDigitsDefaultsKey);
  }

  static fs::path& home() {
    static fs::path path;
    return path;
  }
};

}  // namespace

TEST(ZQAngleFormatter, PrintsAngles) {
  ZQAngleFormatter formatter;
  formatter.decimalSeparator = ".";
  EXPECT_EQ(formatter.stringFromAngle(12.34), "12\u00B0");
  EXPECT_EQ(formatter.stringFromAngle(-5), "\u22125\u00B0");

  formatter.fractionDigits = 1;
  formatter.prependsSignToPositiveAngles = true;
  EXPECT_EQ(formatter.stringFromAngle(12.34), "+12.3\u00B0");
  EXPECT_EQ(formatter.stringFromAngle(-5), "\u22125.0\u00B0");
  EXPECT_EQ(formatter.stringFromAngle(0), "0.0\u00B0");  // zero has no sign
  EXPECT_EQ(formatter.stringFromAngle(kNaN), "\u2013");

  formatter.decimalSeparator = ",";
  EXPECT_EQ(formatter.stringFromAngle(12.34), "+12,3\u00B0");

  formatter.decimalSeparator = ".";
  formatter.fractionDigits = 0;
  formatter.useRadianValues = true;
  EXPECT_EQ(formatter.stringFromAngle(std::numbers::pi / 2), "+90\u00B0");
  formatter.prependsSignToPositiveAngles = false;
  EXPECT_EQ(formatter.stringFromAngle(-std::numbers::pi), "\u2212180\u00B0");
}

TEST(ZQAngleFormatter, ReadsAngles) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"12.5", 12.5},
      {"  12.5\u00B0", 12.5},
      {"12.5\u00B0 and more", 12.5},  // anything after the number is ignored
      {"-5", -5.0},
      {"\u22125.0\u00B0", -5.0},  // our own text of a negative angle reads back
      {".5", 0.5},
      {"abc", std::nullopt},
      {"\u00B012", std::nullopt},
      {"", std::nullopt},
      {"1e999", std::nullopt},  // infinite angles are refused
  };
  ZQAngleFormatter formatter;
  formatter.decimalSeparator = ".";
  for (const Case& c : cases) EXPECT_EQ(formatter.getAngleFromString(c.text), c.expected) << c.text;
  EXPECT_EQ(formatter.getAngleFromString(std::nullopt), std::nullopt);

  formatter.acceptsEmptyStringAsZero = true;
  EXPECT_EQ(formatter.getAngleFromString(""), 0.0);
  EXPECT_EQ(formatter.getAngleFromString(std::nullopt), 0.0);
  EXPECT_EQ(formatter.getAngleFromString("x"), std::nullopt);

  formatter.decimalSeparator = ",";
  EXPECT_EQ(formatter.getAngleFromString("12,5\u00B0"), 12.5);
  EXPECT_EQ(formatter.getAngleFromString("12.5"), 12.0);  // the point ends the number
}

TEST(ZQAngleFormatter, LimitsApplyToTypedDegrees) {
  ZQAngleFormatter formatter;
  formatter.decimalSeparator = ".";
  formatter.useRadianValues = true;
  formatter.minAngle = -180;
  formatter.maxAngle = 180;
  std::optional<double> quarter = formatter.getAngleFromString("90");
  ASSERT_TRUE(quarter);
  EXPECT_DOUBLE_EQ(*quarter, std::numbers::pi / 2);
  EXPECT_TRUE(formatter.getAngleFromString("180"));
  EXPECT_TRUE(formatter.getAngleFromString("-180"));
  EXPECT_EQ(formatter.getAngleFromString("180.5"), std::nullopt);
  EXPECT_EQ(formatter.getAngleFromString("-181"), std::nullopt);
  // Reading back what was printed gives the same radians.
  formatter.fractionDigits = 3;
  std::optional<double> back = formatter.getAngleFromString(formatter.stringFromAngle(-1.0));
  ASSERT_TRUE(back);
  EXPECT_NEAR(*back, -1.0, 1e-4);
}

TEST(ZQAngleFormatter, ObjectValuesAreNumbers) {
  ZQAngleFormatter formatter;
  formatter.decimalSeparator = ".";
  EXPECT_EQ(formatter.stringForObjectValue(platform::PropertyValue(45)), "45\u00B0");
  EXPECT_EQ(formatter.stringForObjectValue(platform::PropertyValue(45.4)), "45\u00B0");
  EXPECT_EQ(formatter.stringForObjectValue(platform::PropertyValue("45")), std::nullopt);
  EXPECT_EQ(formatter.objectValueForString("45"), platform::PropertyValue(45.0));
  EXPECT_EQ(formatter.objectValueForString("x"), std::nullopt);
}

TEST_F(DurationFormatterTest, PrintsDurations) {
  ZQDurationFormatter formatter;
  formatter.decimalSeparator = ".";
  EXPECT_EQ(formatter.stringFromDuration(5), "5.0s");
  EXPECT_EQ(formatter.stringFromDuration(0.25), "0.2s");  // one decimal, rounded as printf does
  EXPECT_EQ(formatter.stringFromDuration(-2), "-2.0s");
  formatter.showsSecondsSuffix = false;
  EXPECT_EQ(formatter.stringFromDuration(5), "5.0");
  formatter.showsSecondsSuffix = true;

  formatter.showsMinutes = true;
  formatter.fractionDigits = 1;
  EXPECT_EQ(formatter.stringFromDuration(5), "00:05.0s");
  EXPECT_EQ(formatter.stringFromDuration(75.5), "01:15.5s");
  EXPECT_EQ(formatter.stringFromDuration(6000), "100:00.0s");
  // Seconds that round up to a full minute carry into the minutes.
  EXPECT_EQ(formatter.stringFromDuration(59.97), "01:00.0s");
  EXPECT_EQ(formatter.stringFromDuration(119.99), "02:00.0s");

  formatter.decimalSeparator = ",";
  EXPECT_EQ(formatter.stringFromDuration(75.5), "01:15,5s");

  formatter.showsNegativeValuesAsEmpty = true;
  EXPECT_EQ(formatter.stringFromDuration(-1), "");
  EXPECT_EQ(formatter.stringFromDuration(0), "00:00,0s");
}

TEST_F(DurationFormatterTest, FractionDigitsComeFromTheSettingWhenNotSet) {
  ZQDurationFormatter formatter;
  formatter.decimalSeparator = ".";
  formatter.showsMinutes = true;
  EXPECT_EQ(formatter.stringFromDuration(75.5), "01:15.5s");  // the registered default is 1

  auto& defaults = platform::Defaults::standard();
  defaults.setInteger(kDurationFractionDigitsDefaultsKey, 3);
  EXPECT_EQ(formatter.stringFromDuration(75.5), "01:15.500s");

  // A setting outside 1 ... 3 (an edited settings file) is held at the nearest bound and logged.
  platform::LogCapture log;
  defaults.setInteger(kDurationFractionDigitsDefaultsKey, 1000000000);
  EXPECT_EQ(formatter.stringFromDuration(75.5), "01:15.500s");
  EXPECT_TRUE(log.contains("DurationFractionDigits"));
  defaults.setInteger(kDurationFractionDigitsDefaultsKey, -7);
  EXPECT_EQ(formatter.stringFromDuration(75.5), "01:15.5s");

  // A formatter's own digits win over the setting.
  formatter.fractionDigits = 2;
  EXPECT_EQ(formatter.stringFromDuration(75.5), "01:15.50s");
}

TEST_F(DurationFormatterTest, ReadsDurations) {
  ZQDurationFormatter formatter;
  formatter.decimalSeparator = ".";
  EXPECT_EQ(formatter.getDurationFromString("90"), 90.0);
  EXPECT_EQ(formatter.getDurationFromString("2.5s"), 2.5);
  EXPECT_EQ(formatter.getDurationFromString("1:30"), 1.0);  // without minutes the colon ends the number
  EXPECT_EQ(formatter.getDurationFromString("s"), std::nullopt);
  EXPECT_EQ(formatter.getDurationFromString(""), std::nullopt);
  EXPECT_EQ(formatter.getDurationFromString(std::nullopt), std::nullopt);
  EXPECT_EQ(formatter.getDurationFromString("1e999"), std::nullopt);

  formatter.showsMinutes = true;
  EXPECT_EQ(formatter.getDurationFromString("1:30"), 90.0);
  EXPECT_EQ(formatter.getDurationFromString("90"), 90.0);
  EXPECT_EQ(formatter.getDurationFromString("01:15.5s"), 75.5);
  EXPECT_EQ(formatter.getDurationFromString("2:"), 120.0);
  EXPECT_EQ(formatter.getDurationFromString(":30"), 30.0);
  EXPECT_EQ(formatter.getDurationFromString("1e999:0"), std::nullopt);
  formatter.maxDuration = 60;
  formatter.minDuration = 0;
  EXPECT_EQ(formatter.getDurationFromString("1:30"), std::nullopt);
  EXPECT_EQ(formatter.getDurationFromString("0:59"), 59.0);
  EXPECT_EQ(formatter.getDurationFromString("-1"), std::nullopt);

  formatter.decimalSeparator = ",";
  EXPECT_EQ(formatter.getDurationFromString("0:07,5"), 7.5);

  formatter.showsNegativeValuesAsEmpty = true;
  EXPECT_EQ(formatter.getDurationFromString(""), -1.0);
  EXPECT_EQ(formatter.getDurationFromString("  "), -1.0);
  EXPECT_EQ(formatter.getDurationFromString(std::nullopt), -1.0);
  EXPECT_EQ(formatter.getDurationFromString("x"), std::nullopt);
}

TEST_F(DurationFormatterTest, ObjectValuesAreNumbers) {
  ZQDurationFormatter formatter;
  formatter.decimalSeparator = ".";
  EXPECT_EQ(formatter.stringForObjectValue(platform::PropertyValue(3)), "3.0s");
  EXPECT_EQ(formatter.stringForObjectValue(platform::PropertyValue(true)), std::nullopt);
  EXPECT_EQ(formatter.objectValueForString("3"), platform::PropertyValue(3.0));
}

TEST(ZQLengthFormatter, PrintsAndReadsCounts) {
  ZQLengthFormatter formatter;
  EXPECT_EQ(formatter.stringFromLength(0), "");
  EXPECT_EQ(formatter.stringFromLength(-3), "");
  EXPECT_EQ(formatter.stringFromLength(12), "12");
  EXPECT_EQ(formatter.stringFromLength(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");

  struct Case {
    std::optional<std::string_view> text;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {std::nullopt, -1},
      {"", -1},
      {"12", 12},
      {" 12 \n", 12},
      {"0", std::nullopt},  // below the default minLength of 1
      {"-1", std::nullopt},
      {"12x", std::nullopt},
      {"1.5", std::nullopt},
      {"x", std::nullopt},
      {" ", std::nullopt},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"99999999999999999999", std::nullopt},  // too large for 64 bits: refused, not clamped
  };
  for (const Case& c : cases)
    EXPECT_EQ(formatter.getLengthFromString(c.text), c.expected) << (c.text ? *c.text : "(no text)");

  formatter.minLength = 0;
  formatter.maxLength = 10;
  EXPECT_EQ(formatter.getLengthFromString("0"), 0);
  EXPECT_EQ(formatter.getLengthFromString("10"), 10);
  EXPECT_EQ(formatter.getLengthFromString("11"), std::nullopt);

  EXPECT_EQ(formatter.stringForObjectValue(platform::PropertyValue(3.7)), "3");
  EXPECT_EQ(formatter.stringForObjectValue(platform::PropertyValue(kNaN)), std::nullopt);
  EXPECT_EQ(formatter.objectValueForString("7"), platform::PropertyValue(7));
}
