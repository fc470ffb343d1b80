#include "platform/undo/UndoManager.h"

#include "platform/log/Assert.h"

#include <fmt/format.h>
#include <algorithm>

namespace tarnovel::platform {

UndoManager::UndoManager(NotificationCenter& center) : center_(center) {}

UndoManager::~UndoManager() = default;

void UndoManager::post(const char* name) {
  center_.post(name, this);
}

void UndoManager::registerUndo(const void* target, Action action) {
  if (!isUndoRegistrationEnabled() || !action) return;
  Entry entry{target, std::move(action)};
  if (state_ != State::normal) {
    // The reverse of the running undo (or redo).
    auto& group = openGroups_.empty() ? *reverseGroup_ : openGroups_.back();
    group.entries.push_back(std::move(entry));
    post(kUndoManagerCheckpointNotification);
    return;
  }
  if (openGroups_.empty()) {
    if (!groupsByEvent_) {
      softAssert(false, "An undo action was registered while no undo group was open; it is dropped");
      return;
    }
    beginUndoGrouping();
    eventGroupOpen_ = true;
  }
  redoStack_.clear();
  openGroups_.back().entries.push_back(std::move(entry));
  post(kUndoManagerCheckpointNotification);
}

void UndoManager::setActionName(std::string name) {
  if (!openGroups_.empty())
    openGroups_.back().name = std::move(name);
  else if (reverseGroup_)
    reverseGroup_->name = std::move(name);
  else if (!undoStack_.empty())
    undoStack_.back().name = std::move(name);
}

std::string UndoManager::undoActionName() const {
  if (eventGroupOpen_ && openGroups_.size() == 1 && !openGroups_.front().entries.empty())
    return openGroups_.front().name;
  return undoStack_.empty() ? std::string() : undoStack_.back().name;
}

std::string UndoManager::redoActionName() const {
  return redoStack_.empty() ? std::string() : redoStack_.back().name;
}

void UndoManager::beginUndoGrouping() {
  openGroups_.emplace_back();
  post(kUndoManagerCheckpointNotification);
  post(kUndoManagerDidOpenUndoGroupNotification);
}

void UndoManager::endUndoGrouping() {
  if (openGroups_.empty()) {
    softAssert(false, "endUndoGrouping was called without a matching beginUndoGrouping");
    return;
  }
  post(kUndoManagerWillCloseUndoGroupNotification);
  Group group = std::move(openGroups_.back());
  openGroups_.pop_back();
  auto mergeInto = [&group](Group& outer) {
    if (outer.name.empty()) outer.name = std::move(group.name);
    for (auto& entry : group.entries) outer.entries.push_back(std::move(entry));
  };
  if (!openGroups_.empty()) {
    mergeInto(openGroups_.back());
  } else if (reverseGroup_) {
    mergeInto(*reverseGroup_);
  } else {
    eventGroupOpen_ = false;
    commit(std::move(group), undoStack_);
  }
  post(kUndoManagerCheckpointNotification);
  post(kUndoManagerDidCloseUndoGroupNotification);
}

void UndoManager::eventLoopTurnDidEnd() {
  if (eventGroupOpen_ && openGroups_.size() == 1 && state_ == State::normal) endUndoGrouping();
}

bool UndoManager::canUndo() {
  post(kUndoManagerCheckpointNotification);
  return !undoStack_.empty() ||
         (eventGroupOpen_ && openGroups_.size() == 1 && !openGroups_.front().entries.empty());
}

bool UndoManager::canRedo() {
  post(kUndoManagerCheckpointNotification);
  return !redoStack_.empty();
}

bool UndoManager::closeEventGroupForUndoOrRedo(const char* operation) {
  if (state_ != State::normal) {
    softAssert(false, fmt::format("{} was called while an undo or redo was running", operation));
    return false;
  }
  if (openGroups_.empty()) return true;
  if (eventGroupOpen_ && openGroups_.size() == 1) {
    endUndoGrouping();
    return true;
  }
  softAssert(false, fmt::format("{} was called with an open undo group", operation));
  return false;
}

void UndoManager::undo() {
  if (!closeEventGroupForUndoOrRedo("undo")) return;
  post(kUndoManagerCheckpointNotification);
  if (undoStack_.empty()) return;
  run(undoStack_, redoStack_, State::undoing, kUndoManagerWillUndoChangeNotification,
      kUndoManagerDidUndoChangeNotification);
}

void UndoManager::redo() {
  if (!closeEventGroupForUndoOrRedo("redo")) return;
  post(kUndoManagerCheckpointNotification);
  if (redoStack_.empty()) return;
  run(redoStack_, undoStack_, State::redoing, kUndoManagerWillRedoChangeNotification,
      kUndoManagerDidRedoChangeNotification);
}

void UndoManager::run(std::vector<Group>& from, std::vector<Group>& to, State state, const char* willName,
                      const char* didName) {
  post(willName);
  if (from.empty()) return;  // an observer of the will-notification emptied the history
  Group group = std::move(from.back());
  from.pop_back();
  state_ = state;
  reverseGroup_ = std::make_unique<Group>();
  reverseGroup_->name = group.name;
  // Back to normal even when an action throws.
  struct Restore {
    UndoManager& manager;
    ~Restore() {
      manager.state_ = State::normal;
      manager.reverseGroup_.reset();
    }
  };
  Group reverse;
  {
    Restore restore{*this};
    for (auto it = group.entries.rbegin(); it != group.entries.rend(); ++it) it->action();
    // Groups an action opened and left open belong to the reverse.
    while (!openGroups_.empty()) endUndoGrouping();
    reverse = std::move(*reverseGroup_);
  }
  commit(std::move(reverse), to);
  post(didName);
}

void UndoManager::commit(Group group, std::vector<Group>& stack) {
  if (group.entries.empty()) return;
  stack.push_back(std::move(group));
  trim(stack);
}

void UndoManager::trim(std::vector<Group>& stack) {
  if (levelsOfUndo_ == 0 || stack.size() <= levelsOfUndo_) return;
  stack.erase(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(stack.size() - levelsOfUndo_));
}

void UndoManager::setLevelsOfUndo(std::size_t levels) {
  levelsOfUndo_ = levels;
  trim(undoStack_);
  trim(redoStack_);
}

void UndoManager::disableUndoRegistration() {
  ++disableCount_;
}

void UndoManager::enableUndoRegistration() {
  if (disableCount_ == 0) {
    softAssert(false, "enableUndoRegistration was called more often than disableUndoRegistration");
    return;
  }
  --disableCount_;
}

void UndoManager::removeAllActions() {
  undoStack_.clear();
  redoStack_.clear();
  for (auto& group : openGroups_) group.entries.clear();
  if (reverseGroup_) reverseGroup_->entries.clear();
}

void UndoManager::removeAllActionsWithTarget(const void* target) {
  auto strip = [target](Group& group) {
    std::erase_if(group.entries, [target](const Entry& entry) { return entry.target == target; });
  };
  for (auto* stack : {&undoStack_, &redoStack_}) {
    for (auto& group : *stack) strip(group);
    std::erase_if(*stack, [](const Group& group) { return group.entries.empty(); });
  }
  for (auto& group : openGroups_) strip(group);
  if (reverseGroup_) strip(*reverseGroup_);
}

}  // namespace tarnovel::platform
