#include "app/effects/patterns/EffectRunnerFactories.h"

#include "app/effects/curves/CurveEffectRunner.h"
#include "app/effects/movement/MovementEffectRunner.h"
#include "app/effects/patterns/PatternEffectRunner.h"
#include "app/effects/runtime/FanningEffectRunner.h"

namespace tarnovel {

std::shared_ptr<EffectRunnerBase> InertEffectRunner::makeSimilarRunner(std::shared_ptr<Effect> effect,
                                                                       std::uint64_t sessionID) const {
  return make<InertEffectRunner>(std::move(effect), sessionID, environment());
}

std::shared_ptr<EffectRunnerBase> StoredEffectRunnerFactory::makeRunnerForEffect(
    const std::shared_ptr<Effect>& effect, std::uint64_t sessionID) const {
  switch (effect->effectClass()) {
    case EffectClass::movement:
      return EffectRunnerBase::make<MovementEffectRunner>(effect, sessionID, environment_);
    case EffectClass::curve:
      return EffectRunnerBase::make<CurveEffectRunner>(effect, sessionID, environment_);
    case EffectClass::fanning:
      return EffectRunnerBase::make<FanningEffectRunner>(effect, sessionID, environment_);
    case EffectClass::pattern:
      break;
  }
  return EffectRunnerBase::make<PatternEffectRunner>(effect, sessionID, environment_);
}

std::expected<std::shared_ptr<EffectRunner>, std::string> StoredEffectRunnerFactory::makeRunner(
    const std::shared_ptr<Effect>& effect, std::optional<std::uint64_t> sessionID) {
  return makeRunnerForEffect(effect, sessionID.value_or(0));
}

void installEffectRunnerFactory(EffectRunnerEnvironment environment) {
  ServiceSlot<EffectRunnerFactory>::install(
      std::make_shared<StoredEffectRunnerFactory>(std::move(environment)));
}

}  // namespace tarnovel
