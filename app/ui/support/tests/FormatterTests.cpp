#include "BeamLayouts/ZQBeamLayout.h"
#include "BeamLayouts/ZQBeamsConfiguration.h"
#include "TarnovelBase/BeamIndexSet.h"
#include "app/ui/support/BeamIndexesFormatter.h"
#include "app/ui/support/ChannelFormatter.h"
#include "app/ui/support/DynamicNumberFormatter.h"
#include "app/ui/support/HexadecimalDataFormatter.h"
#include "app/ui/support/LabelAndValueText.h"
#include "app/ui/support/MIDINoteFormatter.h"
#include "app/ui/support/NumberFormatterFactories.h"
#include "app/ui/support/PercentageFormatter.h"
#include "app/ui/support/ZQMotionValueFormatter.h"
#include "app/ui/support/ZQRepeatCountFormatter.h"
#include "app/ui/support/tests/support/TestProfiles.h"
#include "platform/core/Data.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"
#include "platform/strings/Unicode.h"
#include "tests/ui/UiTest.h"

#include <QtWidgets/QLabel>

#include <cmath>
#include <numbers>

namespace tarnovel {
namespace {

using platform::localizedString;
using platform::PropertyValue;

class FormatterTests : public test::UiTest {};

std::string thin(std::string_view number, std::string_view unit) {
  return std::string(number) + "\u2009" + localizedString(unit);
}

// What labelAndValueText shows for a label key and a value.
std::string tag(std::string_view labelKey, std::string_view value) {
  return platform::uppercased(localizedString(labelKey)) + "\u2003" + std::string(value);
}

TEST_F(FormatterTests, LabelAndValueTextDropsTheEmptyPartsAndGivesEachPartItsLook) {
  const RichText both = labelAndValueText("Rainbow", "0.50 r/s");
  ASSERT_EQ(both.runs.size(), 2u);
  EXPECT_EQ(both.runs[0].text, "RAINBOW\u2003");
  EXPECT_EQ(both.runs[0].attributes.fontSize, 10);
  EXPECT_TRUE(both.runs[0].attributes.bold);
  EXPECT_EQ(both.runs[1].text, "0.50 r/s");
  EXPECT_TRUE(both.runs[1].attributes.monospacedDigits);
  EXPECT_FALSE(both.runs[1].attributes.bold);
  for (const auto& run : both.runs) EXPECT_EQ(run.attributes.alignment, TextAttributes::Alignment::right);

  EXPECT_EQ(labelAndValueText("", "12").plainText(), "12");
  EXPECT_EQ(labelAndValueText(std::nullopt, "12").runs.size(), 1u);
  EXPECT_EQ(labelAndValueText("Shake", "").plainText(), "SHAKE\u2003");
  EXPECT_TRUE(labelAndValueText("", "").empty());
  EXPECT_TRUE(labelAndValueText(std::nullopt, std::nullopt).empty());
  // Capitals as the language writes them.
  EXPECT_EQ(labelAndValueText("Straße", "1").plainText(), "STRASSE\u20031");

  // As Qt rich text: a label shows it with the two looks, right-aligned.
  const QString html = qtRichText(labelAndValueText("Gobo <1>", "5 %"));
  EXPECT_TRUE(html.contains("align=\"right\"")) << html.toStdString();
  EXPECT_TRUE(html.contains("font-weight:bold;")) << html.toStdString();
  EXPECT_TRUE(html.contains("GOBO &lt;1&gt;")) << html.toStdString();
  QLabel label;
  label.setText(html);
  EXPECT_EQ(label.textFormat(), Qt::AutoText);
  EXPECT_TRUE(Qt::mightBeRichText(label.text()));
}

TEST_F(FormatterTests, MotionValuesShowDirectionStopAndUnitByMode) {
  struct Case {
    std::int64_t mode;
    double x;
    std::string expected;
  };
  const Case cases[] = {
      {1, 0.5, tag("ColorName-RainbowCW", thin("0.50", "Unit-r/s"))},
      // Zero is clockwise at 0.00, never stopped.
      {1, 0, tag("ColorName-RainbowCW", thin("0.00", "Unit-r/s"))},
      {1, -0.25, tag("ColorName-RainbowCCW", thin("0.25", "Unit-r/s"))},
      {2, -0.25, tag("ColorName-RainbowCW", thin("-0.25", "Unit-r/s"))},
      {3, 0.125, tag("ColorName-RainbowCCW", thin("0.12", "Unit-r/s"))},
      {4, 0, tag("GoboName-gobowheelrot", localizedString("GoboRotation-Stopped"))},
      {4, -2, tag("GoboName-gobowheelrotccw", thin("2.00", "Unit-r/s"))},
      {5, -1.5, tag("GoboRotation-CCWRotation-Abbrev", thin("1.5", "Unit-r/s"))},
      {5, 0, tag("GoboRotation-CWRotation-Abbrev", localizedString("GoboRotation-Stopped"))},
      {5, 0.75, tag("GoboRotation-CWRotation-Abbrev", thin("0.8", "Unit-r/s"))},
      {6, 0, tag("GoboRotation-Bounce", thin("0.0", "Unit-r/s"))},
      {7, 45.4, tag("GoboRotation-Indexing", "45\u00b0")},
      {7, -90, tag("GoboRotation-Indexing", "-90\u00b0")},
      {8, 3.25, tag("GoboShake-Shake", thin("3.2", "Unit-Hz"))},
      {9, 0, tag("InfinitePan-CWRotation-Abbrev", localizedString("InfinitePan-Stopped"))},
      {9, -0.5, tag("InfinitePan-CCWRotation-Abbrev", thin("0.50", "Unit-r/s"))},
      {10, 1, tag("InfiniteTilt-CWRotation-Abbrev", thin("1.00", "Unit-r/s"))},
      {10, 0, tag("InfiniteTilt-CWRotation-Abbrev", localizedString("InfiniteTilt-Stopped"))},
      {11, -3, tag("PrismRotation-CCWRotation-Abbrev", thin("3.0", "Unit-r/s"))},
      {11, 0, tag("PrismRotation-CWRotation-Abbrev", localizedString("PrismRotation-Stopped"))},
      {12, 2, tag("PrismRotation-Bounce", thin("2.0", "Unit-r/s"))},
      {13, 180, tag("PrismRotation-Indexing", "180\u00b0")},
      {0, 1, ""},
      {14, 1, ""},
  };
  for (const auto& c : cases) {
    ZQMotionValueFormatter formatter(c.mode);
    auto rich = formatter.richTextForObjectValue(PropertyValue(c.x), {});
    ASSERT_TRUE(rich) << c.mode;
    EXPECT_EQ(rich->plainText(), c.expected) << "mode " << c.mode << " x " << c.x;
    EXPECT_EQ(formatter.stringForObjectValue(PropertyValue(c.x)), c.expected);
  }
  // Integers are numbers too; other values are not.
  EXPECT_EQ(ZQMotionValueFormatter(7).stringForObjectValue(PropertyValue(30)),
            tag("GoboRotation-Indexing", "30°"));
  EXPECT_FALSE(ZQMotionValueFormatter(5).richTextForObjectValue(PropertyValue("1.5"), {}));
  EXPECT_FALSE(ZQMotionValueFormatter(5).richTextForObjectValue(PropertyValue(), {}));
  EXPECT_FALSE(ZQMotionValueFormatter(5).objectValueForString("1.5"));
}

TEST_F(FormatterTests, RepeatCountsBothWays) {
  const ZQRepeatCountFormatter formatter;
  const std::string infinite = localizedString("RepeatCount-Infinite");
  EXPECT_EQ(formatter.stringForObjectValue(PropertyValue(3)), "3");
  EXPECT_EQ(formatter.stringForObjectValue(PropertyValue(2.7)), "2");
  EXPECT_EQ(formatter.stringForObjectValue(PropertyValue(0)), infinite);
  EXPECT_EQ(formatter.stringForObjectValue(PropertyValue()), infinite);
  EXPECT_EQ(formatter.stringForObjectValue(PropertyValue("")), infinite);
  EXPECT_FALSE(formatter.stringForObjectValue(PropertyValue("3")));
  EXPECT_FALSE(formatter.stringForObjectValue(PropertyValue(true)));

  struct Case {
    std::optional<std::string> text;
    std::optional<std::int64_t> count;
  };
  const Case cases[] = {
      {"12", 12},
      {" 12 ", 12},
      {"0", 0},
      {infinite, 0},
      {" " + infinite + " ", 0},
      {"12x", {}},
      {"x", {}},
      {"", {}},
      {infinite + "1", {}},
      {std::nullopt, {}},
      // After a number the infinite text is read from where the number ended.
      {"-2", -2},
      {"1" + infinite, 0},
  };
  for (const auto& c : cases) {
    auto value = formatter.objectValueForString(c.text);
    ASSERT_EQ(value.has_value(), c.count.has_value()) << c.text.value_or("(none)");
    if (c.count) {
      EXPECT_EQ(*value, PropertyValue(*c.count)) << *c.text;
    }
  }
}

TEST_F(FormatterTests, BeamSelectionsOfABuiltInPixelBarAreNamedByTheirRules) {
  auto profile = test::readBuiltInProfile(BuiltInFixtureProfiles::kPixelBar);
  ASSERT_TRUE(profile);
  auto pixelBar = profile->beamsConfiguration();
  ASSERT_EQ(pixelBar->numberOfBeams(), 8);
  // The same eight pixels with a ring of four strobes around them.
  BeamsConfiguration withRing = pixelBar->wrappedConfiguration();
  withRing.additionalBeamsRegions.push_back({"Strobe Ring", 4});
  auto ringed = std::make_shared<const ZQBeamsConfiguration>(withRing);

  auto set = [](std::initializer_list<std::uint64_t> indexes) {
    return PropertyValue(platform::IndexSet(indexes));
  };
  auto range = [](std::uint64_t first, std::uint64_t count) {
    return PropertyValue(platform::IndexSet(platform::IndexRange{first, count}));
  };
  auto text = [](std::string_view key, std::initializer_list<platform::FormatArgument> arguments) {
    return platform::formatString(localizedString(key), arguments);
  };
  struct Case {
    std::shared_ptr<const ZQBeamsConfiguration> configuration;
    bool unique;
    PropertyValue selection;
    std::string expected;
  };
  const Case cases[] = {
      {pixelBar, false, PropertyValue(), localizedString("BeamIndexesDisplay-AllBeams")},
      {pixelBar, false, PropertyValue("0, 1"), localizedString("BeamIndexesDisplay-AllBeams")},
      {pixelBar, false, set({}), localizedString("BeamIndexesDisplay-NoBeams")},
      {pixelBar, false, set({2}), text("BeamIndexesDisplay-OneBeam", {3})},
      {pixelBar, false, set({0, 1, 2}), text("BeamIndexesDisplay-BeamsRange", {1, 3})},
      {pixelBar, false, set({0, 2}), text("BeamIndexesDisplay-SomeBeams", {2})},
      {pixelBar, true, set({0, 1, 3, 4, 5, 7}),
       text("BeamIndexesDisplay-ArbitraryBeams", {"1, 2, 4\u20136, 8"})},
      // Every beam of a fixture without extra regions is a plain range.
      {pixelBar, false, range(0, 8), text("BeamIndexesDisplay-BeamsRange", {1, 8})},
      // With a ring the pixels are the main beams, the ring is its region.
      {ringed, false, range(0, 8), localizedString("BeamIndexesDisplay-MainBeams")},
      {ringed, false, range(8, 4), "Strobe Ring"},
      {ringed, false, range(0, 12), text("BeamIndexesDisplay-BeamsRange", {1, 12})},
      {nullptr, false, range(0, 8), text("BeamIndexesDisplay-BeamsRange", {1, 8})},
      // A BeamIndexSet reads as well.
      {pixelBar, false, PropertyValue(platform::AnyValue(BeamIndexSet{4})),
       text("BeamIndexesDisplay-OneBeam", {5})},
  };
  for (const auto& c : cases) {
    BeamIndexesFormatter formatter;
    formatter.beamsConfiguration = c.configuration;
    formatter.wantsUniqueNames = c.unique;
    EXPECT_EQ(formatter.stringForObjectValue(c.selection), c.expected) << c.selection.description();
  }
  // A single main beam is named as one.
  auto single = std::make_shared<const ZQBeamsConfiguration>(BeamsConfiguration(
      ZQBeamLayout::singleBeamLayoutWithBeamShape(ZQBeamShape::round)->wrappedBeamLayout(), {{"Aura", 1}}));
  ASSERT_EQ(single->numberOfMainBeams(), 1);
  BeamIndexesFormatter formatter;
  formatter.beamsConfiguration = single;
  EXPECT_EQ(formatter.stringForObjectValue(set({0})), localizedString("BeamIndexesDisplay-MainBeam"));
  EXPECT_EQ(formatter.stringForObjectValue(set({1})), "Aura");
  EXPECT_FALSE(formatter.objectValueForString("Beam 1"));
}

TEST_F(FormatterTests, ChannelsCountFromOneOnScreen) {
  const ChannelFormatter formatter;
  EXPECT_EQ(formatter.stringForObjectValue(PropertyValue(0)), "1");
  EXPECT_EQ(formatter.stringForObjectValue(PropertyValue(511)), "512");
  EXPECT_FALSE(formatter.stringForObjectValue(PropertyValue("1")));
  struct Case {
    std::optional<std::string> text;
    std::optional<std::int64_t> channel;
  };
  const Case cases[] = {{"1", 0},    {"512", 511}, {" 7 ", 6}, {"0", {}},         {"-3", {}},
                        {"1.5", {}}, {"12a", {}},  {"", {}},   {std::nullopt, {}}};
  for (const auto& c : cases) {
    auto value = formatter.objectValueForString(c.text);
    ASSERT_EQ(value.has_value(), c.channel.has_value()) << c.text.value_or("(none)");
    if (c.channel) {
      EXPECT_EQ(*value, PropertyValue(*c.channel));
    }
  }
}

TEST_F(FormatterTests, HexadecimalDataBothWaysWithinTheAllowedBytes) {
  HexadecimalDataFormatter formatter;
  const platform::Data bytes{0x01, 0xAB};
  EXPECT_EQ(formatter.stringForObjectValue(PropertyValue::from(bytes)), "01AB");
  EXPECT_EQ(formatter.stringForObjectValue(PropertyValue(platform::AnyValue(bytes))), "01AB");
  EXPECT_EQ(formatter.stringForObjectValue(PropertyValue::from(platform::Data{})), "");
  EXPECT_FALSE(formatter.stringForObjectValue(PropertyValue("01AB")));
  EXPECT_FALSE(formatter.stringForObjectValue(PropertyValue(PropertyValue::Array{PropertyValue(300)})));

  formatter.allowedByteRange = {0, 127};
  struct Case {
    std::string text;
    std::optional<platform::Data> bytes;
  };
  const Case cases[] = {
      {"F07F", platform::Data{0x7F, 0x7F}},
      {"f0 7f", std::nullopt},
      {"F0 7F", std::nullopt},
      {"ABC", platform::Data{0x7F}},
      {"0g", std::nullopt},
      {"7", platform::Data{}},
      {"", platform::Data{}},
      {"00117e", platform::Data{0x00, 0x11, 0x7E}},
      {"é0", std::nullopt},
  };
  for (const auto& c : cases) {
    auto value = formatter.objectValueForString(c.text);
    ASSERT_EQ(value.has_value(), c.bytes.has_value()) << c.text;
    if (c.bytes) {
      EXPECT_EQ(value->as<platform::Data>(), c.bytes) << c.text;
    }
  }
  EXPECT_FALSE(formatter.objectValueForString(std::nullopt));
  formatter.allowedByteRange = {0x10, 0x20};
  EXPECT_EQ(formatter.objectValueForString("0030")->as<platform::Data>(), (platform::Data{0x10, 0x20}));
}

TEST_F(FormatterTests, MIDINotesByNameOrNumberBothWays) {
  const MIDINoteFormatter formatter;
  struct Shown {
    std::int64_t note;
    std::string name;
  };
  for (const Shown& c : {Shown{60, "C3"}, Shown{0, "C-2"}, Shown{1, "C#-2"}, Shown{127, "G8"},
                         Shown{70, "A#3"}, Shown{23, "B-1"}})
    EXPECT_EQ(formatter.stringForObjectValue(PropertyValue(c.note)), c.name) << c.note;
  EXPECT_FALSE(formatter.stringForObjectValue(PropertyValue("C3")));

  struct Typed {
    std::optional<std::string> text;
    std::optional<std::int64_t> note;
  };
  const Typed cases[] = {
      {"C3", 60},   {"c#-2", 1}, {"G8", 127}, {"g#8", {}}, {"B9", {}}, {"C10", {}},        {"C-3", {}},
      {"Db3", {}},  {"H3", {}},  {"C 3", {}}, {"C3 ", {}}, {"C#", {}}, {"60", 60},         {"0", 0},
      {"127", 127}, {"128", {}}, {"-1", {}},  {" 60", {}}, {"", {}},   {std::nullopt, {}}, {"E#3", {}},
  };
  for (const auto& c : cases) {
    auto value = formatter.objectValueForString(c.text);
    ASSERT_EQ(value.has_value(), c.note.has_value()) << c.text.value_or("(none)");
    if (c.note) {
      EXPECT_EQ(*value, PropertyValue(*c.note)) << *c.text;
    }
  }
  // Every shown name reads back as its note.
  for (std::int64_t note = 0; note <= 127; ++note)
    EXPECT_EQ(formatter.objectValueForString(*formatter.stringForObjectValue(PropertyValue(note))),
              PropertyValue(note));

  defaults().setInteger(kMIDINoteStyleDefaultsKey, 1);
  EXPECT_EQ(formatter.stringForObjectValue(PropertyValue(60)), "60");
  EXPECT_EQ(formatter.objectValueForString("C3"), PropertyValue(60));
}

TEST_F(FormatterTests, PercentagesSpellOutOffAndFullAfterRounding) {
  struct Case {
    bool spelled;
    bool segment;
    double value;
    std::string text;
  };
  const std::string off = localizedString("PercentFormatter-Off");
  const std::string full = localizedString("PercentFormatter-Full");
  const Case cases[] = {
      {true, false, 0.004, off},
      {true, false, 0.996, full},
      {true, false, 0.5, "50\u2009%"},
      {true, false, 0.005, "1\u2009%"},
      {true, false, -0.005, "-1\u2009%"},
      {false, false, 0, "0\u2009%"},
      {false, false, 1, "100\u2009%"},
      {true, true, 0.5, "50"},
      {true, true, 0, "OFF"},
      {true, true, 1, "FUL"},
      {false, true, 1, "100"},
      {true, false, NAN, off},
      {true, false, 1e300, off},
      {false, false, 1.234, "123\u2009%"},
  };
  for (const auto& c : cases) {
    PercentageFormatter formatter;
    formatter.usesSpelledOutValues = c.spelled;
    formatter.isForSegmentDisplay = c.segment;
    EXPECT_EQ(formatter.stringForObjectValue(PropertyValue(c.value)), c.text) << c.value;
  }
  EXPECT_EQ(PercentageFormatter().stringForObjectValue(PropertyValue(1)), full);
  EXPECT_FALSE(PercentageFormatter().stringForObjectValue(PropertyValue("50")));
  EXPECT_FALSE(PercentageFormatter().objectValueForString("50"));
}

TEST_F(FormatterTests, DynamicNumbersGoThroughTheCallersFunction) {
  DynamicNumberFormatter formatter(
      [](double seconds) { return std::to_string(static_cast<int>(seconds)) + " s"; });
  EXPECT_EQ(formatter.stringForObjectValue(PropertyValue(2.5)), "2 s");
  EXPECT_EQ(formatter.stringForObjectValue(PropertyValue(4)), "4 s");
  EXPECT_FALSE(formatter.stringForObjectValue(PropertyValue("2")));
  formatter.setClosure(nullptr);
  EXPECT_FALSE(formatter.stringForObjectValue(PropertyValue(2.5)));
}

TEST_F(FormatterTests, NumberFormatterFactoriesGiveTheControlsTheirForms) {
  struct Case {
    std::shared_ptr<const NumberFormatter> formatter;
    double value;
    std::string text;
  };
  const double radian = std::numbers::pi / 180;
  const Case cases[] = {
      {makeHueFormatter(), 0.5, "180\u00b0"},
      {makeHueFormatter(), 0.9999, "360\u00b0"},
      {makeHueFormatter(), -0.1, "\u221236"},
      {makeColorTemperatureFormatter(), 6500, "6,500 K"},
      {makeColorTemperatureFormatter(), 2700.4, "2,700 K"},
      {makeColorTemperatureFormatter(), -500, "\u2212500 K"},
      {sharedColorTemperatureFormatter(), 6500, "6,500 K"},
      {sharedColorTemperatureFormatter(), -500, "-500"},
      {makeGreenSaturationFormatter(), 0.25, "+25%"},
      {makeGreenSaturationFormatter(), -0.25, "\u221225%"},
      {sharedGreenSaturationFormatter(), 0, "+0%"},
      {makeAngleFormatter(), 90 * radian, "90\u00b0"},
      {makeAngleFormatter(), -45 * radian, "\u221245\u00b0"},
      {makeSpeedFormatter(), 1.5, "1.5\u00d7"},
      {makeSpeedFormatter(), 2, "2.0\u00d7"},
      {makeSpeedFormatter(), -1.25, "-1.2"},
      {sharedFocusFormatter(), 0.5, "50\u2009%"},
      {sharedIrisSizeFormatter(), 0.255, "26\u2009%"},
      {sharedZoomAngleFormatter(), 25.4, "25\u00b0"},
  };
  for (const auto& c : cases) {
    auto forced = *c.formatter;
    forced.decimalSeparator = ".";
    EXPECT_EQ(forced.stringFromNumber(c.value), c.text) << c.value;
  }
  // make: a new formatter each time; shared: always the same one.
  EXPECT_NE(makeHueFormatter(), makeHueFormatter());
  EXPECT_EQ(sharedFocusFormatter(), sharedFocusFormatter());
  EXPECT_NE(sharedFocusFormatter(), sharedIrisSizeFormatter());
  EXPECT_EQ(sharedGreenSaturationFormatter(), sharedGreenSaturationFormatter());
  // Reading back takes the suffix or leaves it out.
  EXPECT_DOUBLE_EQ(*makeHueFormatter()->numberFromString("90\u00b0"), 0.25);
  EXPECT_DOUBLE_EQ(*makeColorTemperatureFormatter()->numberFromString("3,200"), 3200);
}

}  // namespace
}  // namespace tarnovel
