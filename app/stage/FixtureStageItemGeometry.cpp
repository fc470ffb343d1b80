// What a fixture item derives from its fixture: icon sizes by fixture type,
// the LED strip's spline, beam positions, bubble anchors, snapping anchors and
// the pan branch.

#include "app/stage/FixtureStageItem.h"

#include "BeamLayouts/BeamLayoutCalculators.h"
#include "TarnovelBase/GeometryHelpers.h"
#include "app/document/Fixture.h"
#include "app/stage/values/HobbySpline.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <fmt/core.h>
#include <QtGui/QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tarnovel {

namespace {

constexpr double kGreatest = std::numeric_limits<double>::max();

struct LayoutCells {
  double cols = 1;
  double rows = 1;
};

// A layout with an empty or unmeasurable bounding rect counts as one cell,
// so that its icon still gets a size.
LayoutCells layoutCells(const platform::Rect& bounds) {
  auto cells = [](double extent) {
    const double whole = std::ceil(extent);
    return std::isfinite(whole) && whole >= 1 ? whole : 1.0;
  };
  return {cells(bounds.size.width), cells(bounds.size.height)};
}

struct LightMetrics {
  double light = 0;
  double spacing = 0;
};

LightMetrics lightsGridMetrics(ZQBeamShape shape, bool large, bool manyColumns) {
  switch (shape) {
    case ZQBeamShape::flat:
      return {large ? 0.6 : 0.3, 0.4};
    case ZQBeamShape::round:
      if (manyColumns) return {large ? 2.0 : 1.0, 0};
      return {large ? 3.0 : 1.5, 0};
  }
  platform::fatal(fmt::format("Unknown beam shape {}.", static_cast<std::int64_t>(shape)));
}

platform::Point rotatedAbout(platform::Point p, platform::Point pivot, double degrees) {
  QTransform rotation;
  rotation.translate(pivot.x, pivot.y);
  rotation.rotate(degrees);
  rotation.translate(-pivot.x, -pivot.y);
  const auto mapped = rotation.map(QPointF(p.x, p.y));
  return {mapped.x(), mapped.y()};
}

platform::Point rotatedAboutOrigin(platform::Point p, double radians) {
  return {p.x * std::cos(radians) - p.y * std::sin(radians),
          p.x * std::sin(radians) + p.y * std::cos(radians)};
}

platform::Rect inset(platform::Rect r, double by) {
  return {{r.minX() + by, r.minY() + by}, {r.size.width - 2 * by, r.size.height - 2 * by}};
}

platform::Point centerOf(platform::Rect r) {
  return {r.midX(), r.midY()};
}

bool isRowsOrGrid(const AnyBeamLayout& layout) {
  return std::holds_alternative<GridBeamLayout>(layout) || std::holds_alternative<RowsBeamLayout>(layout);
}

// The first of two points to anchor bubbles at: the one that sits higher
// after turning both by -30 degrees, so that the bubbles open away from it.
platform::Point upperAfterTilt(platform::Point a, platform::Point b) {
  const double tilt = -std::numbers::pi / 6;
  return rotatedAboutOrigin(b, tilt).y > rotatedAboutOrigin(a, tilt).y ? a : b;
}

}  // namespace

double FixtureStageItem::iconScale() const {
  switch (iconSize_) {
    case FixtureIconSize::regular:
      return 1;
    case FixtureIconSize::large:
      return 2;
  }
  platform::fatal(fmt::format("Unexpected icon size {}", static_cast<std::int64_t>(iconSize_)));
}

platform::Size FixtureStageItem::layoutIconSize() const {
  const auto layout = fixture_->beamsConfiguration().beamLayout;
  if (!isRowsOrGrid(layout)) return {10, 7};
  const auto bounds = makeCalculator(layout).boundingRect();
  return {std::clamp(std::ceil(0.6 * bounds.size.width + 2), 10.0, 25.0),
          std::clamp(std::ceil(0.6 * bounds.size.height + 2), 7.0, 25.0)};
}

platform::Size FixtureStageItem::ledMinimumSize() const {
  const auto layout = fixture_->beamsConfiguration().beamLayout;
  const auto cells = layoutCells(makeCalculator(layout).boundingRect());
  const bool large = iconSize_ == FixtureIconSize::large;
  const auto metrics = lightsGridMetrics(beamShape(layout), large, cells.cols > 64);
  double w = cells.cols * metrics.light + (cells.cols - 1) * metrics.spacing;
  double h = cells.rows * metrics.light + (cells.rows - 1) * metrics.spacing;
  if (fixtureType_ == ZQFixtureType::LEDStrip)
    return large ? platform::Size{std::max(w, 4.0), 4} : platform::Size{std::max(w, 3.0), 3};
  if (fixtureType_ == ZQFixtureType::LEDMatrix) {
    w = std::max(w, large ? 2.0 : 1.0);
    h = std::max(h, large ? 2.0 : 1.0);
  } else if (std::holds_alternative<RowsBeamLayout>(layout)) {
    h = large ? std::max(2.0, 0.8 * h) : std::max(1.0, 0.6 * h);
  } else {
    h = large ? 2 : 1;
  }
  return {w + 2, h + 2};
}

platform::Size FixtureStageItem::ledDefaultSize() const {
  const auto layout = fixture_->beamsConfiguration().beamLayout;
  const auto cells = layoutCells(makeCalculator(layout).boundingRect());
  const double s = iconScale();
  const bool large = iconSize_ == FixtureIconSize::large;
  auto g = [s](double k) { return 20 * std::log(0.07 * s * k) + 25; };
  const auto minimum = minimumSize();
  double w = 0;
  double h = 0;
  if (fixtureType_ == ZQFixtureType::LEDMatrix) {
    w = std::ceil(std::max(g(cells.cols), minimum.width));
    h = std::ceil(std::max(g(cells.rows), minimum.height));
    w = std::max(w, large ? 2.0 : 1.0);
    h = std::max(h, large ? 2.0 : 1.0);
    return {w + 2, h + 2};
  }
  if (fixture_->numberOfBeams() == 1)
    w = minimum.width >= 25 ? std::ceil(minimum.width) : 25;
  else
    w = std::ceil(std::max(g(cells.cols), minimum.width));
  if (fixtureType_ == ZQFixtureType::LEDStrip)
    return large ? platform::Size{std::max(w, 4.0), 4} : platform::Size{std::max(w, 3.0), 3};
  h = minimum.height;
  if (std::holds_alternative<RowsBeamLayout>(layout))
    h = large ? std::max(2.0, 0.8 * h) : std::max(1.0, 0.6 * h);
  else
    h = large ? 2 : 1;
  return {w + 2, h + 2};
}

platform::Size FixtureStageItem::initialSize() const {
  switch (fixtureType_) {
    case ZQFixtureType::lightBulb:
      return {5, 5};
    case ZQFixtureType::blinder:
    case ZQFixtureType::strobe:
    case ZQFixtureType::panel:
      return layoutIconSize();
    case ZQFixtureType::LEDStrip:
    case ZQFixtureType::LEDMatrix:
    case ZQFixtureType::LEDBar:
      return ledDefaultSize();
    case ZQFixtureType::PARArray:
    case ZQFixtureType::movingHeadArray:
      return {10.0 * static_cast<double>(fixture_->numberOfMainBeams()) - 1, 9};
    default:
      return {9, 9};
  }
}

platform::Size FixtureStageItem::minimumSize() const {
  switch (fixtureType_) {
    case ZQFixtureType::PAR:
    case ZQFixtureType::movingHead:
    case ZQFixtureType::scanner:
    case ZQFixtureType::roller:
      return {9, 9};
    case ZQFixtureType::blinder:
    case ZQFixtureType::strobe:
    case ZQFixtureType::panel:
      return layoutIconSize();
    case ZQFixtureType::LEDStrip: {
      auto current = spline();
      if (!current) platform::fatal("A fixture item shaped as a spline has no spline.");
      if (iconIsClosed_ || current->isClosed() || current->knotPoints().size() > 2) return {0, 0};
      return ledMinimumSize();
    }
    case ZQFixtureType::LEDMatrix:
    case ZQFixtureType::LEDBar:
      return ledMinimumSize();
    case ZQFixtureType::PARArray:
    case ZQFixtureType::movingHeadArray:
      return {9.0 * static_cast<double>(fixture_->numberOfMainBeams()), 9};
    default:
      return {0, 0};
  }
}

platform::Size FixtureStageItem::maximumSize() const {
  switch (fixtureType_) {
    case ZQFixtureType::PAR:
    case ZQFixtureType::movingHead:
    case ZQFixtureType::scanner:
    case ZQFixtureType::roller:
    case ZQFixtureType::blinder:
    case ZQFixtureType::strobe:
    case ZQFixtureType::panel:
      return {25, 25};
    case ZQFixtureType::PARArray:
    case ZQFixtureType::movingHeadArray:
      return {kGreatest, 25};
    default:
      return {kGreatest, kGreatest};
  }
}

platform::Size FixtureStageItem::aspectRatio() const {
  if (shape_ == CanvasItemShape::spline) {
    auto current = spline();
    if (!current) platform::fatal("A fixture item shaped as a spline has no spline.");
    return current->splineBoundingRect().size;
  }
  return initialSize();
}

double FixtureStageItem::minimumSizeInDimension(ZQDimension dimension) const {
  if (shape_ == CanvasItemShape::bar && dimension == ZQDimension::horizontal)
    return std::ceil(static_cast<double>(fixture_->numberOfMainBeams()) * unrotatedSize().height);
  return component(minimumSize(), dimension);
}

double FixtureStageItem::maximumSizeInDimension(ZQDimension dimension) const {
  const auto n = fixture_ ? fixture_->numberOfMainBeams() : 0;
  if (shape_ == CanvasItemShape::bar && dimension == ZQDimension::vertical && n >= 2) {
    const auto size = unrotatedSize();
    return std::max(std::floor((size.width - size.height) / static_cast<double>(n - 1)),
                    minimumSize().height);
  }
  // An array of one fixture cannot be spread: its height is bounded as any other's.
  return component(maximumSize(), dimension);
}

platform::Size FixtureStageItem::subitemSize() const {
  switch (fixtureType_) {
    case ZQFixtureType::PAR:
    case ZQFixtureType::movingHead:
    case ZQFixtureType::scanner:
    case ZQFixtureType::roller:
    case ZQFixtureType::blinder:
    case ZQFixtureType::strobe:
    case ZQFixtureType::panel:
      return unrotatedSize();
    case ZQFixtureType::lightBulb:
      return {5, 5};
    case ZQFixtureType::PARArray:
    case ZQFixtureType::movingHeadArray: {
      const double h = unrotatedSize().height;
      return {h, h};
    }
    default:
      return {9, 9};
  }
}

void FixtureStageItem::setInitialSize() {
  if (shape_ == CanvasItemShape::spline) {
    const double w = initialSize().width;
    const auto c = center();
    setSplineKnots(std::vector<platform::Point>{{c.x - w / 2, c.y}, {c.x + w / 2, c.y}});
    return;
  }
  setCenterUnrotatedSizeAngle(center(), initialSize(), 0);
}

void FixtureStageItem::fixSizeIfNeeded() {
  if (shape_ == CanvasItemShape::spline) {
    ensureMinimumSplineLength();
    return;
  }
  const auto current = unrotatedSize();
  const auto minimum = minimumSize();
  platform::Size proposed = current;
  if (shape_ == CanvasItemShape::centeredLine) proposed.height = minimum.height;
  if (minimum.width > 0 && minimum.height > 0)
    proposed = {std::max(proposed.width, minimum.width), std::max(proposed.height, minimum.height)};
  if (proposed == current) return;
  platform::Logger::main().debug("Fixing size of item {}: {} x {} -> {} x {}", description(), current.width,
                                 current.height, proposed.width, proposed.height);
  setUnrotatedSize(proposed);
}

void FixtureStageItem::ensureMinimumSplineLength() {
  if (shape_ != CanvasItemShape::spline)
    platform::fatal(fmt::format("{}: only LED strips have a spline length", description()));
  auto current = spline();
  if (!current || current->isClosed() || current->knotPoints().size() != 2) return;
  const double m = minimumSize().width;
  if (current->totalLength() >= m) return;
  const auto c = center();
  const auto& knots = current->knotPoints();
  const double dx = knots[1].x - knots[0].x;
  const double dy = knots[1].y - knots[0].y;
  const double length = std::hypot(dx, dy);
  const platform::Point u{dx / length, dy / length};
  trySetSplineKnots({{c.x - m / 2 * u.x, c.y - m / 2 * u.y}, {c.x + m / 2 * u.x, c.y + m / 2 * u.y}});
}

std::vector<platform::Point> FixtureStageItem::defaultSplineKnots(bool closed, platform::Point center,
                                                                  double length, double angle) {
  std::vector<platform::Point> knots;
  if (closed)
    knots = {{0, length / 2}, {length / 2, 0}, {0, -length / 2}, {-length / 2, 0}};
  else
    knots = {{-length / 2, 0}, {length / 2, 0}};
  const double radians = angle * std::numbers::pi / 180;
  for (auto& knot : knots) knot = rotatedAboutOrigin(knot, radians) + center;
  return knots;
}

void FixtureStageItem::rebuildSplineForClosedness() {
  const auto c = center();
  auto through = [&](platform::Point origin, std::vector<platform::Point> offsets) {
    for (auto& offset : offsets) offset = offset + origin;
    return HobbySpline::make(std::move(offsets), iconIsClosed_, 0, 30);
  };
  if (iconIsClosed_) {
    setSpline(through(c, {{0, 10}, {10, 0}, {0, -10}, {-10, 0}}));
  } else {
    // The default width depends on the minimum, which reads an open spline.
    setSpline(through(c, {{-5, 0}, {5, 0}}));
    const double w = initialSize().width;
    setSpline(through(center(), {{-w / 2, 0}, {w / 2, 0}}));
  }
  setTagPosition({.angle = 0, .edge = 3, .location = 0, .splineSide = 0});
}

// ---- Beams and bubbles

platform::Point FixtureStageItem::centerOfBeam(std::uint16_t beamIndex) const {
  const auto u = unrotatedRect();
  const auto uCenter = centerOf(u);
  const double angle = angleCCW();
  if (beamIndex >= fixture_->numberOfMainBeams()) return uCenter;
  const auto layout = fixture_->beamsConfiguration().beamLayout;
  const auto beams = numberOfBeams(layout);
  switch (stageItemShape(fixtureType_)) {
    case 1: {  // round
      if (isFixtureArray()) {
        const auto n = fixture_->numberOfMainBeams();
        const double h = u.size.height;
        const double step = n > 1 ? (u.size.width - h) / static_cast<double>(n - 1) : 0;
        const platform::Point p{u.minX() + h / 2 + step * beamIndex, u.midY()};
        return rotatedAbout(p, uCenter, angle);
      }
      if (beams <= 1) return uCenter;
      const auto calculator = makeCalculator(layout);
      const auto b = calculator.boundingRect();
      const auto fit = inset(u, u.size.height / 9);
      if (!(b.size.width > 0) || !(b.size.height > 0)) return uCenter;
      const double scale = std::min(fit.size.width / b.size.width, fit.size.height / b.size.height);
      const auto location = calculator.locationOfBeam(beamIndex);
      return {fit.midX() + (location.x - b.midX()) * scale, fit.midY() + (location.y - b.midY()) * scale};
    }
    case 3: {  // strip
      auto current = spline();
      if (!current) platform::fatal("A fixture item shaped as a spline has no spline.");
      if (beams <= 1) return uCenter;
      return current->pointAtLength((beamIndex + 0.5) / static_cast<double>(beams) * current->totalLength());
    }
    case 2: {  // square
      if (beams == 1) return uCenter;
      const auto i = inset(u, 1);
      const auto calculator = makeCalculator(layout);
      const auto b = calculator.boundingRect();
      if (!(b.size.width > 0) || !(b.size.height > 0)) return uCenter;
      const auto location = calculator.locationOfBeam(beamIndex);
      platform::Point p{i.minX() + (location.x - b.minX()) * i.size.width / b.size.width,
                        i.minY() + (location.y - b.minY()) * i.size.height / b.size.height};
      p.y = i.minY() + i.maxY() - p.y;
      return rotatedAbout(p, uCenter, angle);
    }
    default:
      return uCenter;
  }
}

platform::Point FixtureStageItem::bubbleAnchorPoint() const {
  const auto u = unrotatedRect();
  const auto uCenter = centerOf(u);
  const auto iconShape = stageItemShape(fixtureType_);
  switch (iconShape) {
    case 0:
      return uCenter;
    case 1:
      if (std::holds_alternative<ArrayBeamLayout>(fixture_->beamsConfiguration().beamLayout))
        return centerOfBeam(0);
      return uCenter;
    case 2: {
      const auto r = rect();
      const double angle = angleCCW();
      if (shape_ == CanvasItemShape::rotatedBox) {
        if (!(u.size.width > 6 && u.size.height > 6)) return uCenter;
        const auto i = inset(u, 3);
        if (angle == 0) return {i.maxX(), i.minY()};
        const platform::Point target{r.maxX(), r.minY()};
        platform::Point best;
        double bestDistance = kGreatest;
        for (auto corner : {platform::Point{i.minX(), i.minY()}, platform::Point{i.maxX(), i.minY()},
                            platform::Point{i.minX(), i.maxY()}, platform::Point{i.maxX(), i.maxY()}}) {
          const auto turned = rotatedAbout(corner, uCenter, angle);
          const double distance = distanceTo(turned, target);
          if (distance < bestDistance) bestDistance = distance, best = turned;
        }
        return best;
      }
      if (shape_ == CanvasItemShape::centeredLine) {
        const double h = u.size.height;
        const auto a = rotatedAbout({u.minX() + h / 2, u.midY()}, uCenter, angle);
        const auto b = rotatedAbout({u.maxX() - h / 2, u.midY()}, uCenter, angle);
        return upperAfterTilt(a, b);
      }
      return centerOf(r);
    }
    case 3: {
      auto current = spline();
      if (!current) platform::fatal("A fixture item shaped as a spline has no spline.");
      if (!current->isClosed() && current->knotPoints().size() == 2) {
        const double d = iconSize_ == FixtureIconSize::large ? 1.0 : 0.75;
        return upperAfterTilt(current->pointAtLength(d), current->pointAtLength(current->totalLength() - d));
      }
      return current->pointAtLength(current->totalLength() / 2);
    }
    default:
      platform::fatal(fmt::format("Unexpected icon shape {}.", iconShape));
  }
}

FixtureStageItem::BubblePlacementHint FixtureStageItem::bubblePlacementHint() const {
  const auto r = rect();
  const bool upright = r.size.width < r.size.height;
  switch (stageItemShape(fixtureType_)) {
    case 3: {
      auto current = spline();
      if (!current) platform::fatal("A fixture item shaped as a spline has no spline.");
      return current->knotPoints().size() == 2 && !current->isClosed() && upright
                 ? BubblePlacementHint::verticalOrientation
                 : BubblePlacementHint::none;
    }
    case 2:
      return upright ? BubblePlacementHint::verticalOrientation : BubblePlacementHint::none;
    case 1:
      return isFixtureArray() && upright ? BubblePlacementHint::verticalOrientation
                                         : BubblePlacementHint::none;
    default:
      return BubblePlacementHint::none;
  }
}

void FixtureStageItem::enumerateSnappingAnchors(ZQDimension dimension, bool flipped,
                                                const AnchorVisitor& visitor) {
  if (isFixtureArray()) {
    const auto n = fixture_->numberOfMainBeams();
    if (n > 65535) platform::fatal(fmt::format("{} main beams are more than a fixture item can show", n));
    bool stop = false;
    for (std::int64_t i = 0; i < n && !stop; ++i)
      visitor(*this, SnappingAnchorTag::itemCenter, stop,
              component(centerOfBeam(static_cast<std::uint16_t>(i)), dimension));
    return;
  }
  if (stageItemShape(fixtureType_) == 1) {
    bool stop = false;
    visitor(*this, SnappingAnchorTag::itemCenter, stop, component(centerOf(rect()), dimension));
    return;
  }
  CanvasItem::enumerateSnappingAnchors(dimension, flipped, visitor);
}

bool FixtureStageItem::prefersPositivePanBranch(double x) const {
  const double home = panHomeAngle_;
  const bool inverted = isPanInverted_;
  const auto range = fixture_->panRangeInRadians();
  double lo = range.lowerBound;
  double hi = range.upperBound;
  if (inverted) lo = -lo, hi = -hi;
  const double loAbs = home + lo;
  const double hiAbs = home + hi;
  auto n = [](double v) { return normalizedAngleInRadians(v); };
  auto dist = [&](double a, double b) { return std::min(n(a - b), n(b - a)); };
  const double t = n(x - home);
  const double o = n(loAbs - home);
  const double v = n(hiAbs - home);
  if (o == 0) return !inverted;
  if (v == 0) return inverted;
  if (t < v) return true;
  if (t > o) return false;
  return !(dist(x, loAbs) < dist(x, hiAbs));
}

}  // namespace tarnovel
