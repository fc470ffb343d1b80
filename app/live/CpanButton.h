#pragma once

// A cue button of a live page: a rectangle on the page's canvas that owns one
// cue and plays it, as a push button (toggle or flash) or as a fader. It
// keeps the title style, the colour (a named colour, or one derived from the
// cue's contents), whether its cluster requires a selection, and the edges
// and corners at which it touches its neighbours (the page computes them).
//
//   auto button = CpanButton::make();                   // a new empty cue, the default size
//   button->setColorName("Red");
//   page->canvas()->addItem(button);                    // the page finds its neighbours later
//
// Archive ("ZQCpanButton"): "rect", "cue" (required), "type", "behavior",
// "vertical", "titleFont", "titleUnderlineStyle", "titleAlignment",
// "colorName", "clusterRequiresSelection". An archive without a cue makes
// no button; type and behaviour values outside their cases read as push
// button and toggle.
//
// Pasteboard: the button type (".tarnovel.cpanbutton", a dictionary) and the
// cue type. A button property list that lacks one of the scalar keys keeps
// that property's initial value.
//
// Threads: main thread, except the automatic colour, which is computed on a
// utility queue and stored on the main queue.

#include "app/canvas/CanvasItem.h"
#include "app/document/LivePages.h"
#include "app/document/ZQCopyingWithOptions.h"
#include "app/playback/CueOutputController.h"
#include "platform/coding/CodingValue.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/RGBAColor.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

class Cue;
class CpanCluster;
class CpanFrame;
class ControlPanel;

enum class ZQCpanButtonType : std::int64_t { pushButton = 0, fader = 1 };
enum class ZQCpanButtonBehavior : std::int64_t { toggle = 0, flash = 1 };

// Edge bits of touchedEdges, in canvas coordinates (y grows downwards).
namespace CpanButtonEdge {
inline constexpr std::uint64_t minX = 1, maxY = 2, maxX = 4, minY = 8;
}
// Corner bits of touchedCorners.
namespace CpanButtonCorner {
inline constexpr std::uint64_t minXMaxY = 1, maxXMaxY = 2, maxXMinY = 4, minXMinY = 8;
}

inline constexpr std::string_view kCpanButtonColorDidChangeNotification = "cpanButtonColorDidChange";

class CpanButton final : public CanvasItem, public CpanButtonInterface, public CueButtonInterface {
 public:
  using ItemSet = std::set<std::shared_ptr<CpanButton>>;

  // The designated initialiser: a button around the cue (whose `button`
  // becomes this one); a throwaway button does not observe its cue.
  static std::shared_ptr<CpanButton> makeWithCue(std::shared_ptr<Cue> cue, const CopyOptions& options = {});
  // A new item: a new empty cue, at the origin with the initial size.
  static std::shared_ptr<CpanButton> make(const CopyOptions& options = {});
  // A copy with a copy of the cue; not its cluster, frame or neighbours.
  static std::shared_ptr<CpanButton> makeCopy(const CpanButton& source, const CopyOptions& options);
  // For the unarchiver only.
  CpanButton() = default;
  ~CpanButton() override;

  // ---- Cue
  std::shared_ptr<ZQCueBase> cue() const override;
  const std::shared_ptr<Cue>& playbackCue() const { return cue_; }

  // ---- Stored properties
  ZQCpanButtonType buttonType() const { return type_; }
  void setButtonType(ZQCpanButtonType type) { changeProperty("type", type_, type); }
  ZQCpanButtonBehavior behavior() const { return behavior_; }
  void setBehavior(ZQCpanButtonBehavior behavior) { changeProperty("behavior", behavior_, behavior); }
  bool isVertical() const { return isVertical_; }
  void setIsVertical(bool vertical) { changeProperty("isVertical", isVertical_, vertical); }
  const std::optional<platform::FontDescriptor>& titleFont() const { return titleFont_; }
  void setTitleFont(std::optional<platform::FontDescriptor> font) {
    changeProperty("titleFont", titleFont_, std::move(font));
  }
  std::int64_t titleUnderlineStyle() const { return titleUnderlineStyle_; }
  void setTitleUnderlineStyle(std::int64_t style) {
    changeProperty("titleUnderlineStyle", titleUnderlineStyle_, style);
  }
  std::int64_t titleAlignment() const { return titleAlignment_; }
  void setTitleAlignment(std::int64_t alignment) {
    changeProperty("titleAlignment", titleAlignment_, alignment);
  }
  const std::optional<std::string>& colorName() const { return colorName_; }
  // Announces "color"; the automatic colour follows when the name is none.
  void setColorName(std::optional<std::string> name);
  bool clusterRequiresSelection() const { return clusterRequiresSelection_; }
  // Hands a real change to the cluster (not while undoing or redoing).
  void setClusterRequiresSelection(bool required);
  std::uint64_t touchedEdges() const { return touchedEdges_; }
  void setTouchedEdges(std::uint64_t edges) { changeProperty("touchedEdges", touchedEdges_, edges); }
  std::uint64_t touchedCorners() const { return touchedCorners_; }
  void setTouchedCorners(std::uint64_t corners) {
    changeProperty("touchedCorners", touchedCorners_, corners);
  }

  // ---- Derived
  bool isInCluster() const { return !cluster_.expired(); }
  // The named colour, or none for a name not in the table; without a name
  // the automatic colour.
  std::optional<platform::RGBAColor> color() const;
  static std::optional<platform::RGBAColor> colorForName(std::string_view name);
  static const std::map<std::string, platform::RGBAColor, std::less<>>& namedColorTable();
  // "[CpanButton: <cue>]".
  std::string description() const;

  // ---- Back references, kept by the cluster and the frame
  std::shared_ptr<CpanCluster> buttonCluster() const { return cluster_.lock(); }
  void setCluster(const std::shared_ptr<CpanCluster>& cluster) { cluster_ = cluster; }
  std::shared_ptr<CpanFrame> buttonFrame() const { return frame_.lock(); }
  void setFrame(const std::shared_ptr<CpanFrame>& frame) { frame_ = frame; }
  // The page of the canvas, when on one.
  std::shared_ptr<ControlPanel> controlPanel() const;

  // ---- CueButtonInterface
  int type() const override { return static_cast<int>(type_); }
  std::shared_ptr<Outputable> cluster() const override;
  std::shared_ptr<Outputable> frame() const override;
  std::shared_ptr<ZQControlPanelCanvas> canvas() const override;
  void updateAutoColor() override { updateAutoColor(false); }
  // Synchronously on the calling (main) thread, or computed on a utility
  // queue and stored on the main queue.
  void updateAutoColor(bool synchronously);

  // ---- Neighbours
  struct Touching {
    ItemSet neighbours;
    std::uint64_t edges = 0;
    std::uint64_t corners = 0;
  };
  // The buttons of the set whose edges touch this one's, with the edge and
  // corner bits (exact comparisons).
  Touching computeTouchedEdges(const ItemSet& buttons) const;

  // ---- Playing
  void activateCue();
  void deactivateCue();

  // ---- Canvas item answers
  platform::Size initialSize() const override;
  platform::Size aspectRatio() const override { return minimumSize(); }
  platform::Size minimumSize() const override;
  // The live-page grid: x = 12 m + 5, y = 12 n + 7 (halves away from zero).
  static platform::Rect adjustedOriginForCanvas(const ZQCanvas& canvas, platform::Point origin,
                                                platform::Size size);
  void setRect(platform::Rect rect) override;
  void setCanvas(const std::shared_ptr<ZQCanvas>& canvas) override;
  void willBeginManipulation(CanvasItemManipulationKind kind) override;
  void didEndManipulation(CanvasItemManipulationKind kind) override;
  bool supportsDefaultStyle() const override { return true; }
  void makeDefaultStyle() override;
  void resetDefaultStyle() override;
  bool supportsTextFormatting() const override { return true; }
  std::optional<platform::FontDescriptor> textFont() const override;
  void enumerateSnappingAnchors(ZQDimension dimension, bool flipped, const AnchorVisitor& visitor) override;
  std::shared_ptr<ZQCanvasItemBase> copyItem() const override;

  std::vector<std::string> keysToObserveForUndo() const override;
  std::optional<std::string> classLocalizedUndoActionNameForKey(std::string_view keyPath) const override;
  std::expected<void, platform::Error> setNilValueForKey(std::string_view key) override;

  // ---- Archive and pasteboard
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;
  static std::string pasteboardType();  // ".tarnovel.cpanbutton"
  std::vector<std::string> writableTypesForPasteboard() const;
  static std::vector<std::string> readableTypesForPasteboard();
  std::optional<platform::CodingValue> pasteboardPropertyListForType(std::string_view type) const;
  static std::shared_ptr<CpanButton> initWithPasteboardPropertyList(const platform::CodingValue& list,
                                                                    std::string_view type);

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  void takeCue(std::shared_ptr<Cue> cue, bool observes);
  void setAutoColor(std::optional<platform::RGBAColor> color);
  void raiseToMinimumSize();
  void performCueActivation(bool activate);

  std::weak_ptr<CpanCluster> cluster_;
  std::weak_ptr<CpanFrame> frame_;
  std::shared_ptr<Cue> cue_;
  ZQCpanButtonType type_ = ZQCpanButtonType::pushButton;
  ZQCpanButtonBehavior behavior_ = ZQCpanButtonBehavior::toggle;
  bool isVertical_ = false;
  std::optional<platform::FontDescriptor> titleFont_;
  std::int64_t titleUnderlineStyle_ = 0;
  std::int64_t titleAlignment_ = 0;
  std::optional<std::string> colorName_;
  bool clusterRequiresSelection_ = false;
  std::uint64_t touchedEdges_ = 0;
  std::uint64_t touchedCorners_ = 0;
  std::optional<platform::RGBAColor> autoColor_;
  platform::Observation cueObservation_;
};

// The four corners of the item's rect as snapping anchors (no centre), in
// the order min-Y min-X, max-Y min-X, min-Y max-X, max-Y max-X: live-page
// items snap by their edges.
void enumerateCornerAnchors(CanvasItem& item, ZQDimension dimension,
                            const CanvasItem::AnchorVisitor& visitor);

// Rounds to the live-page grid: 12 m + offset, halves away from zero.
double snappedToLivePageGrid(double value, double offset);

}  // namespace tarnovel
