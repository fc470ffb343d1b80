#include "app/canvas/CanvasItem.h"

#include <fmt/core.h>
#include "app/stage/values/HobbySpline.h"
#include "platform/log/Assert.h"
#include "platform/undo/UndoManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tarnovel {

namespace {

constexpr double kDegrees = std::numbers::pi / 180;

platform::Point rotatedBy(platform::Point v, double degrees) {
  const double c = std::cos(degrees * kDegrees);
  const double s = std::sin(degrees * kDegrees);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

double coordinate(platform::Point point, ZQDimension dimension) {
  return dimension == ZQDimension::horizontal ? point.x : point.y;
}

// The centre of a line is offered only along the axis it runs along more.
bool offersLineCenter(double angleDegrees, ZQDimension dimension) {
  const double d = std::fabs(90 - std::fmod(std::fabs(angleDegrees), 180));
  return dimension == ZQDimension::vertical ? d < 45 : d >= 45;
}

}  // namespace

std::optional<CanvasItemShape> canvasItemShapeFromRawValue(std::int64_t rawValue) {
  if (rawValue < 0 || rawValue > 10) return std::nullopt;
  return static_cast<CanvasItemShape>(rawValue);
}

std::optional<CanvasItem::TemplateTag> CanvasItem::templateTagFromRawValue(std::int64_t rawValue) {
  for (auto tag :
       {TemplateTag::rect, TemplateTag::roundRect, TemplateTag::oval, TemplateTag::triangle,
        TemplateTag::line, TemplateTag::spline, TemplateTag::straightTruss, TemplateTag::curvedTruss,
        TemplateTag::roundTruss, TemplateTag::text, TemplateTag::cuelist})
    if (static_cast<std::int64_t>(tag) == rawValue) return tag;
  return std::nullopt;
}

CanvasItem::Fellows CanvasItem::fellows() {
  Fellows result;
  if (auto group = group_.lock()) {
    for (const auto& member : group->members())
      if (auto item = std::dynamic_pointer_cast<CanvasItem>(member)) result.insert(item);
    return result;
  }
  result.insert(std::static_pointer_cast<CanvasItem>(shared_from_this()));
  return result;
}

platform::Size CanvasItem::maximumSize() const {
  return {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
}

void CanvasItem::setInitialSize() {
  setRect({rect().origin, initialSize()});
}

double CanvasItem::minimumSizeInDimension(ZQDimension dimension) const {
  return dimension == ZQDimension::horizontal ? minimumSize().width : minimumSize().height;
}

double CanvasItem::maximumSizeInDimension(ZQDimension dimension) const {
  return dimension == ZQDimension::horizontal ? maximumSize().width : maximumSize().height;
}

platform::Point CanvasItem::alignmentPoint() const {
  const auto r = rect();
  switch (shape()) {
    case CanvasItemShape::fixedSize:
    case CanvasItemShape::centeredBox:
      return {r.size.width / 2, r.size.height / 2};
    case CanvasItemShape::centeredLine: {
      const auto start = center() + rotatedBy({-0.5 * unrotatedSize().width, 0}, angleCCW());
      return start - r.origin;
    }
    case CanvasItemShape::bar: {
      const double half = 0.5 * unrotatedSize().height;
      return {half, half};
    }
    default:
      return {};
  }
}

platform::Point CanvasItem::alignmentPointForRect(platform::Rect rect) const {
  return rect.origin + alignmentPoint();
}

void CanvasItem::willBeginManipulation(CanvasItemManipulationKind kind) {
  if (kind != CanvasItemManipulationKind::movement && kind != CanvasItemManipulationKind::resizing) return;
  auto* undo = undoManager();
  if (!undo) return;
  auto self = std::static_pointer_cast<CanvasItem>(shared_from_this());
  undo->registerUndo<CanvasItem>(self, [old = rect()](CanvasItem& item) { item.setRect(old); });
}

void CanvasItem::enumerateSnappingAnchors(ZQDimension dimension, bool flipped, const AnchorVisitor& visitor) {
  bool stop = false;
  auto visit = [&](SnappingAnchorTag tag, double location) {
    if (stop) return;
    visitor(*this, tag, stop, location);
  };
  const auto r = rect();
  const bool horizontal = dimension == ZQDimension::horizontal;
  switch (shape()) {
    case CanvasItemShape::fixedSize:
    case CanvasItemShape::box:
    case CanvasItemShape::rotatedBox:
      visit(SnappingAnchorTag::minYMinXItemCorner, horizontal ? r.minX() : r.minY());
      visit(SnappingAnchorTag::maxYMinXItemCorner, horizontal ? r.minX() : r.maxY());
      visit(SnappingAnchorTag::minYMaxXItemCorner, horizontal ? r.maxX() : r.minY());
      visit(SnappingAnchorTag::maxYMaxXItemCorner, horizontal ? r.maxX() : r.maxY());
      visit(SnappingAnchorTag::xItemCenter,
            horizontal ? r.minX() + r.size.width / 2 : r.minY() + r.size.height / 2);
      break;
    case CanvasItemShape::diagonalLine: {
      platform::Point first{r.minX(), r.minY()}, second{r.maxX(), r.maxY()};
      if (r.size.width == 0)
        second = {r.minX(), r.maxY()};
      else if (pointsUp() == flipped)
        first = {r.minX(), r.maxY()}, second = {r.maxX(), r.minY()};
      visit(SnappingAnchorTag::minItemEndpoint, coordinate(first, dimension));
      visit(SnappingAnchorTag::itemCenter, coordinate(center(), dimension));
      visit(SnappingAnchorTag::maxItemEndpoint, coordinate(second, dimension));
      break;
    }
    case CanvasItemShape::centeredLine: {
      const double w = unrotatedSize().width;
      visit(SnappingAnchorTag::minItemEndpoint,
            coordinate(center() + rotatedBy({-w / 2, 0}, angleCCW()), dimension));
      if (offersLineCenter(angleCCW(), dimension))
        visit(SnappingAnchorTag::itemCenter, coordinate(center(), dimension));
      visit(SnappingAnchorTag::maxItemEndpoint,
            coordinate(center() + rotatedBy({w / 2, 0}, angleCCW()), dimension));
      break;
    }
    case CanvasItemShape::centeredBox:
    case CanvasItemShape::rotatedEdgeBox:
      visit(SnappingAnchorTag::itemCenter, coordinate(center(), dimension));
      break;
    case CanvasItemShape::spline: {
      auto curve = spline();
      if (!curve) break;
      const auto& knots = curve->knotPoints();
      if (curve->isClosed() || knots.size() != 2) {
        visit(SnappingAnchorTag::splineHeadKnot, coordinate(knots.front(), dimension));
        visit(SnappingAnchorTag::splineTailKnot, coordinate(knots.back(), dimension));
        break;
      }
      const auto k1 = knots[0], k2 = knots[1];
      const double angle =
          std::fmod(std::atan((k2.y - k1.y) / (k2.x - k1.x)) * 180 / std::numbers::pi + 180, 180);
      visit(SnappingAnchorTag::minItemEndpoint, coordinate(k1, dimension));
      if (offersLineCenter(angle, dimension))
        visit(SnappingAnchorTag::itemCenter, coordinate(center(), dimension));
      visit(SnappingAnchorTag::maxItemEndpoint, coordinate(k2, dimension));
      break;
    }
    case CanvasItemShape::horizontalLine:
    case CanvasItemShape::verticalLine:
    case CanvasItemShape::bar:
      break;
  }
}

ZQFixtureItemTagPosition CanvasItem::tagPosition() const {
  platform::fatal("An item with a movable tag must answer its tag position");
}

void CanvasItem::setTagPosition(ZQFixtureItemTagPosition) {
  platform::fatal("An item with a movable tag must take its tag position");
}

platform::Size CanvasItem::constrainedSize(platform::Size size) const {
  const auto minimum = minimumSize();
  const auto maximum = maximumSize();
  if (minimum.width > maximum.width || minimum.height > maximum.height)
    platform::fatal(fmt::format("The minimum size ({}, {}) of an item exceeds its maximum size ({}, {})",
                                minimum.width, minimum.height, maximum.width, maximum.height));
  return {std::clamp(size.width, minimum.width, maximum.width),
          std::clamp(size.height, minimum.height, maximum.height)};
}

std::shared_ptr<ZQCanvasItemBase> CanvasItem::copyItem() const {
  auto copy = std::make_shared<CanvasItem>();
  copy->copyFromItem(*this);
  return copy;
}

const platform::ObservableClass& CanvasItem::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<CanvasItem>("ZQCanvasItem")
          .property("rect", &CanvasItem::rect,
                    [](CanvasItem& item, platform::Rect rect) { item.setRect(rect); });
  return description;
}

}  // namespace tarnovel
