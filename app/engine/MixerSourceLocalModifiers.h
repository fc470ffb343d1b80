#pragma once

// The modifier values set directly on one node of the mixing tree (the
// values of the cue, frame or sequence whose controller owns the composite
// source, or the document's master intensity). A modifier without a value
// has its neutral value; the store never holds a neutral value.
//
//   auto modifiers = std::make_shared<MixerSourceLocalModifiers>();
//   auto id = modifiers->addObserver([](const ModifierChangeEvent& event) { ... });
//   modifiers->setValue(2.0, Modifier::sequenceSpeed);   // willChange, store, didChange
//   std::optional<double> speed = modifiers->value(Modifier::sequenceSpeed);
//
// A value that is not a finite number (a damaged file or an OSC message can
// carry NaN) is stored as no value, with a warning: one NaN would otherwise
// spread to every source below this node.
//
// Threads: values are set on the mixing queue and read from any thread;
// `_modifiersLock` is held for one lookup, store or removal, never while
// observers run. Observers are added only while the owner is set up and run
// on the thread of the change.

#include "TarnovelBase/WallClockTime.h"
#include "app/engine/values/MetaModifier.h"
#include "platform/dispatch/Locks.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace tarnovel {

struct ModifierChangeEvent {
  enum class Kind : std::uint8_t { willChange, didChange };
  Kind kind;
  Modifier modifier;
  WallClockTime time;
};

class MixerSourceLocalModifiers {
 public:
  using Observer = std::function<void(const ModifierChangeEvent&)>;

  MixerSourceLocalModifiers() = default;
  MixerSourceLocalModifiers(const MixerSourceLocalModifiers&) = delete;
  MixerSourceLocalModifiers& operator=(const MixerSourceLocalModifiers&) = delete;

  std::uint64_t addObserver(Observer observer);
  void removeObserver(std::uint64_t observerID);

  // None, or the modifier's neutral value, removes the entry. Both events are
  // posted on every call, also when nothing changes.
  void setValue(std::optional<double> value, Modifier modifier);
  // Clears the modifiers of the meta modifiers (all sixteen when none),
  // restricted to `modifiers` when given; an empty set does nothing at all.
  void resetValues(const std::optional<std::set<MetaModifier>>& metaModifiers,
                   const std::optional<std::set<Modifier>>& modifiers);
  std::optional<double> value(Modifier modifier) const;
  // Whether any modifier holds a value.
  bool hasValues() const;

 private:
  void post(ModifierChangeEvent::Kind kind, Modifier modifier, WallClockTime time) const;

  std::map<std::uint64_t, Observer> observers_;
  std::uint64_t nextObserverID_ = 1;
  mutable platform::UnfairLock _modifiersLock;
  // Indexed by the modifier's raw value; NaN stands for no value so that a
  // lookup needs neither allocation nor a search.
  std::array<double, 28> values_ = emptyValues();
  static std::array<double, 28> emptyValues();
};

}  // namespace tarnovel
