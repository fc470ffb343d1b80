#include "TarnovelBase/ZQUndoSupportHelper.h"

#include "platform/log/Log.h"

namespace tarnovel {

using platform::KeyValueChange;
using platform::ObservableObject;
using platform::ObservingOptions;

const char kUndoPropertiesObsCtx[] = "kUndoPropertiesObsCtx";

ZQUndoSupportHelper::ZQUndoSupportHelper() = default;

ZQUndoSupportHelper::~ZQUndoSupportHelper() = default;

void ZQUndoSupportHelper::startObservingObject(ObservableObject& object) {
  const auto* undoable = dynamic_cast<const ZQUndoSupportingObject*>(&object);
  if (undoable == nullptr) return;
  const auto keyPaths = undoable->keysToObserveForUndo();
  if (keyPaths.empty()) return;
  std::vector<platform::Observation> observations;
  observations.reserve(keyPaths.size());
  for (const auto& keyPath : keyPaths) {
    observations.push_back(object.observe(keyPath, ObservingOptions::oldValue | ObservingOptions::newValue,
                                          [this, keyPath](const KeyValueChange& change) {
                                            observeValueForKeyPath(keyPath, *change.object, change,
                                                                   kUndoPropertiesObsCtx);
                                          }));
  }
  observations_[&object].push_back(std::move(observations));
}

void ZQUndoSupportHelper::stopObservingObject(ObservableObject& object) {
  auto it = observations_.find(&object);
  if (it == observations_.end()) return;
  // Ended outside the map, in case an observation's end reaches back here.
  auto ended = std::move(it->second.back());
  it->second.pop_back();
  if (it->second.empty()) observations_.erase(it);
  ended.clear();
}

void ZQUndoSupportHelper::observeValueForKeyPath(const std::string& keyPath, ObservableObject& object,
                                                 const KeyValueChange& change, const void* context) {
  if (context != kUndoPropertiesObsCtx) return;

  const auto* undoable = dynamic_cast<const ZQUndoSupportingObject*>(&object);
  platform::UndoManager* undoManager = undoable != nullptr ? undoable->undoManager() : nullptr;
  if (undoManager != nullptr && undoManager->isUndoRegistrationEnabled() &&
      !(change.oldValue == change.newValue)) {
    std::weak_ptr<ObservableObject> target = object.weak_from_this();
    if (target.expired()) {
      platform::Logger::main().error("*** ERROR: No undo for \"{}\" of a {} that is not shared-owned",
                                     keyPath, object.observableClass().name());
    } else {
      undoManager->registerUndo(&object, [target, keyPath, oldValue = change.oldValue] {
        auto strong = target.lock();
        if (!strong) return;
        if (auto result = strong->setValueForKeyPath(keyPath, oldValue); !result)
          platform::Logger::main().error("*** ERROR: Undo could not set \"{}\" back: {}", keyPath,
                                         result.error().debugDescription());
      });
      // While undoing or redoing, the action keeps the name it was made under.
      if (!undoManager->isUndoing() && !undoManager->isRedoing())
        if (auto name = undoActionNameForObject(object, keyPath))
          undoManager->setActionName(std::move(*name));
    }
  }

  if (auto callback = changeCallback()) callback(object, keyPath);
}

std::optional<std::string> ZQUndoSupportHelper::undoActionNameForObject(const ObservableObject& object,
                                                                        std::string_view keyPath) {
  const auto* undoable = dynamic_cast<const ZQUndoSupportingObject*>(&object);
  if (undoable == nullptr) return std::nullopt;
  if (auto name = undoable->localizedUndoActionNameForKey(keyPath)) return name;
  return undoable->classLocalizedUndoActionNameForKey(keyPath);
}

ZQUndoSupportHelper::ChangeCallback ZQUndoSupportHelper::changeCallback() const {
  std::lock_guard lock(callbackMutex_);
  return changeCallback_;
}

void ZQUndoSupportHelper::setChangeCallback(ChangeCallback callback) {
  std::lock_guard lock(callbackMutex_);
  changeCallback_ = std::move(callback);
}

}  // namespace tarnovel
