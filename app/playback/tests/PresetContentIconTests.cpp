#include "app/playback/tests/support/PresetTestSupport.h"

#include "FixtureSpecs/FixtureSpec.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQGobo.h"
#include "app/playback/PresetContentDeconstructor.h"
#include "app/playback/PresetContentIcon.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::test;

namespace {

// What a rule chose, in a few words: "none", an image name, or the glyph
// with its main inputs.
std::string describe(const std::shared_ptr<const PresetIcon>& icon) {
  if (!icon) return "none";
  switch (icon->kind) {
    case PresetIcon::Kind::namedImage:
      return icon->imageName;
    case PresetIcon::Kind::goboGlyph:
      return std::string("gobo") + (icon->color ? " tinted" : "");
    case PresetIcon::Kind::prismGlyph:
      return std::string("prism") + (icon->color ? " tinted" : "");
    case PresetIcon::Kind::colorDotsGlyph:
      return "dots " + std::to_string(icon->colors.size());
    case PresetIcon::Kind::colorSwatchGlyph:
      return "swatch";
    case PresetIcon::Kind::tintedStrobeGlyph:
      return "tinted strobe";
    case PresetIcon::Kind::colorFanningGlyph:
      return "fanning";
    case PresetIcon::Kind::movementPathGlyph:
      return "path";
  }
  return "?";
}

// Samples of colour effects as the effect runtime reads them.
class FixedSamples : public EffectSampleColors {
 public:
  std::optional<std::vector<ComponentColor>> patternSampleColors(const Effect&) const override {
    return samples;
  }
  std::vector<ComponentColor> samples;
};

class PresetContentIconTest : public PresetContentTest {
 protected:
  std::string iconOf(const std::vector<std::pair<std::string, Write>>& writes,
                     const std::vector<std::shared_ptr<Effect>>& effects = {}) {
    auto preset = presetWith(writes, effects);
    return describe(renderContentIcon(preset->fpStore(), project.document));
  }
  Gobo spotGobo(std::size_t index) {
    auto spec = project.fixture("Spot")->spec();
    const auto& gobos = spec->goboWheel0()->gobos();
    EXPECT_GT(gobos.size(), index);
    return Gobo::initFromZQGobo(*gobos.at(index)).value_or(Gobo::open);
  }
  Write gobo(std::size_t index) {
    GoboWheelPayload value;
    value.gobo = spotGobo(index);
    return payload<StandardFeature::goboWheel0>(value);
  }
  static Write focus() { return payload<StandardFeature::focus>({0.5}); }
  static Write zoom() { return payload<StandardFeature::zoom>({20}); }
  static Write fog() { return payload<StandardFeature::fog>({0.5}); }
  static Write prism(std::int64_t type) {
    PrismWheelPayload value;
    value.prismType = type;
    return payload<StandardFeature::prismWheel0>(value);
  }
  static Write red() { return color(ComponentColor::rgb(1, 0, 0)); }
};

TEST_F(PresetContentIconTest, TheRulesChooseAPictureFromTheKindsOfContent) {
  const auto blue = color(ComponentColor::rgb(0, 0, 1));
  struct Row {
    const char* what;
    std::vector<std::pair<std::string, Write>> writes;
    std::vector<std::shared_ptr<Effect>> effects;
    std::string icon;
  };
  const std::vector<Row> rows{
      {"nothing", {}, {}, "none"},
      {"on/off alone", {{"Plug", payload<StandardFeature::onOff>({1})}}, {}, "Capabilities/OnOff"},
      {"on/off with intensity",
       {{"Plug", payload<StandardFeature::onOff>({1})}, {"Dim", intensity(1)}},
       {},
       "none"},
      {"intensity alone", {{"Dim", intensity(0.5)}}, {}, "Capabilities/Intensity"},
      {"intensity with an open shutter",
       {{"Spot", both(intensity(1), shutter(1))}},
       {},
       "Capabilities/Intensity"},
      {"an open shutter alone", {{"Spot", shutter(1)}}, {}, "Design/ShutterOpen"},
      {"differing shutters", {{"Spot", shutter(0)}, {"Spot 2", shutter(2)}}, {}, "Design/ShutterOpen"},
      {"a stopped strobe", {{"Spot", shutter(2, 0)}}, {}, "Design/ShutterOpen"},
      {"a strobe", {{"Spot", shutter(2, 0.5)}}, {}, "Design/Strobe"},
      {"a closed shutter", {{"Spot", shutter(0)}}, {}, "Design/ShutterClosed"},
      {"a burst pulse", {{"Spot", shutter(6)}}, {}, "Design/ShutterOpen"},
      {"a closing pulse", {{"Spot", shutter(24)}}, {}, "Design/PulseDecreasing"},
      {"two gobos on wheel 0", {{"Spot", gobo(1)}, {"Spot 2", gobo(2)}}, {}, "none"},
      {"a gobo with colour, dimmer, shutter, focus and prism",
       {{"Spot", both(gobo(1), both(intensity(1), both(shutter(1), both(focus(), prism(1)))))},
        {"Par 1", red()}},
       {},
       "gobo tinted"},
      {"a gobo alone", {{"Spot", gobo(1)}}, {}, "gobo"},
      {"a gobo with fog", {{"Spot", gobo(1)}, {"Fog", fog()}}, {}, "none"},
      {"a prism with two colours", {{"Spot", prism(1)}, {"Par 1", red()}, {"Par 2", blue}}, {}, "none"},
      {"a prism with one colour", {{"Spot", prism(1)}, {"Par 1", red()}}, {}, "prism tinted"},
      {"one colour", {{"Par 1", red()}, {"Par 2", red()}}, {}, "dots 1"},
      {"one colour strobing", {{"Par 1", red()}, {"Spot", shutter(2, 0.5)}}, {}, "tinted strobe"},
      {"two near colours",
       {{"Par 1", red()}, {"Par 2", color(ComponentColor::rgb(1, 0.05, 0))}},
       {},
       "dots 1"},
      {"five colours",
       {{"Par 1", red()},
        {"Par 2", blue},
        {"Par 3", color(ComponentColor::rgb(0, 1, 0))},
        {"Par 4", color(ComponentColor::rgb(1, 1, 0))},
        {"Par 5", color(ComponentColor::rgb(1, 0, 1))}},
       {},
       "Capabilities/ColorComponent"},
      {"five colours with pan and tilt",
       {{"Par 1", red()},
        {"Par 2", blue},
        {"Par 3", color(ComponentColor::rgb(0, 1, 0))},
        {"Par 4", color(ComponentColor::rgb(1, 1, 0))},
        {"Par 5", color(ComponentColor::rgb(1, 0, 1))},
        {"Spot", panTilt()}},
       {},
       "none"},
      {"pan and tilt", {{"Spot", panTilt()}}, {}, "Capabilities/PanTilt"},
      {"pan and tilt with one movement",
       {{"Spot", panTilt()}},
       {effectOn("Spot", EffectClass::movement, Feature::panTilt)},
       "path"},
      {"pan and tilt with two movements",
       {{"Spot", panTilt()}},
       {effectOn("Spot", EffectClass::movement, Feature::panTilt),
        effectOn("Spot 2", EffectClass::movement, Feature::panTilt)},
       "Capabilities/PanTilt"},
      {"a colour fanning",
       {{"Par 1", red()}},
       {effectOn("Par 1", EffectClass::fanning, Feature::color)},
       "fanning"},
      {"focus alone", {{"Spot", focus()}}, {}, "Capabilities/Focus"},
      {"focus with zoom", {{"Spot", both(focus(), zoom())}}, {}, "none"},
      {"fog alone", {{"Fog", fog()}}, {}, "Capabilities/Fog"},
  };
  for (const auto& row : rows) EXPECT_EQ(iconOf(row.writes, row.effects), row.icon) << row.what;
}

TEST_F(PresetContentIconTest, ColourEffectsGiveTheColoursTheirSamples) {
  auto samples = std::make_shared<FixedSamples>();
  ScopedService<EffectSampleColors> scope(samples);
  auto chase = effectOn("Par 1", EffectClass::pattern, Feature::color);
  samples->samples = {ComponentColor::black(), ComponentColor::rgb(0, 0, 0)};
  EXPECT_EQ(iconOf({{"Par 1", red()}}, {chase}), "Capabilities/ColorComponent");
  samples->samples = {ComponentColor::rgb(1, 0, 0), ComponentColor::rgb(0, 0, 1), ComponentColor::black()};
  EXPECT_EQ(iconOf({{"Par 1", red()}}, {effectOn("Par 1", EffectClass::pattern, Feature::color)}), "dots 2");
  // More than four samples: the first, two between and the last.
  samples->samples = {ComponentColor::rgb(1, 0, 0), ComponentColor::rgb(1, 0, 0),
                      ComponentColor::rgb(0, 1, 0), ComponentColor::rgb(0, 1, 0),
                      ComponentColor::rgb(0, 1, 0), ComponentColor::rgb(0, 0, 1),
                      ComponentColor::rgb(0, 0, 1)};
  EXPECT_EQ(iconOf({{"Par 1", red()}}, {effectOn("Par 1", EffectClass::pattern, Feature::color)}), "dots 3");
}

TEST_F(PresetContentIconTest, DotsAreSortedAndSoftenedByTheFrost) {
  auto preset = presetWith({{"Par 1", color(ComponentColor::rgb(0, 0, 1))},
                            {"Par 2", color(ComponentColor::rgb(1, 0, 0))},
                            {"Spot", payload<StandardFeature::frost>({0, 0.34, 0})}});
  auto icon = renderContentIcon(preset->fpStore(), project.document);
  // The spot's frost makes the lens content count, which the colour rule allows.
  ASSERT_NE(icon, nullptr);
  ASSERT_EQ(icon->kind, PresetIcon::Kind::colorDotsGlyph);
  EXPECT_EQ(icon->softness, 0.3);
  ASSERT_EQ(icon->colors.size(), 2u);
  EXPECT_LE(icon->colors[0].makeZQColor()->compare(*icon->colors[1].makeZQColor()), 0);
  EXPECT_FALSE(icon->isTemplate());
}

TEST_F(PresetContentIconTest, TheDeconstructorCountsFeaturesOfTheSpecsOnly) {
  auto preset = presetWith({{"Dim", both(intensity(1), focus())}, {"Spot", shutter(9, 0)}});
  PresetContentDeconstructor content(*preset);
  EXPECT_EQ(content.contentBits(Feature::intensity).size(), 1u);
  // The dimmer has no focus: its container's focus is not counted.
  EXPECT_TRUE(content.contentBits(Feature::focus).empty());
  // A sync strobe at speed 0 is open.
  EXPECT_FALSE(content.isStrobeUsed());
  auto strobing = presetWith({{"Spot", shutter(10, 0)}});
  EXPECT_TRUE(PresetContentDeconstructor(*strobing).isStrobeUsed());
  auto loose = Preset::makeOf<DetachedPreset>();
  EXPECT_TRUE(PresetContentDeconstructor(*loose).featuresMap().empty());
  auto withEffect = presetWith({}, {MutableEffect::make(EffectClass::pattern, Feature::intensity, {})});
  EXPECT_TRUE(PresetContentDeconstructor(*withEffect).relevantEffects().empty());
}

}  // namespace
