#include "app/engine/MetaModifierForwarding.h"

#include "app/engine/MixerSourceLocalModifiers.h"
#include "platform/log/Assert.h"

#include <algorithm>
#include <iterator>

namespace tarnovel {

std::set<Modifier> activeModifiersOf(const ConfigurableModifiersHost& host) {
  std::set<Modifier> active;
  for (MetaModifier metaModifier : host.visibleMetaModifiers()) {
    if (metaModifier == MetaModifier::speed) {
      auto speed = host.activeSpeedModifiers();
      active.insert(speed.begin(), speed.end());
      continue;
    }
    const auto& driven = MetaModifierSpec::forMetaModifier(metaModifier).modifiers;
    active.insert(driven.begin(), driven.end());
  }
  return active;
}

std::set<MetaModifier> allMetaModifierSet() {
  auto all = allMetaModifiers();
  return {all.begin(), all.end()};
}

void forwardMetaModifiers(platform::Queue& mixingQueue, const std::shared_ptr<MixerSource>& source,
                          const std::shared_ptr<OutputableMetaModifiers>& values, std::set<Modifier> active,
                          const std::set<MetaModifier>& changed) {
  if (!source->localModifiers() || !values) return;
  std::set<Modifier> driven;
  for (MetaModifier metaModifier : changed) {
    const auto& modifiers = MetaModifierSpec::forMetaModifier(metaModifier).modifiers;
    driven.insert(modifiers.begin(), modifiers.end());
  }
  mixingQueue.async([source, values, active = std::move(active), driven = std::move(driven)] {
    auto* local = source->localModifiers();
    for (Modifier modifier : driven) {
      if (!active.contains(modifier)) continue;
      const auto& spec = MetaModifierSpec::forModifier(modifier);
      std::optional<double> value = values->storedValue(spec.metaModifier);
      if (value && *value == spec.neutralValue) value.reset();
      local->setValue(value, modifier);
    }
    std::set<Modifier> inactive;
    std::ranges::set_difference(driven, active, std::inserter(inactive, inactive.end()));
    if (!inactive.empty()) local->resetValues(std::nullopt, inactive);
  });
}

void copyLocalModifierValues(MixerSource& to, const MixerSource& from) {
  auto* target = to.localModifiers();
  if (!target) return;
  const auto* source = from.localModifiers();
  if (!source) platform::fatal("Taking over local modifiers from a mixer source that has none.");
  for (Modifier modifier : allModifiers()) target->setValue(source->value(modifier), modifier);
}

}  // namespace tarnovel
