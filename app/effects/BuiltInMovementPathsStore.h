#pragma once

// The fourteen movement paths that ship with the application, and the one
// look-up that turns a path identifier into a path: built-in identifiers from
// the catalogue, user identifiers from a project's own paths.
//
//   auto path = pathForIdentifier(MovementPath::Identifier::builtin(10), document.get());
//
// Threads: the catalogue is built once, on its first use, from whichever
// thread comes first (the mixing queue's movement runner or an editor on the
// main thread); afterwards it never changes, so any thread may read it. A
// user path is copied out under the project's movement-paths lock, so later
// edits do not reach the copy.

#include "app/effects/values/MovementPath.h"

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tarnovel {

class Document;

class BuiltInMovementPathsStore {
 public:
  static BuiltInMovementPathsStore& shared();

  // In catalogue order: 10, 11, 20, 22, 40, 42, 44, 60, 65, 70, 80, 85, 86, 300.
  const std::vector<MovementPath>& movementPaths();
  // None for a user identifier or a number outside the catalogue.
  std::optional<MovementPath> movementPath(const MovementPath::Identifier& identifier);

 private:
  void buildOnce();

  std::once_flag built_;
  std::vector<MovementPath> movementPaths_;
  std::unordered_map<MovementPath::Identifier, MovementPath> movementPathsByIdentifier_;
};

// A built-in identifier never consults the project; a user identifier
// without a project, or one the project does not hold, gives none.
std::optional<MovementPath> pathForIdentifier(const MovementPath::Identifier& identifier,
                                              const Document* document);

// Installs the catalogue's names and first identifier as the services that
// the project's movement-path store and the presets ask for. Called at
// start-up; calling it again changes nothing.
void installBuiltInMovementPathServices();

}  // namespace tarnovel
