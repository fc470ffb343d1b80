#pragma once

// The movement paths the user drew in a project. Kept by identifier for the
// effect runners, which look paths up from the mixing queue, and as a list
// sorted by name for the user interface and the project file. Every change
// is undoable, and the changes of one path between two undo checkpoints (a
// drag of a key position) are undone in one step. Each change posts
// "documentMovementPathsDidChange" naming the path and the kind of change.
//
//   store->setMovementPath(path);                       // insert, rename or modify
//   auto path = store->movementPathWithIdentifier(id);  // any thread
//
// Threads: changes, undo and notifications on the main thread; the movement
// paths lock guards the table and the sorted list (never held while undo is
// registered or a notification is posted), so look-ups may run anywhere.

#include "app/effects/values/MovementPath.h"
#include "platform/dispatch/Locks.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarnovel::platform {
class KeyedArchiver;
class KeyedUnarchiver;
}  // namespace tarnovel::platform

namespace tarnovel {

class Document;

inline constexpr std::string_view kDocumentMovementPathsDidChangeNotification =
    "documentMovementPathsDidChange";
inline constexpr std::string_view kMovementPathIdentifierKey = "ZQMovementPathIdentifier";
inline constexpr std::string_view kMovementPathChangeTypeKey = "ZQChangeType";

// The names of the built-in movement paths, in catalogue order (unique names
// of user paths avoid them). Installed by the movement effects.
class BuiltInMovementPathNames {
 public:
  virtual ~BuiltInMovementPathNames() = default;
  virtual std::vector<std::string> builtInMovementPathNames() const = 0;
};

class UserMovementPathsStore : public std::enable_shared_from_this<UserMovementPathsStore> {
 public:
  // The kind of a change as posted (the raw value travels in the user info).
  enum class ChangeType : std::int64_t { insert = 0, remove = 1, rename = 2, modify = 3 };

  std::shared_ptr<Document> document() const { return document_.lock(); }
  void setDocument(const std::shared_ptr<Document>& document) { document_ = document; }

  // Sorted by name (file-browser order: case ignored, digit runs by value).
  std::vector<MovementPath> movementPaths();
  // Replaces every path (the first of one identifier stays); reading only:
  // no undo, no notification.
  void setMovementPaths(const std::vector<MovementPath>& paths);
  // Adds or replaces the path of its identifier; false (and nothing
  // registered or posted) when the stored path was already equal.
  bool setMovementPath(const MovementPath& path);
  void removeMovementPath(const MovementPath::Identifier& identifier);
  // From any thread.
  std::optional<MovementPath> movementPathWithIdentifier(const MovementPath::Identifier& identifier) const;
  // The name made unique among the built-in and the user paths' names.
  std::string uniqueName(std::string_view proposedName);

  // The project's form: the paths, sorted by name, as ZQMovementPath objects
  // under a key ("movementPaths"). Reading inside a read of the project: a
  // list of another kind fails the read; none when the key is absent.
  void encodeMovementPaths(platform::KeyedArchiver& coder, std::string_view key);
  static std::optional<std::vector<MovementPath>> decodeMovementPaths(platform::KeyedUnarchiver& coder,
                                                                      std::string_view key);

  // Ends the undo coalescing of the paths (at every undo checkpoint).
  void endUndoCoalescing() { changedPathIdentifiersDuringUndoCoalescing_.reset(); }

 private:
  void post(const MovementPath::Identifier& identifier, ChangeType type);

  std::weak_ptr<Document> document_;
  mutable platform::UnfairLock movementPathsLock_;
  std::optional<std::vector<MovementPath>> orderedMovementPaths_;
  std::unordered_map<MovementPath::Identifier, MovementPath> movementPathsByIdentifier_;
  std::optional<std::unordered_set<MovementPath::Identifier>> changedPathIdentifiersDuringUndoCoalescing_;
};

}  // namespace tarnovel
