#pragma once

// The base of every object placed on a canvas: stage shapes, text and
// artwork, fixture items, the cue buttons, frames and cuelist widget of live
// pages, the fixture storage's items. It keeps the frame rectangle and the
// (weak) membership in a group, and answers every question of the canvas
// view, controller, manipulation operations and snapper as a plain, freely
// resizable rectangle would; subclasses override what differs.
//
//   class Sticker : public CanvasItem {
//     CanvasItemShape shape() const override { return CanvasItemShape::fixedSize; }
//     platform::Size initialSize() const override { return {40, 40}; }
//   };
//
// Archived as "ZQCanvasItem"; the base writes and reads nothing. "rect" is
// observed for undo by the canvas.
//
// Threads: main thread; the base takes no locks.

#include "TarnovelBase/SharedEnumerations.h"
#include "app/canvas/CanvasManipulation.h"
#include "app/document/ZQCanvas.h"
#include "app/stage/values/FixtureItemTagPosition.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/RGBAColor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace tarnovel {

class HobbySpline;

// Decides handles, cursors, snapping anchors and the alignment point.
enum class CanvasItemShape : std::int64_t {
  fixedSize = 0,
  box = 1,
  rotatedBox = 2,
  diagonalLine = 3,
  horizontalLine = 4,
  verticalLine = 5,
  centeredLine = 6,
  centeredBox = 7,
  rotatedEdgeBox = 8,
  spline = 9,
  bar = 10,
};
std::optional<CanvasItemShape> canvasItemShapeFromRawValue(std::int64_t rawValue);

// Bits.
enum class CanvasItemResizingOptions : std::uint64_t {
  none = 0,
  keepsAspectRatio = 1,
  ignoresAspectRatio = 2,
  fromCenter = 4,
  wholePoints = 8,
};
constexpr CanvasItemResizingOptions operator|(CanvasItemResizingOptions a, CanvasItemResizingOptions b) {
  return static_cast<CanvasItemResizingOptions>(static_cast<std::uint64_t>(a) |
                                                static_cast<std::uint64_t>(b));
}

// Which colour the colour panel edits on items with both a fill and a stroke.
enum class ZQCanvasItemColorProperty : std::int64_t { fill = 1, stroke = 2 };

// What the canvas controller tells its items about the colour panel.
class CanvasColorPanelState {
 public:
  virtual ~CanvasColorPanelState() = default;
  virtual ZQCanvasItemColorProperty selectedColorProperty() const = 0;
};

class CanvasItem : public ZQCanvasItemBase {
 public:
  // The raw value is the tag of the insert-menu item.
  enum class TemplateTag : std::int64_t {
    rect = 8100,
    roundRect = 8103,
    oval = 8101,
    triangle = 8105,
    line = 8102,
    spline = 8104,
    straightTruss = 8110,
    curvedTruss = 8111,
    roundTruss = 8112,
    text = 8150,
    cuelist = 8200,
  };
  static std::optional<TemplateTag> templateTagFromRawValue(std::int64_t rawValue);

  using Fellows = std::set<std::shared_ptr<CanvasItem>>;
  using AnchorVisitor =
      std::function<void(CanvasItem& item, SnappingAnchorTag tag, bool& stop, double location)>;

  CanvasItem() = default;

  std::shared_ptr<CanvasItemGroupBase> group() const override { return group_.lock(); }
  // Only the group sets it.
  void setGroup(const std::shared_ptr<CanvasItemGroupBase>& group) { group_ = group; }
  // The group's members when grouped (the item among them), else the item alone.
  Fellows fellows();

  virtual CanvasItemShape shape() const { return CanvasItemShape::box; }
  virtual platform::Size initialSize() const { return {}; }
  virtual platform::Size aspectRatio() const { return initialSize(); }
  virtual platform::Size minimumSize() const { return {}; }
  virtual platform::Size maximumSize() const;
  virtual std::optional<platform::Rect> minimumEnclosedRect() const { return std::nullopt; }
  virtual CanvasItemResizingOptions defaultResizingOptions() const {
    return CanvasItemResizingOptions::ignoresAspectRatio;
  }
  virtual bool allowsFreeResizing() const { return true; }
  virtual bool isSelectableWhenNotEditing() const { return false; }
  virtual bool isMovable() const { return true; }
  virtual bool canFlip() const { return false; }
  virtual bool canBeGrouped() const { return false; }
  virtual bool isDeletable() const { return true; }
  virtual bool isDuplicatable() const { return true; }
  virtual bool supportsTextFormatting() const { return false; }
  virtual bool hasMovableTag() const { return false; }

  // The size becomes initialSize(); the origin stays.
  void setInitialSize() override;
  virtual void configureForTemplateTag(TemplateTag) {}
  virtual double minimumSizeInDimension(ZQDimension dimension) const;
  virtual double maximumSizeInDimension(ZQDimension dimension) const;
  virtual platform::Rect adjustedResizingRect(platform::Rect proposed) const { return proposed; }
  // Relative to the origin of rect, by shape.
  virtual platform::Point alignmentPoint() const;
  platform::Point alignmentPointForRect(platform::Rect rect) const override;
  virtual void flipInDimension(ZQDimension) {}
  // Registers the undo of rect for movement and resizing.
  virtual void willBeginManipulation(CanvasItemManipulationKind kind);
  virtual void didEndManipulation(CanvasItemManipulationKind) {}
  virtual bool supportsDefaultStyle() const { return false; }
  virtual void makeDefaultStyle() {}
  virtual void resetDefaultStyle() {}
  virtual std::optional<platform::FontDescriptor> textFont() const { return std::nullopt; }
  virtual std::optional<platform::RGBAColor> panelColor() const { return std::nullopt; }

  // Kinds 3 and 6-10 answer these (see the shapes); the base derives them
  // from rect.
  platform::Point center() const override { return {rect_.midX(), rect_.midY()}; }
  virtual platform::Size unrotatedSize() const { return rect_.size; }
  virtual double angleCCW() const { return 0; }
  virtual std::shared_ptr<const HobbySpline> spline() const { return nullptr; }
  virtual bool pointsUp() const { return false; }

  virtual void enumerateSnappingAnchors(ZQDimension dimension, bool flipped, const AnchorVisitor& visitor);

  // Items whose hasMovableTag is true override both; anything else asking is
  // a programming error.
  virtual ZQFixtureItemTagPosition tagPosition() const;
  virtual void setTagPosition(ZQFixtureItemTagPosition position);

  platform::Rect rect() const override { return rect_; }
  void setRect(platform::Rect rect) override { changeProperty("rect", rect_, rect); }
  // Clamped into minimumSize ... maximumSize; a minimum above its maximum
  // is a programming error of the subclass.
  platform::Size constrainedSize(platform::Size size) const;

  std::shared_ptr<ZQCanvasItemBase> copyItem() const override;
  std::vector<std::string> keysToObserveForUndo() const override { return {"rect"}; }

  void encodeWithCoder(platform::KeyedArchiver&) const override {}
  bool initWithCoder(platform::KeyedUnarchiver&) override { return true; }

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  // The copying initialiser's part: the rect of the source.
  void copyFromItem(const CanvasItem& source) { rect_ = source.rect_; }
  // Stores the rectangle as the derived geometry's setters compute it.
  void storeRect(platform::Rect rect) { rect_ = rect; }

 private:
  platform::Rect rect_;
  std::weak_ptr<CanvasItemGroupBase> group_;
};

}  // namespace tarnovel
