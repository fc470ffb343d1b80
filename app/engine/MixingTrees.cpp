#include "app/engine/MixingTrees.h"

#include "FixtureSpecs/FixtureSpec.h"
#include "app/document/DMXFixture.h"
#include "app/document/Fixture.h"
#include "app/document/Universe.h"
#include "platform/log/Assert.h"

#include <fmt/format.h>

#include <unordered_map>

namespace tarnovel {

namespace {

const Fixture& documentFixture(const FixtureSpec& spec) {
  const auto* fixture = dynamic_cast<const Fixture*>(spec.fixtureIfc());
  if (!fixture) platform::fatal(fmt::format("{} has no document fixture!", spec.description()));
  return *fixture;
}

}  // namespace

std::string MixingTree::description() const {
  return fmt::format("[Mixing tree {}: {}, {} fixture(s)]", id,
                     universe ? "universe " + universe->displayName() : std::string("no universe"),
                     fixtureSpecs.size());
}

MixingTree makeMixingTree(std::int64_t id, std::uint64_t sessionID, std::shared_ptr<Universe> universe,
                          std::vector<std::shared_ptr<const FixtureSpec>> specs,
                          std::vector<std::shared_ptr<FixtureState>> states) {
  if (id < 1 || id > static_cast<std::int64_t>(kMixingTreeCount)) invalidMixingTreeID(id);
  if (specs.size() != states.size())
    platform::fatal(fmt::format("Mixing tree {} got {} fixture specs but {} output states!", id, specs.size(),
                                states.size()));
  MixingTree tree;
  tree.id = id;
  tree.sessionID = sessionID;
  tree.universe = std::move(universe);
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (documentFixture(*specs[i]).isDisabled()) continue;
    tree.fixtureSpecsExcludingDisabled.push_back(specs[i]);
    tree.outputStatesExcludingDisabled.push_back(states[i]);
  }
  tree.fixtureSpecs = std::move(specs);
  tree.outputStates = std::move(states);
  return tree;
}

MixingTreesVector<std::optional<MixingTree>> makeMixingTrees(
    std::uint64_t sessionID, const std::vector<std::shared_ptr<Universe>>& universes,
    const std::vector<std::shared_ptr<const FixtureSpec>>& allSpecs,
    const std::vector<std::shared_ptr<FixtureState>>& allStates, bool blindMode) {
  if (allSpecs.size() != allStates.size())
    platform::fatal(fmt::format("{} fixture specs but {} output states!", allSpecs.size(), allStates.size()));
  struct Group {
    std::vector<std::shared_ptr<const FixtureSpec>> specs;
    std::vector<std::shared_ptr<FixtureState>> states;
  };
  std::unordered_map<platform::UUID, Group> groups;
  for (std::size_t i = 0; i < allSpecs.size(); ++i) {
    auto universe = documentFixture(*allSpecs[i]).universe();
    if (!universe) platform::fatal(fmt::format("{} has no universe!", allSpecs[i]->description()));
    auto& group = groups[universe->uuid()];
    group.specs.push_back(allSpecs[i]);
    group.states.push_back(allStates[i]);
  }
  MixingTreesVector<std::optional<MixingTree>> trees;
  std::int64_t next = 1;
  std::size_t universeTrees = 0;
  for (const auto& universe : universes) {
    if (universeTrees == kMaxUniverseTrees) break;
    auto found = groups.find(universe->uuid());
    if (found == groups.end() || found->second.specs.empty()) continue;
    if (auto* dmx = dynamic_cast<const DMXUniverse*>(universe.get()); dmx && dmx->direction == 0) continue;
    trees[next] = makeMixingTree(next, sessionID, universe, found->second.specs, found->second.states);
    ++next;
    ++universeTrees;
  }
  if (blindMode) trees[next] = makeMixingTree(next, sessionID, nullptr, allSpecs, allStates);
  return trees;
}

}  // namespace tarnovel
