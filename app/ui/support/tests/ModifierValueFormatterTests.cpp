#include "app/engine/values/MetaModifier.h"
#include "app/ui/support/LabelAndValueText.h"
#include "app/ui/support/MetaModifierFormatters.h"
#include "app/ui/support/ModifierValueFormatter.h"
#include "platform/strings/Unicode.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtWidgets/QLabel>

#include <numbers>
#include <string>

namespace tarnovel {
namespace modifier_value_formatter_tests {

using platform::PropertyValue;

class ModifierValueFormatterTests : public test::UiTest {};

// Numbers with the separator of the locale the tests run in.
std::string localized(std::string text) {
  return withDecimalSeparator(std::move(text), localeDecimalSeparator());
}

TEST_F(ModifierValueFormatterTests, EveryMetaModifierShowsItsNameAndItsValueInItsOwnForm) {
  const double pi = std::numbers::pi;
  struct Case {
    MetaModifier metaModifier;
    double value;
    std::string valueText;
    std::optional<std::string> segmentText;
  };
  const Case cases[] = {
      {MetaModifier::speed, 1.0, "1.0\u00d7", std::nullopt},
      {MetaModifier::speed, 2.5, "2.5\u00d7", std::nullopt},
      {MetaModifier::beatMultiplier, 48, "\u00d7\u20092", std::nullopt},
      {MetaModifier::beatMultiplier, 12, "\u00f7\u20092", std::nullopt},
      {MetaModifier::beatMultiplier, 2, "\u00f7\u200912", std::nullopt},
      {MetaModifier::timeOffset, 0.1, "+10%", "10"},
      {MetaModifier::timeOffset, 0, "+0%", "0"},
      {MetaModifier::fadeTime, 1.0, "\u00d7100%", "100"},
      {MetaModifier::intensity, 0.5, "\u00d750%", "50"},
      {MetaModifier::intensity, 2.0, "\u00d7200%", "200"},
      {MetaModifier::hue, 1.0 / 36, "+10\u00b0", "10"},
      {MetaModifier::colorTemperature, 100, "+100 K", std::nullopt},
      {MetaModifier::colorTemperature, -500, "\u2212500 K", std::nullopt},
      {MetaModifier::greenSaturation, -0.25, "\u221225%", "-25"},
      {MetaModifier::xfadeToColor, 0.1, "\u00d710%", "10"},
      {MetaModifier::panAngle, pi / 18, "+10\u00b0", std::nullopt},
      {MetaModifier::tiltAngle, -pi / 2, "\u221290\u00b0", std::nullopt},
      {MetaModifier::focus, 1.0, "\u00d7100%", std::nullopt},
      {MetaModifier::zoomAngle, 1.5, "\u00d7150%", "150"},
      {MetaModifier::irisSize, 0.25, "\u00d725%", "25"},
      {MetaModifier::frostAmount, 0, "\u00d70%", "0"},
      {MetaModifier::fogAmount, 1.0, "\u00d7100%", "100"},
  };
  for (const auto& c : cases) {
    const std::string name(stringValue(c.metaModifier));
    const std::string expected = localized(c.valueText);
    EXPECT_EQ(metaModifierValueFormatter(c.metaModifier).stringForObjectValue(PropertyValue(c.value)),
              expected)
        << name << " " << c.value;

    const auto* segment = metaModifierSegmentDisplayFormatter(c.metaModifier);
    ASSERT_EQ(segment != nullptr, c.segmentText.has_value()) << name;
    if (segment) EXPECT_EQ(segment->stringForObjectValue(PropertyValue(c.value)), c.segmentText) << name;

    const ModifierValueFormatter formatter(c.metaModifier);
    EXPECT_EQ(formatter.metaModifier(), c.metaModifier);
    const auto rich = formatter.richTextForObjectValue(PropertyValue(c.value), {});
    ASSERT_TRUE(rich) << name;
    ASSERT_EQ(rich->runs.size(), 2u) << name;
    const std::string label =
        platform::uppercased(MetaModifierSpec::forMetaModifier(c.metaModifier).localizedName);
    EXPECT_FALSE(label.empty()) << name;
    EXPECT_EQ(rich->runs[0].text, label + "\u2003") << name;
    EXPECT_EQ(rich->runs[1].text, expected) << name;
    EXPECT_EQ(formatter.stringForObjectValue(PropertyValue(c.value)), label + "\u2003" + expected) << name;
  }
}

TEST_F(ModifierValueFormatterTests, EveryMetaModifierHasAFormatterAndSharesItWithItsKind) {
  for (const MetaModifier metaModifier : allMetaModifiers()) {
    EXPECT_TRUE(metaModifierValueFormatter(metaModifier).stringForObjectValue(PropertyValue(24.0)))
        << stringValue(metaModifier);
  }
  EXPECT_EQ(&metaModifierValueFormatter(MetaModifier::intensity),
            &metaModifierValueFormatter(MetaModifier::fogAmount));
  EXPECT_EQ(&metaModifierValueFormatter(MetaModifier::panAngle),
            &metaModifierValueFormatter(MetaModifier::tiltAngle));
  EXPECT_NE(&metaModifierValueFormatter(MetaModifier::hue),
            &metaModifierValueFormatter(MetaModifier::panAngle));
}

TEST_F(ModifierValueFormatterTests, AValueWithoutTextLeavesTheLabelAloneAndTextIsNotRead) {
  const ModifierValueFormatter intensity(MetaModifier::intensity);
  const std::string label =
      platform::uppercased(MetaModifierSpec::forMetaModifier(MetaModifier::intensity).localizedName);
  EXPECT_EQ(intensity.stringForObjectValue(PropertyValue("half")), label + "\u2003");
  EXPECT_EQ(intensity.stringForObjectValue(PropertyValue()), label + "\u2003");
  // A beat multiplier below zero has no text either.
  const ModifierValueFormatter beats(MetaModifier::beatMultiplier);
  EXPECT_EQ(beats.richTextForObjectValue(PropertyValue(-24), {})->runs.size(), 1u);
  EXPECT_FALSE(intensity.objectValueForString("\u00d750%"));
}

TEST_F(ModifierValueFormatterTests, TagsShowTheLabelSmallAndBoldBeforeTheValue) {
  QString html;
  for (auto [metaModifier, value] :
       {std::pair{MetaModifier::speed, 2.5}, std::pair{MetaModifier::intensity, 0.5},
        std::pair{MetaModifier::panAngle, -std::numbers::pi / 2},
        std::pair{MetaModifier::beatMultiplier, 12.0}}) {
    const auto rich = ModifierValueFormatter(metaModifier).richTextForObjectValue(PropertyValue(value), {});
    ASSERT_TRUE(rich);
    html += qtRichText(*rich);
  }
  QLabel label;
  label.setText(html);
  label.setStyleSheet("background: white; padding: 6px");
  label.resize(label.sizeHint());
  EXPECT_TRUE(Qt::mightBeRichText(label.text()));
  EXPECT_FALSE(test::writeScreenshot(&label, "ModifierValueFormatter-tags").empty());
}

}  // namespace modifier_value_formatter_tests
}  // namespace tarnovel
