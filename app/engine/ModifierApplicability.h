#pragma once

// Which modifiers can have a visible effect on a cue or a frame: a rainbow
// speed needs a colour wheel in rainbow mode, an effect speed a running
// effect that is not tied to the beat, a hue shift a fixture that mixes
// colour. The live inspector offers only those. Reads stored contents and
// fixture specs; changes nothing.
//
//   ModifierHostContents cue{.kind = ModifierHostContents::Kind::cue, .items = {...}};
//   bool offer = canApplyModifier(cue, Modifier::rainbowSpeed, classDefaults);
//
// Threads: the main thread (the inspector).

#include "app/engine/values/MetaModifier.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace tarnovel {

class Effect;
class FixtureSpec;
class PersistentFPContainer;
class PersistentFPStore;

// Whether the modifier can act on one fixture's stored contents in a preset;
// `spec` is the fixture's current spec (none once it is gone). Reads only
// (the container's node accessor is not const).
bool modifierAppliesToFixtureContents(Modifier modifier, PersistentFPContainer& container,
                                      const FixtureSpec* spec);

// A preset's store with the current spec of each fixture it holds payloads for.
struct PresetContents {
  std::shared_ptr<const PersistentFPStore> store;
  std::vector<std::pair<std::shared_ptr<PersistentFPContainer>, const FixtureSpec*>> containersByFixture;
};

struct SequenceContents {
  bool isBeatControlled = false;
  std::vector<PresetContents> presets;
};

// What a host of configurable modifiers holds, as the walk reads it.
struct ModifierHostContents {
  enum class Kind : std::uint8_t { cue, frame, other };
  Kind kind = Kind::other;
  std::vector<std::variant<PresetContents, SequenceContents>> items;
};

// The class default of an effect's "beatControlled" parameter (the effect
// runtime knows them); none when the class has no such default.
using BeatControlledDefault = std::function<std::optional<bool>(const Effect& effect)>;

bool canApplyModifier(const ModifierHostContents& host, Modifier modifier,
                      const BeatControlledDefault& classDefault = {});

}  // namespace tarnovel
