#pragma once

// What the mixing engine uses of the output session, and the holder of the
// current one. The output session (with its pulses and controllers) builds
// on the engine, so the engine sees it only through this interface; the
// session installs itself in the slot after each reset.
//
//   ScopedService<MixingSession> current(session);
//   if (auto session = currentMixingSession()) source.prepareForSession(*session);
//
// Threads: the slot is read from any thread; a session's fixture specs are
// fixed for its life.

#include "app/document/ServiceSlot.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarnovel {

class FixtureSpec;
class FixtureState;
class Universe;

// The mixing trees of a session: one per output universe (and the preview
// tree in blind mode), ids 1 ... 32.
inline constexpr std::size_t kMixingTreeCount = 32;

// One value per mixing tree; the value of tree id n sits at n - 1. An id
// outside 1 ... 32 stops the program.
template <class T>
struct MixingTreesVector {
  std::array<T, kMixingTreeCount> values{};
  T& operator[](std::int64_t treeID);
  const T& operator[](std::int64_t treeID) const;
};

[[noreturn]] void invalidMixingTreeID(std::int64_t treeID);

template <class T>
T& MixingTreesVector<T>::operator[](std::int64_t treeID) {
  if (treeID < 1 || treeID > static_cast<std::int64_t>(kMixingTreeCount)) invalidMixingTreeID(treeID);
  return values[static_cast<std::size_t>(treeID - 1)];
}
template <class T>
const T& MixingTreesVector<T>::operator[](std::int64_t treeID) const {
  if (treeID < 1 || treeID > static_cast<std::int64_t>(kMixingTreeCount)) invalidMixingTreeID(treeID);
  return values[static_cast<std::size_t>(treeID - 1)];
}

// The fixtures of one output universe, or in blind mode all fixtures for the
// preview (MixingTrees.h builds them). Fixed once made.
struct MixingTree {
  std::int64_t id = 1;
  // The tree's fixtures that are not disabled, in session order.
  std::vector<std::shared_ptr<const FixtureSpec>> fixtureSpecsExcludingDisabled;
  std::uint64_t sessionID = 0;
  // None for the preview tree.
  std::shared_ptr<Universe> universe;
  std::vector<std::shared_ptr<const FixtureSpec>> fixtureSpecs;
  std::vector<std::shared_ptr<FixtureState>> outputStates;
  std::vector<std::shared_ptr<FixtureState>> outputStatesExcludingDisabled;

  // "[Mixing tree 3: no universe, 20 fixture(s)]".
  std::string description() const;
};

class MixingSession {
 public:
  virtual ~MixingSession() = default;
  // Every fixture spec of the session; a spec's index() is its position.
  virtual const std::vector<std::shared_ptr<const FixtureSpec>>& allFixtureSpecs() const = 0;
  virtual std::uint64_t sessionID() const = 0;
  // Whether the merge mode of the fixture (by index) and feature index is HTP.
  virtual bool isHTP(std::int64_t fixtureIndex, std::uint8_t featureIndex) const = 0;
};

inline std::shared_ptr<MixingSession> currentMixingSession() {
  return ServiceSlot<MixingSession>::current();
}

}  // namespace tarnovel
