#include "FixtureSpecs/BeamGroup.h"
#include "FixtureSpecs/FixtureSpecError.h"
#include "FixtureSpecs/HueColorSpec.h"
#include "FixtureSpecs/HueCustomSpec.h"
#include "FixtureSpecs/HueFeatureSpec.h"
#include "FixtureSpecs/HueFixtureSpec.h"
#include "FixtureSpecs/HueIntensitySpec.h"
#include "FixtureSpecs/HueOnOffSpec.h"
#include "FixtureSpecs/tests/support/HueTestSupport.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tarnovel {
namespace hue_feature_spec_tests {

using platform::CodingDictionary;
using platform::CodingValue;
using test::InMemoryFixtureState;
using test::TestHueFixture;

// The kinds of spec a light gets, in list order.
std::string specKinds(const std::vector<std::shared_ptr<const HueFeatureSpec>>& specs) {
  std::string kinds;
  for (const auto& spec : specs) {
    if (!kinds.empty()) kinds += ",";
    if (dynamic_cast<const HueOnOffSpec*>(spec.get())) kinds += "onOff";
    if (dynamic_cast<const HueIntensitySpec*>(spec.get())) kinds += "intensity";
    if (dynamic_cast<const HueColorSpec*>(spec.get())) kinds += "color";
    if (dynamic_cast<const HueCustomSpec*>(spec.get())) kinds += "effects";
  }
  return kinds;
}

TEST(HueFeatureSpecsCreator, CapabilitiesChooseTheSpecs) {
  struct Case {
    const char* what;
    CodingDictionary capabilities;
    const char* kinds;
  };
  const CodingValue::Array effects{"no_effect", "candle"};
  const Case cases[] = {
      {"nothing", {}, "onOff"},
      {"dimmable", {{"supportsDimming", true}}, "intensity"},
      {"not dimmable", {{"supportsDimming", false}}, "onOff"},
      {"mistyped dimming", {{"supportsDimming", "yes"}}, "onOff"},
      {"colour", {{"supportsDimming", true}, {"supportsColor", true}}, "intensity,color"},
      {"temperature only", {{"supportsColorTemperature", true}}, "onOff,color"},
      {"effects",
       {{"supportsDimming", true}, {"supportsEffects", true}, {"effectNames", effects}},
       "intensity,effects"},
      {"effects without names", {{"supportsEffects", true}}, "onOff"},
      {"effects not announced", {{"supportsEffects", false}, {"effectNames", effects}}, "onOff"},
      {"an empty effect list", {{"supportsEffects", true}, {"effectNames", CodingValue::Array{}}}, "onOff"},
      {"a name that is no text",
       {{"supportsEffects", true}, {"effectNames", CodingValue::Array{"candle", std::int64_t{3}}}},
       "onOff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(specKinds(HueFeatureSpecsCreator::makeSpecs(c.capabilities, "LCA001")), c.kinds);
  }
  EXPECT_EQ(HueFeatureSpecsCreator::makeStandardSpec(StandardFeature::panTilt, {{"supportsDimming", true}}),
            nullptr);
}

TEST(HueFeatureSpecsCreator, TheEffectsFeatureIsNamedAfterTheModel) {
  auto specs = HueFeatureSpecsCreator::makeSpecs(
      {{"supportsEffects", true}, {"effectNames", CodingValue::Array{"candle"}}}, "LCX004");
  ASSERT_EQ(specs.size(), 2u);
  const auto* effects = dynamic_cast<const HueCustomSpec*>(specs[1].get());
  ASSERT_NE(effects, nullptr);
  EXPECT_EQ(effects->cfIdentifier(), "custom--LCX004--effects");
  EXPECT_EQ(effects->cfIndex(), 0u);
  EXPECT_EQ(effects->featureMaskBit(), 24);
  EXPECT_EQ(specs[0]->featureMaskBit(), 1);
  EXPECT_EQ(effects->name(), platform::localizedString("FeatureName-BuiltInEffect"));
  EXPECT_FALSE(effects->isModeFeature());
  EXPECT_FALSE(effects->supportsMixing());
}

TEST(HueColorSpec, KelvinRangeFromMiredBounds) {
  struct Case {
    const char* what;
    CodingDictionary bounds;
    double lower, upper;
  };
  const Case cases[] = {
      {"153 ... 500 mirek",
       {{"minColorTemperature", 153.0}, {"maxColorTemperature", 500.0}},
       2000,
       1e6 / 153},
      {"integers", {{"minColorTemperature", 153}, {"maxColorTemperature", 500}}, 2000, 1e6 / 153},
      {"none", {}, 3000, 7000},
      {"zero", {{"minColorTemperature", 0.0}, {"maxColorTemperature", 0.0}}, 3000, 7000},
      {"only the minimum", {{"minColorTemperature", 200.0}}, 3000, 5000},
      {"reversed", {{"minColorTemperature", 500.0}, {"maxColorTemperature", 153.0}}, 2000, 1e6 / 153},
      {"not numbers", {{"minColorTemperature", "153"}, {"maxColorTemperature", true}}, 3000, 7000},
      {"unusable numbers",
       {{"minColorTemperature", -5.0}, {"maxColorTemperature", std::nan("")}},
       3000,
       7000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CodingDictionary capabilities = c.bounds;
    capabilities.set("supportsColorTemperature", true);
    HueColorSpec spec(Feature::color, capabilities);
    EXPECT_DOUBLE_EQ(spec.colorTemperatureRange().lowerBound, c.lower);
    EXPECT_DOUBLE_EQ(spec.colorTemperatureRange().upperBound, c.upper);
  }
  EXPECT_THROW(HueColorSpec(Feature::color, {{"supportsDimming", true}}), FixtureSpecError);
}

TEST(HueColorSpec, GamutIsDecodedOrFull) {
  HueGamut gamutC = standardGamut(HueGamutType::gamutC);
  EXPECT_EQ(HueColorSpec(Feature::color,
                         {{"supportsColor", true}, {"encodedColorGamut", test::encodedGamut(gamutC)}})
                .colorGamut(),
            gamutC);
  for (CodingValue damaged : {CodingValue(platform::Data{1, 2, 3}), CodingValue("gamut C")}) {
    EXPECT_EQ(
        HueColorSpec(Feature::color, {{"supportsColor", true}, {"encodedColorGamut", damaged}}).colorGamut(),
        HueGamut::full);
  }
}

TEST(HueColorSpec, PayloadWritersAndConstraint) {
  HueColorSpec colour(
      Feature::color,
      {{"supportsColor", true}, {"supportsColorTemperature", true}, {"maxColorTemperature", 500.0}});
  HueColorSpec white(Feature::color, {{"supportsColorTemperature", true}, {"maxColorTemperature", 400.0}});
  HueFixtureSpec fixtureSpec(std::make_shared<TestHueFixture>(CodingDictionary{}), 0, 1);
  InMemoryFixtureState state(fixtureSpec);
  SessionFPCNode& node = state.fixtureNode();

  colour.writeHighlightPayload(node, fixtureSpec);
  ColorPayload payload = node.colorPayload();
  EXPECT_EQ(payload.color, ComponentColor::defaultBlue());
  EXPECT_EQ(payload.colorTemperature, 2000);
  EXPECT_EQ(payload.xfadeToColor, 1);
  white.writeHighlightPayload(node, fixtureSpec);
  EXPECT_EQ(node.colorPayload().color, ComponentColor::white());
  EXPECT_EQ(node.colorPayload().colorTemperature, 2500);
  white.writeDarkPayload(node, fixtureSpec);
  EXPECT_EQ(node.colorPayload().color, ComponentColor::defaultBlue());
  EXPECT_EQ(node.colorPayload().xfadeToColor, 0);
  HueColorSpec::type().writeDefaultPayload(node);
  EXPECT_EQ(node.colorPayload().color, ComponentColor::white());
  EXPECT_EQ(node.colorPayload().colorTemperature, 0);

  ColorPayload wild;
  wild.color = ComponentColor::hsb(0, 1, 1);
  wild.amber = 3;
  wild.colorTemperature = 90000;
  wild.greenSaturation = -4;
  wild.xfadeToColor = -1;
  AnyFeaturePayload any = wild;
  ASSERT_TRUE(colour.constrainPayload(any));
  ColorPayload constrained = std::get<ColorPayload>(any);
  EXPECT_EQ(constrained.color, ComponentColor::rgb(1, 0, 0));
  EXPECT_EQ(constrained.amber, 1);
  EXPECT_DOUBLE_EQ(constrained.colorTemperature, 7000);
  EXPECT_EQ(constrained.greenSaturation, -1);
  EXPECT_EQ(constrained.xfadeToColor, 0);
  any = wild;
  ASSERT_TRUE(white.constrainPayload(any));
  EXPECT_EQ(std::get<ColorPayload>(any).color, ComponentColor::white());
  AnyFeaturePayload intensity = IntensityPayload{0.5};
  EXPECT_FALSE(colour.constrainPayload(intensity));
}

TEST(HueColorSpec, MiredFromKelvin) {
  EXPECT_EQ(hueMiredFromKelvin(4000), 250);
  EXPECT_EQ(hueMiredFromKelvin(2000), 500);
  EXPECT_EQ(hueMiredFromKelvin(6536), 153);
  EXPECT_EQ(hueMiredFromKelvin(400000), 3);  // 2.5 rounds away from zero
  EXPECT_EQ(hueMiredFromKelvin(0), std::nullopt);
  EXPECT_EQ(hueMiredFromKelvin(std::nan("")), std::nullopt);
  EXPECT_EQ(hueMiredFromKelvin(1e-300), std::nullopt);
}

TEST(HueIntensityAndOnOff, PayloadWriters) {
  HueFixtureSpec fixtureSpec(std::make_shared<TestHueFixture>(CodingDictionary{}), 0, 1);
  InMemoryFixtureState state(fixtureSpec);
  SessionFPCNode& node = state.fixtureNode();
  HueIntensitySpec intensity(Feature::intensity, {{"supportsDimming", true}});
  HueOnOffSpec onOff(Feature::onOff, {});
  EXPECT_FALSE(intensity.simulatesIntensityViaColor());

  intensity.writeDarkPayload(node, fixtureSpec);
  EXPECT_EQ(node.intensityPayload().intensity, 0);
  intensity.writeHighlightPayload(node, fixtureSpec);
  EXPECT_EQ(node.intensityPayload().intensity, 1);
  intensity.writeZeroPayload(node);
  EXPECT_EQ(node.intensityPayload().intensity, 0);
  onOff.writeHighlightPayload(node, fixtureSpec);
  EXPECT_EQ(node.onOffPayload().on, 1);
  onOff.writeDarkPayload(node, fixtureSpec);
  EXPECT_EQ(node.onOffPayload().on, 0);
  HueOnOffSpec::type().writeDefaultPayload(node);
  EXPECT_EQ(node.onOffPayload().on, 1);

  AnyFeaturePayload payload = IntensityPayload{1.7};
  ASSERT_TRUE(intensity.constrainPayload(payload));
  EXPECT_EQ(std::get<IntensityPayload>(payload).intensity, 1);
  payload = IntensityPayload{-0.2};
  ASSERT_TRUE(intensity.constrainPayload(payload));
  EXPECT_EQ(std::get<IntensityPayload>(payload).intensity, 0);

  EXPECT_EQ(HueFeatureSpec::baseType().specType(Feature::intensity), &HueIntensitySpec::type());
  EXPECT_EQ(HueFeatureSpec::baseType().specType(Feature::panTilt), nullptr);
  EXPECT_EQ(HueFeatureSpec::baseType().specType(Feature::custom("custom--X--effects")), nullptr);
  EXPECT_EQ(intensity.beamGroups().size(), 1u);
  EXPECT_EQ(intensity.beamGroupIndexForSegment(0), 0);
  EXPECT_FALSE(intensity.supportsSegmentGranularity());
}

TEST(HueCustomSpec, EffectOptionsAndTheirDefault) {
  Feature feature = Feature::custom("custom--LCX004--effects");
  HueCustomSpec spec(feature, {}, {"no_effect", "candle", "fire", "candle_light"}, 0);
  ASSERT_EQ(spec.optionSpecs().size(), 4u);
  EXPECT_EQ(spec.optionSpecs()[0]->name(), platform::localizedString("BuiltInEffectOff"));
  EXPECT_EQ(spec.optionSpecs()[1]->primaryName(), "Candle");
  EXPECT_EQ(spec.optionSpecs()[3]->name(), "Candle Light");
  EXPECT_EQ(spec.hueOptionSpecs()[3]->effectName(), "candle_light");
  EXPECT_EQ(spec.optionSpecs()[2]->secondaryName(), "");
  EXPECT_EQ(spec.optionSpecs()[2]->range(), DMXRange::none());
  EXPECT_EQ(spec.optionSpecs()[2]->displayValueFormatter()(0.5), "50\u2009%");
  EXPECT_EQ(spec.optionSpecs()[2]->userInputTranslation()("50"), -1);
  EXPECT_EQ(spec.defaultOptionIndex(), 0);

  EXPECT_EQ(HueCustomSpec(feature, {}, {"candle", "NO_EFFECT"}, 0).defaultOptionIndex(), 1);
  EXPECT_EQ(HueCustomSpec(feature, {}, {"candle", "fire"}, 0).defaultOptionIndex(), 0);
  EXPECT_EQ(HueCustomSpec(feature, {}, {"candle"}, 39).featureMaskBit(), 63);
  EXPECT_EQ(HueCustomSpec(feature, {}, {"candle"}, 0), HueCustomSpec(feature, {}, {"fire"}, 1));

  try {
    HueCustomSpec(feature, {}, {"candle"}, 40);
    ADD_FAILURE() << "a custom index above 39 was taken";
  } catch (const FixtureSpecError& error) {
    EXPECT_EQ(error, FixtureSpecError::internalInconsistency("Bad cfIndex."));
  }
  EXPECT_THROW(HueCustomSpec(feature, {}, {}, 0), FixtureSpecError);
  EXPECT_THROW(HueCustomSpec(Feature::custom("custom--LCX004--fx"), {}, {"candle"}, 0), FixtureSpecError);
}

TEST(HueCustomSpec, HighlightDarkAndZeroPayloads) {
  auto fixture = std::make_shared<TestHueFixture>(CodingDictionary{
      {"supportsEffects", true}, {"effectNames", CodingValue::Array{"candle", "no_effect"}}});
  HueFixtureSpec fixtureSpec(fixture, 0, 1);
  ASSERT_EQ(fixtureSpec.customFeatureSpecs().size(), 1u);
  const auto& effects = dynamic_cast<const HueCustomSpec&>(*fixtureSpec.customFeatureSpecs()[0]);
  InMemoryFixtureState state(fixtureSpec);
  SessionFPCNode& node = state.fixtureNode();

  effects.writeHighlightPayload(node, fixtureSpec);
  EXPECT_EQ(node.payload(0).value, (CustomValue{1, 0}));
  node.setPayload(0, CustomPayload{CustomValue{0, 0.5}});
  effects.writeDarkPayload(node, fixtureSpec);
  EXPECT_EQ(node.payload(0).value, (CustomValue{1, 0}));
  effects.writeZeroPayload(node);
  EXPECT_EQ(node.payload(0).value, CustomValue::zero);
}

}  // namespace hue_feature_spec_tests
}  // namespace tarnovel
