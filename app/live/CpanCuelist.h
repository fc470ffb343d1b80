#pragma once

// The cuelist widget of a live page: the one cuelist a page can hold, placed
// on the page's canvas like a button. It owns the tree of cue groups and
// cues it shows, its playback and display options, the controllers that
// run the cuelist, and the edges towards which it may grow on the page.
//
//   auto widget = CpanCuelist::make();                 // a new empty tree
//   page->canvas()->addItem(widget);                   // its controllers hang below the page's
//   auto grown = widget->expandedRect(visibleArea);
//
// Archive ("ZQCpanCuelist"): "rect", "rootCueGroup" (required), "priority",
// "loops", "textSize" (0 or 1), "showsArithmeticButtons", "showsXfadeSlider",
// "expandedNodeUUIDs". An archive without a readable root group or with an
// unknown text size fails the item's read. Absent options read as 0 or
// false, not as the creation defaults.
//
// ObsoleteCuelist reads the cuelist that older projects kept as a page of its
// own ("ZQCuelist"); the live area turns each into a page.
//
// Threads: main thread; the controllers live in atomic boxes.

#include "app/canvas/CanvasItem.h"
#include "app/document/LivePages.h"
#include "app/document/ZQCopyingWithOptions.h"
#include "app/playback/CueOutputController.h"
#include "app/playback/LiveItemOutputControllers.h"
#include "platform/coding/CodingValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tarnovel {

class ControlPanel;
class ZQCuelistNode;
class ZQTreeNode;

// Rectangle edges as the platform numbers them.
enum class RectEdge : std::int64_t { minX = 0, minY = 1, maxX = 2, maxY = 3 };

class CpanCuelist final : public CanvasItem,
                          public CuelistWidgetInterface,
                          public CuelistPlaybackInterface,
                          public CpanCuelistModel {
 public:
  enum class TextSize : std::int64_t { normal = 0, large = 1 };

  // A new widget around a new, empty tree named "Root Cue Group".
  static std::shared_ptr<CpanCuelist> make(const CopyOptions& options = {});
  // A widget around an existing tree, which becomes its cuelist's.
  static std::shared_ptr<CpanCuelist> makeWithRoot(std::shared_ptr<ZQRootCueGroup> root,
                                                   const CopyOptions& options = {});
  static std::shared_ptr<CpanCuelist> makeCopy(const CpanCuelist& source, const CopyOptions& options);
  // For the unarchiver only.
  CpanCuelist() = default;
  ~CpanCuelist() override;

  std::shared_ptr<ZQRootCueGroup> rootCueGroup() const override { return rootCueGroup_; }
  std::int64_t priority() const { return priority_; }
  void setPriority(std::int64_t priority);
  std::int64_t cuelistPriority() const override { return priority_; }
  bool loops() const override { return loops_; }
  void setLoops(bool loops) { changeProperty("loops", loops_, loops); }
  TextSize textSize() const { return textSize_; }
  void setTextSize(TextSize size) { changeProperty("textSize", textSize_, size); }
  bool showsArithmeticButtons() const { return showsArithmeticButtons_; }
  void setShowsArithmeticButtons(bool shows) {
    changeProperty("showsArithmeticButtons", showsArithmeticButtons_, shows);
  }
  bool showsXfadeSlider() const { return showsXfadeSlider_; }
  // Raises the rect to the minimum the slider setting needs.
  void setShowsXfadeSlider(bool shows) override;
  const std::optional<std::vector<platform::UUID>>& expandedNodeUUIDs() const { return expandedNodeUUIDs_; }
  void setExpandedNodeUUIDs(std::set<platform::UUID> uuids) override;
  const std::set<RectEdge>& expansionEdges() const { return expansionEdges_; }

  // ---- Owners
  std::shared_ptr<ZQControlPanelCanvas> controlPanelCanvas() const override;
  std::shared_ptr<ControlPanel> controlPanel() const;
  std::shared_ptr<Document> document() const override;
  void setCanvas(const std::shared_ptr<ZQCanvas>& canvas) override;
  // Tells observers of "document" that it changes (the page's document did).
  void documentWillChange() { willChangeValueForKey("document"); }
  void documentDidChange() { didChangeValueForKey("document"); }

  // ---- Cues and nodes
  std::vector<std::shared_ptr<ZQCueBase>> allCues() const;
  void enumerateCues(const std::function<void(ZQCueBase& cue, bool& stop)>& visitor, bool& stop) const;
  const std::vector<std::shared_ptr<ZQTreeNode>>& allNodes();
  void noteNodesChanged() override;

  // ---- Geometry
  void setRect(platform::Rect rect) override;
  void noteGeometryChanged();
  platform::Rect expandedRect(platform::Rect container) const;
  platform::Size initialSize() const override { return {showsXfadeSlider_ ? 600.0 : 480.0, 240}; }
  platform::Size minimumSize() const override { return {showsXfadeSlider_ ? 600.0 : 480.0, 180}; }
  static platform::Rect adjustedOriginForCanvas(const ZQCanvas& canvas, platform::Point origin,
                                                platform::Size size);
  void enumerateSnappingAnchors(ZQDimension dimension, bool flipped, const AnchorVisitor& visitor) override;
  std::shared_ptr<ZQCanvasItemBase> copyItem() const override;
  std::shared_ptr<ZQCanvasItemBase> canvasItem() override;

  // ---- Outputable
  std::shared_ptr<OutputController> controllerForOutput() const override { return controllers_.output(); }
  std::shared_ptr<OutputController> controllerForPreview() const override { return controllers_.preview(); }
  void setControllerForPreview(std::shared_ptr<OutputController> controller) override {
    controllers_.setPreview(std::move(controller));
  }
  std::shared_ptr<Outputable> parentOutputable() const override;

  // "[CpanCuelist]".
  std::string description() const { return "[CpanCuelist]"; }

  std::vector<std::string> keysToObserveForUndo() const override;
  std::optional<std::string> classLocalizedUndoActionNameForKey(std::string_view keyPath) const override;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;
  static std::string pasteboardType();  // ".tarnovel.cpancuelist"
  std::optional<platform::CodingValue> pasteboardPropertyListForType(std::string_view type) const;
  static std::shared_ptr<CpanCuelist> initWithPasteboardPropertyList(const platform::CodingValue& list,
                                                                     std::string_view type);

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  void setUp(const CopyOptions& options);

  std::shared_ptr<ZQRootCueGroup> rootCueGroup_;
  std::int64_t priority_ = 4;
  bool loops_ = false;
  TextSize textSize_ = TextSize::normal;
  bool showsArithmeticButtons_ = true;
  bool showsXfadeSlider_ = true;
  std::optional<std::vector<platform::UUID>> expandedNodeUUIDs_;
  std::set<RectEdge> expansionEdges_;
  OutputControllerBoxes controllers_;
  bool isThrowaway_ = false;
  std::optional<std::vector<std::shared_ptr<ZQTreeNode>>> nodeCache_;
};

// The cuelist of older projects, read only ("ZQCuelist").
class ObsoleteCuelist final : public ObsoleteCuelistInterface {
 public:
  platform::UUID uuid() const override { return uuid_; }
  std::string name() const override { return name_; }
  std::shared_ptr<ZQRootCueGroup> rootCueGroup() const override { return rootCueGroup_; }
  std::set<platform::UUID> expandedNodeUUIDs() const override { return expandedNodeUUIDs_; }
  double fadeDuration() const override { return fadeDuration_; }

  // Writing is a programming error: the class is only read.
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 private:
  platform::UUID uuid_;
  std::string name_;
  std::shared_ptr<ZQRootCueGroup> rootCueGroup_;
  std::set<platform::UUID> expandedNodeUUIDs_;
  double fadeDuration_ = 0.3;
};

}  // namespace tarnovel
