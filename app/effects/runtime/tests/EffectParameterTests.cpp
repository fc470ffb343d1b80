#include "app/effects/runtime/EffectParameterDefaults.h"
#include "app/effects/runtime/PatternKinds.h"

#include "FixtureSpecs/FixtureSpec.h"
#include "TarnovelBase/WrappedCurve.h"
#include "TarnovelBase/ZQExtendedColor.h"
#include "app/document/tests/support/DocumentTestSupport.h"
#include "app/playback/PresetServices.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using platform::ArchiveValue;

namespace effect_parameter_tests {

class EffectParameterVocabulary : public ::testing::Test {
 protected:
  void SetUp() override { installEffectParameterServices(); }
  test::DocumentTestEnvironment environment;
};

std::string text(const std::optional<ArchiveValue>& value) {
  return value ? value->debugDescription() : std::string("none");
}

TEST_F(EffectParameterVocabulary, DefaultsFollowTheClassAndForPatternsTheFeature) {
  const Feature custom = *Feature::initFromString("customLaserMode");
  struct Case {
    EffectClass effectClass;
    Feature feature;
    const char* key;
    std::optional<ArchiveValue> expected;
  };
  const Case cases[] = {
      {EffectClass::pattern, Feature::intensity, "pattern", ArchiveValue(std::int64_t{1000})},
      {EffectClass::pattern, Feature::intensity, "beatMultiplier", ArchiveValue(std::int64_t{24})},
      {EffectClass::pattern, Feature::intensity, "snakesSpeed", ArchiveValue(0.25)},
      {EffectClass::pattern, Feature::intensity, "sparkleUseValuesAsPalette", ArchiveValue(true)},
      {EffectClass::pattern, Feature::intensity, "duration", ArchiveValue(2.0)},
      {EffectClass::pattern, Feature::color, "duration", ArchiveValue(8.0)},
      {EffectClass::pattern, custom, "duration", ArchiveValue(2.0)},
      {EffectClass::pattern, custom, "values", ArchiveValue(ArchiveValue::Array{0.0, 1.0})},
      {EffectClass::pattern, Feature::intensity, "beatControlled", std::nullopt},
      {EffectClass::curve, Feature::intensity, "duration", ArchiveValue(10.0)},
      {EffectClass::curve, Feature::intensity, "beatControlled", ArchiveValue(false)},
      {EffectClass::curve, Feature::intensity, "curve2", ArchiveValue(std::int64_t{5000})},
      {EffectClass::curve, Feature::intensity, "curve3", ArchiveValue(std::int64_t{1000})},
      {EffectClass::curve, Feature::intensity, "offset2", ArchiveValue(0.0)},
      {EffectClass::curve, Feature::intensity, "offset7", ArchiveValue(-0.5)},
      {EffectClass::curve, Feature::intensity, "divider5", ArchiveValue(std::int64_t{1})},
      {EffectClass::movement, Feature::panTilt, "movementPathIdentifier", ArchiveValue("builtin.010")},
      {EffectClass::movement, Feature::panTilt, "duration", ArchiveValue(10.0)},
      {EffectClass::fanning, Feature::intensity, "subfeatures", ArchiveValue(std::int64_t{3})},
      {EffectClass::fanning, Feature::intensity, "stops", ArchiveValue(ArchiveValue::Dictionary{})},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text(effectDefaultParameterValue(c.key, c.feature, c.effectClass)), text(c.expected))
        << name(c.effectClass) << " " << c.feature.stringValue() << " " << c.key;
  for (auto effectClass :
       {EffectClass::pattern, EffectClass::movement, EffectClass::curve, EffectClass::fanning})
    EXPECT_FALSE(effectDefaultParameterValue("relative", Feature::intensity, effectClass));
  EXPECT_EQ(effectDefaultParameters(EffectClass::curve, Feature::intensity).size(), 62u);
  EXPECT_EQ(effectDefaultParameters(EffectClass::movement, Feature::panTilt).size(), 7u);

  // Colour samples: the eight named colours as extended colours.
  auto samples = effectDefaultParameterValue("values", Feature::color, EffectClass::pattern);
  ASSERT_TRUE(samples && samples->objectArray<ZQExtendedColor>());
  EXPECT_EQ(samples->objectArray<ZQExtendedColor>()->size(), 8u);
  // Curves: sine in the first three slots, flat after; each its own object.
  auto sine = effectDefaultParameterValue("wrappedCurve0", Feature::intensity, EffectClass::curve)
                  ->objectAs<WrappedCurve>();
  auto sine2 = effectDefaultParameterValue("wrappedCurve1", Feature::intensity, EffectClass::curve)
                   ->objectAs<WrappedCurve>();
  auto flat = effectDefaultParameterValue("wrappedCurve3", Feature::intensity, EffectClass::curve)
                  ->objectAs<WrappedCurve>();
  ASSERT_TRUE(sine && sine2 && flat);
  EXPECT_EQ(sine->curve().controlPoints().size(), 9u);
  EXPECT_EQ(flat->curve().controlPoints().size(), 2u);
  EXPECT_NE(sine.get(), sine2.get());
}

TEST_F(EffectParameterVocabulary, SettingAParameterStoresOnlyWhatDiffersFromTheDefault) {
  auto effect = MutableEffect::make(EffectClass::pattern, Feature::color, {{"duration", ArchiveValue(5.0)}});
  int announcements = 0;
  auto token = effect->observe("parameters", platform::ObservingOptions::none,
                               [&](const platform::KeyValueChange&) { ++announcements; });

  setEffectParameter(*effect, ArchiveValue(8.0), "duration");
  EXPECT_FALSE(effect->parameters()->contains("duration"));
  EXPECT_EQ(effect->changedParameter(), "duration");
  EXPECT_EQ(announcements, 1);

  effect->setChangedParameter(std::nullopt);
  setEffectParameter(*effect, ArchiveValue(std::int64_t{8}), "duration");  // the same number, as an integer
  EXPECT_EQ(announcements, 1);
  EXPECT_FALSE(effect->changedParameter());

  // None for a key with a default that is not stored: announced, nothing stored.
  setEffectParameter(*effect, std::nullopt, "phase");
  EXPECT_EQ(announcements, 2);
  EXPECT_EQ(effect->changedParameter(), "phase");
  EXPECT_TRUE(effect->parameters()->empty());
  EXPECT_EQ(text(effectParameterValue(*effect, "phase")), text(ArchiveValue(0.0)));

  // A key without default is stored and removed like any other.
  setEffectParameter(*effect, ArchiveValue(true), "relative");
  EXPECT_EQ(text(effectParameterValue(*effect, "relative")), text(ArchiveValue(true)));
  setEffectParameter(*effect, std::nullopt, "relative");
  EXPECT_FALSE(effectParameterValue(*effect, "relative"));
  EXPECT_EQ(announcements, 4);
}

TEST_F(EffectParameterVocabulary, KeyPathsReachSingleParametersWithTheirDefaults) {
  auto effect = MutableEffect::make(EffectClass::pattern, Feature::intensity, {});
  EXPECT_EQ(text(effectValueForKeyPath(*effect, "parameters.snakesSpeed")), text(ArchiveValue(0.25)));
  EXPECT_FALSE(effectValueForKeyPath(*effect, "parameters.unknownKey"));
  EXPECT_TRUE(setEffectValueForKeyPath(*effect, "parameters.snakesSpeed", ArchiveValue(0.5)));
  EXPECT_EQ(text(effect->parameters()->at("snakesSpeed")), text(ArchiveValue(0.5)));
  EXPECT_TRUE(setEffectValueForKeyPath(*effect, "parameters.snakesSpeed", ArchiveValue()));
  EXPECT_TRUE(effect->parameters()->empty());
  EXPECT_FALSE(setEffectValueForKeyPath(*effect, "pixelOrder", ArchiveValue(1.0)));
  EXPECT_FALSE(effectValueForKeyPath(*effect, "parametersX"));
}

TEST_F(EffectParameterVocabulary, CompactionDropsDefaultsAndTheUnusedTimingKey) {
  struct Case {
    EffectParameters input;
    EffectParameters expected;
  };
  const Case cases[] = {
      {{{"beatControlled", true}, {"duration", 4.0}, {"beatMultiplier", std::int64_t{48}}},
       {{"beatControlled", true}, {"beatMultiplier", std::int64_t{48}}}},
      {{{"beatControlled", false}, {"duration", 4.0}, {"beatMultiplier", std::int64_t{48}}},
       {{"duration", 4.0}}},
      {{{"curve0", std::int64_t{5000}}, {"curve3", std::int64_t{1100}}, {"extra", "kept"}},
       {{"curve3", std::int64_t{1100}}, {"extra", "kept"}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(compactEffectParameters(c.input, EffectClass::curve, Feature::intensity), c.expected);
  // Immutable copies go through the installed hook.
  auto effect = MutableEffect::make(EffectClass::curve, Feature::intensity, cases[0].input);
  EXPECT_EQ(*effect->immutableEffect(true)->parameters(), cases[0].expected);
}

TEST_F(EffectParameterVocabulary, SampleValuesOfPatternsAndFanningStops) {
  ArchiveValue::Dictionary stops{{0.5, "a"}, {0.0, "b"}, {std::int64_t{1}, "c"}};
  auto fanning = effectSampleValues({{"stops", ArchiveValue(stops)}}, EffectClass::fanning);
  ASSERT_TRUE(fanning);
  EXPECT_EQ(*fanning, (ArchiveValue::Array{"b", "a", "c"}));
  EXPECT_EQ(effectSampleValues({}, EffectClass::fanning), ArchiveValue::Array{});
  EXPECT_EQ(effectSampleValues({{"stops", "damaged"}}, EffectClass::fanning), ArchiveValue::Array{});
  EXPECT_EQ(effectSampleValues({{"stops", ArchiveValue(ArchiveValue::Dictionary{{std::string("x"), 1.0}})}},
                               EffectClass::fanning),
            ArchiveValue::Array{});
  EXPECT_FALSE(effectSampleValues({{"values", 1.0}}, EffectClass::pattern));
  EXPECT_FALSE(effectSampleValues({{"values", ArchiveValue(ArchiveValue::Array{})}}, EffectClass::curve));
}

TEST_F(EffectParameterVocabulary, PatternSampleColoursNeedAColourEffectAndColourSamples) {
  auto intensity = MutableEffect::make(EffectClass::pattern, Feature::intensity, {});
  EXPECT_FALSE(effectPatternSampleColors(*intensity));
  auto colour = MutableEffect::make(
      EffectClass::pattern, Feature::color,
      {{"values",
        ArchiveValue(ArchiveValue::Array{std::make_shared<ZQExtendedColor>(ZQColor::colorNamed("red")),
                                         std::make_shared<ZQExtendedColor>(ZQColor::colorNamed("blue"))})}});
  auto colours = effectPatternSampleColors(*colour);
  ASSERT_TRUE(colours);
  ASSERT_EQ(colours->size(), 2u);
  EXPECT_EQ((*colours)[0], ComponentColor::rgb(1, 0, 0));
  setEffectParameter(*colour, ArchiveValue(ArchiveValue::Array{0.5}), "values");
  EXPECT_TRUE(effectPatternSampleColors(*colour)->empty());
  // The preview reads the stored samples only: none stored, no colours.
  setEffectParameter(*colour, std::nullopt, "values");
  EXPECT_EQ(ServiceSlot<EffectSampleColors>::current()->patternSampleColors(*colour)->size(), 0u);
}

TEST(EffectExtentSubtraction, BeamsAndExtents) {
  using Beams = EffectExtent::BeamsExtent;
  struct Case {
    Beams beams, other;
    std::int64_t count;
    Beams expected;
  };
  const Case cases[] = {
      {Beams::all(), Beams::specific({0, 1}), 3, Beams::specific({2})},
      {Beams::all(), Beams::specific({0, 1, 2}), 3, Beams::none()},
      {Beams::specific({1, 4}), Beams::specific({4, 5}), 8, Beams::specific({1})},
      {Beams::specific({1}), Beams::none(), 8, Beams::specific({1})},
      {Beams::none(), Beams::specific({1}), 8, Beams::none()},
      {Beams::specific({1}), Beams::all(), 8, Beams::none()},
      {Beams::all(), Beams::specific({0}), 0, Beams::none()},
  };
  for (const auto& c : cases) EXPECT_EQ(subtractingBeams(c.beams, c.other, c.count), c.expected);

  auto withSpec = platform::UUID::random(), withoutSpec = platform::UUID::random();
  EffectExtent extent = EffectExtent::allBeamsOfFixtures({withSpec, withoutSpec});
  EffectExtent removed = EffectExtent::allBeamsOfFixtures({withSpec, withoutSpec});
  auto result = subtractingExtent(
      extent, removed, [&](const platform::UUID&) { return std::shared_ptr<const FixtureSpec>(); });
  EXPECT_EQ(result, extent);  // no spec: nothing is taken away
}

TEST(PatternKinds, TablesAndLookups) {
  EXPECT_EQ(allPatterns().front(), ZQPattern::chase);
  EXPECT_EQ(allPatterns().back(), ZQPattern::snakes);
  EXPECT_TRUE(std::is_sorted(allPatterns().begin(), allPatterns().end()));
  EXPECT_FALSE(patternLocalizedName(2000));
  EXPECT_FALSE(patternImageName(2000));
  EXPECT_EQ(localizationKey(*patternFromRawValue(5000)), "PatternName-Snakes");
  EXPECT_EQ(localizationKey(*curveFromRawValue(5000)), "CurveName-Sine");
  EXPECT_EQ(patternImageName(1070), "Effects/YoYo");
  EXPECT_EQ(patternLocalizedName(1000), "Chase");
  EXPECT_EQ(curveLocalizedName(6002), "Two Bumps");
  EXPECT_FALSE(curveLocalizedName(6005));
  EXPECT_EQ(allCurves().size(), 17u);
}

}  // namespace effect_parameter_tests
