#include "FixtureSpecs/FeatureSpecsDirectory.h"
#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnovel {
namespace feature_specs_directory_tests {

using test::FakeCustomSpec;
using test::FakeFixtureSpec;
using test::FakeSpec;
using SpecList = std::vector<std::shared_ptr<const FakeSpec>>;

std::shared_ptr<const FakeSpec> custom(std::size_t cfIndex, bool isMode = false) {
  return std::make_shared<FakeCustomSpec>("custom--" + std::to_string(cfIndex), cfIndex, isMode);
}

std::vector<Feature> featuresOf(const std::vector<std::shared_ptr<const FakeSpec>>& specs) {
  std::vector<Feature> features;
  for (const auto& spec : specs) features.push_back(spec->feature());
  return features;
}

TEST(FeatureSpecsDirectory, KeepsAtMostFortyCustomSpecsAfterTheStandardOnes) {
  SpecList specs{std::make_shared<test::FakeIntensitySpec>()};
  for (std::size_t i = 0; i < 45; ++i) {
    specs.push_back(custom(i));
    if (i == 20) specs.push_back(std::make_shared<test::FakeFocusSpec>());
  }
  FeatureSpecsDirectory<FakeSpec> directory(specs);
  ASSERT_EQ(directory.allFeatureSpecs().size(), 42u);
  EXPECT_EQ(directory.allFeatureSpecs()[1]->feature(), Feature::focus);
  EXPECT_EQ(directory.allFeatureSpecs()[2]->feature(), Feature::custom("custom--0"));
  EXPECT_EQ(directory.customFeatureSpecs().size(), 40u);
  EXPECT_EQ(directory.customSpecForIdentifier("custom--40"), nullptr);
  EXPECT_EQ(directory.featureSpecForFeature(Feature::custom("custom--44")), nullptr);
  EXPECT_EQ(directory.featureSpecForFeatureBit(63)->feature(), Feature::custom("custom--39"));
  EXPECT_EQ(directory.maxFeatureIndex(), 63);
  EXPECT_EQ(directory.supportedFeaturesMask(),
            (FeatureMask{1} << 2) | (FeatureMask{1} << 15) | (~FeatureMask{0} << 24));
}

TEST(FeatureSpecsDirectory, KeepsTheGivenOrderUpToFortyCustomSpecs) {
  SpecList specs{custom(0), std::make_shared<test::FakeIntensitySpec>(), custom(1, true), custom(2, true),
                 std::make_shared<test::FakeFocusSpec>()};
  FeatureSpecsDirectory<FakeSpec> directory(specs);
  EXPECT_EQ(featuresOf(directory.allFeatureSpecs()), featuresOf(specs));
  EXPECT_EQ(directory.supportedFeatures(), featuresOf(specs));
  EXPECT_EQ(directory.modeSpec(), directory.customSpecForIdentifier("custom--1"));
  EXPECT_EQ(&directory.customSpecAtIndex(2), directory.customSpecForIdentifier("custom--2"));

  struct Row {
    std::uint8_t bit;
    std::optional<Feature> feature;
  };
  for (const Row& row :
       {Row{0, std::nullopt}, Row{2, Feature::intensity}, Row{3, std::nullopt}, Row{15, Feature::focus},
        Row{22, std::nullopt}, Row{23, std::nullopt}, Row{24, Feature::custom("custom--0")},
        Row{26, Feature::custom("custom--2")}, Row{27, std::nullopt}, Row{255, std::nullopt}}) {
    SCOPED_TRACE(int(row.bit));
    const FakeSpec* spec = directory.featureSpecForFeatureBit(row.bit);
    const Feature* feature = directory.featureForFeatureBit(row.bit);
    EXPECT_EQ(spec ? std::optional<Feature>(spec->feature()) : std::nullopt, row.feature);
    EXPECT_EQ(feature ? std::optional<Feature>(*feature) : std::nullopt, row.feature);
    if (row.feature) {
      EXPECT_EQ(directory.featureBitForFeature(*row.feature), row.bit);
    }
  }
  EXPECT_EQ(directory.featureBitForFeature(Feature::panTilt), std::nullopt);
  EXPECT_EQ(directory.featureBitForFeature(Feature::custom("custom--9")), std::nullopt);

  std::vector<std::pair<Feature, std::uint8_t>> visited;
  directory.enumerateSupportedFeatures([&](const Feature& feature, std::uint8_t bit, bool& stop) {
    visited.emplace_back(feature, bit);
    stop = visited.size() == 3;
  });
  EXPECT_EQ(visited, (std::vector<std::pair<Feature, std::uint8_t>>{
                         {Feature::intensity, 2}, {Feature::focus, 15}, {Feature::custom("custom--0"), 24}}));
}

TEST(FeatureSpecsDirectory, AnEmptyDirectoryAnswersNone) {
  FeatureSpecsDirectory<FakeSpec> directory;
  EXPECT_EQ(directory.maxFeatureIndex(), 0);
  EXPECT_EQ(directory.supportedFeaturesMask(), 0u);
  EXPECT_EQ(directory.modeSpec(), nullptr);
  for (std::uint8_t bit : {0, 1, 21, 24, 63}) EXPECT_EQ(directory.featureSpecForFeatureBit(bit), nullptr);
  EXPECT_EQ(directory.featureSpecForFeature(Feature::onOff), nullptr);
  int visits = 0;
  directory.enumerateFeatureSpecs([&](const FakeSpec&, bool&) { ++visits; });
  EXPECT_EQ(visits, 0);
}

TEST(FeatureSpecsDirectoryDeathTest, DuplicatesAndBadPositionsStopTheProgram) {
  EXPECT_DEATH(FeatureSpecsDirectory<FakeSpec>(SpecList{std::make_shared<test::FakeFocusSpec>(),
                                                        std::make_shared<test::FakeFocusSpec>()}),
               "Duplicate feature spec");
  EXPECT_DEATH(FeatureSpecsDirectory<FakeSpec>(SpecList{custom(0), custom(0)}),
               "Duplicate custom feature spec");
  FeatureSpecsDirectory<FakeSpec> directory(SpecList{custom(0)});
  EXPECT_DEATH(directory.customSpecAtIndex(1), "out of range");
}

TEST(FixtureSpecLookups, WheelSpecsAndFeaturesOfALevel) {
  FakeFixtureSpec spec(
      SpecList{custom(0), std::make_shared<test::FakeColorSpec>(std::set<std::string>{"rgb"}),
               std::make_shared<test::FakeFocusSpec>(), std::make_shared<test::FakeIntensitySpec>(),
               std::make_shared<test::FakeGoboWheelSpec>(1, std::nullopt, std::nullopt)});
  EXPECT_EQ(spec.featuresAtLevel(FPLevel::segment),
            (std::vector<Feature>{Feature::intensity, Feature::color}));
  EXPECT_EQ(spec.featuresAtLevel(FPLevel::fixture),
            (std::vector<Feature>{Feature::goboWheel1, Feature::focus, Feature::custom("custom--0")}));
  EXPECT_EQ(spec.goboWheelSpec(0), nullptr);
  EXPECT_EQ(spec.goboWheelSpec(1), spec.goboWheel1());
  EXPECT_EQ(spec.prismWheelSpec(1), nullptr);
}

TEST(FixtureSpecLookupsDeathTest, UnexpectedWheelNumbersStopTheProgram) {
  FakeFixtureSpec spec(SpecList{});
  EXPECT_DEATH(spec.colorWheelSpec(3), "Unexpected wheel index 3!");
  EXPECT_DEATH(spec.goboWheelSpec(-1), "Unexpected wheel index -1!");
  EXPECT_DEATH(spec.prismWheelSpec(2), "Unexpected wheel index 2!");
}

TEST(FixtureSpecFill, DefaultPayloadsDefineOnlyWhatTheFixtureHas) {
  FakeFixtureSpec spec(SpecList{std::make_shared<test::FakeIntensitySpec>()});
  test::InMemoryFixtureState state(spec);
  spec.fillDefaultPayloads(state);
  EXPECT_EQ(state.definedFeatures(), FeatureMask{1} << 2);
  EXPECT_EQ(state.node(FPCNodeSelector::fixture).intensityPayload().intensity, 1.0);
}

TEST(FixtureSpecFill, DefaultPayloadsOfAFullFixture) {
  auto shutter = std::make_shared<test::FakeShutterSpec>(std::set<std::string>{"closed", "steadyStrobe"});
  FakeFixtureSpec spec(
      SpecList{std::make_shared<test::FakeOnOffSpec>(),
               std::make_shared<test::FakeColorSpec>(std::set<std::string>{"rgb"}),
               std::make_shared<test::FakeGoboWheelSpec>(2, ClosedRange<double>{0.5, 3}, std::nullopt),
               shutter, std::make_shared<test::FakeIrisSpec>(ClosedRange<double>{0.1, 0.9}),
               std::make_shared<test::FakeFocusSpec>()});
  test::InMemoryFixtureState state(spec);
  spec.fillDefaultPayloads(state);
  FeatureMask expected = 0;
  for (Feature feature :
       {Feature::onOff, Feature::color, Feature::goboWheel2, Feature::shutter, Feature::iris})
    insertBit(expected, feature.standardRawValue());
  EXPECT_EQ(state.definedFeatures(), expected);  // focus has no default here
  auto& node = state.node(FPCNodeSelector::fixture);
  EXPECT_EQ(node.onOffPayload().on, 1);
  EXPECT_EQ(node.colorPayload().color, ComponentColor::defaultBlue());
  EXPECT_EQ(node.goboWheel2Payload().goboRotationSpeed, 0.5);
  EXPECT_EQ(node.shutterPayload(), (ShutterPayload{2, 1, 0}));
  EXPECT_EQ(node.irisPayload().irisSize, 0.9);
}

TEST(FixtureSpecFill, DarkPayloadsTouchColourOnlyWithoutDimmerOrShutter) {
  FakeFixtureSpec rgbOnly(SpecList{std::make_shared<test::FakeColorSpec>(std::set<std::string>{"rgb"})});
  test::InMemoryFixtureState rgbState(rgbOnly);
  rgbOnly.fillDarkPayloads(rgbState);
  EXPECT_EQ(rgbState.definedFeatures(), FeatureMask{1} << 3);
  EXPECT_EQ(rgbState.node(FPCNodeSelector::fixture).colorPayload().color, ComponentColor::black());
  EXPECT_EQ(rgbState.node(FPCNodeSelector::fixture).colorPayload().xfadeToColor, 1.0);

  FakeFixtureSpec dimmed(SpecList{std::make_shared<test::FakeIntensitySpec>(),
                                  std::make_shared<test::FakeColorSpec>(std::set<std::string>{"rgb"}),
                                  std::make_shared<test::FakeOnOffSpec>(),
                                  std::make_shared<test::FakeIrisSpec>(ClosedRange<double>{0.1, 0.9})});
  test::InMemoryFixtureState dimmedState(dimmed);
  dimmedState.node(FPCNodeSelector::fixture).setIntensityPayload(IntensityPayload{0.7});
  dimmed.fillDarkPayloads(dimmedState);
  EXPECT_EQ(dimmedState.definedFeatures(),
            (FeatureMask{1} << 1) | (FeatureMask{1} << 2) | (FeatureMask{1} << 17));
  EXPECT_EQ(dimmedState.node(FPCNodeSelector::fixture).intensityPayload().intensity, 0.0);
  EXPECT_EQ(dimmedState.node(FPCNodeSelector::fixture).onOffPayload().on, 0);
  EXPECT_EQ(dimmedState.node(FPCNodeSelector::fixture).irisPayload().irisSize, 0.1);
}

}  // namespace feature_specs_directory_tests
}  // namespace tarnovel
