#include "app/document/Document.h"

#include "TarnovelBase/ZQExtendedColor.h"
#include "app/document/BindingsStore.h"
#include "app/document/CurrentProject.h"
#include "app/document/DMXFixture.h"
#include "app/document/DetachedPresetsStore.h"
#include "app/document/DocumentStores.h"
#include "app/document/FixedOutputable.h"
#include "app/document/FixturesStore.h"
#include "app/document/LiveArea.h"
#include "app/document/LivePages.h"
#include "app/document/PresetInterfaces.h"
#include "app/document/PresetList.h"
#include "app/document/ServiceSlot.h"
#include "app/document/StageInterfaces.h"
#include "app/document/Universe.h"
#include "app/document/UserMovementPathsStore.h"
#include "app/document/ZQCuelistNode.h"
#include "app/document/ZQPresetListNode.h"
#include "platform/defaults/Defaults.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/undo/UndoManager.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace tarnovel {

Document::Document() = default;

std::shared_ptr<Document> Document::make() {
  auto document = std::make_shared<Document>();
  document->colorFavorites_ = defaultColorFavorites();
  document->universes_ = std::make_shared<UniversesStore>();
  document->fixtures_ = std::make_shared<FixturesStore>();
  document->presetList_ = std::make_shared<PresetList>();
  document->detachedPresets_ = DetachedPresetsStore::make();
  document->liveArea_ = LiveArea::make();
  document->featureSettingsStore_ = std::make_shared<FeatureSettingsStore>();
  document->fadeCurves_ = std::make_shared<FadeCurvesStore>();
  document->movementPaths_ = std::make_shared<UserMovementPathsStore>();
  document->effectTemplates_ = std::make_shared<DocumentEffectTemplatesStore>();
  document->fallbackOutputable_ = FixedOutputable::make(FixedOutputable::Kind::fallback);
  document->setUndoManager(std::make_shared<platform::UndoManager>());

  document->makeControllers();

  document->universes_->setDocument(document);
  document->fixtures_->setDocument(document);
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

void Document::makeControllers() {
  controllers_.makeControllers(std::static_pointer_cast<Document>(shared_from_this()),
                               ControllerActivation::atOnce);
  auto& defaults = platform::Defaults::standard();
  if (!defaults.boolForKey("RestoreStateAtStartup")) return;
  // The shell registers 1.0; a headless run without it keeps full intensity.
  const double master =
      defaults.objectForKey("MasterIntensity") ? defaults.doubleForKey("MasterIntensity") : 1.0;
  auto output = controllers_.output();
  auto preview = controllers_.preview();
  for (const auto& controller : {output, preview}) {
    if (auto document = std::dynamic_pointer_cast<DocumentOutputControllerInterface>(controller))
      document->restoreUserMasterIntensity(master);
    if (preview == output) break;
  }
}

std::shared_ptr<Document> Document::makeNewProject() {
  auto document = make();
  // Making the project is not an edit the user can undo.
  document->undoManager_->disableUndoRegistration();
  // One DMX universe.
  document->universes_->setAllUniverses({DMXUniverse::initWithUUID(platform::UUID::random())});
  // A stage.
  if (auto factory = ServiceSlot<StageFactory>::current()) {
    document->stage_ = factory->makeStage();
    if (document->stage_) document->stage_->setDocument(document);
  }
  // The preset list's root group.
  auto root = ZQTreeNode::make<ZQRootPresetGroup>();
  root->setName("Root Preset Group");
  document->presetList_->setRootPresetGroup(root);
  root->setDocument(document);
  // One live page, selected.
  if (auto pages = ServiceSlot<LivePageFactory>::current()) {
    auto page = pages->makeControlPanel({});
    document->liveArea_->setControlPanels({page});
    document->liveArea_->selectControlPanel(page, modelNow(), -1);
  }
  // The overrides presets and the defaults preset.
  document->detachedPresets_->createOverridesPresets();
  if (auto presets = ServiceSlot<PresetFactory>::current()) {
    auto defaults = presets->makeDefaultsPreset();
    defaults->node().setName("Defaults Preset");
    if (auto controller = defaults->controllerForOutput())
      controller->setActive(true, std::nullopt, std::nullopt);
    document->detachedPresets_->setDefaultsPreset(defaults);
    document->detachedPresets_->addDetachedPreset(defaults);
  }
  // The three bindings categories.
  document->bindings_ = BindingsStore::makeNew(document);
  document->panAnglesIncludeInversion_ = true;
  document->undoManager_->enableUndoRegistration();
  return document;
}

Document::~Document() {
  // An asynchronous save still reads this document's copies.
  waitForPendingSave();
  undoSupportHelper_.stopObservingObject(*this);
  if (presetList_)
    if (auto root = presetList_->rootPresetGroup()) root->setDocument(nullptr);
  if (detachedPresets_) detachedPresets_->deactivateForClose();
  if (liveArea_)
    for (const auto& page : liveArea_->controlPanels())
      if (page) page->setDocument(nullptr);
  controllers_.detachControllers();
}

std::shared_ptr<Fixture> Document::fixtureWithID(const platform::UUID& uuid) const {
  return fixtures_->fixtureWithID(uuid);
}

const platform::FontDescriptor& Document::fallbackStageTextFont() {
  static const platform::FontDescriptor font = platform::FontDescriptor::userFont(24);
  return font;
}

// ---- Colour favourites

const std::vector<ExtendedComponentColor>& Document::defaultColorFavorites() {
  static const std::vector<ExtendedComponentColor> favorites = [] {
    std::vector<ExtendedComponentColor> list{ExtendedComponentColor(ComponentColor::rgb(1, 1, 1))};
    for (double hue : {0.0, 1.0 / 12, 1.0 / 6, 11.0 / 36, 17.0 / 36, 11.0 / 18, 7.0 / 9, 8.0 / 9})
      list.emplace_back(ComponentColor::hsb(hue, 1, 1).convertedToRGB());
    return list;
  }();
  return favorites;
}

void Document::setColorFavorites(std::vector<ExtendedComponentColor> favorites) {
  if (favorites == colorFavorites_) return;
  if (auto* undo = undoManager()) {
    std::weak_ptr<Document> weakSelf = std::static_pointer_cast<Document>(shared_from_this());
    undo->registerUndo(this, [weakSelf, previous = colorFavorites_] {
      if (auto self = weakSelf.lock()) self->setColorFavorites(previous);
    });
    undo->setActionName(platform::localizedString("UndoAction-ColorFavorites"));
  }
  platform::NotificationCenter::defaultCenter().post(
      std::string(kDocumentColorFavoritesWillChangeNotification),
      std::static_pointer_cast<Document>(shared_from_this()));
  colorFavorites_ = std::move(favorites);
}

std::shared_ptr<ZQExtendedColor> Document::colorFavoriteAtIndex(std::int64_t index) const {
  if (index < 0 || index >= static_cast<std::int64_t>(colorFavorites_.size())) return nullptr;
  return colorFavorites_[static_cast<std::size_t>(index)].makeZQExtendedColor();
}

// ---- Stage snapshot

std::shared_ptr<const QImage> Document::stageSnapshotImage() {
  if (stageSnapshotData_ && !stageSnapshotImage_) {
    QImage image;
    const auto& data = *stageSnapshotData_;
    if (image.loadFromData(reinterpret_cast<const uchar*>(data.data()), static_cast<int>(data.size())))
      stageSnapshotImage_ = std::make_shared<const QImage>(std::move(image));
  }
  return stageSnapshotImage_;
}

void Document::setStageSnapshotImage(std::shared_ptr<const QImage> image) {
  const bool same =
      image == stageSnapshotImage_ || (image && stageSnapshotImage_ && *image == *stageSnapshotImage_);
  if (same) return;
  stageSnapshotImage_ = std::move(image);
  stageSnapshotData_.reset();
}

std::optional<platform::Data> Document::stageSnapshotDataForSaving() {
  if (stageSnapshotImage_ && !stageSnapshotData_) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    std::optional<platform::Data> data;
    if (!stageSnapshotImage_->isNull() && buffer.open(QIODevice::WriteOnly) &&
        stageSnapshotImage_->save(&buffer, "PNG"))
      data = platform::Data(bytes.begin(), bytes.end());
    stageSnapshotData_ = std::move(data);
    if (stageSnapshotData_)
      platform::Logger::main().debug("Stage snapshot size: {}", stageSnapshotData_->size());
    else
      platform::Logger::main().fault("ERROR: Failed to create data from stage snapshot image {}x{}",
                                     stageSnapshotImage_->width(), stageSnapshotImage_->height());
  }
  return stageSnapshotData_;
}

void Document::setStageSnapshotData(std::optional<platform::Data> data) {
  if (data == stageSnapshotData_) return;
  stageSnapshotData_ = std::move(data);
  stageSnapshotImage_.reset();
  if (stageSnapshotData_)
    platform::Logger::main().debug("Stage snapshot size: {}", stageSnapshotData_->size());
}

// ---- Undo

void Document::setUndoManager(std::shared_ptr<platform::UndoManager> undoManager) {
  undoManagerObservers_.clear();
  undoManager_ = std::move(undoManager);
  if (!undoManager_) return;
  // Our undo manager also posts its checkpoint at every registration, which
  // would end a coalescing window at its first change: the windows end when
  // an undo group closes and around every undo and redo.
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const char* name :
       {platform::kUndoManagerDidCloseUndoGroupNotification, platform::kUndoManagerWillUndoChangeNotification,
        platform::kUndoManagerDidUndoChangeNotification, platform::kUndoManagerWillRedoChangeNotification,
        platform::kUndoManagerDidRedoChangeNotification})
    undoManagerObservers_.push_back(center.addObserver(
        name, undoManager_.get(), [this](const platform::Notification&) { undoManagerCheckpoint(); }));
}

std::vector<std::string> Document::keysToObserveForUndo() const {
  return {"featuresDisplayOrder",      "hiddenFeatures",
          "defaultStageTextFont",      "defaultStageTextUnderlineStyle",
          "defaultStageTextAlignment", "defaultStageTextColor"};
}

std::optional<std::string> Document::localizedUndoActionNameForKey(std::string_view keyPath) const {
  if (keyPath == "featuresDisplayOrder") return platform::localizedString("UndoAction-ReorderProperties");
  if (keyPath == "hiddenFeatures") return platform::localizedString("UndoAction-ShowHideProperty");
  return std::nullopt;
}

// ---- Closing

void Document::close() {
  if (currentProject().get() == this)
    if (auto curtain = ServiceSlot<OutputCurtainService>::current()) curtain->curtainDown();
}

// ---- Reading aids

platform::Error Document::projectReadError() {
  platform::Error error(platform::kZQErrorDomain, 2000);
  error.userInfo["NSLocalizedRecoverySuggestion"] = platform::localizedString("ProjectReadErrorDescription");
  return error;
}

const platform::ObservableClass& Document::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<Document>("ZQDocument")
          .property("featuresDisplayOrder", &Document::featuresDisplayOrder,
                    &Document::setFeaturesDisplayOrder)
          .property("hiddenFeatures", &Document::hiddenFeatures, &Document::setHiddenFeatures)
          .property("defaultStageTextFont", &Document::defaultStageTextFont,
                    &Document::setDefaultStageTextFont)
          .property("defaultStageTextUnderlineStyle", &Document::defaultStageTextUnderlineStyle,
                    &Document::setDefaultStageTextUnderlineStyle)
          .property("defaultStageTextAlignment", &Document::defaultStageTextAlignment,
                    &Document::setDefaultStageTextAlignment)
          .property("defaultStageTextColor", &Document::defaultStageTextColor,
                    &Document::setDefaultStageTextColor);
  return description;
}

}  // namespace tarnovel
