#pragma once

// A live page: a canvas of cue buttons, frames and at most one cuelist
// widget, with the clusters it forms from touching buttons. The page is its
// canvas's delegate: it keeps its lists of buttons and frames in canvas
// order, puts new frames below everything else, recomputes neighbours and
// clusters when asked after buttons moved, and switches its cues at start-up
// and shut-down. As an outputable its controllers hang below the live
// area's, and those of its items below its own.
//
//   auto page = ControlPanel::make();
//   page->canvas()->addItems({CpanButton::make(), CpanButton::make()});
//   page->updateNeighborsAndExpansionEdges();      // touching buttons form a cluster
//   auto copy = page->copyWithOptions({}, &uuidsMap);
//
// Archive ("ZQControlPanel"): "UUID", "name", "fadeDuration", "items" (in
// canvas order). Older archives with "buttons" and "groups" (frames) are
// read too: frames with members first, then the buttons.
//
// LivePageCanvas is the page's canvas: deleting a button takes it out of its
// frame (and a frame left without buttons goes too); copies of buttons of
// one frame land in that frame.
//
// Threads: main thread; the controllers live in atomic boxes.

#include "TarnovelBase/ZQUndoSupportHelper.h"
#include "app/document/LivePages.h"
#include "app/document/ZQCanvas.h"
#include "app/document/ZQCopyingWithOptions.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarnovel {

class Cue;
class CpanButton;
class CpanCluster;
class CpanCuelist;
class CpanFrame;

class LivePageCanvas final : public ZQControlPanelCanvas {
 public:
  void removeItems(const Items& items) override;
  ItemSet cloneItems(const Items& items) override;
};

class ControlPanel final : public ZQLivePageBase, public ZQCanvasDelegate, public ZQUndoSupportingObject {
 public:
  using Buttons = std::vector<std::shared_ptr<CpanButton>>;
  using Frames = std::vector<std::shared_ptr<CpanFrame>>;
  using Clusters = std::vector<std::shared_ptr<CpanCluster>>;
  using Cues = std::vector<std::shared_ptr<Cue>>;

  // A new empty page: the initial name, the default fade duration, its own
  // controllers (none for a throwaway page).
  static std::shared_ptr<ControlPanel> make(const CopyOptions& options = {});
  // For the unarchiver only.
  ControlPanel() = default;
  ~ControlPanel() override;

  platform::UUID uuid() const override { return uuid_; }
  void setUUID(const platform::UUID& uuid) override { changeProperty("UUID", uuid_, uuid); }
  std::string name() const override { return name_; }
  // A real change marks the live triggers for an update.
  void setName(std::string name) override;
  double fadeDuration() const override { return fadeDuration_; }
  void setFadeDuration(double seconds) override { changeProperty("fadeDuration", fadeDuration_, seconds); }
  void setDocument(const std::shared_ptr<Document>& document) override;
  platform::UndoManager* undoManager() const override;

  // ---- Items, kept in step with the canvas
  std::shared_ptr<ZQControlPanelCanvas> canvas() const override { return canvas_; }
  const Buttons& cpanButtons() const { return buttons_; }
  const Frames& cpanFrames() const { return frames_; }
  const Clusters& cpanClusters() const { return clusters_; }
  std::shared_ptr<CpanCuelist> cpanCuelist() const { return cuelist_; }
  std::vector<std::shared_ptr<CpanButtonInterface>> buttons() const override;
  std::vector<std::shared_ptr<CpanFrameInterface>> frames() const override;
  std::vector<std::shared_ptr<Outputable>> clusters() const override;
  std::shared_ptr<CuelistWidgetInterface> cuelist() const override;
  // "Live/Cuelist" with a cuelist widget, else "Live/ControlPanel".
  std::string iconImageName() const;
  std::string description() const { return name_; }

  // ---- Cues
  Cues allCues() const;
  // Button cues by name (numbers by value, stable), then the cuelist's
  // cues in tree order; cached until buttons are added or removed or the
  // cuelist's tree changes.
  const Cues& allCuesInPresentationOrder();
  const Frames& framesInPresentationOrder();
  void dropCachedCuesInPresentationOrder() { cachedCuesInPresentationOrder_.reset(); }
  std::shared_ptr<CpanFrame> frameWithUUID(const platform::UUID& uuid) const;
  // The proposal made unique among the names of the page's other cues.
  std::string unusedNameForCue(const Cue* cue, std::string_view proposedName) const;
  void activateCuesAtStartup(bool resetMetaModifiers, double time) override;
  // Whether a cue of the page is marked for shut-down.
  bool activateCuesAtShutdown() override;

  // ---- Arrangement
  bool neighborsAndExpansionEdgesNeedUpdate() const { return neighborsAndExpansionEdgesNeedUpdate_; }
  void setNeighborsAndExpansionEdgesNeedUpdate() { neighborsAndExpansionEdgesNeedUpdate_ = true; }
  // Touched edges and corners of the buttons, the cuelist's expansion
  // edges and the clusters of touching buttons.
  void updateNeighborsAndExpansionEdges();

  // ---- Copying
  std::shared_ptr<ZQLivePageBase> copyWithOptions(
      const CopyOptions& options, std::map<platform::UUID, platform::UUID>* uuidsMap) const override;

  // ---- Canvas delegate
  std::optional<Items> canvasShouldAddItems(ZQCanvas& canvas, const Items& items) override;
  std::optional<Insertion> canvasInsertionForItems(ZQCanvas& canvas, const Items& items) override;
  void canvasDidAddItems(ZQCanvas& canvas, const Items& items) override;
  void canvasDidRemoveItems(ZQCanvas& canvas, const Items& items) override;
  platform::UndoManager* undoManagerForCanvas(const ZQCanvas& canvas) override;

  // ---- Outputable
  std::shared_ptr<OutputController> controllerForOutput() const override { return controllers_.output(); }
  std::shared_ptr<OutputController> controllerForPreview() const override { return controllers_.preview(); }
  void setControllerForPreview(std::shared_ptr<OutputController> controller) override {
    controllers_.setPreview(std::move(controller));
  }
  std::shared_ptr<Outputable> parentOutputable() const override;
  std::unordered_set<platform::UUID> affectedFixtureIDs() const override;

  std::vector<std::string> keysToObserveForUndo() const override { return {"name", "fadeDuration"}; }
  std::optional<std::string> classLocalizedUndoActionNameForKey(std::string_view keyPath) const override;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  // The common set-up of every initialiser once the page is shared.
  void setUp(bool throwaway);
  void itemsDidChange(const Items& items);
  void formClusters(
      const std::map<std::shared_ptr<CpanButton>, std::set<std::shared_ptr<CpanButton>>>& neighbours);
  std::shared_ptr<CpanCluster> clusterForGroup(const std::set<std::shared_ptr<CpanButton>>& group);

  std::shared_ptr<LivePageCanvas> canvas_ = std::make_shared<LivePageCanvas>();
  platform::UUID uuid_ = platform::UUID::random();
  std::string name_;
  double fadeDuration_ = 0.3;
  Buttons buttons_;
  Clusters clusters_;
  Frames frames_;
  std::shared_ptr<CpanCuelist> cuelist_;
  OutputControllerBoxes controllers_;
  std::optional<ZQUndoSupportHelper> undoSupportHelper_;
  bool isThrowaway_ = false;
  bool neighborsAndExpansionEdgesNeedUpdate_ = false;
  std::optional<Cues> cachedCuesInPresentationOrder_;
  std::optional<Frames> cachedFramesInPresentationOrder_;
};

// Makes the application's live pages and cuelist widgets.
class LivePageMaker final : public LivePageFactory {
 public:
  std::shared_ptr<ZQLivePageBase> makeControlPanel(const CopyOptions& options) override;
  std::shared_ptr<CuelistWidgetInterface> makeCuelistWidget(
      const std::shared_ptr<ZQRootCueGroup>& root) override;
};

// Installs LivePageMaker as the projects' live-page factory (start-up).
void installLivePageFactory();

// Registers the live pages' archived classes ("ZQControlPanel",
// "ZQCpanButton", "ZQCpanFrame", "ZQCpanCuelist", "ZQCuelist") and those
// they hold; calling it again changes nothing.
void registerLiveArchivedClasses();

}  // namespace tarnovel
