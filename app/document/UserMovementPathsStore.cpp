#include "app/document/UserMovementPathsStore.h"

#include "TarnovelBase/StringExtensions.h"
#include "app/document/Document.h"
#include "app/document/ServiceSlot.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/StringCompare.h"
#include "platform/undo/UndoManager.h"

#include <algorithm>
#include <mutex>

namespace tarnovel {

std::vector<MovementPath> UserMovementPathsStore::movementPaths() {
  std::lock_guard guard(movementPathsLock_);
  if (!orderedMovementPaths_) {
    std::vector<MovementPath> paths;
    paths.reserve(movementPathsByIdentifier_.size());
    for (const auto& [identifier, path] : movementPathsByIdentifier_) paths.push_back(path);
    std::stable_sort(paths.begin(), paths.end(), [](const MovementPath& a, const MovementPath& b) {
      return platform::localizedStandardCompare(a.name, b.name) < 0;
    });
    orderedMovementPaths_ = std::move(paths);
  }
  return *orderedMovementPaths_;
}

void UserMovementPathsStore::setMovementPaths(const std::vector<MovementPath>& paths) {
  std::unordered_map<MovementPath::Identifier, MovementPath> table;
  for (const auto& path : paths) table.emplace(path.identifier, path);
  std::lock_guard guard(movementPathsLock_);
  movementPathsByIdentifier_ = std::move(table);
  orderedMovementPaths_.reset();
}

bool UserMovementPathsStore::setMovementPath(const MovementPath& path) {
  std::optional<MovementPath> old;
  ChangeType type = ChangeType::insert;
  {
    std::lock_guard guard(movementPathsLock_);
    auto [it, inserted] = movementPathsByIdentifier_.try_emplace(path.identifier, path);
    if (!inserted) {
      old = it->second;
      it->second = path;
    }
    if (!old) {
      type = ChangeType::insert;
      orderedMovementPaths_.reset();
    } else if (old->name != path.name) {
      type = ChangeType::rename;
      orderedMovementPaths_.reset();
    } else {
      type = ChangeType::modify;
      // Same name, same place: no sorting during a drag.
      if (orderedMovementPaths_) {
        auto found = std::find(orderedMovementPaths_->begin(), orderedMovementPaths_->end(), *old);
        if (found != orderedMovementPaths_->end()) *found = path;
      }
    }
  }
  if (old && *old == path) return false;
  auto document = this->document();
  if (document)
    if (auto* undo = document->undoManager()) {
      if (!changedPathIdentifiersDuringUndoCoalescing_) changedPathIdentifiersDuringUndoCoalescing_.emplace();
      if (!changedPathIdentifiersDuringUndoCoalescing_->contains(path.identifier)) {
        std::weak_ptr<UserMovementPathsStore> weakSelf = shared_from_this();
        if (type == ChangeType::insert) {
          undo->registerUndo(this, [weakSelf, identifier = path.identifier] {
            if (auto self = weakSelf.lock()) self->removeMovementPath(identifier);
          });
        } else {
          undo->registerUndo(this, [weakSelf, previous = *old] {
            if (auto self = weakSelf.lock()) self->setMovementPath(previous);
          });
        }
        changedPathIdentifiersDuringUndoCoalescing_->insert(path.identifier);
      }
    }
  if (document) post(path.identifier, type);
  return true;
}

void UserMovementPathsStore::removeMovementPath(const MovementPath::Identifier& identifier) {
  std::optional<MovementPath> removed;
  {
    std::lock_guard guard(movementPathsLock_);
    auto it = movementPathsByIdentifier_.find(identifier);
    if (it != movementPathsByIdentifier_.end()) {
      removed = std::move(it->second);
      movementPathsByIdentifier_.erase(it);
      orderedMovementPaths_.reset();
    }
  }
  if (!removed) return;
  auto document = this->document();
  if (document)
    if (auto* undo = document->undoManager()) {
      std::weak_ptr<UserMovementPathsStore> weakSelf = shared_from_this();
      undo->registerUndo(this, [weakSelf, path = *removed] {
        if (auto self = weakSelf.lock()) self->setMovementPath(path);
      });
    }
  if (document) post(identifier, ChangeType::remove);
}

std::optional<MovementPath> UserMovementPathsStore::movementPathWithIdentifier(
    const MovementPath::Identifier& identifier) const {
  std::lock_guard guard(movementPathsLock_);
  auto it = movementPathsByIdentifier_.find(identifier);
  if (it == movementPathsByIdentifier_.end()) return std::nullopt;
  return it->second;
}

std::string UserMovementPathsStore::uniqueName(std::string_view proposedName) {
  std::vector<std::string> names;
  if (auto builtIn = ServiceSlot<BuiltInMovementPathNames>::current())
    names = builtIn->builtInMovementPathNames();
  for (const auto& path : movementPaths()) names.push_back(path.name);
  return uniqueNameAmongNames(proposedName, names);
}

void UserMovementPathsStore::encodeMovementPaths(platform::KeyedArchiver& coder, std::string_view key) {
  std::vector<std::shared_ptr<ZQMovementPath>> archived;
  for (const auto& path : movementPaths()) archived.push_back(ZQMovementPath::initWithMovementPath(path));
  coder.encodeArrayOfObjects(archived, key);
}

std::optional<std::vector<MovementPath>> UserMovementPathsStore::decodeMovementPaths(
    platform::KeyedUnarchiver& coder, std::string_view key) {
  if (!coder.containsValueForKey(key)) return std::nullopt;
  auto archived = coder.decodeArrayOfObjectsOfClass<ZQMovementPath>(key, platform::OnRefusal::fail);
  if (!archived) return std::nullopt;
  std::vector<MovementPath> paths;
  for (const auto& path : *archived)
    if (path) paths.push_back(path->movementPath());
  return paths;
}

void UserMovementPathsStore::post(const MovementPath::Identifier& identifier, ChangeType type) {
  platform::NotificationCenter::defaultCenter().post(
      std::string(kDocumentMovementPathsDidChangeNotification), document(),
      {{std::string(kMovementPathIdentifierKey), platform::PropertyValue(platform::AnyValue(identifier))},
       {std::string(kMovementPathChangeTypeKey), platform::PropertyValue(static_cast<std::int64_t>(type))}});
}

}  // namespace tarnovel
