#pragma once

// How an outputable's meta modifiers (a cue's, a frame's, a sequence's)
// become the local modifiers of its composite mixer source: for each meta
// modifier asked for, each modifier it drives (within `restrictedTo` when
// given) takes the meta modifier's stored value, or loses its entry when
// there is none or it is the neutral value.
//
//   applyMetaModifiers(*sequence->metaModifiers(), std::nullopt, {{Modifier::sequenceSpeed}}, *local);
//
// Change events are posted for every modifier visited, changed or not; an
// empty `changed` or `restrictedTo` set does nothing at all. Threads: the
// mixing queue; the meta modifiers' lock and the local modifiers' lock are
// never held together.

#include "app/engine/values/MetaModifier.h"

#include <optional>
#include <set>

namespace tarnovel {

class MixerSourceLocalModifiers;
class OutputableMetaModifiers;

// `changed`: none means every meta modifier.
void applyMetaModifiers(const OutputableMetaModifiers& metaModifiers,
                        const std::optional<std::set<MetaModifier>>& changed,
                        const std::optional<std::set<Modifier>>& restrictedTo,
                        MixerSourceLocalModifiers& local);

}  // namespace tarnovel
