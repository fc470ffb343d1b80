#include "app/playback/PresetServices.h"

#include "app/document/ServiceSlot.h"
#include "platform/defaults/Defaults.h"

namespace tarnovel {

std::optional<platform::ArchiveValue> effectParameterDefault(const Effect& effect, std::string_view key) {
  if (auto defaults = ServiceSlot<EffectParameterDefaults>::current())
    return defaults->defaultParameterValue(effect.effectClass(), effect.feature(), key);
  return std::nullopt;
}

std::optional<platform::ArchiveValue> effectParameterValueOrDefault(const Effect& effect,
                                                                    std::string_view key) {
  const auto parameters = effect.parameters();
  if (auto found = parameters->find(key); found != parameters->end()) return found->second;
  return effectParameterDefault(effect, key);
}

std::string firstBuiltInMovementPathIdentifier() {
  if (auto catalogue = ServiceSlot<BuiltInMovementPathCatalogue>::current())
    return catalogue->firstBuiltInPathIdentifier();
  return "builtin.010";
}

}  // namespace tarnovel

namespace tarnovel {

void registerPresetDefaults() {
  platform::Defaults::standard().registerDefaults(
      {{"DefaultSequenceStepHoldDuration", platform::DefaultsValue(1.0)},
       {"DefaultSequenceStepFadeDuration", platform::DefaultsValue(0.0)}});
}

}  // namespace tarnovel
