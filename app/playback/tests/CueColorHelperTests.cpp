#include "app/playback/tests/support/PresetTestSupport.h"

#include "TarnovelBase/ImageHelpers.h"
#include "app/playback/CueColorHelper.h"
#include "app/playback/Preset.h"
#include "app/playback/PresetServices.h"
#include "app/playback/Sequence.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarnovel;
using namespace tarnovel::test;

namespace {

class FixedSamples final : public EffectSampleColors {
 public:
  std::optional<std::vector<ComponentColor>> patternSampleColors(const Effect& effect) const override {
    if (effect.effectClass() != EffectClass::pattern) return std::nullopt;
    return samples;
  }
  std::vector<ComponentColor> samples;
};

std::string text(const std::optional<platform::RGBAColor>& color) {
  if (!color) return "none";
  auto round = [](double v) { return std::to_string(std::lround(v * 100)); };
  return round(color->red) + " " + round(color->green) + " " + round(color->blue);
}

class CueColorHelperTest : public PresetContentTest {
 protected:
  using Nodes = std::vector<std::shared_ptr<ZQPresetListNode>>;

  static Write wheel0(Color value) {
    ColorWheelPayload payload;
    payload.color = value;
    return CueColorHelperTest::payload<StandardFeature::colorWheel0>(payload);
  }
  std::string colorOf(const Nodes& nodes) { return text(CueColorHelper::determineColorFromObjects(nodes)); }
  std::string colorOf(const std::vector<std::pair<std::string, Write>>& writes,
                      const std::vector<std::shared_ptr<Effect>>& effects = {}) {
    return colorOf(Nodes{presetWith(writes, effects)});
  }
};

TEST_F(CueColorHelperTest, TheColourComesFromRealColoursMixedPerFixture) {
  const auto red = ComponentColor::rgb(1, 0, 0);
  const auto yellow = ComponentColor::rgb(1, 1, 0);
  const HomogeneousColor white = ComponentColor::white();
  const HomogeneousColor blue = ComponentColor::rgb(0, 0, 1);
  struct Row {
    const char* what;
    std::vector<std::pair<std::string, Write>> writes;
    std::string expected;
  };
  const std::vector<Row> rows{
      {"nothing", {}, "none"},
      {"intensity only", {{"Par 1", intensity(1)}}, "none"},
      {"white and black only",
       {{"Par 1", color(ComponentColor::white())}, {"Par 2", color(ComponentColor::black())}},
       "none"},
      {"HSB without saturation counts as white", {{"Par 1", color(ComponentColor::hsb(0.5, 0, 1))}}, "none"},
      {"the same red on many fixtures",
       {{"Par 1", color(red)}, {"Par 2", color(red)}, {"Par 3", color(red)}, {"Par 4", color(red)}},
       "100 0 0"},
      {"red at zero intensity still colours", {{"Par 1", both(color(red), intensity(0))}}, "100 0 0"},
      {"a colour and a wheel of one fixture multiply",
       {{"Par 1", both(color(red), wheel0(Color(yellow)))}},
       "100 0 0"},
      {"HSB keeps its model until shown", {{"Par 1", color(ComponentColor::hsb(1.0 / 3, 1, 1))}}, "0 100 0"},
      {"a split with a white first half is its second half",
       {{"Par 1", wheel0(Color(SplitColor{white, blue}))}},
       "0 0 100"},
      {"a split stands for its first half", {{"Par 1", wheel0(Color(SplitColor{blue, white}))}}, "0 0 100"},
      {"near reds fold into one",
       {{"Par 1", color(red)}, {"Par 2", color(ComponentColor::rgb(1, 0.02, 0))}},
       "100 0 0"},
      {"a wheel slot number has no colour", {{"Par 1", wheel0(Color(NumericColor{3}))}}, "none"},
  };
  for (const auto& row : rows) EXPECT_EQ(colorOf(row.writes), row.expected) << row.what;

  // Red and blue are two colours: one of them is chosen.
  const std::string twoColours =
      colorOf({{"Par 1", color(red)}, {"Par 2", color(ComponentColor::rgb(0, 0, 1))}});
  EXPECT_TRUE(twoColours == "100 0 0" || twoColours == "0 0 100") << twoColours;
  // A colourful fixture beside a white one: the white is passed over.
  EXPECT_EQ(colorOf({{"Par 1", wheel0(Color(ComponentColor::hsb(0.2, 0, 1)))}, {"Par 2", color(red)}}),
            "100 0 0");
}

TEST_F(CueColorHelperTest, EffectsSequencesAndOtherKindsOfColour) {
  auto samples = std::make_shared<FixedSamples>();
  ScopedService<EffectSampleColors> scope(samples);
  const auto red = ComponentColor::rgb(1, 0, 0);

  // A colour effect wins over the static colour, with its first colourful sample.
  samples->samples = {ComponentColor::black(), ComponentColor::rgb(0, 1, 0), ComponentColor::rgb(0, 0, 1)};
  EXPECT_EQ(colorOf({{"Par 1", color(red)}}, {effectOn("Par 1", EffectClass::pattern, Feature::color)}),
            "0 100 0");
  // An effect without colourful samples leaves the colour feature without colour.
  samples->samples = {ComponentColor::white()};
  EXPECT_EQ(colorOf({{"Par 1", color(red)}}, {effectOn("Par 1", EffectClass::pattern, Feature::color)}),
            "none");
  EXPECT_EQ(colorOf({{"Par 1", color(red)}}, {effectOn("Par 1", EffectClass::curve, Feature::color)}),
            "none");

  // A sequence gives the colours of its steps; other objects nothing.
  auto sequence = Sequence::make();
  sequence->insertChildNode(presetWith({{"Par 1", color(ComponentColor::rgb(0, 0, 1))}}), 0);
  EXPECT_EQ(colorOf(Nodes{sequence, ZQTreeNode::make<ZQPresetGroup>()}), "0 0 100");

  // Correction filters and ultraviolet are shown in their icon colours.
  const auto ctb = platform::RGBAColor::fromQColor(CTBIconColors()[1]);
  EXPECT_EQ(text(CueColorHelper::displayColor(Color::ctb())), text(ctb));
  EXPECT_EQ(text(CueColorHelper::displayColor(Color::ultraviolet())),
            text(platform::RGBAColor::fromQColor(ultravioletIconColors()[0])));
  EXPECT_EQ(text(CueColorHelper::displayColor(Color::random1())), "none");
}

TEST(CueColorHelper, DistanceWeighsHueBySaturationAndBrightness) {
  const auto hsb = [](double h, double s, double b) { return ComponentColor::hsb(h, s, b); };
  EXPECT_DOUBLE_EQ(CueColorHelper::distance(hsb(0.1, 1, 1), hsb(0.1, 1, 1)), 0);
  // The shorter way round the hue circle: 0.95 and 0.05 are 0.1 apart.
  EXPECT_NEAR(CueColorHelper::distance(hsb(0.95, 1, 1), hsb(0.05, 1, 1)), 0.5, 1e-9);
  EXPECT_NEAR(CueColorHelper::distance(hsb(0.0, 0.5, 1), hsb(0.5, 0.5, 0.5)),
              5 * 0.5 * 1 * 0.5 * 0.5 * 0.5 + 0.5, 1e-9);
}

}  // namespace
