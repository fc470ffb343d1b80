#pragma once

// The project document: the root object of a project. It owns every store
// (universes, fixtures, the stage, the preset list, the detached presets,
// the live area, feature settings, fade curves, movement paths, effect
// templates, the external-control bindings and the fallback outputable) and
// the project-wide settings that belong to no store (default stage text
// style, feature display order, hidden features, expanded preset-list nodes,
// colour favourites, the selected universe, a stage snapshot). It is the
// root of the outputable tree, holds the undo manager its objects register
// with, applies patch edits and keeps the stage items in step with the
// fixtures. Each store keeps a weak reference back to it.
//
//   auto bare = Document::make();                 // reading starts here
//   auto project = Document::makeNewProject();    // one universe, a stage, a page, ...
//   project->applyPatching(descriptors, ancestry); // inside an output-session reset
//
// Threads: every operation runs on the main thread; the controller boxes are
// atomic because the output reads them.

#include "TarnovelBase/ExtendedComponentColor.h"
#include "TarnovelBase/TarnovelError.h"
#include "TarnovelBase/ZQUndoSupportHelper.h"
#include "app/document/Outputable.h"
#include "app/document/PatchingDescriptors.h"
#include "platform/core/Data.h"
#include "platform/core/Error.h"
#include "platform/core/UUID.h"
#include "platform/document/PlatformDocument.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/RGBAColor.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/notify/ObservableObject.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class QImage;

namespace tarnovel::platform {
class KeyedUnarchiver;
class UndoManager;
}  // namespace tarnovel::platform

namespace tarnovel {

class BindingsStore;
class DetachedPresetsStore;
class DocumentEffectTemplatesStore;
class FadeCurvesStore;
class FeatureSettingsStore;
class FixedOutputable;
class Fixture;
class FixturesStore;
class LiveArea;
class PresetInterface;
class PresetList;
class StageInterface;
class UniversesStore;
class UserMovementPathsStore;
class ZQExtendedColor;

inline constexpr std::string_view kDocumentColorFavoritesWillChangeNotification =
    "documentColorFavoritesWillChange";

// What the document asks of the application shell and its main window;
// headless until the shell installs it.
class DocumentShellServices {
 public:
  virtual ~DocumentShellServices() = default;
  // Whether the platform has restored the windows at launch.
  virtual bool didFinishRestoringWindows() const = 0;
  // Refreshes the main window's title from the current document's name.
  virtual void synchronizeWindowTitleWithDocumentName() = 0;
  // Opens the web page where newer versions of the application are offered.
  virtual void openDownloadsWebsite() {}
};

// What a save tells the main window and the project snapshot store (the
// application shell implements it; headless runs have none).
class ProjectSaveServices {
 public:
  virtual ~ProjectSaveServices() = default;
  // Before the save is handed on: the destination and the kind of save.
  virtual void documentWillSave(const std::filesystem::path& url, platform::SaveOperation operation) = 0;
  // The stage snapshot of the project at the location.
  virtual void storeSnapshot(const std::filesystem::path& url,
                             const std::shared_ptr<const QImage>& image) = 0;
  virtual void noteProjectCopied(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  virtual void noteProjectMoved(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
};

// The project document type: its identifier and the extension of its files.
inline constexpr std::string_view kProjectTypeIdentifier = "org.tarnovel.tarnovel.project";
inline constexpr std::string_view kProjectFileExtension = "tarnovelproj";
// The lowest application version that opens the files this one writes.
inline constexpr std::string_view kProjectRequiredAppVersion = "5.9";

// The output's curtain, brought down before the current project closes.
class OutputCurtainService {
 public:
  virtual ~OutputCurtainService() = default;
  virtual void curtainDown() = 0;
};

class Document final : public platform::ObservableObject,
                       public ZQUndoSupportingObject,
                       public Outputable,
                       public platform::PlatformDocument {
 public:
  // A bare document: every store made empty and linked back, the document's
  // controllers made and active, the fallback outputable below them.
  static std::shared_ptr<Document> make();
  // A new project: one DMX universe, a stage, "Root Preset Group", one
  // selected live page, the overrides presets, an active "Defaults Preset",
  // three bindings categories, pan angles including inversion.
  static std::shared_ptr<Document> makeNewProject();
  Document();
  ~Document() override;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // ---- Stores

  const std::shared_ptr<UniversesStore>& universes() const { return universes_; }
  const std::shared_ptr<FixturesStore>& fixtures() const { return fixtures_; }
  const std::shared_ptr<StageInterface>& stage() const { return stage_; }
  void setStage(std::shared_ptr<StageInterface> stage) { stage_ = std::move(stage); }
  const std::shared_ptr<PresetList>& presetList() const { return presetList_; }
  const std::shared_ptr<DetachedPresetsStore>& detachedPresets() const { return detachedPresets_; }
  const std::shared_ptr<LiveArea>& liveArea() const { return liveArea_; }
  const std::shared_ptr<FeatureSettingsStore>& featureSettingsStore() const { return featureSettingsStore_; }
  const std::shared_ptr<FadeCurvesStore>& fadeCurves() const { return fadeCurves_; }
  const std::shared_ptr<UserMovementPathsStore>& movementPaths() const { return movementPaths_; }
  const std::shared_ptr<DocumentEffectTemplatesStore>& effectTemplates() const { return effectTemplates_; }
  const std::shared_ptr<BindingsStore>& bindings() const { return bindings_; }
  void setBindings(std::shared_ptr<BindingsStore> bindings) { bindings_ = std::move(bindings); }
  const std::shared_ptr<FixedOutputable>& fallbackOutputable() const { return fallbackOutputable_; }
  // The fixture of a UUID (from the fixtures store's table).
  std::shared_ptr<Fixture> fixtureWithID(const platform::UUID& uuid) const;

  // ---- Settings (undoable keys: the feature order and hidden features and
  // the four stage text defaults)

  const std::optional<platform::FontDescriptor>& defaultStageTextFont() const {
    return defaultStageTextFont_;
  }
  void setDefaultStageTextFont(std::optional<platform::FontDescriptor> font) {
    changeProperty("defaultStageTextFont", defaultStageTextFont_, std::move(font));
  }
  std::int64_t defaultStageTextUnderlineStyle() const { return defaultStageTextUnderlineStyle_; }
  void setDefaultStageTextUnderlineStyle(std::int64_t style) {
    changeProperty("defaultStageTextUnderlineStyle", defaultStageTextUnderlineStyle_, style);
  }
  std::int64_t defaultStageTextAlignment() const { return defaultStageTextAlignment_; }
  void setDefaultStageTextAlignment(std::int64_t alignment) {
    changeProperty("defaultStageTextAlignment", defaultStageTextAlignment_, alignment);
  }
  platform::RGBAColor defaultStageTextColor() const { return defaultStageTextColor_; }
  void setDefaultStageTextColor(platform::RGBAColor color) {
    changeProperty("defaultStageTextColor", defaultStageTextColor_, color);
  }
  // The user font at 24 points, shared by every document.
  static const platform::FontDescriptor& fallbackStageTextFont();
  const std::optional<std::vector<std::string>>& featuresDisplayOrder() const {
    return featuresDisplayOrder_;
  }
  void setFeaturesDisplayOrder(std::optional<std::vector<std::string>> order) {
    changeProperty("featuresDisplayOrder", featuresDisplayOrder_, std::move(order));
  }
  const std::optional<std::set<std::string>>& hiddenFeatures() const { return hiddenFeatures_; }
  void setHiddenFeatures(std::optional<std::set<std::string>> features) {
    changeProperty("hiddenFeatures", hiddenFeatures_, std::move(features));
  }
  const std::optional<std::vector<platform::UUID>>& expandedNodeUUIDs() const { return expandedNodeUUIDs_; }
  void setExpandedNodeUUIDs(std::optional<std::vector<platform::UUID>> uuids) {
    expandedNodeUUIDs_ = std::move(uuids);
  }
  const std::optional<platform::UUID>& selectedUniverseUUID() const { return selectedUniverseUUID_; }
  void setSelectedUniverseUUID(std::optional<platform::UUID> uuid) { selectedUniverseUUID_ = uuid; }
  bool isReadingDocument() const { return isReadingDocument_; }
  void setIsReadingDocument(bool reading) { isReadingDocument_ = reading; }
  const std::optional<std::string>& creatorVersion() const { return creatorVersion_; }
  void setCreatorVersion(std::optional<std::string> version) { creatorVersion_ = std::move(version); }
  bool creatorVersionIsBefore3_1() const { return creatorVersionIsBefore3_1_; }
  void setCreatorVersionIsBefore3_1(bool before) { creatorVersionIsBefore3_1_ = before; }
  bool creatorVersionIsBefore3_2() const { return creatorVersionIsBefore3_2_; }
  void setCreatorVersionIsBefore3_2(bool before) { creatorVersionIsBefore3_2_ = before; }
  bool panAnglesIncludeInversion() const { return panAnglesIncludeInversion_; }
  void setPanAnglesIncludeInversion(bool includes) { panAnglesIncludeInversion_ = includes; }

  // ---- Colour favourites and stage snapshot

  const std::vector<ExtendedComponentColor>& colorFavorites() const { return colorFavorites_; }
  // An equal list changes nothing; otherwise undoable
  // ("UndoAction-ColorFavorites"), announced before the change.
  void setColorFavorites(std::vector<ExtendedComponentColor> favorites);
  // White, then the hues 0°, 30°, 60°, 110°, 170°, 220°, 280° and 320°.
  static const std::vector<ExtendedComponentColor>& defaultColorFavorites();
  // None for an index that is negative or not below the count.
  std::shared_ptr<ZQExtendedColor> colorFavoriteAtIndex(std::int64_t index) const;
  // Made lazily from the snapshot data.
  std::shared_ptr<const QImage> stageSnapshotImage();
  void setStageSnapshotImage(std::shared_ptr<const QImage> image);
  // PNG data for saving, made from the image when needed (none when there is
  // neither or the image cannot be written).
  std::optional<platform::Data> stageSnapshotDataForSaving();
  void setStageSnapshotData(std::optional<platform::Data> data);
  bool snapshotChangedSinceLastSave() const { return snapshotChangedSinceLastSave_; }
  void setSnapshotChangedSinceLastSave(bool changed) { snapshotChangedSinceLastSave_ = changed; }

  // ---- Undo and change count

  platform::UndoManager* undoManager() const override { return undoManager_.get(); }
  // Observes the manager's undo-group ends, undos and redos, which end the
  // coalescing windows of the project's objects (undoManagerCheckpoint).
  void setUndoManager(std::shared_ptr<platform::UndoManager> undoManager);
  // Clears every coalescing set of the project.
  void undoManagerCheckpoint();
  std::vector<std::string> keysToObserveForUndo() const override;
  std::optional<std::string> localizedUndoActionNameForKey(std::string_view keyPath) const override;
  // One more change since the document was made or last saved.
  void updateChangeCount() { updateChangeCountDone(); }

  // ---- Launch, output state and closing

  // After the project became current and the output session was reset for
  // it: every cuelist cue off, then the start-up cues, or the saved overrides
  // after an abnormal end or with "RestoreStateAtStartup".
  void restoreStateAfterLaunch();
  // Drops from the overrides in force every value of a feature its fixture
  // does not support (after each output-session reset).
  void removeUnsupportedOverrideValues();
  // Brings the output curtain down first when this is the current project.
  void close();

  // ---- Outputables (the order of the walk: the document, the preset
  // list's presets and sequences, the live area, each page with its frames,
  // cuelist, clusters, button cues and cuelist cues with their own presets,
  // the detached presets, the fallback outputable)

  void enumerateOutputables(const std::function<void(Outputable& outputable, bool& stop)>& visitor);
  void freezeOutputControllers(double time);
  void unfreezeOutputControllers(double time);
  void setUpPreviewControllers(bool sessionIsInBlindMode);
  void resetOutputControllers(bool sessionIsInBlindMode);
  // The presets of the preset list, the cues' own presets, the detached presets.
  void enumerateAllPresets(const std::function<void(PresetInterface& preset, bool& stop)>& visitor);

  // ---- Patching

  std::vector<UniversePatchingDescriptor> universePatchingDescriptors(bool withFixtures) const;
  std::vector<DMXUniversePatchingDescriptor> dmxUniversePatchingDescriptors(bool withFixtures) const;
  // Makes the project's universes, rooms and fixtures match the descriptors
  // (changed in place: universe numbers, new-fixture marks); must run inside
  // an output-session reset. The first inconsistency fails with
  // internalInconsistency and leaves the stores as they were.
  std::expected<void, TarnovelError> applyPatching(std::vector<UniversePatchingDescriptor>& descriptors,
                                                   FixtureAncestryTable& ancestry);
  // After a successful patch application: duplicated fixtures take over the
  // preset data of their sources.
  void applyFixtureAncestry(const FixtureAncestryTable& ancestry);
  void adoptPresetValues(const platform::UUID& newFixture, const platform::UUID& sourceFixture);
  // Drops from every preset the containers of fixtures the project lacks.
  void removeOrphanedPresetContainers();

  // ---- Stage items

  // Creates missing items, removes surplus ones and replaces items whose
  // fixture changed its type (undo registration off).
  void syncStageItemsWithFixtures(const FixtureAncestryTable& ancestry);
  // Reports every mismatch (soft assertions), changes nothing.
  void verifyStageItems();

  // ---- Reading aids

  // Projects before 3.7: removes empty, unpatched output DMX universes.
  void removeUnusedDMXUniverses();
  // "ZQErrorDomain" 2000 with the text of "ProjectReadErrorDescription".
  static platform::Error projectReadError();
  // Queues the main window's title refresh (after the file location changed).
  void fileURLDidChange() override;

  // ---- The project file (a keyed archive of the document's stores)

  // Makes the project type known to the platform document (once at start-up).
  static void registerProjectDocumentType();
  // The file's bytes; the caller is unblocked once every live object was
  // read. Fails with "ZQErrorDomain" 2003 for another type.
  std::expected<platform::Data, platform::Error> dataOfType(std::string_view type,
                                                            platform::SaveContext& save) override;
  // Fills this bare document. Fails with 2003 (another type), 2002 (too old
  // or too new), 2000 (damaged or foreign content) or the unarchiver's error
  // (not a keyed archive); the decoding context is empty afterwards.
  std::expected<void, platform::Error> readFromData(std::span<const std::uint8_t> data,
                                                    std::string_view type) override;
  bool canAsynchronouslyWriteToURL(const std::filesystem::path& url, std::string_view type,
                                   platform::SaveOperation operation) const override;
  // Tells the main window and the snapshot store, then saves.
  void saveProjectToURL(const std::filesystem::path& url, platform::SaveOperation operation,
                        Completion completion);
  // Moves the file and tells the snapshot store where it went.
  void moveProjectToURL(const std::filesystem::path& url, Completion completion);
  // The recovery of a too-new project: the second option opens the downloads
  // web site. The project never opens from it: always false.
  bool attemptRecoveryFromError(const platform::Error& error, std::size_t optionIndex);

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
  void makeControllers();
  // The keys of a project file in reading order; a failure ends the read.
  void readProjectKeys(platform::KeyedUnarchiver& coder, const std::string& appVersion);

  std::shared_ptr<UniversesStore> universes_;
  std::shared_ptr<FixturesStore> fixtures_;
  std::shared_ptr<StageInterface> stage_;
  std::shared_ptr<PresetList> presetList_;
  std::shared_ptr<DetachedPresetsStore> detachedPresets_;
  std::shared_ptr<LiveArea> liveArea_;
  std::shared_ptr<FeatureSettingsStore> featureSettingsStore_;
  std::shared_ptr<FadeCurvesStore> fadeCurves_;
  std::shared_ptr<UserMovementPathsStore> movementPaths_;
  std::shared_ptr<DocumentEffectTemplatesStore> effectTemplates_;
  std::shared_ptr<BindingsStore> bindings_;
  std::shared_ptr<FixedOutputable> fallbackOutputable_;
  std::optional<platform::FontDescriptor> defaultStageTextFont_;
  std::int64_t defaultStageTextUnderlineStyle_ = 0;
  std::int64_t defaultStageTextAlignment_ = 2;
  platform::RGBAColor defaultStageTextColor_ = platform::RGBAColor::white();
  std::optional<std::vector<std::string>> featuresDisplayOrder_;
  std::optional<std::set<std::string>> hiddenFeatures_;
  std::optional<std::vector<platform::UUID>> expandedNodeUUIDs_;
  std::vector<ExtendedComponentColor> colorFavorites_;
  std::optional<platform::UUID> selectedUniverseUUID_;
  bool isReadingDocument_ = false;
  std::optional<std::string> creatorVersion_;
  bool creatorVersionIsBefore3_1_ = false;
  bool creatorVersionIsBefore3_2_ = false;
  bool panAnglesIncludeInversion_ = false;
  std::shared_ptr<const QImage> stageSnapshotImage_;
  std::optional<platform::Data> stageSnapshotData_;
  bool snapshotChangedSinceLastSave_ = false;
  std::shared_ptr<platform::UndoManager> undoManager_;
  std::vector<platform::NotificationObserver> undoManagerObservers_;
  OutputControllerBoxes controllers_;
  ZQUndoSupportHelper undoSupportHelper_;
};

}  // namespace tarnovel
