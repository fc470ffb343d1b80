#include "app/canvas/GraphicalCanvasItem.h"

#include <fmt/core.h>
#include "app/document/ArchivedClasses.h"
#include "app/stage/values/HobbySpline.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/undo/UndoManager.h"

#include <QtGui/QTransform>

#include <cmath>
#include <mutex>

namespace tarnovel {

platform::Rect rotatedBoundingRect(platform::Point center, platform::Size size, double angle) {
  const QRectF unrotated(center.x - 0.5 * size.width, center.y - 0.5 * size.height, size.width, size.height);
  QTransform transform;
  transform.translate(center.x, center.y);
  transform.rotate(angle);
  transform.translate(-center.x, -center.y);
  const QRectF bounds = transform.mapRect(unrotated);
  return {{bounds.x(), bounds.y()}, {bounds.width(), bounds.height()}};
}

namespace {

std::shared_ptr<const HobbySpline> splineThroughKnots(std::vector<platform::Point> knots) {
  return HobbySpline::make(std::move(knots), false, 0, 30);
}

platform::Point rectCenter(platform::Rect rect) {
  return {rect.midX(), rect.midY()};
}

}  // namespace

double normalizedAngle(double degrees) {
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360;
  // -1e-17 would round up to 360 itself.
  return a >= 360 ? 0 : a + 0.0;
}

void GraphicalCanvasItem::copyGraphicalItem(const GraphicalCanvasItem& source) {
  copyFromItem(source);
  setCenter(source.center());
  setUnrotatedSize(source.unrotatedSize());
  setAngleCCW(source.angleCCW());
  setSpline(source.spline());
  strokeType_ = source.strokeType_;
  strokeWidth_ = source.strokeWidth_;
  strokeColor_ = source.strokeColor_;
  strokeOpacity_ = source.strokeOpacity_;
  fillColor_ = source.fillColor_;
  fillOpacity_ = source.fillOpacity_;
  opacity_ = source.opacity_;
}

void GraphicalCanvasItem::storeGeometryLocked(const LockedItemGeometry::Values& g) {
  storeRect(rotatedBoundingRect(g.center, g.unrotatedSize, g.angleCCW));
}

platform::Point GraphicalCanvasItem::center() const {
  return geometry_.center();
}

platform::Size GraphicalCanvasItem::unrotatedSize() const {
  return geometry_.unrotatedSize();
}

double GraphicalCanvasItem::angleCCW() const {
  return geometry_.angleCCW();
}

std::shared_ptr<const HobbySpline> GraphicalCanvasItem::spline() const {
  return geometry_.spline();
}

void GraphicalCanvasItem::setCenter(platform::Point center) {
  willChangeValueForKey("center");
  willChangeValueForKey("rect");
  geometry_.change([&](LockedItemGeometry::Values& g) {
    g.center = center;
    storeGeometryLocked(g);
  });
  didChangeValueForKey("rect");
  didChangeValueForKey("center");
}

void GraphicalCanvasItem::setUnrotatedSize(platform::Size size) {
  willChangeValueForKey("unrotatedSize");
  willChangeValueForKey("rect");
  geometry_.change([&](LockedItemGeometry::Values& g) {
    g.unrotatedSize = size;
    storeGeometryLocked(g);
  });
  didChangeValueForKey("rect");
  didChangeValueForKey("unrotatedSize");
}

void GraphicalCanvasItem::setAngleCCW(double angle) {
  angle = normalizedAngle(angle);
  willChangeValueForKey("angleCCW");
  willChangeValueForKey("rect");
  geometry_.change([&](LockedItemGeometry::Values& g) {
    g.angleCCW = angle;
    storeGeometryLocked(g);
  });
  didChangeValueForKey("rect");
  didChangeValueForKey("angleCCW");
}

void GraphicalCanvasItem::setCenterUnrotatedSizeAngle(platform::Point center, platform::Size size,
                                                      double angle) {
  angle = normalizedAngle(angle);
  if (auto* undo = undoManager()) {
    auto self = std::static_pointer_cast<GraphicalCanvasItem>(shared_from_this());
    undo->registerUndo<GraphicalCanvasItem>(self, [oldCenter = this->center(), oldSize = unrotatedSize(),
                                                   oldAngle = angleCCW()](GraphicalCanvasItem& item) {
      item.setCenterUnrotatedSizeAngle(oldCenter, oldSize, oldAngle);
    });
  }
  for (auto key : {"center", "unrotatedSize", "angleCCW", "rect"}) willChangeValueForKey(key);
  geometry_.change([&](LockedItemGeometry::Values& g) {
    g.center = center;
    g.unrotatedSize = size;
    g.angleCCW = angle;
    storeGeometryLocked(g);
  });
  for (auto key : {"rect", "angleCCW", "unrotatedSize", "center"}) didChangeValueForKey(key);
}

void GraphicalCanvasItem::setSpline(std::shared_ptr<const HobbySpline> spline) {
  std::optional<platform::Rect> bounds;
  if (spline) bounds = spline->splineBoundingRect();
  for (auto key : {"center", "unrotatedSize", "angleCCW", "rect", "spline"}) willChangeValueForKey(key);
  geometry_.change([&](LockedItemGeometry::Values& g) {
    if (bounds) {
      g.center = rectCenter(*bounds);
      g.unrotatedSize = bounds->size;
      g.angleCCW = 0;
      storeRect(*bounds);
    }
    g.spline = std::move(spline);
  });
  for (auto key : {"spline", "rect", "angleCCW", "unrotatedSize", "center"}) didChangeValueForKey(key);
}

std::optional<std::vector<platform::Point>> GraphicalCanvasItem::splineKnots() const {
  auto current = spline();
  if (!current) return std::nullopt;
  return current->knotPoints();
}

void GraphicalCanvasItem::setSplineKnots(const std::optional<std::vector<platform::Point>>& knots) {
  const auto current = splineKnots();
  if (current == knots) return;
  if (!knots) {
    setSpline(nullptr);
    return;
  }
  if (!HobbySpline::areSplineKnotsValid(*knots))
    platform::fatal(fmt::format("{} knots that make no spline were given to an item", knots->size()));
  setSpline(splineThroughKnots(*knots));
}

bool GraphicalCanvasItem::trySetSplineKnots(const std::vector<platform::Point>& knots) {
  if (!HobbySpline::areSplineKnotsValid(knots)) return false;
  setSplineKnots(knots);
  return true;
}

void GraphicalCanvasItem::setRect(platform::Rect rect) {
  const auto newCenter = rectCenter(rect);
  if (auto current = spline()) {
    const auto oldCenter = center();
    if (newCenter == oldCenter) return;
    if (auto moved = current->applyingTransform(
            QTransform::fromTranslate(newCenter.x - oldCenter.x, newCenter.y - oldCenter.y)))
      setSpline(std::move(moved));
    return;
  }
  if (shape() == CanvasItemShape::rotatedBox) {
    setCenter(newCenter);
    return;
  }
  setCenterUnrotatedSizeAngle(newCenter, rect.size, 0);
}

void GraphicalCanvasItem::setInitialSize() {
  setCenterUnrotatedSizeAngle(center(), initialSize(), 0);
}

void GraphicalCanvasItem::flipInDimension(ZQDimension dimension) {
  auto current = spline();
  if (!current) return;
  const auto c = rectCenter(current->splineBoundingRect());
  QTransform mirror;
  mirror.translate(c.x, c.y);
  if (dimension == ZQDimension::horizontal)
    mirror.scale(-1, 1);
  else
    mirror.scale(1, -1);
  mirror.translate(-c.x, -c.y);
  if (auto flipped = current->applyingTransform(mirror)) setSpline(std::move(flipped));
}

void GraphicalCanvasItem::willBeginManipulation(CanvasItemManipulationKind kind) {
  auto* undo = undoManager();
  auto self = std::static_pointer_cast<GraphicalCanvasItem>(shared_from_this());
  switch (kind) {
    case CanvasItemManipulationKind::resizing:
      if (undo)
        undo->registerUndo<GraphicalCanvasItem>(
            self, [oldCenter = center(), oldSize = unrotatedSize(), oldAngle = angleCCW(),
                   oldSpline = spline()](GraphicalCanvasItem& item) {
              item.setCenterUnrotatedSizeAngle(oldCenter, oldSize, oldAngle);
              item.setSpline(oldSpline);
            });
      return;
    case CanvasItemManipulationKind::rotation:
      if (undo)
        undo->registerUndo<GraphicalCanvasItem>(
            self, [oldAngle = angleCCW()](GraphicalCanvasItem& item) { item.setAngleCCW(oldAngle); });
      return;
    case CanvasItemManipulationKind::splineEditing:
      if (undo)
        undo->registerUndo<GraphicalCanvasItem>(
            self, [oldSpline = spline()](GraphicalCanvasItem& item) { item.setSpline(oldSpline); });
      return;
    default:
      CanvasItem::willBeginManipulation(kind);
  }
}

std::optional<ZQCanvasItemColorProperty> GraphicalCanvasItem::selectedColorProperty() const {
  auto canvas = this->canvas();
  auto controller = canvas ? canvas->controller() : nullptr;
  if (auto* state = dynamic_cast<CanvasColorPanelState*>(controller.get()))
    return state->selectedColorProperty();
  return std::nullopt;
}

std::optional<platform::RGBAColor> GraphicalCanvasItem::panelColor() const {
  if (supportsFill() && supportsStroke())
    return selectedColorProperty() == ZQCanvasItemColorProperty::stroke ? strokeColor_ : fillColor_;
  if (supportsFill()) return fillColor_;
  if (supportsStroke()) return strokeColor_;
  return std::nullopt;
}

bool GraphicalCanvasItem::changeColor(const std::optional<platform::RGBAColor>& color) {
  if (!color) return false;
  bool stroke = false;
  if (supportsFill() && supportsStroke())
    stroke = selectedColorProperty() == ZQCanvasItemColorProperty::stroke;
  else if (supportsFill())
    stroke = false;
  else if (supportsStroke())
    stroke = true;
  else
    return false;
  if (stroke) {
    setStrokeColor(*color);
    setStrokeOpacity(1);
  } else {
    setFillColor(*color);
    setFillOpacity(1);
  }
  return true;
}

std::string GraphicalCanvasItem::description() const {
  return fmt::format("<{}: {}>", observableClass().name(), platform::stringFromRect(rect()));
}

std::string GraphicalCanvasItem::pasteboardType() {
  return "org.tarnovel.tarnovel.stageitems";
}

std::optional<platform::Data> GraphicalCanvasItem::pasteboardPropertyListForType(
    std::string_view type) const {
  if (type != pasteboardType()) return std::nullopt;
  auto self = std::static_pointer_cast<const GraphicalCanvasItem>(shared_from_this());
  auto data = platform::KeyedArchiver::archivedData(self);
  if (!data) return std::nullopt;
  return std::move(*data);
}

std::shared_ptr<ZQCanvasItemBase> GraphicalCanvasItem::copyItem() const {
  auto copy = std::make_shared<GraphicalCanvasItem>();
  copy->copyGraphicalItem(*this);
  return copy;
}

std::vector<std::string> GraphicalCanvasItem::keysToObserveForUndo() const {
  return {"center",      "unrotatedSize", "angleCCW",  "spline",      "strokeType", "strokeWidth",
          "strokeColor", "strokeOpacity", "fillColor", "fillOpacity", "opacity"};
}

std::optional<std::string> GraphicalCanvasItem::classLocalizedUndoActionNameForKey(
    std::string_view keyPath) const {
  if (keyPath == "strokeWidth" || keyPath == "strokeColor" || keyPath == "strokeOpacity")
    return platform::localizedString("StageItem-UndoAction-StrokeStyle");
  if (keyPath == "fillColor" || keyPath == "fillOpacity")
    return platform::localizedString("StageItem-UndoAction-FillStyle");
  if (keyPath == "opacity") return platform::localizedString("StageItem-UndoAction-Opacity");
  return std::nullopt;
}

void GraphicalCanvasItem::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodePoint(center(), "center");
  coder.encodeSize(unrotatedSize(), "unrotatedSize");
  coder.encodeDouble(angleCCW(), "angleCCW");
  if (auto knots = splineKnots()) coder.encodeValue(platform::ArchiveValue::arrayOf(*knots), "splineKnots");
  coder.encodeInt64(static_cast<std::int64_t>(strokeType_), "strokeType");
  coder.encodeDouble(strokeWidth_, "strokeWidth");
  platform::encodeColor(coder, strokeColor_, "strokeColor");
  coder.encodeDouble(strokeOpacity_, "strokeOpacity");
  platform::encodeColor(coder, fillColor_, "fillColor");
  coder.encodeDouble(fillOpacity_, "fillOpacity");
  coder.encodeDouble(opacity_, "opacity");
}

bool GraphicalCanvasItem::initWithCoder(platform::KeyedUnarchiver& coder) {
  using platform::OnRefusal;
  double angle = 0;
  if (coder.containsValueForKey("center")) {
    setCenter(coder.decodePoint("center", OnRefusal::readAsMissing).value_or(platform::Point{}));
    setUnrotatedSize(coder.decodeSize("unrotatedSize", OnRefusal::readAsMissing).value_or(platform::Size{}));
    angle = coder.decodeDouble("angleCCW", OnRefusal::readAsMissing);
  } else {
    const auto rect = coder.decodeRect("rect", OnRefusal::readAsMissing).value_or(platform::Rect{});
    setCenter(rectCenter(rect));
    setUnrotatedSize(rect.size);
  }
  setAngleCCW(std::isfinite(angle) ? angle : 0);

  const auto knotsValue = coder.decodeValue(
      "splineKnots", {platform::ValueClass::array, platform::ValueClass::geometry}, OnRefusal::readAsMissing);
  bool hasKnots = false;
  if (const auto* elements = knotsValue.arrayValue()) {
    std::vector<platform::Point> knots;
    for (const auto& element : *elements)
      if (auto point = element.pointValue()) knots.push_back(*point);
    // Knots of no spline were never written: the item keeps its box.
    hasKnots = knots.size() == elements->size() && HobbySpline::areSplineKnotsValid(knots);
    if (hasKnots)
      setSplineKnots(knots);
    else
      platform::Logger::main().error(
          "*** WARNING: Dropped the spline of a stage item: {} knots make no spline.", elements->size());
  }
  if (!hasKnots) setSplineKnots(std::nullopt);

  const auto strokeKey = coder.containsValueForKey("type") ? "type" : "strokeType";
  const auto stroke = coder.decodeInt64(strokeKey, OnRefusal::readAsMissing);
  strokeType_ = stroke == 1 ? StrokeType::truss : StrokeType::plain;
  strokeWidth_ = coder.decodeDouble("strokeWidth", OnRefusal::readAsMissing);
  if (coder.containsValueForKey("strokeColor")) {
    strokeColor_ = platform::decodeColor(coder, "strokeColor").value_or(platform::RGBAColor::black());
    fillColor_ = platform::decodeColor(coder, "fillColor").value_or(platform::RGBAColor::black());
  }
  strokeOpacity_ = coder.decodeDouble("strokeOpacity", OnRefusal::readAsMissing);
  fillOpacity_ = coder.decodeDouble("fillOpacity", OnRefusal::readAsMissing);
  if (coder.containsValueForKey("opacity"))
    opacity_ = coder.decodeDouble("opacity", OnRefusal::readAsMissing);
  return true;
}

const platform::ObservableClass& GraphicalCanvasItem::staticClass() {
  using Item = GraphicalCanvasItem;
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<Item, CanvasItem>("ZQGraphicalCanvasItem")
          .property("center", &Item::center, &Item::setCenter)
          .property("unrotatedSize", &Item::unrotatedSize, &Item::setUnrotatedSize)
          .property("angleCCW", &Item::angleCCW, &Item::setAngleCCW)
          .property("spline", &Item::spline,
                    [](Item& item, std::shared_ptr<const HobbySpline> spline) {
                      item.setSpline(std::move(spline));
                    })
          .property("strokeType", &Item::strokeType, &Item::setStrokeType)
          .property("strokeWidth", &Item::strokeWidth, &Item::setStrokeWidth)
          .property("strokeColor", &Item::strokeColor, &Item::setStrokeColor)
          .property("strokeOpacity", &Item::strokeOpacity, &Item::setStrokeOpacity)
          .property("fillColor", &Item::fillColor, &Item::setFillColor)
          .property("fillOpacity", &Item::fillOpacity, &Item::setFillOpacity)
          .property("opacity", &Item::opacity, &Item::setOpacity);
  return description;
}

void registerCanvasArchivedClasses() {
  registerDocumentArchivedClasses();
  platform::registerGraphicsArchivedClasses();
  auto& registry = platform::ClassRegistry::shared();
  registry.registerClass<CanvasItem, ZQCanvasItemBase>("ZQCanvasItem");
  registry.registerClass<GraphicalCanvasItem, CanvasItem>("ZQGraphicalCanvasItem");
}

}  // namespace tarnovel
