#include "app/engine/values/MetaModifier.h"

#include "TarnovelBase/Feature.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

TEST(MetaModifier, NamesAndRawValuesGoBothWays) {
  for (auto metaModifier : allMetaModifiers()) {
    EXPECT_EQ(metaModifierFromName(stringValue(metaModifier)), metaModifier);
    EXPECT_EQ(metaModifierFromRawValue(static_cast<std::int64_t>(metaModifier)), metaModifier);
  }
  for (auto modifier : allModifiers()) {
    EXPECT_EQ(modifierFromName(stringValue(modifier)), modifier);
    EXPECT_EQ(modifierFromRawValue(static_cast<std::int64_t>(modifier)), modifier);
  }
  EXPECT_EQ(allMetaModifiers().size(), 16u);
  EXPECT_EQ(allModifiers().size(), 27u);
  EXPECT_EQ(metaModifierFromRawValue(0), std::nullopt);
  EXPECT_EQ(metaModifierFromRawValue(17), std::nullopt);
  EXPECT_EQ(modifierFromRawValue(28), std::nullopt);
  EXPECT_EQ(metaModifierFromRawValue(1), MetaModifier::speed);
  EXPECT_EQ(modifierFromRawValue(1), Modifier::sequenceSpeed);
  EXPECT_EQ(metaModifierFromName("Speed"), std::nullopt);
  EXPECT_EQ(metaModifierFromName("fogAmount"), MetaModifier::fogAmount);
  EXPECT_EQ(modifierFromName("strobeSpeed"), Modifier::strobeSpeed);
}

TEST(MetaModifierSpec, TheTableDescribesEveryMetaModifierInOrder) {
  ASSERT_EQ(MetaModifierSpec::allSpecs().size(), 16u);
  for (std::size_t i = 0; i < 16; ++i)
    EXPECT_EQ(MetaModifierSpec::allSpecs()[i].metaModifier, allMetaModifiers()[i]);
  struct Row {
    MetaModifier metaModifier;
    double neutral;
  };
  for (auto [metaModifier, neutral] :
       {Row{MetaModifier::speed, 1}, Row{MetaModifier::beatMultiplier, 24}, Row{MetaModifier::timeOffset, 0},
        Row{MetaModifier::hue, 0}, Row{MetaModifier::colorTemperature, 0}, Row{MetaModifier::xfadeToColor, 1},
        Row{MetaModifier::panAngle, 0}, Row{MetaModifier::fogAmount, 1}})
    EXPECT_EQ(MetaModifierSpec::forMetaModifier(metaModifier).neutralValue, neutral)
        << stringValue(metaModifier);
  EXPECT_EQ(MetaModifierSpec::forModifier(Modifier::goboShakeSpeed).metaModifier, MetaModifier::speed);
  EXPECT_EQ(MetaModifierSpec::forModifier(Modifier::hue).metaModifier, MetaModifier::hue);
  EXPECT_EQ(MetaModifierSpec::forMetaModifier(MetaModifier::speed).modifiers.size(), 12u);
  ASSERT_NE(MetaModifierSpec::forOSCName("dimmer"), nullptr);
  EXPECT_EQ(MetaModifierSpec::forOSCName("dimmer")->metaModifier, MetaModifier::intensity);
  EXPECT_EQ(MetaModifierSpec::forOSCName("intensity"), nullptr);
  EXPECT_EQ(features(Modifier::rainbowSpeed),
            (std::vector<Feature>{Feature::colorWheel0, Feature::colorWheel1, Feature::colorWheel2}));
  EXPECT_TRUE(features(Modifier::sequenceSpeed).empty());
}

TEST(MetaModifierSpec, ValuesCombineByTheirRule) {
  const auto& speed = MetaModifierSpec::forMetaModifier(MetaModifier::speed);
  const auto& hue = MetaModifierSpec::forMetaModifier(MetaModifier::hue);
  const auto& beats = MetaModifierSpec::forMetaModifier(MetaModifier::beatMultiplier);
  EXPECT_EQ(speed.combineValues(2, 0.5), 1);
  EXPECT_DOUBLE_EQ(hue.combineValues(0.9, 0.3), 1.2);
  EXPECT_EQ(beats.combineValues(24, 48), 48);
  EXPECT_EQ(beats.combineValues(48, 48), 96);
  EXPECT_EQ(beats.combineValues(12, 12), 6);
  EXPECT_EQ(beats.combineValues(8, 3), 2);
  EXPECT_EQ(beats.combineValues(72, 3), 9);
  EXPECT_EQ(beats.combineValues(3, 3), 2);
  EXPECT_EQ(beats.combineValues(288, 288), 288);
}

}  // namespace
}  // namespace tarnovel
