#pragma once

// The runner factory of the effect runtime: a pattern runner for pattern
// effects (and any class it does not know), and the fanning, movement and
// curve runners for their classes.
//
//   installEffectRunnerFactory(EffectRunnerEnvironment::forEngine(engine, beatGrid));
//
// Threads: makeRunner runs on the mixing queue; it keeps no state besides
// the environment it hands every runner.

#include "app/effects/runtime/EffectRunnerBase.h"
#include "app/engine/EffectRunnerFactory.h"

#include <memory>

namespace tarnovel {

// Keeps the effect's clock and takes in its changes, but writes nothing
// (kept for runners that stand in while an effect class has none).
class InertEffectRunner final : public EffectRunnerBase {
 public:
  using EffectRunnerBase::EffectRunnerBase;

 protected:
  std::shared_ptr<EffectRunnerBase> makeSimilarRunner(std::shared_ptr<Effect> effect,
                                                      std::uint64_t sessionID) const override;
  std::string_view className() const override { return "InertEffectRunner"; }
};

class StoredEffectRunnerFactory final : public EffectRunnerFactory {
 public:
  explicit StoredEffectRunnerFactory(EffectRunnerEnvironment environment)
      : environment_(std::move(environment)) {}

  // Never fails: every effect gets a runner of its class.
  std::expected<std::shared_ptr<EffectRunner>, std::string> makeRunner(
      const std::shared_ptr<Effect>& effect, std::optional<std::uint64_t> sessionID) override;
  std::shared_ptr<EffectRunnerBase> makeRunnerForEffect(const std::shared_ptr<Effect>& effect,
                                                        std::uint64_t sessionID) const;

 private:
  EffectRunnerEnvironment environment_;
};

// Installs the factory for the mixing engine (replacing the one before).
void installEffectRunnerFactory(EffectRunnerEnvironment environment);

}  // namespace tarnovel
