#pragma once

// The runner of pattern effects: keeps the effect's clock or beat timing,
// owns the applier with its generator, rebuilds it when the changes that
// reach it ask for it (restarting the effect for most parameters), advances
// the generator once per frame and writes each pixel through the applier.
//
//   auto runner = EffectRunnerBase::make<PatternEffectRunner>(effect, sessionID, environment);
//
// Threads: the mixing queue only (see EffectRunnerBase).

#include "app/effects/patterns/PatternApplier.h"
#include "app/effects/runtime/EffectRunnerBase.h"

#include <array>
#include <optional>
#include <string_view>

namespace tarnovel {

class PatternEffectRunner final : public EffectRunnerBase {
 public:
  PatternEffectRunner(std::shared_ptr<Effect> effect, std::uint64_t sessionID,
                      EffectRunnerEnvironment environment);

  // Clock timing with the effect's duration and the speed from the
  // modifiers (1 without them), or beat timing when "beatControlled" is
  // set, with "beatMultiplier" scaled by the modifier factor.
  static Timing makeTiming(const Effect& effect, const EffectRunnerBase* modifiers);
  // Whether a change of the parameter starts the effect again.
  static bool parameterChangeRestarts(std::string_view key);

  void prepare(std::int64_t mixingTreeID, std::uint64_t sessionID, double frameTime) override;
  void applyToFixture(const FixtureSpec& spec, IntermediateFPContainer& container) override;
  std::shared_ptr<EffectRunner> copyForSession(std::optional<std::uint64_t> sessionID) const override;
  std::shared_ptr<EffectRunnerBase> copyForUpdatedEffect(std::shared_ptr<Effect> updatedEffect,
                                                         std::uint64_t sessionID) const override;

  const Timing& timing() const { return timing_; }
  const std::optional<PatternApplier>& applier() const { return applier_; }
  // Random patterns of the next rebuilds draw from this seed on (the
  // application seeds from the system; tests fix it).
  void setRandomSeed(std::uint64_t seed) { random_ = SeedableRandomNumberGenerator(seed); }
  // How many appliers have been built (successfully) so far.
  std::uint64_t applierBuildCount() const { return applierBuildCount_; }

 protected:
  void applyChanges(const std::vector<Change>& changes, double frameTime) override;
  void applyToNode(const FixtureSpec& spec, FPCNodeSelector selector, IntermediateFPCNode& node,
                   double location) override;
  std::shared_ptr<EffectRunnerBase> makeSimilarRunner(std::shared_ptr<Effect> effect,
                                                      std::uint64_t sessionID) const override;
  std::string_view className() const override { return "PatternEffectRunner"; }

 private:
  void handleChange(const Change& change, double frameTime, bool& rebuild, bool& restart);
  void rebuildApplier();
  void takeOverStateOf(const PatternEffectRunner& original);
  std::uint64_t effectiveBeatMultiplier() const;

  const Feature feature_;
  Timing timing_;
  std::optional<PatternApplier> applier_;
  std::array<bool, 32> outputFlags_{};
  std::uint64_t applierBuildCount_ = 0;
  SeedableRandomNumberGenerator random_{secureRandomSeed()};
};

}  // namespace tarnovel
