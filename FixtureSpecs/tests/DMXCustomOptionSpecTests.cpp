#include "FixtureSpecs/DMXCustomOptionSpec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {
namespace dmx_custom_option_spec_tests {

constexpr const char* kThinSpacePercent = "\u2009%";

DMXCustomOptionSpec continuousOption(std::string name, DMXRange range = DMXRange::full()) {
  return DMXCustomOptionSpec(std::move(name), range, true, false, 0);
}

TEST(DMXCustomOptionSpecNames, RangesInNamesGiveBoundsStridesAndNames) {
  struct Case {
    const char* name;
    const char* primary;
    const char* rangeText;  // the part that holds the range
    double left, right;
    const char* suffix;
    int decimals;
    double normal, fine, coarse;
  };
  const Case cases[] = {
      {"Speed, 0% > 100%", "Speed", "0% > 100%", 0, 100, "%", 0, 0.1, 0.01, 0.5},
      {"-90° > 90°", "-90° > 90°", "-90° > 90°", -90, 90, "°", 0, 1.0 / 18, 1.0 / 180, 5.0 / 18},
      {"Zoom, 0 > 1.5", "Zoom", "0 > 1.5", 0, 1.5, "", 2, 1.0 / 15, 1.0 / 150, 1.0 / 3},
      {"Fan, 100 > 0", "Fan", "100 > 0", 100, 0, "", 0, 0.1, 0.01, 0.5},
      {"1,000 > 2,000", "1,000 > 2,000", "1,000 > 2,000", 1000, 2000, "", 0, 0.1, 0.01, 0.5},
      {"\u221220 > 20", "\u221220 > 20", "\u221220 > 20", -20, 20, "", 0, 0.025, 0.0025, 0.125},
      {"Shift, -18 > 18", "Shift", "-18 > 18", -18, 18, "", 1, 1.0 / 36, 0.1 / 36, 5.0 / 36},
      // Only the part after the last comma holds a range: the rest names it.
      {"Rotation, left, \u2212180° > 180°", "Rotation, left", "\u2212180° > 180°", -180, 180, "°", 0,
       1.0 / 36, 1.0 / 360, 5.0 / 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DMXCustomOptionSpec option = continuousOption(c.name);
    EXPECT_EQ(option.primaryName(), c.primary);
    EXPECT_EQ(option.secondaryName(), "");
    EXPECT_DOUBLE_EQ(option.normalStride(), c.normal);
    EXPECT_DOUBLE_EQ(option.fineStride(), c.fine);
    EXPECT_DOUBLE_EQ(option.coarseStride(), c.coarse);

    std::optional<DMXCustomOptionSpec::ExtractValuesResult> result =
        DMXCustomOptionSpec::extractValues(c.rangeText);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->leftBound, c.left);
    EXPECT_EQ(result->rightBound, c.right);
    EXPECT_EQ(result->suffix, c.suffix);
    EXPECT_EQ(result->decimalPlaces, c.decimals);
  }
}

TEST(DMXCustomOptionSpecNames, NamesWithoutAUsableRangeKeepTheirTwoParts) {
  struct Case {
    const char* name;
    const char* primary;
    const char* secondary;
  };
  const Case cases[] = {
      {"Speed, slow > fast", "Speed", "slow > fast"},
      {"Angle, 0 > 360°", "Angle", "0 > 360°"},        // units differ
      {"Speed, 10 > 10", "Speed", "10 > 10"},          // equal bounds
      {"Level, 0 % > 100 %", "Level", "0 % > 100 %"},  // a space before the unit
      {"Level", "Level", "Level"},
      {", 1 > 2", ", 1 > 2", ", 1 > 2"},  // the first part may not be empty
      {"Dim,\n0 > 1", "Dim,\n0 > 1", "Dim,\n0 > 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DMXCustomOptionSpec option = continuousOption(c.name);
    EXPECT_EQ(option.primaryName(), c.primary);
    EXPECT_EQ(option.secondaryName(), c.secondary);
    // Percentages, as the capability does not ask for DMX values.
    EXPECT_EQ(option.normalStride(), 0);
    EXPECT_EQ(option.displayValueFormatter()(0.5), std::string("50") + kThinSpacePercent);
  }
}

TEST(DMXCustomOptionSpecNames, ExtractionRefusesEverythingButTheWholeGrammar) {
  for (const char* text : {"", "10", "10 > ", " > 10", "10 >20", "10  > 20", "10 > 20 ", "a10 > 20",
                           "10 > 20x3", "1.2.3 > 4", "- > 5", "5 > 1e3", "10mm > 20cm"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(DMXCustomOptionSpec::extractValues(text));
  }
  // Letters of any script make a unit.
  std::optional<DMXCustomOptionSpec::ExtractValuesResult> micro =
      DMXCustomOptionSpec::extractValues("0µs > 10µs");
  ASSERT_TRUE(micro);
  EXPECT_EQ(micro->suffix, "µs");
  // A span too small to give steps announces nothing.
  EXPECT_FALSE(DMXCustomOptionSpec::extractValues(
      "0 > 0.00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "00000000000001"));
}

TEST(DMXCustomOptionSpecNames, TheFirstPartOfTheNamePatternIsGreedy) {
  std::optional<DMXCustomOptionSpec::NameParts> parts = DMXCustomOptionSpec::matchNamePattern("A, B, 1 > 2");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->primary, "A, B");
  EXPECT_EQ(parts->secondary, "1 > 2");
  // The last ", " leaves no range behind it; an earlier one does.
  parts = DMXCustomOptionSpec::matchNamePattern("A, 1 > 2, x");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->primary, "A");
  EXPECT_EQ(parts->secondary, "1 > 2, x");
  EXPECT_FALSE(DMXCustomOptionSpec::matchNamePattern("A, > 2"));
  EXPECT_FALSE(DMXCustomOptionSpec::matchNamePattern("A, 1 >"));
  // A long damaged name is matched without trouble.
  EXPECT_FALSE(DMXCustomOptionSpec::matchNamePattern(std::string(200000, ',')));
}

TEST(DMXCustomOptionSpecRanges, DisplayShowsTheValueWithItsUnitAndTypographicMinus) {
  DMXCustomOptionSpec speed = continuousOption("Speed, 0% > 100%");
  EXPECT_EQ(speed.displayValueFormatter()(0.5), "50%");
  DMXCustomOptionSpec angle = continuousOption("-90° > 90°");
  EXPECT_EQ(angle.displayValueFormatter()(0.25), "\u221245°");
  EXPECT_EQ(angle.displayValueFormatter()(0.75), "+45°");
  DMXCustomOptionSpec rotation = continuousOption("Rotation, -180 > 180");
  EXPECT_EQ(rotation.displayValueFormatter()(0.5), "+0");
  DMXCustomOptionSpec zoom = continuousOption("Zoom, 0 > 1.5");
  EXPECT_EQ(zoom.displayValueFormatter()(0.5), "0.75");
  // One decimal and a negative bound: "%+.1f".
  DMXCustomOptionSpec small = continuousOption("Shift, -18 > 18");
  EXPECT_EQ(small.displayValueFormatter()(0), "\u221218.0");
}

TEST(DMXCustomOptionSpecRanges, TypedNumbersMapBackThroughRisingAndFallingRanges) {
  struct Case {
    const char* name;
    const char* typed;
    double expected;
  };
  const Case cases[] = {
      {"Speed, 0% > 100%", "25", 0.25},    {"Speed, 0% > 100%", "250", 1},  {"Speed, 0% > 100%", "-3", 0},
      {"Speed, 0% > 100%", "2.5e1", 0.25}, {"Speed, 0% > 100%", "25%", -1},  // the unit is not accepted
      {"Speed, 0% > 100%", " 25", -1},                                       // no leading white space
      {"Speed, 0% > 100%", "", -1},        {"Speed, 0% > 100%", "nan", -1}, {"Speed, 0% > 100%", "inf", 1},
      {"Fan, 100 > 0", "100", 0},          {"Fan, 100 > 0", "0", 1},        {"Fan, 100 > 0", "75", 0.25},
      {"Fan, 100 > 0", "500", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.typed);
    EXPECT_DOUBLE_EQ(continuousOption(c.name).userInputTranslation()(c.typed), c.expected);
  }
}

TEST(DMXCustomOptionSpecDMXValues, FullRangeShowsTheCoarseByteOfSixteenBits) {
  DMXCustomOptionSpec option("Mode", DMXRange::full(), false, true, 0);
  EXPECT_EQ(option.primaryName(), "Mode");
  EXPECT_EQ(option.secondaryName(), "");
  EXPECT_DOUBLE_EQ(option.normalStride(), 1.0 / 256);
  EXPECT_DOUBLE_EQ(option.fineStride(), 1.0 / 256);
  EXPECT_DOUBLE_EQ(option.coarseStride(), 10.0 / 256);
  EXPECT_EQ(option.displayValueFormatter()(1), "255");
  EXPECT_EQ(option.displayValueFormatter()(0.999), "255");
  EXPECT_EQ(option.displayValueFormatter()(0.5), "127");
  EXPECT_EQ(option.displayValueFormatter()(7), "255");
  EXPECT_EQ(option.displayValueFormatter()(std::nan("")), "0");
}

TEST(DMXCustomOptionSpecDMXValues, PartialRangesShowAndReadTheirOwnValues) {
  DMXCustomOptionSpec option("Macro", DMXRange{10, 19}, false, true, 0);
  EXPECT_DOUBLE_EQ(option.normalStride(), 0.1);
  EXPECT_DOUBLE_EQ(option.coarseStride(), 1);
  EXPECT_EQ(option.displayValueFormatter()(0.5), "14");
  EXPECT_EQ(DMXCustomOptionSpec("Macro", DMXRange{10, 20}, false, true, 0).displayValueFormatter()(0.5),
            "15");
  const ZQCustomOptionSpec::UserInputTranslation& translate = option.userInputTranslation();
  EXPECT_DOUBLE_EQ(translate("25"), 1);
  EXPECT_DOUBLE_EQ(translate("5"), 0);
  EXPECT_DOUBLE_EQ(translate("+13"), 1.0 / 3);
  EXPECT_DOUBLE_EQ(translate("99999999999999999999999"), 1);
  EXPECT_DOUBLE_EQ(translate("a"), -1);
  EXPECT_DOUBLE_EQ(translate("12.5"), -1);
  EXPECT_DOUBLE_EQ(translate("-"), -1);

  // A single value reads as 0; a reversed range holds none to read or step.
  EXPECT_DOUBLE_EQ(DMXCustomOptionSpec("One", DMXRange{7, 7}, false, true, 0).userInputTranslation()("7"), 0);
  DMXCustomOptionSpec reversed("Odd", DMXRange{20, 10}, false, true, 0);
  EXPECT_TRUE(std::isinf(reversed.normalStride()));
  EXPECT_EQ(reversed.displayValueFormatter()(0.5), "20");
  EXPECT_DOUBLE_EQ(reversed.userInputTranslation()("15"), -1);
}

TEST(DMXCustomOptionSpecPercentages, KeypadEntryAndWholePercentages) {
  DMXCustomOptionSpec option("Dimmer curve", DMXRange{0, 99}, false, false, 0);
  EXPECT_EQ(option.primaryName(), "Dimmer curve");
  EXPECT_EQ(option.normalStride(), 0);
  EXPECT_EQ(option.coarseStride(), 0);
  EXPECT_EQ(option.displayValueFormatter()(0.5), std::string("50") + kThinSpacePercent);
  EXPECT_EQ(option.displayValueFormatter()(0.004), std::string("0") + kThinSpacePercent);
  struct Case {
    const char* typed;
    double expected;
  };
  const Case cases[] = {{"7", 0.7},    {"100", 1},    {"2100", 1}, {"1234", 0.34}, {"45", 0.45},
                        {"345", 0.45}, {"-5", -0.05}, {"", -1},    {"50%", -1},    {"ab", -1},
                        {"x", -1},     {"é", -1},     {"aé", -1},  {"9é", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_DOUBLE_EQ(option.userInputTranslation()(c.typed), c.expected);
  }
}

}  // namespace dmx_custom_option_spec_tests
}  // namespace tarnovel
