#include "app/stage/ShapeCanvasItems.h"

#include "app/stage/FixtureStageItem.h"
#include "app/stage/ImageCanvasItem.h"
#include "app/stage/Stage.h"

#include "TarnovelBase/GeometryHelpers.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/undo/UndoManager.h"

#include <algorithm>

namespace tarnovel {

namespace {

template <class Item>
std::shared_ptr<Item> copyOf(const Item& source) {
  auto copy = std::make_shared<Item>();
  copy->copyGraphicalItem(source);
  return copy;
}

void setOutlineStyle(GraphicalCanvasItem& item) {
  item.setStrokeWidth(1);
  item.setStrokeOpacity(0.6);
  item.setFillOpacity(0);
}

std::vector<std::string> withKeys(std::vector<std::string> keys, std::initializer_list<const char*> more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

}  // namespace

// ---- Rectangles

RectCanvasItem::RectCanvasItem() {
  setOutlineStyle(*this);
}

std::shared_ptr<ZQCanvasItemBase> RectCanvasItem::copyItem() const {
  return copyOf(*this);
}

const platform::ObservableClass& RectCanvasItem::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<RectCanvasItem, GraphicalCanvasItem>("Tarnovel.RectCanvasItem");
  return description;
}

double RoundRectCanvasItem::effectiveCornerRadius() const {
  double radius = std::max(cornerRadius_, 0.0);
  radius = std::min(radius, rect().size.width / 2);
  return std::min(radius, rect().size.height / 2);
}

void RoundRectCanvasItem::willBeginManipulation(CanvasItemManipulationKind kind) {
  if (kind == CanvasItemManipulationKind::cornerRadius)
    if (auto* undo = undoManager()) {
      auto self = std::static_pointer_cast<RoundRectCanvasItem>(shared_from_this());
      undo->registerUndo<RoundRectCanvasItem>(
          self, [old = cornerRadius_](RoundRectCanvasItem& item) { item.setCornerRadius(old); });
    }
  RectCanvasItem::willBeginManipulation(kind);
}

std::shared_ptr<ZQCanvasItemBase> RoundRectCanvasItem::copyItem() const {
  auto copy = copyOf(*this);
  copy->cornerRadius_ = cornerRadius_;
  return copy;
}

std::vector<std::string> RoundRectCanvasItem::keysToObserveForUndo() const {
  return withKeys(RectCanvasItem::keysToObserveForUndo(), {"cornerRadius"});
}

std::optional<std::string> RoundRectCanvasItem::classLocalizedUndoActionNameForKey(
    std::string_view keyPath) const {
  if (keyPath == "cornerRadius") return platform::localizedString("StageItem-UndoAction-CornerRadius");
  return RectCanvasItem::classLocalizedUndoActionNameForKey(keyPath);
}

void RoundRectCanvasItem::encodeWithCoder(platform::KeyedArchiver& coder) const {
  RectCanvasItem::encodeWithCoder(coder);
  coder.encodeDouble(cornerRadius_, "cornerRadius");
}

bool RoundRectCanvasItem::initWithCoder(platform::KeyedUnarchiver& coder) {
  if (!RectCanvasItem::initWithCoder(coder)) return false;
  cornerRadius_ = coder.decodeDouble("cornerRadius", platform::OnRefusal::readAsMissing);
  return true;
}

const platform::ObservableClass& RoundRectCanvasItem::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<RoundRectCanvasItem, RectCanvasItem>("Tarnovel.RoundRectCanvasItem")
          .property("cornerRadius", &RoundRectCanvasItem::cornerRadius,
                    &RoundRectCanvasItem::setCornerRadius);
  return description;
}

// ---- Ovals and round trusses

OvalCanvasItem::OvalCanvasItem() {
  setOutlineStyle(*this);
}

CanvasItemShape OvalCanvasItem::shape() const {
  return strokeType() == StrokeType::truss ? CanvasItemShape::box : CanvasItemShape::rotatedBox;
}

platform::Size OvalCanvasItem::initialSize() const {
  return strokeType() == StrokeType::truss ? platform::Size{40, 40} : platform::Size{30, 22};
}

CanvasItemResizingOptions OvalCanvasItem::defaultResizingOptions() const {
  return strokeType() == StrokeType::truss ? CanvasItemResizingOptions::keepsAspectRatio
                                           : CanvasItemResizingOptions::ignoresAspectRatio;
}

void OvalCanvasItem::configureForTemplateTag(TemplateTag tag) {
  if (tag != TemplateTag::roundTruss) return;
  setStrokeType(StrokeType::truss);
  setRect({{0, 0}, {40, 40}});
  setStrokeWidth(5);
  setStrokeOpacity(0.6);
  setFillOpacity(0);
}

std::shared_ptr<ZQCanvasItemBase> OvalCanvasItem::copyItem() const {
  return copyOf(*this);
}

const platform::ObservableClass& OvalCanvasItem::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<OvalCanvasItem, GraphicalCanvasItem>("Tarnovel.OvalCanvasItem");
  return description;
}

// ---- Triangles

TriangleCanvasItem::TriangleCanvasItem() {
  setOutlineStyle(*this);
}

std::shared_ptr<ZQCanvasItemBase> TriangleCanvasItem::copyItem() const {
  return copyOf(*this);
}

const platform::ObservableClass& TriangleCanvasItem::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<TriangleCanvasItem, GraphicalCanvasItem>(
          "Tarnovel.TriangleCanvasItem");
  return description;
}

// ---- Splines and straight trusses

SplineCanvasItem::SplineCanvasItem() {
  trySetSplineKnots({{0, 0}, {30, 22}});
  setStrokeWidth(1);
  setStrokeOpacity(0.6);
}

platform::Size SplineCanvasItem::initialSize() const {
  return strokeType() == StrokeType::truss ? platform::Size{40, 0} : platform::Size{30, 22};
}

void SplineCanvasItem::configureForTemplateTag(TemplateTag tag) {
  if (tag != TemplateTag::straightTruss) return;
  setStrokeType(StrokeType::truss);
  setStrokeWidth(5);
  trySetSplineKnots({{0, 0}, {40, 0}});
}

std::shared_ptr<ZQCanvasItemBase> SplineCanvasItem::copyItem() const {
  return copyOf(*this);
}

bool SplineCanvasItem::initWithCoder(platform::KeyedUnarchiver& coder) {
  if (!GraphicalCanvasItem::initWithCoder(coder)) return false;
  if (!coder.containsValueForKey("pointsUp")) return true;
  // A line item of old projects: its geometry is its rectangle's diagonal.
  const auto r = rect();
  const bool pointsUp = coder.decodeBool("pointsUp", platform::OnRefusal::readAsMissing);
  const std::vector<platform::Point> knots =
      pointsUp ? std::vector<platform::Point>{{r.minX(), r.minY()}, {r.maxX(), r.maxY()}}
               : std::vector<platform::Point>{{r.minX(), r.maxY()}, {r.maxX(), r.minY()}};
  if (!trySetSplineKnots(knots)) {
    platform::Logger::main().fault(
        "ERROR: Migration from line to spline failed! Will use spline with default geometry instead.");
    const auto corner = initialSize();
    trySetSplineKnots({{0, 0}, {corner.width, corner.height}});
  }
  return true;
}

const platform::ObservableClass& SplineCanvasItem::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<SplineCanvasItem, GraphicalCanvasItem>("Tarnovel.SplineCanvasItem");
  return description;
}

// ---- Arcs and curved trusses

ArcCanvasItem::ArcCanvasItem() {
  setStrokeWidth(3);
  setStrokeOpacity(0.6);
}

unsigned ArcCanvasItem::quadrants() const {
  return ZQQuadrantsCoveredByArc(startAngle_, endAngle_);
}

platform::Size ArcCanvasItem::aspectRatio() const {
  const unsigned mask = quadrants();
  return {(mask & 9) && (mask & 6) ? 2.0 : 1.0, (mask & 3) && (mask & 12) ? 2.0 : 1.0};
}

void ArcCanvasItem::flipInDimension(ZQDimension dimension) {
  const double mirror = dimension == ZQDimension::horizontal ? 180 : 360;
  const double start = normalizedAngleInDegrees(mirror - endAngle_);
  const double end = normalizedAngleInDegrees(mirror - startAngle_);
  setStartAngle(start);
  setEndAngle(end);
}

void ArcCanvasItem::configureForTemplateTag(TemplateTag tag) {
  if (tag != TemplateTag::curvedTruss) return;
  setStrokeType(StrokeType::truss);
  setRect({{0, 0}, {30, 30}});
  setStrokeWidth(5);
}

void ArcCanvasItem::willBeginManipulation(CanvasItemManipulationKind kind) {
  if (kind == CanvasItemManipulationKind::arcAngle)
    if (auto* undo = undoManager()) {
      auto self = std::static_pointer_cast<ArcCanvasItem>(shared_from_this());
      undo->registerUndo<ArcCanvasItem>(self, [old = rect()](ArcCanvasItem& item) { item.setRect(old); });
      undo->registerUndo<ArcCanvasItem>(
          self, [old = startAngle_](ArcCanvasItem& item) { item.setStartAngle(old); });
      undo->registerUndo<ArcCanvasItem>(self,
                                        [old = endAngle_](ArcCanvasItem& item) { item.setEndAngle(old); });
    }
  GraphicalCanvasItem::willBeginManipulation(kind);
}

void ArcCanvasItem::enumerateSnappingAnchors(ZQDimension dimension, bool, const AnchorVisitor& visitor) {
  bool stop = false;
  auto visit = [&](SnappingAnchorTag tag, double location) {
    if (!stop) visitor(*this, tag, stop, location);
  };
  const auto r = rect();
  const unsigned mask = quadrants();
  if (dimension == ZQDimension::vertical) {
    visit(SnappingAnchorTag::minYItemEdge, r.minY());
    if ((mask & 3) && (mask & 12)) visit(SnappingAnchorTag::xItemCenter, r.midY());
    visit(SnappingAnchorTag::maxYItemEdge, r.maxY());
  } else {
    visit(SnappingAnchorTag::minXItemEdge, r.minX());
    if ((mask & 9) && (mask & 6)) visit(SnappingAnchorTag::yItemCenter, r.midX());
    visit(SnappingAnchorTag::maxXItemEdge, r.maxX());
  }
}

std::shared_ptr<ZQCanvasItemBase> ArcCanvasItem::copyItem() const {
  auto copy = copyOf(*this);
  copy->startAngle_ = startAngle_;
  copy->endAngle_ = endAngle_;
  return copy;
}

std::vector<std::string> ArcCanvasItem::keysToObserveForUndo() const {
  return withKeys(GraphicalCanvasItem::keysToObserveForUndo(), {"startAngle", "endAngle"});
}

void ArcCanvasItem::encodeWithCoder(platform::KeyedArchiver& coder) const {
  GraphicalCanvasItem::encodeWithCoder(coder);
  coder.encodeDouble(startAngle_, "startAngle");
  coder.encodeDouble(endAngle_, "endAngle");
}

bool ArcCanvasItem::initWithCoder(platform::KeyedUnarchiver& coder) {
  if (!GraphicalCanvasItem::initWithCoder(coder)) return false;
  startAngle_ = coder.decodeDouble("startAngle", platform::OnRefusal::readAsMissing);
  endAngle_ = coder.decodeDouble("endAngle", platform::OnRefusal::readAsMissing);
  return true;
}

const platform::ObservableClass& ArcCanvasItem::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<ArcCanvasItem, GraphicalCanvasItem>("Tarnovel.ArcCanvasItem")
          .property("startAngle", &ArcCanvasItem::startAngle, &ArcCanvasItem::setStartAngle)
          .property("endAngle", &ArcCanvasItem::endAngle, &ArcCanvasItem::setEndAngle);
  return description;
}

void registerStageArchivedClasses() {
  registerCanvasArchivedClasses();
  auto& registry = platform::ClassRegistry::shared();
  registry.registerClass<RectCanvasItem, GraphicalCanvasItem>("Tarnovel.RectCanvasItem");
  registry.registerClass<RoundRectCanvasItem, RectCanvasItem>("Tarnovel.RoundRectCanvasItem");
  registry.registerClass<OvalCanvasItem, GraphicalCanvasItem>("Tarnovel.OvalCanvasItem");
  registry.registerClass<TriangleCanvasItem, GraphicalCanvasItem>("Tarnovel.TriangleCanvasItem");
  registry.registerClass<SplineCanvasItem, GraphicalCanvasItem>("Tarnovel.SplineCanvasItem");
  registry.registerClass<ArcCanvasItem, GraphicalCanvasItem>("Tarnovel.ArcCanvasItem");
  registry.registerClass<ImageCanvasItem, GraphicalCanvasItem>("Tarnovel.ImageCanvasItem");
  registry.registerClass<FixtureStageItem, CanvasItem>("ZQFixtureStageItem");
  // The canvas must have the stage as its delegate while the items are read.
  registry.registerClass<Stage, StageInterface>(
      "ZQStage", {.make = [](platform::KeyedUnarchiver&) -> std::shared_ptr<platform::Archivable> {
        return Stage::make();
      }});
}

}  // namespace tarnovel
