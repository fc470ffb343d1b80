#pragma once

// The canvas item with a real geometry and a drawing style: the base of the
// stage's shapes, lines, trusses and images and of text items. The geometry
// is a centre, an unrotated size and a counter-clockwise angle, or a spline
// through knots; rect is always derived from it (the bounding box of the
// rotated rectangle, or of the spline). The style is a stroke (type, width,
// colour, opacity), a fill (colour, opacity) and an overall opacity.
//
//   auto shape = std::make_shared<GraphicalCanvasItem>();
//   shape->setCenterUnrotatedSizeAngle({50, 50}, {40, 20}, 90);   // undoable
//   shape->rect();                                                 // (40, 30, 20, 40)
//   shape->trySetSplineKnots({{0, 0}, {100, 20}});                 // now a spline
//
// Archive ("ZQGraphicalCanvasItem"): "center", "unrotatedSize", "angleCCW",
// "splineKnots" (array of points, absent without a spline), "strokeType",
// "strokeWidth", "strokeColor", "strokeOpacity", "fillColor",
// "fillOpacity", "opacity". Older archives with "rect" and "type" are read
// too. Damaged archives never fail the item: knots that are not valid knots
// drop the spline, a stroke type other than 0 or 1 reads as plain, and an
// unreadable colour keeps the default black.
//
// Threads: edits on the main thread. The geometry (centre, size, angle,
// spline) is read and written under the item's geometry lock, held only for
// the copy and the rect update, never while notifying; other threads may
// read it through the getters.

#include "app/canvas/CanvasItem.h"
#include "platform/core/Data.h"
#include "platform/dispatch/Locks.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

enum class StrokeType : std::int64_t { plain = 0, truss = 1 };

// The centre, unrotated size, counter-clockwise angle (degrees) and spline
// of an item, under one lock: other threads read them through the getters
// while the main thread changes them (and stores the rect it derives) in
// change(), never notifying while it holds the lock.
class LockedItemGeometry {
 public:
  struct Values {
    platform::Point center;
    platform::Size unrotatedSize;
    double angleCCW = 0;
    std::shared_ptr<const HobbySpline> spline;
  };
  platform::Point center() const { return read().center; }
  platform::Size unrotatedSize() const { return read().unrotatedSize; }
  double angleCCW() const { return read().angleCCW; }
  std::shared_ptr<const HobbySpline> spline() const { return read().spline; }
  // Origin centre - size / 2.
  platform::Rect unrotatedRect() const {
    const auto g = read();
    return {{g.center.x - g.unrotatedSize.width / 2, g.center.y - g.unrotatedSize.height / 2},
            g.unrotatedSize};
  }
  template <class Change>
  void change(Change&& body) {
    lock_.withLock([&] { body(values_); });
  }

 private:
  Values read() const {
    Values copy;
    lock_.withLock([&] { copy = values_; });
    return copy;
  }
  mutable platform::UnfairLock lock_;
  Values values_;
};

class GraphicalCanvasItem : public CanvasItem {
 public:
  GraphicalCanvasItem() = default;

  // The copying initialiser: geometry and style of the source; the spline
  // and colours are shared.
  void copyGraphicalItem(const GraphicalCanvasItem& source);

  platform::Point center() const override;
  void setCenter(platform::Point center);
  platform::Size unrotatedSize() const override;
  void setUnrotatedSize(platform::Size size);
  double angleCCW() const override;
  // Degrees; stored in [0, 360).
  void setAngleCCW(double angle);
  // All three at once, with undo.
  void setCenterUnrotatedSizeAngle(platform::Point center, platform::Size size, double angle);

  std::shared_ptr<const HobbySpline> spline() const override;
  void setSpline(std::shared_ptr<const HobbySpline> spline);
  std::optional<std::vector<platform::Point>> splineKnots() const;
  // Knots must be valid (HobbySpline::areSplineKnotsValid); none clears the spline.
  void setSplineKnots(const std::optional<std::vector<platform::Point>>& knots);
  // False, and nothing changes, for knots that are not valid.
  bool trySetSplineKnots(const std::vector<platform::Point>& knots);

  StrokeType strokeType() const { return strokeType_; }
  void setStrokeType(StrokeType type) { changeProperty("strokeType", strokeType_, type); }
  double strokeWidth() const { return strokeWidth_; }
  void setStrokeWidth(double width) { changeProperty("strokeWidth", strokeWidth_, width); }
  platform::RGBAColor strokeColor() const { return strokeColor_; }
  void setStrokeColor(platform::RGBAColor color) { changeProperty("strokeColor", strokeColor_, color); }
  double strokeOpacity() const { return strokeOpacity_; }
  void setStrokeOpacity(double opacity) { changeProperty("strokeOpacity", strokeOpacity_, opacity); }
  platform::RGBAColor fillColor() const { return fillColor_; }
  void setFillColor(platform::RGBAColor color) { changeProperty("fillColor", fillColor_, color); }
  double fillOpacity() const { return fillOpacity_; }
  void setFillOpacity(double opacity) { changeProperty("fillOpacity", fillOpacity_, opacity); }
  double opacity() const { return opacity_; }
  void setOpacity(double opacity) { changeProperty("opacity", opacity_, opacity); }

  // What the layout inspector may edit.
  virtual bool supportsStroke() const { return false; }
  virtual bool supportsFill() const { return false; }
  virtual bool allowsNoStroke() const { return true; }
  virtual bool allowsNoFill() const { return true; }
  virtual bool supportsOpacity() const { return false; }

  bool canFlip() const override { return spline() != nullptr; }
  void setInitialSize() override;
  void flipInDimension(ZQDimension dimension) override;
  void willBeginManipulation(CanvasItemManipulationKind kind) override;
  // The colour the colour panel shows, by the controller's selected colour property.
  std::optional<platform::RGBAColor> panelColor() const override;
  // A colour picked in the colour panel: sets the fill or the stroke (with an
  // opacity of 1). False (the caller beeps) without a colour or without fill
  // and stroke.
  bool changeColor(const std::optional<platform::RGBAColor>& color);

  // A spline moves by the change of centre (its size is its own); a rotated
  // box keeps size and angle; anything else takes the rectangle's centre and
  // size at angle 0.
  void setRect(platform::Rect rect) override;

  // "<ZQGraphicalCanvasItem: {{x, y}, {w, h}}>".
  std::string description() const;

  // The stage-items pasteboard type; other types give no data.
  static std::string pasteboardType();
  std::optional<platform::Data> pasteboardPropertyListForType(std::string_view type) const;

  std::shared_ptr<ZQCanvasItemBase> copyItem() const override;
  std::vector<std::string> keysToObserveForUndo() const override;
  std::optional<std::string> classLocalizedUndoActionNameForKey(std::string_view keyPath) const override;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  std::optional<ZQCanvasItemColorProperty> selectedColorProperty() const;
  // Under the geometry lock: the stored geometry's rect.
  void storeGeometryLocked(const LockedItemGeometry::Values& g);

  StrokeType strokeType_ = StrokeType::plain;
  double strokeWidth_ = 0;
  platform::RGBAColor strokeColor_ = platform::RGBAColor::black();
  double strokeOpacity_ = 0;
  platform::RGBAColor fillColor_ = platform::RGBAColor::black();
  double fillOpacity_ = 0;
  double opacity_ = 1;

  LockedItemGeometry geometry_;
};

// 370 -> 10, -90 -> 270, 360 -> 0.
double normalizedAngle(double degrees);

// The axis-aligned bounding box of the rectangle of this centre and size
// turned counter-clockwise by the angle (degrees) about its centre.
platform::Rect rotatedBoundingRect(platform::Point center, platform::Size size, double angle);

// Registers "ZQCanvasItem" and "ZQGraphicalCanvasItem" (and the document's
// classes); calling it again changes nothing.
void registerCanvasArchivedClasses();

}  // namespace tarnovel
