#pragma once

#include "platform/notify/NotificationCenter.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace tarnovel::platform {

// Notifications of an undo manager, posted on its notification centre with
// the manager as sender.
// Posted when an action is registered, when a group opens or closes, before
// an undo or a redo, and when canUndo or canRedo is asked (code that
// coalesces edits ends its window there).
inline constexpr const char* kUndoManagerCheckpointNotification = "UndoManagerCheckpoint";
inline constexpr const char* kUndoManagerDidOpenUndoGroupNotification = "UndoManagerDidOpenUndoGroup";
inline constexpr const char* kUndoManagerWillCloseUndoGroupNotification = "UndoManagerWillCloseUndoGroup";
inline constexpr const char* kUndoManagerDidCloseUndoGroupNotification = "UndoManagerDidCloseUndoGroup";
inline constexpr const char* kUndoManagerWillUndoChangeNotification = "UndoManagerWillUndoChange";
inline constexpr const char* kUndoManagerDidUndoChangeNotification = "UndoManagerDidUndoChange";
inline constexpr const char* kUndoManagerWillRedoChangeNotification = "UndoManagerWillRedoChange";
inline constexpr const char* kUndoManagerDidRedoChangeNotification = "UndoManagerDidRedoChange";

// Records undo actions in groups; undoing a group runs its actions in reverse
// order, and whatever they register meanwhile becomes the group's redo (and
// the other way round). Lives on the main thread with the model it serves.
//
// Grouping: with groupsByEvent (the default) the first registration of an
// event-loop turn opens a group that the run loop closes by calling
// eventLoopTurnDidEnd() at the end of the turn. Explicit groups may be nested;
// a nested group becomes part of the group around it.
class UndoManager {
 public:
  using Action = std::function<void()>;

  explicit UndoManager(NotificationCenter& center = NotificationCenter::defaultCenter());
  // Where the manager posts its notifications.
  NotificationCenter& notificationCenter() const { return center_; }
  ~UndoManager();
  UndoManager(const UndoManager&) = delete;
  UndoManager& operator=(const UndoManager&) = delete;

  // Registers an action undoing a change of `target` (an identity for
  // removeAllActionsWithTarget). Ignored while registration is disabled.
  // Outside an undo or redo it clears the redo stack.
  void registerUndo(const void* target, Action action);
  template <typename T>
  void registerUndo(const T* target, Action action) {
    registerUndo(senderIdentity(target), std::move(action));
  }
  // The handler runs with the target while it still exists; it holds the
  // target weakly so that the history keeps nothing alive.
  template <typename T>
  void registerUndo(const std::shared_ptr<T>& target, std::type_identity_t<std::function<void(T&)>> handler) {
    std::weak_ptr<T> weak = target;
    registerUndo(senderIdentity(target.get()), [weak, handler = std::move(handler)] {
      if (auto strong = weak.lock()) handler(*strong);
    });
  }

  // The name of the group being built, or of the latest group when none is open.
  void setActionName(std::string name);
  // The names of what undo and redo would do ("" when nothing or unnamed).
  std::string undoActionName() const;
  std::string redoActionName() const;

  void beginUndoGrouping();
  void endUndoGrouping();
  // The number of open groups (the automatic group of the event counts).
  std::size_t groupingLevel() const { return openGroups_.size(); }
  bool groupsByEvent() const { return groupsByEvent_; }
  void setGroupsByEvent(bool value) { groupsByEvent_ = value; }
  // Called by the run loop at the end of each turn: closes the group that the
  // turn's first registration opened.
  void eventLoopTurnDidEnd();

  // Both post kUndoManagerCheckpointNotification (see above).
  bool canUndo();
  bool canRedo();
  // Undoes the latest group (closing the automatic group of the event first).
  // Refused while another group is open or an undo or redo is running.
  void undo();
  void redo();
  bool isUndoing() const { return state_ == State::undoing; }
  bool isRedoing() const { return state_ == State::redoing; }

  // Nested: disabling twice needs enabling twice.
  void disableUndoRegistration();
  void enableUndoRegistration();
  bool isUndoRegistrationEnabled() const { return disableCount_ == 0; }

  void removeAllActions();
  void removeAllActionsWithTarget(const void* target);
  template <typename T>
  void removeAllActionsWithTarget(const T* target) {
    removeAllActionsWithTarget(senderIdentity(target));
  }

  // The number of groups kept for undo (and for redo); 0 keeps every group.
  std::size_t levelsOfUndo() const { return levelsOfUndo_; }
  void setLevelsOfUndo(std::size_t levels);

  std::size_t undoCount() const { return undoStack_.size(); }
  std::size_t redoCount() const { return redoStack_.size(); }

 private:
  struct Entry {
    const void* target;
    Action action;
  };
  struct Group {
    std::string name;
    std::vector<Entry> entries;
  };
  enum class State { normal, undoing, redoing };

  void post(const char* name);
  void commit(Group group, std::vector<Group>& stack);
  void trim(std::vector<Group>& stack);
  bool closeEventGroupForUndoOrRedo(const char* operation);
  void run(std::vector<Group>& from, std::vector<Group>& to, State state, const char* willName,
           const char* didName);

  NotificationCenter& center_;
  std::vector<Group> undoStack_;
  std::vector<Group> redoStack_;
  std::vector<Group> openGroups_;  // innermost last
  // The group collecting the reverse actions of a running undo or redo.
  std::unique_ptr<Group> reverseGroup_;
  bool eventGroupOpen_ = false;  // openGroups_.front() was opened by a registration
  bool groupsByEvent_ = true;
  State state_ = State::normal;
  int disableCount_ = 0;
  std::size_t levelsOfUndo_ = 0;
};

}  // namespace tarnovel::platform
