#include "app/engine/MixerInput.h"

#include "FPStorage/MixingSessionStore.h"
#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace tarnovel {
namespace {

constexpr std::uint8_t kIntensity = 2;
constexpr std::uint8_t kColor = 3;

// Each input's value lives in the node by container, so the blender's order
// of visiting and its formulas are checked without payload plumbing.
struct ValuesNode {
  std::map<const IntermediateFPContainer*, double> values;
};
struct TableKernel {
  using Value = double;
  static double read(const MixerInput& input, const ValuesNode& node) {
    return node.values.at(input.container);
  }
};

struct Layer {
  double value;
  double opacity;
  bool relative = false;
  bool fallback = false;
};

class Blending : public ::testing::Test {
 protected:
  test::FakeFixtureSpec spec{
      {StandardFeature::intensity, StandardFeature::color}, {}, BeamSegmentsMap(1, {BeamIndexSet{0}})};
  std::vector<std::shared_ptr<IntermediateFPContainer>> containers;
  std::vector<FeatureOpacitiesStore> opacities;

  // Layers highest priority first, as the mixer orders its inputs.
  std::pair<MixerInputsBlender<TableKernel>::Result, BlendStatus> blend(std::uint8_t feature,
                                                                        const std::vector<Layer>& layers,
                                                                        BlendMode mode) {
    std::vector<MixerInput> inputs;
    ValuesNode node;
    opacities.assign(layers.size(), FeatureOpacitiesStore(16));
    containers.clear();
    for (std::size_t i = 0; i < layers.size(); ++i) {
      containers.push_back(IntermediateFPContainer::makeForFixtureSpec(spec));
      opacities[i][feature] = layers[i].opacity;
      MixerInput input;
      input.featureOpacities = &opacities[i];
      input.definedFeatures = FeatureMask{1} << feature;
      if (layers[i].relative) input.relativeFeatures = input.definedFeatures;
      input.isFallbackSource = layers[i].fallback;
      input.container = containers.back().get();
      node.values[input.container] = layers[i].value;
      inputs.push_back(input);
    }
    return MixerInputsBlender<TableKernel>(feature, inputs, mode).blend(node);
  }
};

TEST_F(Blending, GoldenValuesOfTheThreeModes) {
  using M = BlendMode;
  using S = BlendStatus;
  struct Row {
    const char* what;
    std::vector<Layer> layers;  // highest priority first
    M mode;
    double v, a;
    S status;
  };
  const Row rows[] = {
      {"one input at 0.4", {{0.7, 0.4}}, M::sourceOver, 0.7, 0.4, S::absoluteValue},
      {"two opaque: the top wins", {{0.8, 1}, {0.2, 1}}, M::sourceOver, 0.8, 1, S::absoluteValue},
      {"half over full", {{0.8, 0.5}, {0.2, 1}}, M::sourceOver, 0.5, 1, S::absoluteValue},
      {"weighted average", {{0.8, 0.5}, {0.2, 1}}, M::weightedAverage, 0.4, 1, S::absoluteValue},
      {"maximum (HTP)", {{0.8, 0.5}, {0.2, 1}}, M::maximum, 0.5, 1, S::absoluteValue},
      {"maximum of one is scaled", {{0.6, 0.5}}, M::maximum, 0.3, 0.5, S::absoluteValue},
      {"relative over absolute", {{0.1, 1, true}, {0.5, 1}}, M::sourceOver, 0.6, 1, S::absoluteValue},
      {"absolute covers relative", {{0.5, 1}, {0.1, 1, true}}, M::sourceOver, 0.5, 1, S::absoluteValue},
      {"relative alone", {{0.1, 1, true}}, M::sourceOver, 0.1, 1, S::relativeValue},
      {"relative adds no weight", {{0.2, 1, true}, {0.5, 1}}, M::weightedAverage, 0.7, 1, S::absoluteValue},
      {"zero opacity is skipped", {{0.9, 0}, {0.3, 1}}, M::sourceOver, 0.3, 1, S::absoluteValue},
      {"nothing contributes", {{0.9, 0}}, M::sourceOver, 0, 0, S::noValue},
  };
  for (const auto& row : rows) {
    auto [result, status] = blend(kIntensity, row.layers, row.mode);
    EXPECT_NEAR(result.v, row.v, 1e-12) << row.what;
    EXPECT_NEAR(result.a, row.a, 1e-12) << row.what;
    EXPECT_EQ(status, row.status) << row.what;
  }
}

TEST_F(Blending, NaNOpacityIsNotSkipped) {
  auto [result, status] =
      blend(kIntensity, {{0.5, std::numeric_limits<double>::quiet_NaN()}}, BlendMode::sourceOver);
  EXPECT_EQ(status, BlendStatus::absoluteValue);
}

TEST_F(Blending, ColourFadingInOverTheFallbackKeepsItsOwnColour) {
  auto [result, status] = blend(kColor, {{0.9, 0.3}, {0.1, 1, false, true}}, BlendMode::sourceOver);
  EXPECT_DOUBLE_EQ(result.v, 0.9);
  EXPECT_DOUBLE_EQ(result.a, 0.3);
  EXPECT_EQ(status, BlendStatus::absoluteValue);

  auto [relative, relativeStatus] =
      blend(kColor, {{0.2, 1, true}, {0.1, 1, false, true}}, BlendMode::sourceOver);
  EXPECT_DOUBLE_EQ(relative.v, 0.3) << "a relative colour blends with the fallback";
  EXPECT_EQ(relativeStatus, BlendStatus::absoluteValue);

  auto [intensity, intensityStatus] =
      blend(kIntensity, {{0.9, 0.5}, {0.1, 1, false, true}}, BlendMode::sourceOver);
  EXPECT_DOUBLE_EQ(intensity.v, 0.5) << "other features blend with the fallback in one sweep";
}

TEST_F(Blending, SwitchedFeaturesTakeTheTopmostHalfVisibleInput) {
  struct Row {
    double top, bottom;
    std::size_t expected;
  };
  for (const Row& row : {Row{0.6, 1, 0}, Row{0.4, 1, 1}, Row{0.3, 0, 0}}) {
    std::vector<MixerInput> inputs(2);
    std::vector<FeatureOpacitiesStore> stores(2, FeatureOpacitiesStore(16));
    stores[0][9] = row.top;
    stores[1][9] = row.bottom;
    std::vector<std::shared_ptr<IntermediateFPContainer>> owned;
    for (std::size_t i = 0; i < 2; ++i) {
      owned.push_back(IntermediateFPContainer::makeForFixtureSpec(spec));
      inputs[i].featureOpacities = &stores[i];
      inputs[i].definedFeatures = FeatureMask{1} << 9;
      inputs[i].container = owned[i].get();
    }
    EXPECT_EQ(switchedContainer(inputs, 9), owned[row.expected].get()) << row.top << " over " << row.bottom;
    EXPECT_EQ(switchedContainer(inputs, 10), nullptr);
  }
}

TEST(MixerInputs, DirtyFeaturesAddDefinedOnesOfChangedInputs) {
  std::vector<MixerInput> inputs(2);
  inputs[0].dirtyFeatures = 0b10;
  inputs[0].definedFeatures = 0b1100;
  inputs[1].definedFeatures = 0b110000;
  inputs[1].opacityChanged = true;
  EXPECT_EQ(dirtyFeatures(inputs, false), 0b110010u);
  EXPECT_EQ(dirtyFeatures(inputs, true), 0b111110u);
}

TEST(MixerInputsDeathTest, OpacityOutsideTheStoreStops) {
  FeatureOpacitiesStore store(3);
  EXPECT_DEATH(store[3], "Index 3 out of range 3.");
}

}  // namespace
}  // namespace tarnovel
