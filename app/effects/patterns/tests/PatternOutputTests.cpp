// A pattern effect played through the whole output path: a preset with a
// colour chase switched on through its controller in a running engine, the
// DMX bytes of each PAR compared with the chase worked out here; and the
// same chase moved, paused and frozen through the preset's run state.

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
#include "app/playback/PresetRunState.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <string>

namespace tarnovel {
namespace pattern_output_tests {

constexpr int kPARs = 3;
const ComponentColor kSamples[] = {ComponentColor::rgb(1, 0, 0), ComponentColor::rgb(0, 1, 0),
                                   ComponentColor::rgb(0, 0, 1)};

// Three PARs in a row at full intensity in black, and a preset with a chase
// of red, green and blue over them: one step a second, each PAR a step
// behind its left neighbour.
class PatternOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    installEffectParameterServices();
    rig.patch({{1, 40, kPARs}});
    rig.raiseSystemMaster();
    rig.advanceBy(0.5);
    // PAR 1.n at address 4(n − 1), standing left to right in that order.
    const EffectExtent extent = effect_output_test::standInARow(rig, *stage);
    platform::ArchiveValue::Array values;
    for (const auto& color : kSamples)
      values.emplace_back(ExtendedComponentColor(color).makeZQExtendedColor());
    auto pattern = MutableEffect::make(EffectClass::pattern, Feature::color,
                                       {{"pattern", 1000},
                                        {"values", platform::ArchiveValue(values)},
                                        {"duration", 3.0},
                                        {"chaseShift", 1.0},
                                        {"chaseStepsPerValue", 1}});
    controller = effect_output_test::presetPlaying(rig, pattern, extent, "chase");
    ASSERT_TRUE(controller);
    // The preset keeps its own copy of the effect: the one its runner plays.
    const auto effects = controller->preset()->fpStore()->effects();
    ASSERT_EQ(effects.size(), 1u);
    effect = effects.front();
    runState = controller->runState();
  }

  // The bytes of each PAR when the chase stands at `effectTime` seconds:
  // pixel p lags p steps of a second, and shows its step's sample. Times
  // half-way through a step keep the frame period (25 ms) off the edges.
  void expectChaseAt(double effectTime, const std::string& when) const {
    auto frame = rig.sink->lastFrame(1);
    ASSERT_TRUE(frame) << when;
    for (int p = 0; p < kPARs; ++p) {
      const double g = std::fmod(std::fmod(effectTime - p, 3.0) + 3.0, 3.0);
      const auto& expected = kSamples[static_cast<int>(std::floor(g))];
      EXPECT_EQ(bytesOf(p), (test::PARBytes{255, static_cast<std::uint8_t>(expected[0] * 255),
                                            static_cast<std::uint8_t>(expected[1] * 255),
                                            static_cast<std::uint8_t>(expected[2] * 255)}))
          << "PAR " << p + 1 << " " << when;
    }
  }
  // Switches the preset on now and lets the output run; the start time.
  double play(double seconds) {
    const double start = rig.now();
    controller->activate(start, 0.0, nullptr);
    rig.advanceBy(seconds);
    return start;
  }
  test::PARBytes bytesOf(int par) const {
    return test::parBytes(*rig.sink->lastFrame(1), static_cast<std::uint64_t>(par) * test::kPARFootprint);
  }

  test::OutputRig rig;
  ScopedPresetsScheduler presets{rig.scheduler};
  ScopedService<EffectRunnerFactory> factory{std::make_shared<StoredEffectRunnerFactory>(
      EffectRunnerEnvironment::forEngine(*rig.engine, [] { return BeatGrid(); }))};
  std::shared_ptr<effect_output_test::PublishedStage> stage =
      std::make_shared<effect_output_test::PublishedStage>();
  ScopedService<EffectStageGeometry> stageSlot{stage};
  std::shared_ptr<Effect> effect;
  std::shared_ptr<PresetController> controller;
  std::shared_ptr<PresetRunState> runState;
};

TEST_F(PatternOutput, AColourChaseReachesTheDMXBytesOfEachPAR) {
  // Half-way through each step for two cycles.
  const double start = play(0.5);
  for (int tick = 0; tick < 6; ++tick, rig.advanceBy(1.0))
    expectChaseAt(rig.now() - start, fmt::format("at {} s", rig.now() - start));
}

TEST_F(PatternOutput, TheRunStateHearsOfTheBaseTimesOfThePresetsRunners) {
  ASSERT_TRUE(runState);
  EXPECT_EQ(controller->runState(), runState) << "made once";
  EXPECT_EQ(controller->presetMixerSource()->runState(), runState);
  EXPECT_EQ(runState->mixerSource(), controller->presetMixerSource());

  const double start = play(0);
  ASSERT_TRUE(runState->baseTimesByEffect().contains(effect)) << "a running effect reports its start";
  EXPECT_EQ(runState->baseTimesByEffect().at(effect), start);

  // A reset copies the running runners for the new session; the copies
  // still report to the run state, so a request through it moves the chase.
  OutputSession::reset(rig.document);
  rig.advanceBy(0.5);
  expectChaseAt(rig.now() - start, "after the reset");
  const double moved = rig.now() - 1.5;
  runState->changeBaseTime(effect, moved);
  rig.advanceBy(0.1);
  EXPECT_EQ(runState->baseTimesByEffect().at(effect), moved);
  expectChaseAt(rig.now() - moved, "after moving the base time");
}

TEST_F(PatternOutput, FreezingHoldsTheChaseAndUnfreezingMovesTheBaseTimeByThePause) {
  const double start = play(0.5);
  expectChaseAt(rig.now() - start, "before the freeze");

  const double frozenAt = rig.now();
  controller->freeze(frozenAt);
  rig.advanceBy(10.0);
  expectChaseAt(frozenAt - start, "while frozen");
  const double unfrozenAt = rig.now();
  controller->unfreeze(unfrozenAt);
  rig.advanceBy(0.3);
  EXPECT_DOUBLE_EQ(runState->baseTimesByEffect().at(effect), start + (unfrozenAt - frozenAt));
  expectChaseAt(rig.now() - start - (unfrozenAt - frozenAt), "after the unfreeze, where it stood");
}

TEST_F(PatternOutput, PausingAnEffectThroughTheRunStateShowsThePresetsOwnLook) {
  const double start = play(0.5);

  runState->changePausedState(true, effect);
  rig.advanceBy(0.1);
  EXPECT_TRUE(runState->pausedFlagsByEffect().contains(effect));
  for (int p = 0; p < kPARs; ++p)
    EXPECT_EQ(bytesOf(p), (test::PARBytes{255, 0, 0, 0})) << "PAR " << p + 1 << " in the stored black";

  runState->changePausedState(false, effect);
  rig.advanceBy(0.1);
  EXPECT_FALSE(runState->pausedFlagsByEffect().contains(effect));
  expectChaseAt(rig.now() - start, "resumed");

  // An effect of no preset of this controller gets no runner here.
  auto stranger = MutableEffect::make(EffectClass::pattern, Feature::color, {});
  runState->changeBaseTime(stranger, rig.now());
  rig.advanceBy(0.1);
  EXPECT_EQ(controller->presetMixerSource()->runnerCount(), 1u);
  EXPECT_FALSE(runState->baseTimesByEffect().contains(stranger));
}

}  // namespace pattern_output_tests
}  // namespace tarnovel
