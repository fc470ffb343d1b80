#include "app/stage/FixtureStageItem.h"

#include "TarnovelBase/ZQColor.h"
#include "app/canvas/GraphicalCanvasItem.h"
#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/document/FixturesStore.h"
#include "app/document/ServiceSlot.h"
#include "app/stage/Stage.h"
#include "app/stage/values/HobbySpline.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/undo/UndoManager.h"

#include <fmt/core.h>
#include <QtGui/QTransform>

#include <cmath>
#include <mutex>
#include <numbers>

namespace tarnovel {

namespace {

thread_local std::shared_ptr<Document> documentBeingRead;

std::shared_ptr<const HobbySpline> stripSpline(std::vector<platform::Point> knots, bool closed) {
  return HobbySpline::make(std::move(knots), closed, 0, 30);
}

platform::Point rectCenter(platform::Rect rect) {
  return {rect.midX(), rect.midY()};
}

constexpr ZQFixtureItemTagPosition kResetTagPosition{.angle = 0, .edge = 3, .location = 0, .splineSide = 0};

}  // namespace

DocumentBeingReadScope::DocumentBeingReadScope(std::shared_ptr<Document> document)
    : previous_(std::exchange(documentBeingRead, std::move(document))) {}

DocumentBeingReadScope::~DocumentBeingReadScope() {
  documentBeingRead = std::move(previous_);
}

std::shared_ptr<Document> DocumentBeingReadScope::current() {
  return documentBeingRead;
}

CanvasItemShape fixtureItemShape(ZQFixtureType type) {
  switch (type) {
    case ZQFixtureType::PAR:
    case ZQFixtureType::movingHead:
    case ZQFixtureType::scanner:
    case ZQFixtureType::roller:
      return CanvasItemShape::centeredBox;
    case ZQFixtureType::blinder:
    case ZQFixtureType::strobe:
    case ZQFixtureType::panel:
      return CanvasItemShape::box;
    case ZQFixtureType::LEDStrip:
      return CanvasItemShape::spline;
    case ZQFixtureType::LEDMatrix:
      return CanvasItemShape::rotatedBox;
    case ZQFixtureType::LEDBar:
      return CanvasItemShape::centeredLine;
    case ZQFixtureType::PARArray:
    case ZQFixtureType::movingHeadArray:
      return CanvasItemShape::bar;
    default:
      return CanvasItemShape::fixedSize;
  }
}

// ---- Creation

void FixtureStageItem::takeFixture(std::shared_ptr<Fixture> fixture, std::uint64_t instanceIndex) {
  fixture_ = std::move(fixture);
  instanceIndex_ = instanceIndex;
  fixtureType_ = fixture_->fixtureType();
  shape_ = fixtureItemShape(fixtureType_);
  beamColor_ = ZQColor::colorNamed("white");
}

std::shared_ptr<FixtureStageItem> FixtureStageItem::make(std::shared_ptr<Fixture> fixture,
                                                         std::uint64_t instanceIndex) {
  if (!fixture) platform::fatal("A fixture stage item needs a fixture");
  auto item = std::make_shared<FixtureStageItem>();
  item->takeFixture(std::move(fixture), instanceIndex);
  item->isDisabled_ = item->fixture_->isDisabled();
  if (item->fixtureType_ == ZQFixtureType::LEDStrip)
    item->setSplineKnots(std::vector<platform::Point>{{0, 0}, {10, 0}});
  const auto mainBeams = item->fixture_->numberOfMainBeams();
  if ((item->fixtureType_ == ZQFixtureType::LEDStrip || item->fixtureType_ == ZQFixtureType::LEDMatrix) &&
      mainBeams >= 2 && mainBeams <= 5)
    item->iconSize_ = FixtureIconSize::large;
  else if (item->fixtureType_ == ZQFixtureType::LEDBar)
    item->iconSize_ = FixtureIconSize::large;
  return item;
}

std::shared_ptr<ZQCanvasItemBase> FixtureStageItem::copyItem() const {
  platform::fatal("FixtureStageItems cannot be copied.");
}

std::shared_ptr<ZQCanvasItemBase> FixtureStageItem::canvasItem() {
  return std::static_pointer_cast<ZQCanvasItemBase>(shared_from_this());
}

// ---- Properties

void FixtureStageItem::setIsDisabled(bool disabled) {
  changeProperty("disabled", isDisabled_, disabled);
  if (fixture_) fixture_->updateIsDisabled();
}

void FixtureStageItem::setBeamColor(std::shared_ptr<const ZQColor> color) {
  changeProperty("beamColor", beamColor_, std::move(color));
}

bool FixtureStageItem::isUndoingOrRedoing() const {
  auto* undo = undoManager();
  return undo && (undo->isUndoing() || undo->isRedoing());
}

void FixtureStageItem::setIconSize(FixtureIconSize size) {
  if (size != FixtureIconSize::regular && size != FixtureIconSize::large)
    platform::fatal(fmt::format("Unexpected icon size {}", static_cast<std::int64_t>(size)));
  const bool changed = size != iconSize_;
  changeProperty("iconSize", iconSize_, size);
  if (changed && !isUndoingOrRedoing()) fixSizeIfNeeded();
}

void FixtureStageItem::setIconIsClosed(bool closed) {
  const bool changed = closed != iconIsClosed_;
  changeProperty("iconIsClosed", iconIsClosed_, closed);
  if (changed && !isUndoingOrRedoing()) {
    rebuildSplineForClosedness();
    setTagPosition(kResetTagPosition);
  }
}

bool FixtureStageItem::isFixtureArray() const {
  return fixtureType_ == ZQFixtureType::PARArray || fixtureType_ == ZQFixtureType::movingHeadArray;
}

std::string FixtureStageItem::description() const {
  if (!fixture_) return "<FixtureStageItem>";
  if (fixture_->instanceCount() < 2) return fixture_->shortName();
  return fmt::format("{} [{}]", fixture_->shortName(), instanceIndex_);
}

void FixtureStageItem::adoptLayout(const FixtureStageItemInterface& other) {
  const auto* source = dynamic_cast<const FixtureStageItem*>(&other);
  if (!source || source->fixtureType_ != fixtureType_)
    platform::fatal("Fixture stage items copy properties only from an item of the same fixture type");
  setRect(source->rect());
  setCenter(source->center());
  setUnrotatedSize(source->unrotatedSize());
  setAngleCCW(source->angleCCW());
  setSpline(source->spline());
  setIsDisabled(source->isDisabled_);
  setAreVirtualBeamsHidden(source->areVirtualBeamsHidden_);
  setPanHomeAngle(source->panHomeAngle_);
  setIsPanInverted(source->isPanInverted_);
  setPreviewPerspective(source->previewPerspective_);
  setBeamColor(source->beamColor_);
  setIconSize(source->iconSize_);
  setIconIsClosed(source->iconIsClosed_);
  setTagPosition(source->tagPosition_);
}

// ---- Geometry

void FixtureStageItem::storeGeometryLocked(const LockedItemGeometry::Values& g) {
  storeRect(rotatedBoundingRect(g.center, g.unrotatedSize, g.angleCCW));
}

platform::Point FixtureStageItem::center() const {
  return geometry_.center();
}

platform::Size FixtureStageItem::unrotatedSize() const {
  return geometry_.unrotatedSize();
}

double FixtureStageItem::angleCCW() const {
  return geometry_.angleCCW();
}

std::shared_ptr<const HobbySpline> FixtureStageItem::spline() const {
  return geometry_.spline();
}

platform::Rect FixtureStageItem::unrotatedRect() const {
  return geometry_.unrotatedRect();
}

void FixtureStageItem::setCenter(platform::Point center) {
  willChangeValueForKey("rect");
  willChangeValueForKey("center");
  geometry_.change([&](LockedItemGeometry::Values& g) {
    g.center = center;
    storeGeometryLocked(g);
  });
  didChangeValueForKey("center");
  didChangeValueForKey("rect");
}

void FixtureStageItem::setUnrotatedSize(platform::Size size) {
  willChangeValueForKey("rect");
  willChangeValueForKey("unrotatedSize");
  geometry_.change([&](LockedItemGeometry::Values& g) {
    g.unrotatedSize = size;
    storeGeometryLocked(g);
  });
  didChangeValueForKey("unrotatedSize");
  didChangeValueForKey("rect");
}

void FixtureStageItem::setAngleCCW(double angle) {
  angle = normalizedAngle(angle);
  willChangeValueForKey("rect");
  willChangeValueForKey("angleCCW");
  geometry_.change([&](LockedItemGeometry::Values& g) {
    g.angleCCW = angle;
    storeGeometryLocked(g);
  });
  didChangeValueForKey("angleCCW");
  didChangeValueForKey("rect");
}

void FixtureStageItem::setCenterUnrotatedSizeAngle(platform::Point center, platform::Size size,
                                                   double angle) {
  if (auto* undo = undoManager()) {
    auto self = std::static_pointer_cast<FixtureStageItem>(shared_from_this());
    undo->registerUndo<FixtureStageItem>(self, [oldCenter = this->center(), oldSize = unrotatedSize(),
                                                oldAngle = angleCCW()](FixtureStageItem& item) {
      item.setCenterUnrotatedSizeAngle(oldCenter, oldSize, oldAngle);
    });
  }
  angle = normalizedAngle(angle);
  for (auto key : {"center", "unrotatedSize", "angleCCW", "rect"}) willChangeValueForKey(key);
  geometry_.change([&](LockedItemGeometry::Values& g) {
    g.center = center;
    g.unrotatedSize = size;
    g.angleCCW = angle;
    storeGeometryLocked(g);
  });
  for (auto key : {"rect", "angleCCW", "unrotatedSize", "center"}) didChangeValueForKey(key);
}

void FixtureStageItem::setSpline(std::shared_ptr<const HobbySpline> spline) {
  const bool wantsSpline = fixtureType_ == ZQFixtureType::LEDStrip;
  bool follows = false;
  auto* undo = undoManager();
  if (undo && undo->isUndoing()) {
    follows = spline != nullptr;
  } else if (spline && wantsSpline) {
    follows = true;
  } else if (spline || wantsSpline) {
    platform::fatal(fmt::format("{}: spline property set to {} although wantsSpline returns {}.",
                                description(), spline ? "a non-nil" : "nil", wantsSpline ? "true" : "false"));
  }
  for (auto key : {"center", "unrotatedSize", "angleCCW", "rect", "spline"}) willChangeValueForKey(key);
  geometry_.change([&](LockedItemGeometry::Values& g) {
    if (follows) {
      const auto bounds = spline->splineBoundingRect();
      g.center = rectCenter(bounds);
      g.unrotatedSize = bounds.size;
      g.angleCCW = 0;
      storeRect(bounds);
    }
    g.spline = std::move(spline);
  });
  for (auto key : {"spline", "rect", "angleCCW", "unrotatedSize", "center"}) didChangeValueForKey(key);
}

std::optional<std::vector<platform::Point>> FixtureStageItem::splineKnots() const {
  auto current = spline();
  if (!current) return std::nullopt;
  return current->knotPoints();
}

void FixtureStageItem::setSplineKnots(const std::optional<std::vector<platform::Point>>& knots) {
  if (splineKnots() == knots) return;
  if (!knots) {
    setSpline(nullptr);
    return;
  }
  if (!HobbySpline::areSplineKnotsValid(*knots, iconIsClosed_))
    platform::fatal(fmt::format("{}: {} knots that make no spline were given", description(), knots->size()));
  setSpline(stripSpline(*knots, iconIsClosed_));
}

bool FixtureStageItem::trySetSplineKnots(const std::vector<platform::Point>& knots) {
  if (!HobbySpline::areSplineKnotsValid(knots, iconIsClosed_)) return false;
  setSplineKnots(knots);
  return true;
}

void FixtureStageItem::setRect(platform::Rect rect) {
  const auto newCenter = rectCenter(rect);
  if (shape_ == CanvasItemShape::centeredBox || shape_ == CanvasItemShape::box) {
    if (rect != this->rect()) setCenterUnrotatedSizeAngle(newCenter, rect.size, 0);
    return;
  }
  const auto oldCenter = center();
  if (newCenter == oldCenter) return;
  if (auto current = spline()) {
    if (auto moved = current->applyingTransform(
            QTransform::fromTranslate(newCenter.x - oldCenter.x, newCenter.y - oldCenter.y)))
      setSpline(std::move(moved));
    return;
  }
  setCenter(newCenter);
}

// ---- Canvas framework answers

CanvasItemResizingOptions FixtureStageItem::defaultResizingOptions() const {
  if (shape_ == CanvasItemShape::centeredBox)
    return CanvasItemResizingOptions::keepsAspectRatio | CanvasItemResizingOptions::fromCenter;
  if (shape_ == CanvasItemShape::spline) return CanvasItemResizingOptions::keepsAspectRatio;
  return CanvasItemResizingOptions::ignoresAspectRatio;
}

bool FixtureStageItem::canFlip() const {
  if (shape_ == CanvasItemShape::rotatedBox || shape_ == CanvasItemShape::centeredLine)
    return !isFixtureArray();
  if (shape_ == CanvasItemShape::spline) return spline() != nullptr;
  return false;
}

void FixtureStageItem::flipInDimension(ZQDimension dimension) {
  if ((shape_ == CanvasItemShape::rotatedBox || shape_ == CanvasItemShape::centeredLine) &&
      !isFixtureArray()) {
    setCenterUnrotatedSizeAngle(center(), unrotatedSize(), 180 - angleCCW());
    return;
  }
  if (shape_ != CanvasItemShape::spline) return;
  auto current = spline();
  if (!current) return;
  const auto c = rectCenter(current->splineBoundingRect());
  const double s = dimension == ZQDimension::vertical ? 1 : -1;
  QTransform mirror;
  mirror.translate(c.x, c.y);
  mirror.scale(s, -s);
  mirror.translate(-c.x, -c.y);
  if (auto flipped = current->applyingTransform(mirror)) setSpline(std::move(flipped));
}

void FixtureStageItem::willBeginManipulation(CanvasItemManipulationKind kind) {
  auto* undo = undoManager();
  if (!undo) return;
  auto self = std::static_pointer_cast<FixtureStageItem>(shared_from_this());
  switch (kind) {
    case CanvasItemManipulationKind::movement:
      undo->registerUndo<FixtureStageItem>(self,
                                           [old = rect()](FixtureStageItem& item) { item.setRect(old); });
      return;
    case CanvasItemManipulationKind::resizing:
      undo->registerUndo<FixtureStageItem>(
          self, [oldCenter = center(), oldSize = unrotatedSize(), oldAngle = angleCCW(),
                 oldSpline = spline()](FixtureStageItem& item) {
            item.setCenterUnrotatedSizeAngle(oldCenter, oldSize, oldAngle);
            item.setSpline(oldSpline);
          });
      return;
    case CanvasItemManipulationKind::rotation:
      undo->registerUndo<FixtureStageItem>(
          self, [old = angleCCW()](FixtureStageItem& item) { item.setAngleCCW(old); });
      return;
    case CanvasItemManipulationKind::splineEditing:
      undo->registerUndo<FixtureStageItem>(self,
                                           [old = spline()](FixtureStageItem& item) { item.setSpline(old); });
      return;
    case CanvasItemManipulationKind::tagMovement:
      undo->registerUndo<FixtureStageItem>(
          self, [old = tagPosition_](FixtureStageItem& item) { item.setTagPosition(old); });
      return;
    case CanvasItemManipulationKind::arcAngle:
    case CanvasItemManipulationKind::cornerRadius:
      return;
  }
}

// ---- Undo

std::vector<std::string> FixtureStageItem::keysToObserveForUndo() const {
  auto keys = CanvasItem::keysToObserveForUndo();
  std::erase(keys, "rect");
  for (auto key :
       {"center", "unrotatedSize", "angleCCW", "spline", "disabled", "areVirtualBeamsHidden", "panHomeAngle",
        "panInverted", "previewPerspective", "beamColor", "iconSize", "iconIsClosed", "tagPosition"})
    keys.emplace_back(key);
  return keys;
}

std::optional<std::string> FixtureStageItem::classLocalizedUndoActionNameForKey(
    std::string_view keyPath) const {
  if (keyPath == "disabled") return platform::localizedString("Action-Disable");
  if (keyPath == "areVirtualBeamsHidden") return platform::localizedString("Action-HideLightBeam");
  return platform::localizedString(fmt::format("UndoAction-FixtureStageItem-{}", keyPath));
}

// ---- Archive

void FixtureStageItem::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodePoint(center(), "center");
  coder.encodeSize(unrotatedSize(), "unrotatedSize");
  coder.encodeDouble(-angleCCW(), "angle");
  if (auto knots = splineKnots()) coder.encodeValue(platform::ArchiveValue::arrayOf(*knots), "splineKnots");
  coder.encodeObject(fixture_, "fixture");
  coder.encodeInt64(static_cast<std::int64_t>(instanceIndex_), "instanceIndex");
  coder.encodeBool(isDisabled_, "disabled");
  coder.encodeBool(areVirtualBeamsHidden_, "virtualBeamsHidden");
  coder.encodeDouble(panHomeAngle_, "panHomeAngle");
  coder.encodeDouble(isPanInverted_ ? 1.0 : 0.0, "panInverted");
  coder.encodeInt64(static_cast<std::int64_t>(previewPerspective_), "previewPerspective");
  coder.encodeObject(beamColor_, "beamColor");
  coder.encodeInt64(static_cast<std::int64_t>(iconSize_), "iconSize");
  coder.encodeInt64(iconIsClosed_ ? 1 : 0, "LEDIconShape");
  coder.encodeDouble(tagPosition_.angle, "tagPosition.angle");
  coder.encodeInt64(static_cast<std::int64_t>(tagPosition_.edge), "tagPosition.edge");
  coder.encodeDouble(tagPosition_.location, "tagPosition.location");
  coder.encodeInt64(tagPosition_.splineSide, "tagPosition.splineSide");
}

bool FixtureStageItem::initWithCoder(platform::KeyedUnarchiver& coder) {
  using platform::OnRefusal;
  auto& log = platform::Logger::main();
  auto fixture = coder.decodeObjectOfClass<Fixture>("fixture", OnRefusal::readAsMissing);
  if (!fixture) {
    log.error("*** ERROR: A fixture stage item without its fixture was not read.");
    return false;
  }
  if (!fixture->fixturesStore())
    if (auto document = DocumentBeingReadScope::current())
      if (auto store = document->fixtures()) {
        const auto byID = store->fixturesByID();
        if (auto found = byID.find(fixture->uuid()); found != byID.end() && found->second)
          fixture = found->second;
      }
  if (!fixture->fixturesStore()) {
    log.error("*** ERROR: Fixture object for stage item {} has no ref to fixturesStore.",
              fixture->shortName());
    return false;
  }
  const auto instanceIndex = coder.decodeInt64("instanceIndex", OnRefusal::readAsMissing);
  if (instanceIndex < 0) {
    log.error("*** ERROR: The stage item of {} has the instance index {}.", fixture->shortName(),
              instanceIndex);
    return false;
  }
  takeFixture(std::move(fixture), static_cast<std::uint64_t>(instanceIndex));

  const double clockwise = coder.decodeDouble("angle", OnRefusal::readAsMissing);
  const double decodedAngle = std::isfinite(clockwise) ? normalizedAngle(-clockwise) : 0;
  geometry_.change([&](LockedItemGeometry::Values& g) { g.angleCCW = decodedAngle; });

  if (coder.containsValueForKey("center")) {
    setCenter(coder.decodePoint("center", OnRefusal::readAsMissing).value_or(platform::Point{}));
    setUnrotatedSize(coder.decodeSize("unrotatedSize", OnRefusal::readAsMissing).value_or(platform::Size{}));
  } else {
    const auto r = coder.decodeRect("rect", OnRefusal::readAsMissing).value_or(platform::Rect{});
    setCenter(rectCenter(r));
    platform::Size size = r.size;
    if (decodedAngle != 0) {
      QTransform rotation;
      rotation.rotate(decodedAngle);
      const auto a = rotation.map(QPointF(r.minX(), r.minY()));
      const auto b = rotation.map(QPointF(r.maxX(), r.maxY()));
      size = {std::abs(b.x() - a.x()), std::abs(b.y() - a.y())};
    }
    setUnrotatedSize(size);
  }

  isDisabled_ = coder.decodeBool("disabled", OnRefusal::readAsMissing);
  areVirtualBeamsHidden_ = coder.decodeBool("virtualBeamsHidden", OnRefusal::readAsMissing);
  if (coder.containsValueForKey("panHomeAngle")) {
    panHomeAngle_ = coder.decodeDouble("panHomeAngle", OnRefusal::readAsMissing);
    isPanInverted_ = coder.decodeDouble("panInverted", OnRefusal::readAsMissing) != 0;
    const auto perspective = coder.decodeInt64("previewPerspective", OnRefusal::readAsMissing);
    previewPerspective_ = perspective >= 0 && perspective <= 4
                              ? static_cast<ZQPreviewPerspective>(perspective)
                              : ZQPreviewPerspective::parallel;
    auto color = coder.decodeObjectOfClass<ZQColor>("beamColor", OnRefusal::readAsMissing);
    if (!color) {
      log.error("*** ERROR: The stage item of {} has no readable beam colour.", fixture_->shortName());
      return false;
    }
    beamColor_ = std::move(color);
    const auto iconSize = coder.decodeInt64("iconSize", OnRefusal::readAsMissing);
    if (iconSize != 0 && iconSize != 1) {
      log.error("*** ERROR: The stage item of {} has the icon size {}.", fixture_->shortName(), iconSize);
      return false;
    }
    iconSize_ = static_cast<FixtureIconSize>(iconSize);
  }
  iconIsClosed_ = coder.decodeInt64("LEDIconShape", OnRefusal::readAsMissing) == 1;

  if (fixtureType_ == ZQFixtureType::LEDStrip) {
    std::optional<std::vector<platform::Point>> knots;
    const auto value =
        coder.decodeValue("splineKnots", {platform::ValueClass::array, platform::ValueClass::geometry},
                          OnRefusal::readAsMissing);
    if (const auto* elements = value.arrayValue()) {
      std::vector<platform::Point> points;
      for (const auto& element : *elements)
        if (auto point = element.pointValue()) points.push_back(*point);
      if (points.size() == elements->size() && HobbySpline::areSplineKnotsValid(points, iconIsClosed_))
        knots = std::move(points);
      else
        log.error("*** WARNING: The LED strip {} had knots that make no spline; it gets its default knots.",
                  fixture_->shortName());
    }
    if (!knots) {
      const auto size = unrotatedSize();
      double length = size.width;
      if (iconIsClosed_) length -= iconSize_ == FixtureIconSize::large ? 4 : 3;
      knots = defaultSplineKnots(iconIsClosed_, center(), length, angleCCW());
      // A strip of no length cannot be drawn; it gets the length of a new one.
      if (!HobbySpline::areSplineKnotsValid(*knots, iconIsClosed_))
        knots = defaultSplineKnots(iconIsClosed_, center(), 10, 0);
    }
    setSplineKnots(knots);
  }

  if (coder.containsValueForKey("tagPosition.angle")) {
    ZQFixtureItemTagPosition tag;
    if (coder.containsValueForKey("tagPosition.onPortSide"))
      tag.splineSide = coder.decodeBool("tagPosition.onPortSide", OnRefusal::readAsMissing) ? 0 : 1;
    else
      tag.splineSide = coder.decodeInt64("tagPosition.splineSide", OnRefusal::readAsMissing);
    tag.angle = coder.decodeDouble("tagPosition.angle", OnRefusal::readAsMissing);
    const auto edge = coder.decodeInt64("tagPosition.edge", OnRefusal::readAsMissing);
    if (edge < 0) {
      log.error("*** ERROR: The stage item of {} has the tag edge {}.", fixture_->shortName(), edge);
      return false;
    }
    tag.edge = static_cast<std::uint64_t>(edge);
    tag.location = coder.decodeDouble("tagPosition.location", OnRefusal::readAsMissing);
    tagPosition_ = tag;
  }

  if (shape_ != CanvasItemShape::fixedSize) {
    fixSizeIfNeeded();
  } else if (const auto size = initialSize(); unrotatedSize() != size) {
    log.debug("Fixing size of item {}: {} x {} -> {} x {}", description(), unrotatedSize().width,
              unrotatedSize().height, size.width, size.height);
    setUnrotatedSize(size);
  }
  return true;
}

const platform::ObservableClass& FixtureStageItem::staticClass() {
  using Item = FixtureStageItem;
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<Item, CanvasItem>("ZQFixtureStageItem")
          .property("center", &Item::center, &Item::setCenter)
          .property("unrotatedSize", &Item::unrotatedSize, &Item::setUnrotatedSize)
          .property("angleCCW", &Item::angleCCW, &Item::setAngleCCW)
          .property("spline", &Item::spline,
                    [](Item& item, std::shared_ptr<const HobbySpline> spline) {
                      item.setSpline(std::move(spline));
                    })
          .property("disabled", &Item::isDisabled, &Item::setIsDisabled)
          .property("areVirtualBeamsHidden", &Item::areVirtualBeamsHidden, &Item::setAreVirtualBeamsHidden)
          .property("panHomeAngle", &Item::panHomeAngle, &Item::setPanHomeAngle)
          .property("panInverted", &Item::isPanInverted, &Item::setIsPanInverted)
          .property("previewPerspective", &Item::previewPerspective, &Item::setPreviewPerspective)
          .property(
              "beamColor", &Item::beamColor,
              [](Item& item, std::shared_ptr<const ZQColor> color) { item.setBeamColor(std::move(color)); })
          .property("iconSize", &Item::iconSize, &Item::setIconSize)
          .property("iconIsClosed", &Item::iconIsClosed, &Item::setIconIsClosed)
          .property("tagPosition", &Item::tagPosition, &Item::setTagPosition);
  return description;
}

// ---- Maker

std::shared_ptr<StageInterface> FixtureStageItemMaker::makeStage() {
  return Stage::make();
}

std::shared_ptr<FixtureStageItemInterface> FixtureStageItemMaker::makeFixtureItem(
    const std::shared_ptr<Fixture>& fixture, std::uint64_t instanceIndex) {
  auto item = FixtureStageItem::make(fixture, instanceIndex);
  item->setInitialSize();
  return item;
}

void installStageFactory() {
  ServiceSlot<StageFactory>::install(std::make_shared<FixtureStageItemMaker>());
}

}  // namespace tarnovel
