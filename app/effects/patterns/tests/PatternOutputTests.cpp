// A pattern effect played through the whole output path: a preset with a
// colour chase switched on through its controller in a running engine, the
// DMX bytes of each PAR compared with the chase worked out here.

#include "app/effects/patterns/EffectRunnerFactories.h"
#include "app/effects/patterns/tests/EffectOutputSupport.h"
#include "app/effects/runtime/EffectParameterDefaults.h"
#include "app/effects/runtime/EffectStageGeometry.h"
#include "app/engine/PresetOutputController.h"
#include "app/engine/tests/support/OutputTestSupport.h"

#include "FPStorage/PersistentFPStore.h"
#include "TarnovelBase/ZQExtendedColor.h"
#include "app/document/Document.h"
#include "app/document/PresetList.h"
#include "app/playback/Preset.h"
#include "app/playback/PresetChangeTracking.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnovel {
namespace pattern_output_tests {

TEST(PatternOutput, AColourChaseReachesTheDMXBytesOfEachPAR) {
  test::OutputRig rig;
  ScopedPresetsScheduler presets{rig.scheduler};
  installEffectParameterServices();
  ScopedService<EffectRunnerFactory> factory{std::make_shared<StoredEffectRunnerFactory>(
      EffectRunnerEnvironment::forEngine(*rig.engine, [] { return BeatGrid(); }))};
  auto stage = std::make_shared<effect_output_test::PublishedStage>();
  ScopedService<EffectStageGeometry> stageSlot{stage};

  constexpr int kPARs = 3;
  rig.patch({{1, 40, kPARs}});
  rig.raiseSystemMaster();
  rig.advanceBy(0.5);
  // PAR 1.n at address 4(n − 1), standing left to right in that order.
  const EffectExtent extent = effect_output_test::standInARow(rig, *stage);

  // Full intensity in black, and a chase of red, green and blue over it:
  // one step a second, each PAR a step behind its left neighbour.
  const ComponentColor samples[] = {ComponentColor::rgb(1, 0, 0), ComponentColor::rgb(0, 1, 0),
                                    ComponentColor::rgb(0, 0, 1)};
  platform::ArchiveValue::Array values;
  for (const auto& color : samples) values.emplace_back(ExtendedComponentColor(color).makeZQExtendedColor());
  auto effect = MutableEffect::make(EffectClass::pattern, Feature::color,
                                    {{"pattern", 1000},
                                     {"values", platform::ArchiveValue(values)},
                                     {"duration", 3.0},
                                     {"chaseShift", 1.0},
                                     {"chaseStepsPerValue", 1}});
  auto controller = effect_output_test::presetPlaying(rig, effect, extent, "chase");
  ASSERT_TRUE(controller);

  const double start = rig.now();
  controller->activate(start, 0.0, nullptr);
  // Half-way through each step for two cycles, so that the frame period
  // (25 ms) cannot blur a step's edge.
  rig.advanceBy(0.5);
  for (int tick = 0; tick < 6; ++tick, rig.advanceBy(1.0)) {
    const double t = rig.now() - start;
    auto frame = rig.sink->lastFrame(1);
    ASSERT_TRUE(frame);
    for (int p = 0; p < kPARs; ++p) {
      // Pixel p lags p steps of a second; the sample is the step's.
      const double g = std::fmod(std::fmod(t - p, 3.0) + 3.0, 3.0);
      const auto& expected = samples[static_cast<int>(std::floor(g))];
      auto bytes = test::parBytes(*frame, static_cast<std::uint64_t>(p) * test::kPARFootprint);
      EXPECT_EQ(bytes, (test::PARBytes{255, static_cast<std::uint8_t>(expected[0] * 255),
                                       static_cast<std::uint8_t>(expected[1] * 255),
                                       static_cast<std::uint8_t>(expected[2] * 255)}))
          << "PAR " << p + 1 << " at " << t << " s";
    }
  }
}

}  // namespace pattern_output_tests
}  // namespace tarnovel
