#include "app/document/Document.h"

#include "app/document/BindingsStore.h"
#include "app/document/DetachedPresetsStore.h"
#include "app/document/DocumentStores.h"
#include "app/document/FixedOutputable.h"
#include "app/document/LiveArea.h"
#include "app/document/LivePages.h"
#include "app/document/PresetList.h"
#include "app/document/UserMovementPathsStore.h"
#include "app/document/ZQPresetListNode.h"
#include "platform/undo/UndoManager.h"

namespace tarnovel {

Document::Document() = default;

std::shared_ptr<Document> Document::make() {
  auto document = std::make_shared<Document>();
  document->presetList_ = std::make_shared<PresetList>();
  document->detachedPresets_ = DetachedPresetsStore::make();
  document->liveArea_ = LiveArea::make();
  document->featureSettingsStore_ = std::make_shared<FeatureSettingsStore>();
  document->fadeCurves_ = std::make_shared<FadeCurvesStore>();
  document->movementPaths_ = std::make_shared<UserMovementPathsStore>();
  document->effectTemplates_ = std::make_shared<DocumentEffectTemplatesStore>();
  document->fallbackOutputable_ = FixedOutputable::make(FixedOutputable::Kind::fallback);
  document->undoManager_ = std::make_shared<platform::UndoManager>();

  document->controllers_.makeControllers(document, ControllerActivation::atOnce);

  document->presetList_->setDocument(document);
  document->detachedPresets_->setDocument(document);
  document->detachedPresets_->rootGroup()->setDocument(document);
  document->liveArea_->setDocument(document);
  document->featureSettingsStore_->setDocument(document);
  document->fadeCurves_->setDocument(document);
  document->movementPaths_->setDocument(document);
  document->effectTemplates_->setDocument(document);
  document->fallbackOutputable_->setDocument(document);

  document->undoSupportHelper_.startObservingObject(*document);
  return document;
}

Document::~Document() {
  undoSupportHelper_.stopObservingObject(*this);
  if (presetList_)
    if (auto root = presetList_->rootPresetGroup()) root->setDocument(nullptr);
  if (detachedPresets_) detachedPresets_->deactivateForClose();
  if (liveArea_)
    for (const auto& page : liveArea_->controlPanels())
      if (page) page->setDocument(nullptr);
  controllers_.detachControllers();
}

void Document::setUndoManager(std::shared_ptr<platform::UndoManager> undoManager) {
  undoManager_ = std::move(undoManager);
}

const platform::ObservableClass& Document::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<Document>("ZQDocument");
  return description;
}

}  // namespace tarnovel
