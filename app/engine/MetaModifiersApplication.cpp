#include "app/engine/MetaModifiersApplication.h"

#include "app/engine/MixerSourceLocalModifiers.h"
#include "app/playback/OutputableMetaModifiers.h"

namespace tarnovel {

void applyMetaModifiers(const OutputableMetaModifiers& metaModifiers,
                        const std::optional<std::set<MetaModifier>>& changed,
                        const std::optional<std::set<Modifier>>& restrictedTo,
                        MixerSourceLocalModifiers& local) {
  if ((changed && changed->empty()) || (restrictedTo && restrictedTo->empty())) return;
  auto apply = [&](MetaModifier metaModifier) {
    const auto& spec = MetaModifierSpec::forMetaModifier(metaModifier);
    for (auto modifier : spec.modifiers) {
      if (restrictedTo && !restrictedTo->contains(modifier)) continue;
      // Read under the meta modifiers' lock, written under the local one's.
      std::optional<double> value = metaModifiers.storedValue(metaModifier);
      if (value && *value == MetaModifierSpec::forModifier(modifier).neutralValue) value.reset();
      local.setValue(value, modifier);
    }
  };
  if (changed) {
    for (auto metaModifier : *changed) apply(metaModifier);
  } else {
    for (const auto& spec : MetaModifierSpec::allSpecs()) apply(spec.metaModifier);
  }
}

}  // namespace tarnovel
