#pragma once

// The runner of curve effects: every subfeature of the effect's feature
// follows its drawn curve ("wrappedCurve" + i) once per cycle, each further
// pixel of the pixel order lagging by the subfeature's time offset
// ("shift" + i plus the time-offset modifier). Cycles run on the clock
// ("duration" seconds at speed 1) or on the beat ("beatMultiplier" 24ths of
// a beat).
//
//   auto runner = EffectRunnerBase::make<CurveEffectRunner>(effect, sessionID, environment);
//
// Threads: everything runs on the mixing queue; the base hands it the
// changes of the effect and its modifiers.

#include "app/effects/curves/CurveApplier.h"
#include "app/effects/runtime/EffectRunnerBase.h"

#include <array>
#include <optional>
#include <string_view>

namespace tarnovel {

class CurveEffectRunner final : public EffectRunnerBase {
 public:
  CurveEffectRunner(std::shared_ptr<Effect> effect, std::uint64_t sessionID,
                    EffectRunnerEnvironment environment);

  // Whether a change of the parameter starts the effect again.
  static bool changeRestartsClock(std::string_view key);

  void prepare(std::int64_t mixingTreeID, std::uint64_t sessionID, double frameTime) override;
  void applyToFixture(const FixtureSpec& spec, IntermediateFPContainer& container) override;
  std::shared_ptr<EffectRunner> copyForSession(std::optional<std::uint64_t> sessionID) const override;
  std::shared_ptr<EffectRunnerBase> copyForUpdatedEffect(std::shared_ptr<Effect> updatedEffect,
                                                         std::uint64_t sessionID) const override;

  const Timing& timing() const { return timing_; }
  const std::optional<CurveApplier>& applier() const { return applier_; }
  std::uint64_t applierBuildCount() const { return applierBuildCount_; }

 protected:
  void applyChanges(const std::vector<Change>& changes, double frameTime) override;
  void applyToNode(const FixtureSpec& spec, FPCNodeSelector selector, IntermediateFPCNode& node,
                   double location) override;
  std::shared_ptr<EffectRunnerBase> makeSimilarRunner(std::shared_ptr<Effect> effect,
                                                      std::uint64_t sessionID) const override;
  std::string_view className() const override { return "CurveEffectRunner"; }

 private:
  void applyChange(const Change& change, double frameTime, bool& rebuild, bool& restart);
  void readTiming();
  void rebuildApplier();

  const Feature feature_;
  Timing timing_ = ClockTiming{0, 0, 0, 0};
  std::optional<CurveApplier> applier_;
  std::array<bool, 32> outputFlags_{};
  std::uint64_t applierBuildCount_ = 0;
};

}  // namespace tarnovel
