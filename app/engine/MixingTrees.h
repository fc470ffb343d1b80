#pragma once

// The session's mixing trees: one per output universe that has fixtures (at
// most 31, in the document's universe order; input universes get none) and,
// in blind mode, a last one with every fixture for the preview. Tree ids run
// from 1 without gaps, so per-tree data lives in fixed 32-slot vectors.
//
//   auto trees = makeMixingTrees(sessionID, document.universes()->allUniverses(), specs, states, blind);
//   for (auto& slot : trees.values) if (slot) ... slot->description() ...
//
// Threads: built on the resetting thread before any pulse runs; read-only
// afterwards. Disabled flags are read once, here.

#include "app/engine/MixingSession.h"

#include <memory>
#include <optional>
#include <vector>

namespace tarnovel {

class FixtureSpec;
class FixtureState;
class Universe;

inline constexpr std::size_t kMaxUniverseTrees = 31;

// A tree of the given id (1 ... 32) over parallel lists of specs and states;
// a spec without a document fixture, lists of different lengths or a bad id
// stop the program.
MixingTree makeMixingTree(std::int64_t id, std::uint64_t sessionID, std::shared_ptr<Universe> universe,
                          std::vector<std::shared_ptr<const FixtureSpec>> specs,
                          std::vector<std::shared_ptr<FixtureState>> states);

MixingTreesVector<std::optional<MixingTree>> makeMixingTrees(
    std::uint64_t sessionID, const std::vector<std::shared_ptr<Universe>>& universes,
    const std::vector<std::shared_ptr<const FixtureSpec>>& allSpecs,
    const std::vector<std::shared_ptr<FixtureState>>& allStates, bool blindMode);

}  // namespace tarnovel
