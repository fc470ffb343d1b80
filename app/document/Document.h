#pragma once

// The project document: the root object of a project. It owns every store
// (the preset list, the detached presets, the live area, the small stores of
// effect templates, fade curves, feature settings and movement paths, the
// external-control bindings and the fallback outputable), is the root of the
// outputable tree, and holds the undo manager its objects register with.
// Each store keeps a weak reference back to it.
//
//   auto document = Document::make();          // a bare document (reading starts here)
//   document->presetList()->setRootPresetGroup(root);
//
// Threads: every operation runs on the main thread; the controller boxes are
// atomic because the output reads them.

#include "TarnovelBase/ZQUndoSupportHelper.h"
#include "app/document/Outputable.h"
#include "platform/notify/ObservableObject.h"

#include <memory>

namespace tarnovel::platform {
class UndoManager;
}  // namespace tarnovel::platform

namespace tarnovel {

class BindingsStore;
class DetachedPresetsStore;
class DocumentEffectTemplatesStore;
class FadeCurvesStore;
class FeatureSettingsStore;
class FixedOutputable;
class LiveArea;
class PresetList;
class UserMovementPathsStore;

class Document final : public platform::ObservableObject, public ZQUndoSupportingObject, public Outputable {
 public:
  // A bare document: every store made empty and linked back, the document's
  // controllers made (and active), the fallback outputable linked below them.
  static std::shared_ptr<Document> make();
  Document();
  ~Document() override;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  const std::shared_ptr<PresetList>& presetList() const { return presetList_; }
  const std::shared_ptr<DetachedPresetsStore>& detachedPresets() const { return detachedPresets_; }
  const std::shared_ptr<LiveArea>& liveArea() const { return liveArea_; }
  const std::shared_ptr<FeatureSettingsStore>& featureSettingsStore() const { return featureSettingsStore_; }
  const std::shared_ptr<FadeCurvesStore>& fadeCurves() const { return fadeCurves_; }
  const std::shared_ptr<UserMovementPathsStore>& movementPaths() const { return movementPaths_; }
  const std::shared_ptr<DocumentEffectTemplatesStore>& effectTemplates() const { return effectTemplates_; }
  // None for a bare document; a new project and reading set it.
  const std::shared_ptr<BindingsStore>& bindings() const { return bindings_; }
  void setBindings(std::shared_ptr<BindingsStore> bindings) { bindings_ = std::move(bindings); }
  const std::shared_ptr<FixedOutputable>& fallbackOutputable() const { return fallbackOutputable_; }

  platform::UndoManager* undoManager() const override { return undoManager_.get(); }
  void setUndoManager(std::shared_ptr<platform::UndoManager> undoManager);

  // ---- Outputable: the root of the tree
  std::shared_ptr<OutputController> controllerForOutput() const override { return controllers_.output(); }
  std::shared_ptr<OutputController> controllerForPreview() const override { return controllers_.preview(); }
  void setControllerForOutput(std::shared_ptr<OutputController> controller) {
    controllers_.setOutput(std::move(controller));
  }
  void setControllerForPreview(std::shared_ptr<OutputController> controller) override {
    controllers_.setPreview(std::move(controller));
  }
  std::shared_ptr<Outputable> parentOutputable() const override { return nullptr; }

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  std::shared_ptr<PresetList> presetList_;
  std::shared_ptr<DetachedPresetsStore> detachedPresets_;
  std::shared_ptr<LiveArea> liveArea_;
  std::shared_ptr<FeatureSettingsStore> featureSettingsStore_;
  std::shared_ptr<FadeCurvesStore> fadeCurves_;
  std::shared_ptr<UserMovementPathsStore> movementPaths_;
  std::shared_ptr<DocumentEffectTemplatesStore> effectTemplates_;
  std::shared_ptr<BindingsStore> bindings_;
  std::shared_ptr<FixedOutputable> fallbackOutputable_;
  std::shared_ptr<platform::UndoManager> undoManager_;
  OutputControllerBoxes controllers_;
  ZQUndoSupportHelper undoSupportHelper_;
};

}  // namespace tarnovel
