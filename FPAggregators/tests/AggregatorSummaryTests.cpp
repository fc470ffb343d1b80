// The summaries of every aggregator of a headless project, as golden tables
// for several selections, and how the manager makes, finds and refreshes
// the aggregators.

#include "FPAggregators/ColorAggregator.h"
#include "FPAggregators/CustomAggregator.h"
#include "FPAggregators/IntensityAggregator.h"
#include "FPAggregators/OnOffAggregator.h"
#include "FPAggregators/ShutterAggregator.h"
#include "FPAggregators/SingleValueAggregators.h"
#include "FPAggregators/tests/AggregatorTestRig.h"
#include "platform/notify/NotificationCenter.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace tarnovel {
namespace aggregator_summary_tests {

using namespace test::project_fixtures;
using test::HeadlessProject;
using Project = HeadlessProject;

std::string numbers(const auto& values) {
  std::string text;
  for (auto value : values) text += (text.empty() ? "" : ",") + fmt::format("{}", value);
  return "{" + text + "}";
}

// One row per aggregator: class, feature, supports, defined state, number
// of effects, then the subclass's values.
std::string summaryTable() {
  std::string table;
  for (const auto& aggregator : FPAggregator::allAggregators()) {
    std::string feature = aggregator->zqFeature();
    std::string values;
    if (auto custom = std::dynamic_pointer_cast<CustomAggregator>(aggregator)) {
      feature = custom->customSpec().name();
      values = fmt::format("options {} value {:.2f}", numbers(custom->selectedOptionIndexes()),
                           custom->optionValue());
    } else if (auto intensity = std::dynamic_pointer_cast<IntensityAggregator>(aggregator)) {
      values = fmt::format("intensity {:.2f}", intensity->intensity());
    } else if (auto color = std::dynamic_pointer_cast<ColorAggregator>(aggregator)) {
      values =
          fmt::format("hsb {:.2f},{:.2f},{:.2f}", color->hue(), color->saturation(), color->brightness());
    } else if (auto shutter = std::dynamic_pointer_cast<ShutterAggregator>(aggregator)) {
      values = fmt::format("states {} common {}", numbers(shutter->shutterStates()), shutter->commonState());
    } else if (auto onOff = std::dynamic_pointer_cast<OnOffAggregator>(aggregator)) {
      values = fmt::format("on {} common {}", numbers(onOff->onValues()), onOff->commonOn());
    } else if (auto zoom = std::dynamic_pointer_cast<ZoomAggregator>(aggregator)) {
      values = fmt::format("{:.2f}...{:.2f} at {:.2f}", zoom->minZoomAngle(), zoom->maxZoomAngle(),
                           zoom->zoomAngle());
    } else if (auto focus = std::dynamic_pointer_cast<FocusAggregator>(aggregator)) {
      values = fmt::format("{:.2f}...{:.2f} at {:.2f}", focus->minFocus(), focus->maxFocus(), focus->focus());
    } else if (auto iris = std::dynamic_pointer_cast<IrisAggregator>(aggregator)) {
      values = fmt::format("{:.2f}...{:.2f} at {:.2f}", iris->minIrisSize(), iris->maxIrisSize(),
                           iris->irisSize());
    } else if (auto fog = std::dynamic_pointer_cast<FogAggregator>(aggregator)) {
      values = fmt::format("{:.2f}...{:.2f} at {:.2f}", fog->minFogAmount(), fog->maxFogAmount(),
                           fog->fogAmount());
    }
    table += fmt::format("{:<22}{:<18}{} {:>2} {} | {}\n", aggregator->runtimeClassName(), feature,
                         aggregator->supportsFeature() ? "yes" : "no ", aggregator->definedState(),
                         aggregator->numberOfEffects(), values);
  }
  return table;
}

// Overrides written straight into the containers, as a loaded project has
// them, and two effects: intensity on beams 0 and 1 of the pixel bar, fog
// on the fog machine.
void defineOverrides(Project& project) {
  project.undoManager.disableUndoRegistration();
  auto define = [&](std::size_t fixture, const Feature& feature, auto write) {
    project.container(fixture).setDefined(true, feature);
    auto node = project.node(fixture);
    write(node);
  };
  define(dimmer, Feature::intensity, [](auto& node) { node.setIntensityPayload({0.8}); });
  define(rgbPar, Feature::intensity, [](auto& node) { node.setIntensityPayload({0.3}); });
  define(spot, Feature::focus, [](auto& node) { node.setFocusPayload({0.25}); });
  define(spot, Feature::zoom, [](auto& node) { node.setZoomPayload({20}); });
  define(spot2, Feature::zoom, [](auto& node) { node.setZoomPayload({14}); });
  define(lampBox, Feature::onOff, [](auto& node) { node.setOnOffPayload({1}); });
  define(lampBox, Feature::iris, [](auto& node) { node.setIrisPayload({0.6}); });
  project.setPattern(laser, 2, 0.5);

  EffectExtent pixels;
  pixels.setBeamsForFixture(
      EffectExtent::BeamsExtent::specific(platform::IndexSet(platform::IndexRange{0, 2})),
      project.fixtures[pixelBar]->uuid());
  project.overrides->addEffect(MutableEffect::make(EffectClass::pattern, Feature::intensity, {}), pixels);
  project.overrides->addEffect(MutableEffect::make(EffectClass::curve, Feature::fog, {}),
                               EffectExtent::allBeamsOfFixtures({project.fixtures[fogMachine]->uuid()}));
  project.undoManager.enableUndoRegistration();
  project.turn();
}

TEST(AggregatorSummaries, GoldenTablesForSelections) {
  Project project;
  defineOverrides(project);
  EXPECT_EQ(summaryTable(),
            "ZQOnOffAggregator     OnOff             no   0 0 | on {} common -1\n"
            "ZQIntensityAggregator Intensity         no   0 0 | intensity 0.00\n"
            "ZQColorAggregator     Color             no   0 0 | hsb 0.61,1.00,1.00\n"
            "ZQShutterAggregator   Shutter           no   0 0 | states {} common -1\n"
            "ZQFocusAggregator     Focus             no   0 0 | 0.00...0.00 at 0.00\n"
            "ZQZoomAggregator      Zoom              no   0 0 | 0.00...0.00 at 0.00\n"
            "ZQIrisAggregator      Iris              no   0 0 | 0.00...0.00 at 0.00\n"
            "ZQFogAggregator       Fog               no   0 0 | 0.00...0.00 at 0.00\n"
            "ZQCustomAggregator    Fan               no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Mode              no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Operation         no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Pattern           no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Size              no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Rotation          no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Laser Colour      no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Sound Sensitivity no   0 0 | options {} value 0.00\n")
      << "nothing selected";
  project.select({spot});
  EXPECT_EQ(summaryTable(),
            "ZQOnOffAggregator     OnOff             no   0 0 | on {} common -1\n"
            "ZQIntensityAggregator Intensity         yes  0 0 | intensity 0.00\n"
            "ZQColorAggregator     Color             no   0 0 | hsb 0.61,1.00,1.00\n"
            "ZQShutterAggregator   Shutter           yes  0 0 | states {} common -1\n"
            "ZQFocusAggregator     Focus             yes  1 0 | 0.00...1.00 at 0.25\n"
            "ZQZoomAggregator      Zoom              yes  1 0 | 12.00...32.00 at 20.00\n"
            "ZQIrisAggregator      Iris              no   0 0 | 0.00...0.00 at 0.00\n"
            "ZQFogAggregator       Fog               no   0 0 | 0.00...0.00 at 0.00\n"
            "ZQCustomAggregator    Fan               no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Mode              yes  0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Operation         no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Pattern           no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Size              no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Rotation          no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Laser Colour      no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Sound Sensitivity no   0 0 | options {} value 0.00\n")
      << "one fixture";
  project.select({dimmer, rgbPar, rgbwPar, spot, fogMachine, laser, lampBox, spot2});
  EXPECT_EQ(summaryTable(),
            "ZQOnOffAggregator     OnOff             yes  1 0 | on {1} common 1\n"
            "ZQIntensityAggregator Intensity         yes -1 0 | intensity 0.30\n"
            "ZQColorAggregator     Color             yes  0 0 | hsb 0.61,1.00,1.00\n"
            "ZQShutterAggregator   Shutter           yes  0 0 | states {} common -1\n"
            "ZQFocusAggregator     Focus             yes -1 0 | 0.00...1.00 at 0.25\n"
            "ZQZoomAggregator      Zoom              yes  1 0 | 12.00...32.00 at 14.00\n"
            "ZQIrisAggregator      Iris              yes  1 0 | 0.20...1.00 at 0.60\n"
            "ZQFogAggregator       Fog               yes  1 1 | 0.00...1.00 at 0.00\n"
            "ZQCustomAggregator    Fan               yes  0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Mode              yes  0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Operation         yes  0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Pattern           yes  1 0 | options {2} value 0.50\n"
            "ZQCustomAggregator    Size              yes  0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Rotation          yes  0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Laser Colour      yes  0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Sound Sensitivity yes  0 0 | options {} value 0.00\n")
      << "mixed";
  // Intensity never shows a reference fixture's value.
  project.aggregator(Feature::zoom)->setReferenceFixture(project.fixtures[spot]->uuid(), std::nullopt);
  project.aggregator(Feature::intensity)->setReferenceFixture(project.fixtures[dimmer]->uuid(), std::nullopt);
  EXPECT_EQ(summaryTable(),
            "ZQOnOffAggregator     OnOff             yes  1 0 | on {1} common 1\n"
            "ZQIntensityAggregator Intensity         yes -1 0 | intensity 0.30\n"
            "ZQColorAggregator     Color             yes  0 0 | hsb 0.61,1.00,1.00\n"
            "ZQShutterAggregator   Shutter           yes  0 0 | states {} common -1\n"
            "ZQFocusAggregator     Focus             yes -1 0 | 0.00...1.00 at 0.25\n"
            "ZQZoomAggregator      Zoom              yes  1 0 | 12.00...32.00 at 20.00\n"
            "ZQIrisAggregator      Iris              yes  1 0 | 0.20...1.00 at 0.60\n"
            "ZQFogAggregator       Fog               yes  1 1 | 0.00...1.00 at 0.00\n"
            "ZQCustomAggregator    Fan               yes  0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Mode              yes  0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Operation         yes  0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Pattern           yes  1 0 | options {2} value 0.50\n"
            "ZQCustomAggregator    Size              yes  0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Rotation          yes  0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Laser Colour      yes  0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Sound Sensitivity yes  0 0 | options {} value 0.00\n")
      << "reference fixtures";
  project.aggregator(Feature::zoom)->setReferenceFixture(std::nullopt, std::nullopt);
  project.select({pixelBar});
  EXPECT_EQ(summaryTable(),
            "ZQOnOffAggregator     OnOff             no   0 0 | on {} common -1\n"
            "ZQIntensityAggregator Intensity         yes  1 1 | intensity 0.00\n"
            "ZQColorAggregator     Color             yes  0 0 | hsb 0.61,1.00,1.00\n"
            "ZQShutterAggregator   Shutter           no   0 0 | states {} common -1\n"
            "ZQFocusAggregator     Focus             no   0 0 | 0.00...0.00 at 0.00\n"
            "ZQZoomAggregator      Zoom              no   0 0 | 0.00...0.00 at 0.00\n"
            "ZQIrisAggregator      Iris              no   0 0 | 0.00...0.00 at 0.00\n"
            "ZQFogAggregator       Fog               no   0 0 | 0.00...0.00 at 0.00\n"
            "ZQCustomAggregator    Fan               no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Mode              no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Operation         no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Pattern           no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Size              no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Rotation          no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Laser Colour      no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Sound Sensitivity no   0 0 | options {} value 0.00\n")
      << "a pixel bar";
  project.selection->setSelectedBeams(platform::IndexSet(platform::IndexRange{2, 2}),
                                      project.fixtures[pixelBar]->uuid());
  EXPECT_EQ(summaryTable(),
            "ZQOnOffAggregator     OnOff             no   0 0 | on {} common -1\n"
            "ZQIntensityAggregator Intensity         yes  1 0 | intensity 0.00\n"
            "ZQColorAggregator     Color             yes  0 0 | hsb 0.61,1.00,1.00\n"
            "ZQShutterAggregator   Shutter           no   0 0 | states {} common -1\n"
            "ZQFocusAggregator     Focus             no   0 0 | 0.00...0.00 at 0.00\n"
            "ZQZoomAggregator      Zoom              no   0 0 | 0.00...0.00 at 0.00\n"
            "ZQIrisAggregator      Iris              no   0 0 | 0.00...0.00 at 0.00\n"
            "ZQFogAggregator       Fog               no   0 0 | 0.00...0.00 at 0.00\n"
            "ZQCustomAggregator    Fan               no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Mode              no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Operation         no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Pattern           no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Size              no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Rotation          no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Laser Colour      no   0 0 | options {} value 0.00\n"
            "ZQCustomAggregator    Sound Sensitivity no   0 0 | options {} value 0.00\n")
      << "beams of a pixel bar";
}

}  // namespace aggregator_summary_tests
}  // namespace tarnovel
