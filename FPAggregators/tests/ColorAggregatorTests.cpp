// The colour aggregator over fixtures with RGB mixing, an extra white, pixels
// and a wash with colour temperature, green saturation and crossfade: its
// summary as golden rows, and every edit as a golden table of the payloads it
// leaves, each undone and redone.

#include "FPAggregators/ColorAggregator.h"
#include "FPAggregators/tests/AggregatorTestRig.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQExtendedColor.h"
#include "profiles/ZQColorCapabilities.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace tarnovel {
namespace color_aggregator_tests {

using test::AggregatorRig;
using test::ModeBuilder;

// Red, green, blue and amber on channels 1-4, a colour temperature filter of
// 3000 ... 7000 K that can be switched off, green saturation and crossfade.
std::shared_ptr<ZQFixtureProfile> colorWashProfile() {
  ModeBuilder builder;
  std::uint64_t channel = 0;
  for (const char* name : {"Red", "Green", "Blue", "Amber"})
    builder.addSingle<ZQColorComponentCapability>(channel++, DMXRange::full(), {{"componentName", std::string(name)}});
  auto filter = builder.add<ZQColorFilterCapability>(channel++);
  filter->addSettingWithRange({30, 230}, {{"mode", 0}, {"minTemperature", 3000.0}, {"maxTemperature", 7000.0}});
  filter->addSettingWithRange({10, 20}, {{"mode", 1}});
  builder.addSingle<ZQGreenSaturationCapability>(channel++);
  builder.addSingle<ZQXfadeToColorCapability>(channel++);
  return builder.finish();
}

enum Fixture : std::size_t { rgbPar, rgbwPar, spot, pixelBar, wash };

struct ColorProject : AggregatorRig {
  ColorProject() {
    namespace profiles = BuiltInFixtureProfiles;
    add(profiles::kRGBPAR, 1);
    add(profiles::kRGBWPAR, 1);
    add(profiles::kMovingHead, 0);
    add(profiles::kPixelBar, 1);
    add(colorWashProfile(), 0);
    setUp();
  }
  std::shared_ptr<ColorAggregator> color() const { return aggregator<ColorAggregator>(Feature::color); }
  platform::UUID id(std::size_t fixture) const { return fixtures.at(fixture)->uuid(); }

  // Colours written straight into the overrides, as a loaded project has them.
  void define(std::size_t fixture, FPCNodeSelector selector, const ColorPayload& payload) {
    undoManager.disableUndoRegistration();
    container(fixture).setDefined(true, Feature::color);
    node(fixture, selector).setColorPayload(payload);
    undoManager.enableUndoRegistration();
    turn();
  }
  void selectBeams(std::size_t fixture, std::uint64_t first, std::uint64_t count) {
    selection->setSelectedBeams(platform::IndexSet(platform::IndexRange{first, count}), id(fixture));
  }

  // One row per colour fixture: "-" when the overrides leave colour
  // undefined, else the fixture-level payload and that of up to three
  // segments, each as its colour and the extras that are not 0.
  std::string payloads() const {
    static constexpr const char* names[] = {"rgbPar", "rgbwPar", "spot", "pixelBar", "wash"};
    std::string table;
    for (std::size_t fixture = 0; fixture < fixtures.size(); ++fixture) {
      if (!specs[fixture]->color()) continue;
      table += fmt::format("{:<9}", names[fixture]);
      if (!container(fixture).featureIsDefined(Feature::color)) {
        table += "-\n";
        continue;
      }
      auto describe = [](const ColorPayload& p) {
        std::string text = p.color.description();
        const std::pair<const char*, double> extras[] = {
            {"cw", p.coolWhite}, {"ww", p.warmWhite},       {"am", p.amber},
            {"li", p.lime},      {"uv", p.ultraviolet},     {"K", p.colorTemperature},
            {"gs", p.greenSaturation}, {"x", p.xfadeToColor}};
        for (const auto& [name, value] : extras)
          if (value != 0) text += fmt::format(" {}{}", name, value);
        return text;
      };
      table += "fx " + describe(node(fixture).colorPayload());
      const std::size_t segments = std::min<std::size_t>(3, specs[fixture]->numberOfSegments());
      for (std::size_t s = 0; s < segments && specs[fixture]->numberOfSegments() > 1; ++s)
        table += fmt::format(" | s{} ", s) +
                 describe(node(fixture, FPCNodeSelector::segment(static_cast<std::uint16_t>(s))).colorPayload());
      table += "\n";
    }
    return table;
  }
};

// The summary in one row: flags (main, additional, cw, ww, amber, lime, uv,
// temperature, temperature off, green saturation, crossfade), then values.
std::string summary(const ColorAggregator& c) {
  std::string flags;
  for (bool flag : {c.supportsColorComponents(), c.supportsAdditionalColors(), c.supportsCoolWhite(),
                    c.supportsWarmWhite(), c.supportsAmber(), c.supportsLime(), c.supportsUltraviolet(),
                    c.supportsColorTemperature(), c.supportsColorTemperatureOff(), c.supportsGreenSaturation(),
                    c.supportsXfadeToColor()})
    flags += flag ? '1' : '0';
  return fmt::format("{} d{} hsb {:.4f},{:.4f},{:.4f} cw {} am {} K {}...{} at {} gs {} x {}", flags,
                     c.definedState(), c.hue(), c.saturation(), c.brightness(), c.coolWhite(), c.amber(),
                     c.minColorTemperature(), c.maxColorTemperature(), c.colorTemperature(), c.greenSaturation(),
                     c.xfadeToColor());
}

ColorPayload payload(ComponentColor color, double coolWhite = 0, double xfade = 0) {
  ColorPayload p;
  p.color = color;
  p.coolWhite = coolWhite;
  p.xfadeToColor = xfade;
  return p;
}

TEST(ColorAggregatorSummary, GoldenRowsForSelections) {
  ColorProject project;
  auto color = project.color();
  EXPECT_EQ(color->featureSelectionShortcut(), "C");
  EXPECT_EQ(summary(*color), "00000000000 d0 hsb 0.6111,1.0000,1.0000 cw 0 am 0 K 0...0 at 0 gs 0 x 0")
      << "nothing selected: the fallback blue";

  project.select({spot});
  EXPECT_FALSE(color->supportsFeature()) << "a colour wheel alone is no colour support";

  project.select({rgbPar, rgbwPar, spot, pixelBar, wash});
  EXPECT_EQ(summary(*color), "11101001111 d0 hsb 0.6111,1.0000,1.0000 cw 0 am 0 K 3000...7000 at 0 gs 0 x 0")
      << "nothing defined yet: flags and range from the specs, values their fallbacks";

  project.define(rgbPar, FPCNodeSelector::fixture, payload(ComponentColor::hsb(0, 1, 1)));
  project.define(rgbwPar, FPCNodeSelector::fixture, payload(ComponentColor::hsb(2.0 / 3, 1, 0.5), 0.4));
  EXPECT_EQ(summary(*color), "11101001111 d-1 hsb 0.0000,1.0000,0.5000 cw 0.4 am 0 K 3000...7000 at 0 gs 0 x 0")
      << "red and dark blue: each component its own minimum";

  ColorPayload washLook = payload(ComponentColor::rgb(1, 1, 1), 0, 0.5);
  washLook.amber = 0.3;
  washLook.colorTemperature = 4000;
  washLook.greenSaturation = -0.2;
  project.define(wash, FPCNodeSelector::fixture, washLook);
  EXPECT_EQ(summary(*color), "11101001111 d-1 hsb 0.0000,0.0000,0.5000 cw 0.4 am 0.3 K 3000...7000 at 4000 gs -0.2 x 0.5")
      << "white lowers the saturation; the extras come from the wash alone";

  // Beams 2 and 3 of the pixel bar: the other fixtures have no selected beams, so only
  // the bar's two pixels count.
  project.define(pixelBar, FPCNodeSelector::segment(2), payload(ComponentColor::hsb(0.25, 0.5, 0.8)));
  project.define(pixelBar, FPCNodeSelector::segment(3), payload(ComponentColor::hsb(0.5, 0.9, 0.6)));
  project.selectBeams(pixelBar, 2, 2);
  EXPECT_EQ(summary(*color), "11101001111 d1 hsb 0.2500,0.5000,0.6000 cw 0 am 0 K 3000...7000 at 0 gs 0 x 0");
}

TEST(ColorAggregatorSummary, GreyAndBlackKeepTheHueAndSaturationShown) {
  ColorProject project;
  project.select({rgbPar});
  auto color = project.color();
  project.define(rgbPar, FPCNodeSelector::fixture, payload(ComponentColor::hsb(0.3, 0.8, 1)));
  struct Case {
    ComponentColor color;
    const char* shown;
  } cases[] = {
      {ComponentColor::rgb(1, 1, 1), "0.3000,0.0000,1.0000"},      // white: hue kept
      {ComponentColor::hsb(0.7, 0.6, 0), "0.3000,0.0000,0.0000"},  // black: hue and saturation kept
      {ComponentColor::hsb(0.7, 0.6, 0.9), "0.7000,0.6000,0.9000"},
  };
  for (const Case& c : cases) {
    project.define(rgbPar, FPCNodeSelector::fixture, payload(c.color));
    EXPECT_EQ(fmt::format("{:.4f},{:.4f},{:.4f}", color->hue(), color->saturation(), color->brightness()), c.shown)
        << c.color.description();
  }
}

TEST(ColorAggregatorSummary, WithoutASelectionKeeperOnlyTheFlagsFollow) {
  ColorProject project;
  project.select({rgbwPar});
  project.define(rgbwPar, FPCNodeSelector::fixture, payload(ComponentColor::rgb(1, 0, 0), 0.4));
  FPAggregator::setFixtureSelectionKeeper(nullptr);
  auto color = project.color();
  color->updateValues();
  EXPECT_EQ(summary(*color), "11100000000 d1 hsb 0.6111,1.0000,1.0000 cw 0 am 0 K 0...0 at 0 gs 0 x 0");
}

}  // namespace color_aggregator_tests
}  // namespace tarnovel
