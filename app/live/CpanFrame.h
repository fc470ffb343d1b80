#pragma once

// A frame of a live page: cue buttons grouped under a title strip (the
// forehead) that shows the frame's name and, on request, previous and next
// widgets and one widget per visible meta modifier. In the output tree it
// stands between the page and its buttons, so its priority and meta-modifier
// values act on all its members; previous and next step through the members
// in activation order (column by column, left to right, each column top
// down).
//
//   auto frame = CpanFrame::make();
//   page->canvas()->addItem(frame);
//   frame->setMembers({a, b});               // undoable; the frame grows around them
//   auto order = frame->buttonsInActivationOrder();
//
// Archive ("ZQCpanFrame"): "rect", "UUID", "members", "name", "titleFont",
// "titleUnderlineStyle", "titleAlignment", "priority", "showsBackButton",
// "showsForwardButton", "metaModifiers" ({name: value} of the visible meta
// modifiers), "activeSpeedModifiers", "metaModifierDefaults". Older archives
// with "showsPrevNextButtons" are read too. "metaModifiers" without
// "activeSpeedModifiers" gives no active speed modifiers.
//
// Threads: main thread; the controllers live in atomic boxes for the output
// side.

#include "app/canvas/CanvasItem.h"
#include "app/document/LivePages.h"
#include "app/document/ZQCopyingWithOptions.h"
#include "app/playback/LiveItemOutputControllers.h"
#include "app/playback/OutputableMetaModifiers.h"
#include "platform/graphics/Font.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarnovel {

class CpanButton;
class ControlPanel;

// The copy of each source button, under "ZQCpanButtonsMapping" in the copy
// options of a page's frames.
using CpanButtonsMapping = std::map<std::shared_ptr<CpanButton>, std::shared_ptr<CpanButton>>;
inline constexpr std::string_view kCopyOptionCpanButtonsMapping = "ZQCpanButtonsMapping";

// Line metrics of a title font; the user interface installs the real ones.
// Without it the metrics are estimated from the point size.
class TitleFontMetrics {
 public:
  virtual ~TitleFontMetrics() = default;
  struct Metrics {
    double ascender = 0;
    double descender = 0;  // below the baseline: negative
  };
  virtual Metrics metricsOfFont(const platform::FontDescriptor& font) const = 0;
};

// The members of a frame in activation order, cached until the members or
// their rectangles change.
class CpanButtonActivationOrderHelper {
 public:
  using Buttons = std::vector<std::shared_ptr<CpanButton>>;
  // Column by column from the left, each column from the top; members whose
  // left edges lie within kColumnTolerance form one column.
  Buttons orderedButtons(const std::set<std::shared_ptr<CpanButton>>& members);
  void invalidate() { cached_.reset(); }
  bool isCached() const { return cached_.has_value(); }
  static constexpr double kColumnTolerance = 0.5;

 private:
  std::optional<Buttons> cached_;
};

class CpanFrame final : public CanvasItem, public CpanFrameInterface, public CpanFrameModel {
 public:
  using Members = std::set<std::shared_ptr<CpanButton>>;

  static std::shared_ptr<CpanFrame> make(const CopyOptions& options = {});
  // The options must hold the buttons' copies under "ZQCpanButtonsMapping";
  // members without a copy are left out.
  static std::shared_ptr<CpanFrame> makeCopy(const CpanFrame& source, const CopyOptions& options);
  // For the unarchiver only.
  CpanFrame() = default;
  ~CpanFrame() override;

  platform::UUID uuid() const override { return uuid_; }
  const Members& members() const { return members_; }
  // Undoable; the buttons' back references and their cues' and clusters'
  // controllers follow; the frame grows around its members.
  void setMembers(Members members);
  const std::string& name() const { return name_; }
  void setName(std::string name) { changeProperty("name", name_, std::move(name)); }
  const std::optional<platform::FontDescriptor>& titleFont() const { return titleFont_; }
  void setTitleFont(std::optional<platform::FontDescriptor> font);
  std::int64_t titleUnderlineStyle() const { return titleUnderlineStyle_; }
  void setTitleUnderlineStyle(std::int64_t style) {
    changeProperty("titleUnderlineStyle", titleUnderlineStyle_, style);
  }
  std::int64_t titleAlignment() const { return titleAlignment_; }
  void setTitleAlignment(std::int64_t alignment) {
    changeProperty("titleAlignment", titleAlignment_, alignment);
  }
  std::int64_t priority() const { return priority_; }
  void setPriority(std::int64_t priority);
  bool showsBackButton() const { return showsBackButton_; }
  void setShowsBackButton(bool shows);
  bool showsForwardButton() const { return showsForwardButton_; }
  void setShowsForwardButton(bool shows);

  // ---- ConfigurableModifiersHost
  const std::shared_ptr<OutputableMetaModifiers>& metaModifiers() const override { return metaModifiers_; }
  const std::shared_ptr<OutputableMetaModifiers>& metaModifierDefaults() const override {
    return metaModifierDefaults_;
  }
  std::set<MetaModifier> visibleMetaModifiers() const override { return visibleMetaModifiers_; }
  // Undoable; the forehead may change height.
  void setVisibleMetaModifiers(std::set<MetaModifier> modifiers) override;
  std::set<Modifier> activeSpeedModifiers() const override { return activeSpeedModifiers_; }
  // Undoable; only the preview controller takes the change.
  void setActiveSpeedModifiers(std::set<Modifier> modifiers) override;

  // ---- Owners
  std::shared_ptr<ZQControlPanelCanvas> controlPanelCanvas() const;
  std::shared_ptr<ControlPanel> controlPanel() const;
  void setCanvas(const std::shared_ptr<ZQCanvas>& canvas) override;

  // ---- Geometry
  double foreheadHeight() const;
  // The frame rectangle around a rectangle of members, forehead included.
  platform::Rect foreheadRect(platform::Rect membersRect) const;
  void fitToMembers();
  void beginForeheadChange();
  void endForeheadChange();
  void memberRectDidChange();
  void beginBulkChangeOfButtons();
  void endBulkChangeOfButtons();
  // The frame's rectangle when a drag of one of its buttons began.
  std::optional<platform::Rect> savedReferenceRect() const { return savedReferenceRect_; }
  void setSavedReferenceRect(std::optional<platform::Rect> rect) { savedReferenceRect_ = rect; }
  // Set by the page while its canvas moves the frame as a whole: member
  // moves then only drop the order.
  void setIsBeingMovedAsAWhole(bool moved) { isBeingMovedAsAWhole_ = moved; }

  // ---- Activation order
  CpanButtonActivationOrderHelper::Buttons buttonsInActivationOrder() {
    return activationOrderHelper_.orderedButtons(members_);
  }
  bool hasCachedActivationOrder() const { return activationOrderHelper_.isCached(); }

  // ---- What the output controllers read
  std::string frameName() const override { return name_; }
  std::int64_t framePriority() const override { return priority_; }
  std::vector<std::shared_ptr<CpanButtonInterface>> frameMembers() const override;
  std::vector<std::shared_ptr<CpanButtonInterface>> frameMembersInActivationOrder() const override;

  // ---- Outputable
  std::shared_ptr<OutputController> controllerForOutput() const override { return controllers_.output(); }
  std::shared_ptr<OutputController> controllerForPreview() const override { return controllers_.preview(); }
  void setControllerForPreview(std::shared_ptr<OutputController> controller) override {
    controllers_.setPreview(std::move(controller));
  }
  std::shared_ptr<Outputable> parentOutputable() const override;
  void endMetaModifierUndoCoalescing() override;

  // ---- Canvas item answers
  platform::Size initialSize() const override { return {}; }
  platform::Size aspectRatio() const override { return {}; }
  platform::Size minimumSize() const override { return {}; }
  std::optional<platform::Rect> minimumEnclosedRect() const override;
  platform::Point alignmentPoint() const override { return {5, foreheadHeight() + 5}; }
  bool isDuplicatable() const override { return false; }
  bool supportsTextFormatting() const override { return true; }
  bool supportsDefaultStyle() const override { return true; }
  void makeDefaultStyle() override;
  void resetDefaultStyle() override;
  std::optional<platform::FontDescriptor> textFont() const override;
  void enumerateSnappingAnchors(ZQDimension dimension, bool flipped, const AnchorVisitor& visitor) override;
  std::shared_ptr<ZQCanvasItemBase> copyItem() const override;

  // "[CpanFrame: Strobes]".
  std::string description() const;

  std::vector<std::string> keysToObserveForUndo() const override;
  std::optional<std::string> classLocalizedUndoActionNameForKey(std::string_view keyPath) const override;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  void setUp(const CopyOptions& options);
  bool isUndoingOrRedoing() const;
  // Re-parents the cue and the cluster of a button below their new parents.
  static void reparentButton(const CpanButton& button);
  template <class Body>
  void forEachControllerOf(Body&& body) const;
  void storeMembersAndLink(Members members);

  platform::UUID uuid_ = platform::UUID::random();
  Members members_;
  std::string name_;
  std::optional<platform::FontDescriptor> titleFont_;
  std::int64_t titleUnderlineStyle_ = 0;
  std::int64_t titleAlignment_ = 0;
  std::int64_t priority_ = 5;
  bool showsBackButton_ = false;
  bool showsForwardButton_ = false;
  std::set<MetaModifier> visibleMetaModifiers_;
  std::set<Modifier> activeSpeedModifiers_;
  std::shared_ptr<OutputableMetaModifiers> metaModifiers_ = OutputableMetaModifiers::make();
  std::shared_ptr<OutputableMetaModifiers> metaModifierDefaults_ = OutputableMetaModifiers::make();
  OutputControllerBoxes controllers_;
  bool isThrowaway_ = false;
  // The order is computed on first use, also by a reader.
  mutable CpanButtonActivationOrderHelper activationOrderHelper_;
  std::optional<platform::Rect> savedReferenceRect_;
  double savedForeheadHeight_ = 0;
  int foreheadHeightChangeCounter_ = 0;
  bool isWithinBulkChangeOfButtons_ = false;
  bool isBeingMovedAsAWhole_ = false;
};

}  // namespace tarnovel
