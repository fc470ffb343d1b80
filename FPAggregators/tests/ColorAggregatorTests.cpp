// The colour aggregator over fixtures with RGB mixing, an extra white, pixels
// and a wash with colour temperature, green saturation and crossfade: its
// summary as golden rows, and every edit as a golden table of the payloads it
// leaves, each undone and redone.

#include "FPAggregators/ColorAggregator.h"
#include "FPAggregators/tests/AggregatorTestRig.h"
#include "FixtureSpecs/HueFixtureSpec.h"
#include "FixtureSpecs/tests/support/HueTestSupport.h"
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
    builder.addSingle<ZQColorComponentCapability>(channel++, DMXRange::full(),
                                                  {{"componentName", std::string(name)}});
  auto filter = builder.add<ZQColorFilterCapability>(channel++);
  filter->addSettingWithRange({30, 230},
                              {{"mode", 0}, {"minTemperature", 3000.0}, {"maxTemperature", 7000.0}});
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
        const std::pair<const char*, double> extras[] = {{"cw", p.coolWhite},       {"ww", p.warmWhite},
                                                         {"am", p.amber},           {"li", p.lime},
                                                         {"uv", p.ultraviolet},     {"K", p.colorTemperature},
                                                         {"gs", p.greenSaturation}, {"x", p.xfadeToColor}};
        for (const auto& [name, value] : extras)
          if (value != 0) text += fmt::format(" {}{}", name, value);
        return text;
      };
      table += "fx " + describe(node(fixture).colorPayload());
      const std::size_t segments = std::min<std::size_t>(3, specs[fixture]->numberOfSegments());
      for (std::size_t s = 0; s < segments && specs[fixture]->numberOfSegments() > 1; ++s)
        table +=
            fmt::format(" | s{} ", s) +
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
                    c.supportsColorTemperature(), c.supportsColorTemperatureOff(),
                    c.supportsGreenSaturation(), c.supportsXfadeToColor()})
    flags += flag ? '1' : '0';
  return fmt::format("{} d{} hsb {:.4f},{:.4f},{:.4f} cw {} am {} K {}...{} at {} gs {} x {}", flags,
                     c.definedState(), c.hue(), c.saturation(), c.brightness(), c.coolWhite(), c.amber(),
                     c.minColorTemperature(), c.maxColorTemperature(), c.colorTemperature(),
                     c.greenSaturation(), c.xfadeToColor());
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
  EXPECT_EQ(summary(*color),
            "11101001111 d-1 hsb 0.0000,1.0000,0.5000 cw 0.4 am 0 K 3000...7000 at 0 gs 0 x 0")
      << "red and dark blue: each component its own minimum";

  ColorPayload washLook = payload(ComponentColor::rgb(1, 1, 1), 0, 0.5);
  washLook.amber = 0.3;
  washLook.colorTemperature = 4000;
  washLook.greenSaturation = -0.2;
  project.define(wash, FPCNodeSelector::fixture, washLook);
  EXPECT_EQ(summary(*color),
            "11101001111 d-1 hsb 0.0000,0.0000,0.5000 cw 0.4 am 0.3 K 3000...7000 at 4000 gs -0.2 x 0.5")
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
    EXPECT_EQ(fmt::format("{:.4f},{:.4f},{:.4f}", color->hue(), color->saturation(), color->brightness()),
              c.shown)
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

// Every edit from one starting point (the RGB PAR red, the rest undefined),
// as the table of payloads it leaves; each is undone to the start and redone.
TEST(ColorAggregatorEdits, GoldenPayloadTablesUndoneAndRedone) {
  struct Case {
    const char* name;
    std::function<void(ColorAggregator&)> edit;
    const char* payloads;
  };
  auto extended = [] {
    ZQExtendedColor::Fields fields;
    fields.color = ComponentColor::hsb(0.5, 1, 1).makeZQColor();
    fields.coolWhite = 0.2;
    fields.amber = 0.7;
    fields.colorTemperature = 5000;
    fields.greenSaturation = 0.1;
    fields.xfadeToColor = 0.6;
    return std::make_shared<ZQExtendedColor>(fields);
  }();
  const Case cases[] = {
      {"colour red", [](ColorAggregator& c) { c.applyColor(Color::rgb(1, 0, 0)); },
       "rgbPar   fx rgb(ff0000)\n"
       "rgbwPar  fx rgb(ff0000) x1\n"
       "pixelBar fx rgb(ff0000) x1 | s0 rgb(ff0000) x1 | s1 rgb(ff0000) x1 | s2 rgb(ff0000) x1\n"
       "wash     fx rgb(ff0000) x1\n"},
      {"colour white leaves the crossfade", [](ColorAggregator& c) { c.applyColor(Color::rgb(1, 1, 1)); },
       "rgbPar   fx rgb(ffffff)\n"
       "rgbwPar  fx rgb(ffffff) x1\n"
       "pixelBar fx rgb(ffffff) x1 | s0 rgb(ffffff) x1 | s1 rgb(ffffff) x1 | s2 rgb(ffffff) x1\n"
       "wash     fx rgb(ffffff) x1\n"},
      {"correction colour becomes the default blue", [](ColorAggregator& c) { c.applyColor(Color::cto()); },
       "rgbPar   fx rgb(0055ff)\n"
       "rgbwPar  fx rgb(0055ff) x1\n"
       "pixelBar fx rgb(0055ff) x1 | s0 rgb(0055ff) x1 | s1 rgb(0055ff) x1 | s2 rgb(0055ff) x1\n"
       "wash     fx rgb(0055ff) x1\n"},
      {"brightness 0 keeps hue and saturation", [](ColorAggregator& c) { c.applyBrightness(0); },
       "rgbPar   fx rgb(000000)\n"
       "rgbwPar  fx rgb(000000) x1\n"
       "pixelBar fx rgb(000000) x1 | s0 rgb(000000) x1 | s1 rgb(000000) x1 | s2 rgb(000000) x1\n"
       "wash     fx rgb(000000) x1\n"},
      {"cool white defines the rest neutrally", [](ColorAggregator& c) { c.applyCoolWhite(0.5); },
       "rgbPar   fx rgb(ff0000)\n"
       "rgbwPar  fx rgb(000000) cw0.5 x1\n"
       "pixelBar fx rgb(000000) x1 | s0 rgb(000000) x1 | s1 rgb(000000) x1 | s2 rgb(000000) x1\n"
       "wash     fx rgb(000000) x1\n"},
      {"temperature", [](ColorAggregator& c) { c.applyColorTemperature(4500); },
       "rgbPar   fx rgb(ff0000)\n"
       "rgbwPar  fx rgb(0055ff) x1\n"
       "pixelBar fx rgb(0055ff) x1 | s0 rgb(0055ff) x1 | s1 rgb(0055ff) x1 | s2 rgb(0055ff) x1\n"
       "wash     fx rgb(0055ff) K4500 x1\n"},
      {"extended colour", [&](ColorAggregator& c) { c.applyExtendedColor(*extended); },
       "rgbPar   fx rgb(00ffff)\n"
       "rgbwPar  fx rgb(00ffff) cw0.2\n"
       "pixelBar fx rgb(00ffff) | s0 rgb(00ffff) | s1 rgb(00ffff) | s2 rgb(00ffff)\n"
       "wash     fx rgb(00ffff) am0.7 K5000 gs0.1 x0.6\n"},
  };
  for (const Case& c : cases) {
    ColorProject project;
    project.define(rgbPar, FPCNodeSelector::fixture, payload(ComponentColor::rgb(1, 0, 0)));
    project.select({rgbPar, rgbwPar, spot, pixelBar, wash});
    if (std::string_view(c.name).starts_with("brightness")) {
      project.color()->setHue(0.3);
      project.color()->setSaturation(0.8);
    }
    const std::string before = project.payloads();
    project.edit([&] { c.edit(*project.color()); });
    EXPECT_EQ(project.payloads(), c.payloads) << c.name;
    project.undoManager.undo();
    project.turn();
    EXPECT_EQ(project.payloads(), before) << c.name << ", undone";
    project.undoManager.redo();
    project.turn();
    EXPECT_EQ(project.payloads(), c.payloads) << c.name << ", redone";
  }
}

// Which edits bring the crossfade to colour in (only a tinted colour while the
// summary crossfade stands exactly at 0), and the hue and saturation the
// aggregator keeps where the payload cannot carry them.
TEST(ColorAggregatorEdits, CrossfadeAndRememberedHue) {
  struct Case {
    double summaryXfade;
    std::function<void(ColorAggregator&)> edit;
    double washXfade;
    const char* hueAndSaturation;  // after the summary has followed
  } cases[] = {
      {0.0, [](ColorAggregator& c) { c.applyColor(Color::rgb(1, 0, 0)); }, 1.0, "0.00,1.00"},
      {0.5, [](ColorAggregator& c) { c.applyColor(Color::rgb(1, 0, 0)); }, 0.5, "0.00,1.00"},
      {0.0, [](ColorAggregator& c) { c.applyColor(Color::rgb(1, 1, 1)); }, 0.0, "0.30,0.00"},
      {0.0, [](ColorAggregator& c) { c.applyColor(Color::cmy(0, 0, 0)); }, 0.0, "0.30,0.00"},
      {0.0, [](ColorAggregator& c) { c.applyBrightness(0); }, 1.0, "0.30,0.80"},
      {0.0, [](ColorAggregator& c) { c.applySaturation(0); }, 0.0, "0.30,0.00"},
      {0.0, [](ColorAggregator& c) { c.applyHue(0.6); }, 1.0, "0.60,0.80"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    ColorProject project;
    ColorPayload look = payload(ComponentColor::hsb(0.3, 0.8, 1), 0, c.summaryXfade);
    project.define(wash, FPCNodeSelector::fixture, look);
    project.select({wash});
    auto color = project.color();
    ASSERT_EQ(color->xfadeToColor(), c.summaryXfade);
    project.edit([&] { c.edit(*color); });
    EXPECT_EQ(project.node(wash).colorPayload().xfadeToColor, c.washXfade) << "case " << i;
    EXPECT_EQ(fmt::format("{:.2f},{:.2f}", color->hue(), color->saturation()), c.hueAndSaturation)
        << "case " << i;
  }
}

TEST(ColorAggregatorEdits, BeamSelectionAddressesOnlyTheSelectedPixels) {
  ColorProject project;
  project.select({rgbPar, pixelBar});
  project.selectBeams(pixelBar, 1, 2);
  project.edit([&] { project.color()->applyColor(Color::rgb(0, 1, 0)); });
  EXPECT_EQ(project.payloads(),
            "rgbPar   -\n"
            "rgbwPar  -\n"
            "pixelBar fx rgb(0055ff) x1 | s0 rgb(0055ff) x1 | s1 rgb(00ff00) x1 | s2 rgb(00ff00) x1\n"
            "wash     -\n")
      << "the PAR has no selected beam while the bar has: it is neither defined nor written";
  EXPECT_EQ(project.color()->hue(), 1.0 / 3);
}

TEST(ColorAggregatorEdits, LockedOverridesAndRunningEffectsWriteNothing) {
  const std::vector<std::function<void(ColorAggregator&)>> edits = {
      [](ColorAggregator& c) { c.applyColor(Color::rgb(0, 1, 0)); },
      [](ColorAggregator& c) { c.applyHue(0.5); },
      [](ColorAggregator& c) { c.applyCoolWhite(0.5); },
      [](ColorAggregator& c) { c.applyColorTemperature(3500); },
      [](ColorAggregator& c) { c.applyGreenSaturation(0.5); },
      [](ColorAggregator& c) { c.applyXfadeToColor(0.5); },
      [](ColorAggregator& c) { c.applyExtendedColor(ZQExtendedColor()); },
  };
  ColorProject project;
  project.define(rgbwPar, FPCNodeSelector::fixture, payload(ComponentColor::rgb(1, 0, 0), 0.25));
  project.select({rgbPar, rgbwPar, wash});
  const std::string before = project.payloads();
  FPAggregator::setOverridesLocked(true);
  for (const auto& edit : edits) project.edit([&] { edit(*project.color()); });
  FPAggregator::setOverridesLocked(false);
  EXPECT_EQ(project.payloads(), before) << "locked";

  project.overrides->addEffect(MutableEffect::make(EffectClass::curve, Feature::color, {}),
                               EffectExtent::allBeamsOfFixtures({project.id(rgbwPar)}));
  project.turn();
  ASSERT_EQ(project.color()->numberOfEffects(), 1u);
  for (const auto& edit : edits) project.edit([&] { edit(*project.color()); });
  EXPECT_EQ(project.payloads(), before) << "effects running";
}

TEST(ColorAggregatorEdits, ComponentsOutsideTheColourRangeAreKeptWithinIt) {
  ColorProject project;
  project.select({rgbPar});
  project.edit([&] { project.color()->applyColor(ComponentColor::rgb(std::nan(""), 2, -1)); });
  EXPECT_EQ(project.node(rgbPar).colorPayload().color.components(), (std::array<double, 3>{0, 1, 0}));
}

// The copy of the selection's colour into another store, and the two stops of
// a new fanning effect.
TEST(ColorAggregatorExtras, CopiesTheSummaryAndOffersFanningStops) {
  ColorProject project;
  ColorPayload look = payload(ComponentColor::hsb(0.9, 0.5, 1), 0.4, 0.7);
  project.define(rgbwPar, FPCNodeSelector::fixture, look);
  project.select({rgbwPar});
  auto color = project.color();

  auto copy = PersistentFPStore::make(true);
  copy->setSpeculator(project.speculator());
  copy->matchFixtures({project.id(rgbwPar)});
  color->writeIntoContainer(*copy->container(project.id(rgbwPar)), *copy);
  const ColorPayload copied =
      copy->container(project.id(rgbwPar))->node(FPCNodeSelector::fixture).colorPayload();
  EXPECT_EQ(copied.color.description(), ComponentColor::hsb(0.9, 0.5, 1).convertedToRGB().description());
  EXPECT_EQ(copied.coolWhite, 0.4);
  EXPECT_EQ(copied.xfadeToColor, 0.0) << "the RGBW PAR has no crossfade: the summary's 0 is copied";

  auto stops = [&](std::optional<platform::UUID> id) {
    std::string text;
    for (const std::any& stop : color->defaultFanningStops(id)) {
      auto extended = std::any_cast<std::shared_ptr<ZQExtendedColor>>(stop);
      text += ComponentColor::initFromZQColor(*extended->color())->description() + " ";
    }
    return text;
  };
  EXPECT_EQ(stops(std::nullopt), "rgb(ff0000) hsb(2bffff) ");
  EXPECT_EQ(stops(project.id(rgbwPar)), "rgb(ff80cc) hsb(1180ff) ") << "stored as RGB, advanced in HSB";
  project.overrides->addEffect(MutableEffect::make(EffectClass::curve, Feature::color, {}),
                               EffectExtent::allBeamsOfFixtures({project.id(rgbwPar)}));
  EXPECT_EQ(stops(project.id(rgbwPar)), "rgb(ff0000) hsb(2bffff) ") << "red while effects drive the colour";
}

TEST(ColorAggregatorEdits, ATemperatureTurnsAHueLightWhite) {
  test::AggregatorRig rig;
  rig.add(BuiltInFixtureProfiles::kRGBPAR, 1);
  auto light =
      std::make_shared<test::TestHueFixture>(platform::CodingDictionary{{"supportsColor", true},
                                                                        {"supportsColorTemperature", true},
                                                                        {"minColorTemperature", 153},
                                                                        {"maxColorTemperature", 500}});
  rig.otherSpecs.push_back([light](std::int64_t index, std::uint64_t session) {
    return std::make_shared<HueFixtureSpec>(light, index, session);
  });
  rig.setUp();
  PersistentFPContainer& hue = *rig.overrides->container(light->uuid());
  rig.undoManager.disableUndoRegistration();
  hue.setDefined(true, Feature::color);
  hue.node(FPCNodeSelector::fixture).setColorPayload(payload(ComponentColor::rgb(1, 0, 0)));
  rig.undoManager.enableUndoRegistration();
  rig.selection->selectFixtures({rig.fixtures[0]->uuid(), light->uuid()});
  auto color = rig.aggregator<ColorAggregator>(Feature::color);
  ASSERT_TRUE(color->supportsColorTemperature());

  rig.edit([&] { color->applyColorTemperature(4000); });
  const ColorPayload lit = hue.node(FPCNodeSelector::segment(0)).colorPayload();
  EXPECT_EQ(lit.color.description(), "rgb(ffffff)");
  EXPECT_EQ(lit.colorTemperature, 4000);
  EXPECT_EQ(rig.node(0).colorPayload().color.description(), "rgb(0055ff)") << "the PAR keeps its colour";
  rig.undoManager.undo();
  rig.turn();
  EXPECT_EQ(hue.node(FPCNodeSelector::fixture).colorPayload().color.description(), "rgb(ff0000)");
}

}  // namespace color_aggregator_tests
}  // namespace tarnovel
