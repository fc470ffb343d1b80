#pragma once

#include "platform/notify/ObservableObject.h"
#include "platform/undo/UndoManager.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

// What a model object offers to the undo helper. Implemented by observable
// model classes (next to platform::ObservableObject) that take part in undo.
class ZQUndoSupportingObject {
 public:
  virtual ~ZQUndoSupportingObject() = default;

  // The undo manager that receives the object's undo actions, or nullptr.
  virtual platform::UndoManager* undoManager() const = 0;

  // Class-level: the key paths observed for undo on every object of the
  // class, in order. A subclass extends its base's list.
  virtual std::vector<std::string> keysToObserveForUndo() const { return {}; }

  // The object's own name of the undo action for a changed key path
  // (a localised "…UndoAction-…" text), or nullopt to leave it to the class.
  virtual std::optional<std::string> localizedUndoActionNameForKey(std::string_view /*keyPath*/) const {
    return std::nullopt;
  }
  // Class-level: the class's name of the undo action for a key path, or nullopt.
  virtual std::optional<std::string> classLocalizedUndoActionNameForKey(std::string_view /*keyPath*/) const {
    return std::nullopt;
  }
};

// The context of the observations that belong to undo helpers; only its
// address counts.
extern const char kUndoPropertiesObsCtx[];

// Makes property changes undoable by observing them: every change of a key
// path that the object's class lists in keysToObserveForUndo registers, on
// the object's undo manager, an action that sets the old value back by key,
// named by the object or its class.
//
// Observed objects are owned by std::shared_ptr (the undo actions hold them
// weakly). Start observing once the object is fully made: in a constructor
// the key list of a further subclass is not reachable yet.
class ZQUndoSupportHelper {
 public:
  using ChangeCallback = std::function<void(platform::ObservableObject& object, const std::string& keyPath)>;

  ZQUndoSupportHelper();
  ~ZQUndoSupportHelper();
  ZQUndoSupportHelper(const ZQUndoSupportHelper&) = delete;
  ZQUndoSupportHelper& operator=(const ZQUndoSupportHelper&) = delete;

  // An object that is no ZQUndoSupportingObject, or whose class lists no
  // key paths, is not observed.
  void startObservingObject(platform::ObservableObject& object);
  // Ends one start's observations of the object (nothing when none).
  void stopObservingObject(platform::ObservableObject& object);

  // The same for each element (shared pointers or references to observable objects), in order.
  template <typename Range>
  void startObservingObjects(const Range& objects) {
    for (const auto& object : objects) startObservingObject(deref(object));
  }
  template <typename Range>
  void stopObservingObjects(const Range& objects) {
    for (const auto& object : objects) stopObservingObject(deref(object));
  }

  // The observation callback; changes observed under another context are ignored.
  void observeValueForKeyPath(const std::string& keyPath, platform::ObservableObject& object,
                              const platform::KeyValueChange& change, const void* context);

  // The object's own name for the key path when it gives one, else its class's.
  static std::optional<std::string> undoActionNameForObject(const platform::ObservableObject& object,
                                                            std::string_view keyPath);

  // Called after every observed change (with or without an undo registered).
  // May be replaced from any thread.
  ChangeCallback changeCallback() const;
  void setChangeCallback(ChangeCallback callback);

 private:
  template <typename T>
  static platform::ObservableObject& deref(const std::shared_ptr<T>& object) {
    return *object;
  }
  template <typename T>
  static platform::ObservableObject& deref(T& object) {
    return object;
  }

  // The observations of each start, by object; a stop ends the latest.
  std::map<const platform::ObservableObject*, std::vector<std::vector<platform::Observation>>> observations_;
  mutable std::mutex callbackMutex_;
  ChangeCallback changeCallback_;
};

}  // namespace tarnovel
