#pragma once

// The plain drawings of the stage plan: rectangles, rounded rectangles,
// ovals (and round trusses), triangles, splines (and straight trusses) and
// arcs (curved trusses). Each refines the graphical item with its sizes,
// starting style, palette template, flipping and style controls; the rounded
// rectangle adds a corner radius and the arc its start and end angles.
//
//   auto truss = std::make_shared<ArcCanvasItem>();
//   truss->configureForTemplateTag(CanvasItem::TemplateTag::curvedTruss);
//
// Archived under "Tarnovel.RectCanvasItem", "Tarnovel.RoundRectCanvasItem",
// "Tarnovel.OvalCanvasItem", "Tarnovel.TriangleCanvasItem",
// "Tarnovel.SplineCanvasItem" and "Tarnovel.ArcCanvasItem" (names to keep:
// projects hold them) with the graphical item's keys, plus "cornerRadius"
// and "startAngle"/"endAngle" (missing reads 0). A spline item read from a
// line item of old projects ("pointsUp") takes the line's corners as knots.
//
// Threads: main thread (the geometry lock of the graphical item aside).

#include "app/canvas/GraphicalCanvasItem.h"

namespace tarnovel {

class RectCanvasItem : public GraphicalCanvasItem {
 public:
  RectCanvasItem();
  CanvasItemShape shape() const override { return CanvasItemShape::rotatedBox; }
  platform::Size initialSize() const override { return {30, 22}; }
  platform::Size aspectRatio() const override { return {1, 1}; }
  platform::Size minimumSize() const override { return {1, 1}; }
  bool supportsStroke() const override { return true; }
  bool supportsFill() const override { return true; }
  std::shared_ptr<ZQCanvasItemBase> copyItem() const override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }
};

class RoundRectCanvasItem : public RectCanvasItem {
 public:
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius) { changeProperty("cornerRadius", cornerRadius_, radius); }
  // What is drawn: none below 0, at most half of either side of rect.
  double effectiveCornerRadius() const;

  void willBeginManipulation(CanvasItemManipulationKind kind) override;
  std::shared_ptr<ZQCanvasItemBase> copyItem() const override;
  std::vector<std::string> keysToObserveForUndo() const override;
  std::optional<std::string> classLocalizedUndoActionNameForKey(std::string_view keyPath) const override;
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  double cornerRadius_ = 3;
};

class OvalCanvasItem : public GraphicalCanvasItem {
 public:
  OvalCanvasItem();
  // A round truss keeps its proportions and stays axis-aligned.
  CanvasItemShape shape() const override;
  platform::Size initialSize() const override;
  platform::Size aspectRatio() const override { return {1, 1}; }
  platform::Size minimumSize() const override { return {1, 1}; }
  CanvasItemResizingOptions defaultResizingOptions() const override;
  bool supportsStroke() const override { return true; }
  bool supportsFill() const override { return strokeType() == StrokeType::plain; }
  void configureForTemplateTag(TemplateTag tag) override;
  std::shared_ptr<ZQCanvasItemBase> copyItem() const override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }
};

class TriangleCanvasItem : public GraphicalCanvasItem {
 public:
  TriangleCanvasItem();
  CanvasItemShape shape() const override { return CanvasItemShape::rotatedBox; }
  platform::Size initialSize() const override { return {30, 30}; }
  platform::Size aspectRatio() const override { return {1, 1}; }
  platform::Size minimumSize() const override { return {1, 1}; }
  bool supportsStroke() const override { return true; }
  bool supportsFill() const override { return true; }
  std::shared_ptr<ZQCanvasItemBase> copyItem() const override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }
};

class SplineCanvasItem : public GraphicalCanvasItem {
 public:
  SplineCanvasItem();
  CanvasItemShape shape() const override { return CanvasItemShape::spline; }
  platform::Size initialSize() const override;
  platform::Size minimumSize() const override { return {1, 1}; }
  bool supportsStroke() const override { return true; }
  bool allowsNoStroke() const override { return false; }
  // Its size comes from its knots.
  void setInitialSize() override {}
  void configureForTemplateTag(TemplateTag tag) override;
  std::shared_ptr<ZQCanvasItemBase> copyItem() const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }
};

class ArcCanvasItem : public GraphicalCanvasItem {
 public:
  // The arc manipulation keeps the ends at least this many degrees apart.
  static constexpr double minArcSpread = 1;

  ArcCanvasItem();
  CanvasItemShape shape() const override { return CanvasItemShape::box; }
  platform::Size initialSize() const override { return {30, 30}; }
  // The arc's extent in radii, by the quadrants it covers.
  platform::Size aspectRatio() const override;
  platform::Size minimumSize() const override { return {1, 1}; }
  bool supportsStroke() const override { return true; }
  bool allowsNoStroke() const override { return false; }
  bool canFlip() const override { return true; }
  void flipInDimension(ZQDimension dimension) override;
  void configureForTemplateTag(TemplateTag tag) override;
  void willBeginManipulation(CanvasItemManipulationKind kind) override;
  void enumerateSnappingAnchors(ZQDimension dimension, bool flipped, const AnchorVisitor& visitor) override;

  // Degrees; the arc runs from start to end in increasing angle.
  double startAngle() const { return startAngle_; }
  void setStartAngle(double angle) { changeProperty("startAngle", startAngle_, angle); }
  double endAngle() const { return endAngle_; }
  void setEndAngle(double angle) { changeProperty("endAngle", endAngle_, angle); }
  // Bit q for quadrant q (ZQQuadrantsCoveredByArc).
  unsigned quadrants() const;

  std::shared_ptr<ZQCanvasItemBase> copyItem() const override;
  std::vector<std::string> keysToObserveForUndo() const override;
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  double startAngle_ = 0;
  double endAngle_ = 90;
};

// Registers the six shape classes, the image item and the stage (and the
// canvas classes); calling it again
// changes nothing.
void registerStageArchivedClasses();

}  // namespace tarnovel
