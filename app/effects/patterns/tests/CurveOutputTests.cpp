// A curve effect played through the whole output path: a preset with a red
// square wave spread over three PARs, switched on through its controller in
// a running engine, the DMX bytes compared with the wave worked out here.

#include "app/effects/patterns/EffectRunnerFactories.h"
#include "app/effects/patterns/tests/EffectOutputSupport.h"
#include "app/effects/runtime/EffectParameterDefaults.h"
#include "app/effects/runtime/EffectStageGeometry.h"
#include "app/engine/PresetOutputController.h"
#include "app/engine/tests/support/OutputTestSupport.h"

#include "FPStorage/PersistentFPStore.h"
#include "TarnovelBase/WrappedCurve.h"
#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/document/FixturesStore.h"
#include "app/document/PresetList.h"
#include "app/playback/Preset.h"
#include "app/playback/PresetChangeTracking.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnovel {
namespace curve_output_tests {

platform::ArchiveValue curveValue(std::vector<Curve::Point> points,
                                  std::vector<Curve::SegmentType> segments) {
  return platform::ArchiveValue(
      std::make_shared<WrappedCurve>(*Curve::initValidating(std::move(points), std::move(segments))));
}

TEST(CurveOutput, ARedSquareWaveSweepsOverThePARs) {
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
  const EffectExtent extent = effect_output_test::standInARow(rig, *stage);

  // Red for the first half of a 4-second cycle, green and blue off; each
  // PAR a quarter cycle behind its left neighbour.
  using S = Curve::SegmentType;
  auto effect = MutableEffect::make(EffectClass::curve, Feature::color,
                                    {{"colorModel", 1},
                                     {"duration", 4.0},
                                     {"shift0", 0.25},
                                     {"wrappedCurve0", curveValue({{0, 1}, {0.5, 1}, {0.5, 0}, {1, 0}},
                                                                  {S::straight, S::straight, S::straight})},
                                     {"wrappedCurve1", curveValue({{0, 0}, {1, 0}}, {S::straight})},
                                     {"wrappedCurve2", curveValue({{0, 0}, {1, 0}}, {S::straight})}});
  auto controller = effect_output_test::presetPlaying(rig, effect, extent, "wave");
  ASSERT_TRUE(controller);

  const double start = rig.now();
  controller->activate(start, 0.0, nullptr);
  // Half a second away from every edge (the edges fall on whole seconds).
  rig.advanceBy(0.5);
  for (int tick = 0; tick < 8; ++tick, rig.advanceBy(1.0)) {
    const double t = rig.now() - start;
    auto frame = rig.sink->lastFrame(1);
    ASSERT_TRUE(frame);
    for (int p = 0; p < kPARs; ++p) {
      const double lag = -0.25 * p;
      const double x = std::fmod(t / 4 + (lag - std::floor(lag)), 1.0);
      const std::uint8_t red = x < 0.5 ? 255 : 0;
      auto bytes = test::parBytes(*frame, static_cast<std::uint64_t>(p) * test::kPARFootprint);
      EXPECT_EQ(bytes, (test::PARBytes{255, red, 0, 0})) << "PAR " << p + 1 << " at " << t << " s";
    }
  }
}

}  // namespace curve_output_tests
}  // namespace tarnovel
