#pragma once

// How cues and frames hand their meta modifiers to their composite mixer
// source: the modifiers their visible meta modifiers drive become local
// modifier values of the source, so that everything mixed below inherits
// them; driven modifiers that are not active are removed, so that they take
// what the supersource chain gives.
//
//   auto active = activeModifiersOf(*cue);                  // main thread
//   forwardMetaModifiers(*engine->mixingQueue(), source, cue->metaModifiers(), active, {MetaModifier::hue});

#include "app/engine/MixerSource.h"
#include "app/engine/values/MetaModifier.h"
#include "app/playback/OutputableMetaModifiers.h"
#include "platform/dispatch/Queue.h"

#include <memory>
#include <set>

namespace tarnovel {

// The union over the host's visible meta modifiers of the modifiers each
// drives; for speed, the host's active speed modifiers instead.
std::set<Modifier> activeModifiersOf(const ConfigurableModifiersHost& host);

// Queues on the mixing queue, for the meta modifiers changed: each active
// modifier they drive takes its meta modifier's value (removed when the
// value is missing or neutral); each driven modifier that is not active is
// removed. Nothing when the source has no local modifiers. The values are
// read when the work runs.
void forwardMetaModifiers(platform::Queue& mixingQueue, const std::shared_ptr<MixerSource>& source,
                          const std::shared_ptr<OutputableMetaModifiers>& values, std::set<Modifier> active,
                          const std::set<MetaModifier>& changed);

// Mixing queue: every local modifier value of `from` (or none) onto `to`.
// Both must have local modifiers when `to` has them.
void copyLocalModifierValues(MixerSource& to, const MixerSource& from);

// All sixteen meta modifiers.
std::set<MetaModifier> allMetaModifierSet();

}  // namespace tarnovel
