#include "app/ui/frame/EffectDirectionOverlayView.h"

#include "TarnovelBase/DrawingPaths.h"
#include "TarnovelBase/GeometryHelpers.h"
#include "TarnovelBase/NumberFormatter.h"
#include "app/ui/controls/ZQUIColors.h"
#include "app/ui/frame/FrameShortcuts.h"
#include "app/ui/support/NumberFormatterFactories.h"
#include "app/ui/support/ZQCursors.h"
#include "app/ui/support/ZQHelpTagController.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/Event.h"
#include "platform/ui/QtGeometry.h"
#include "platform/ui/TrackingSession.h"
#include "platform/ui/Window.h"

#include <QtGui/QPainterPathStroker>

#include <cmath>
#include <numbers>

namespace tarnovel {

using platform::ui::Event;
using platform::ui::EventType;
using platform::ui::ModifierFlags;
using platform::ui::TrackingSession;

namespace {

constexpr double kSnapStep = std::numbers::pi / 12;
constexpr double kTagAnchorSize = 30;

// The formatter every overlay shows its angle with.
const NumberFormatter& sharedAngleFormatter() {
  static const std::shared_ptr<NumberFormatter> formatter = makeAngleFormatter();
  return *formatter;
}

// The view's coordinates grow downwards; the user's angles are counted with
// y up.
double angleOfDrag(QPointF from, QPointF to) {
  return ZQAngleOfVector(to.x() - from.x(), from.y() - to.y());
}

double distance(QPointF a, QPointF b) {
  return distanceTo(platform::ui::toPoint(a), platform::ui::toPoint(b));
}

}  // namespace

EffectDirectionOverlayView::EffectDirectionOverlayView(QWidget* parent) : LayerView(parent) {
  setObjectName("EffectDirectionOverlay");
  arrowLayer_ = platform::ui::ShapeLayer::make();
  arrowLayer_->setName("arrow");
  arrowLayer_->setStrokeColor(Qt::white);
  arrowLayer_->setFillColor(zq_UIAccentColorDark());
  arrowLayer_->setLineWidth(1);
  guideLayer_ = platform::ui::ShapeLayer::make();
  guideLayer_->setName("guides");
  guideLayer_->setStrokeColor(QColor(255, 255, 255, 51));
  guideLayer_->setFillColor(Qt::transparent);
  guideLayer_->setLineWidth(1);
  for (const auto& layer : {arrowLayer_, guideLayer_}) {
    layer->setOpacity(0);
    rootLayer()->addSublayer(layer);
  }
  addTrackingArea(QRectF(rect()), TrackingArea::cursorUpdate | TrackingArea::inVisibleRect);
}

EffectDirectionOverlayView::~EffectDirectionOverlayView() {
  // A drag cut short by the view's end hands nothing over.
  callback_ = nullptr;
  if (session_ && session_->isTracking()) session_->end();
  if (tagController_ && tagController_->isShown()) tagController_->hideTag();
}

std::vector<ZQShortcut> EffectDirectionOverlayView::shortcuts() const {
  return {ZQShortcut{{}, ModifierFlags::shift, platform::localizedString("Shortcuts-ConstrainTo15Deg")}};
}

int EffectDirectionOverlayView::tagEdgeForAngle(double radians) {
  // Degrees to a billionth, so that an angle made from whole degrees falls
  // on the side its degrees name.
  const double degrees = std::round(equivalentAngleInRadiansNotBelow(-std::numbers::pi, radians) * 180 /
                                    std::numbers::pi * 1e9) /
                         1e9;
  if (degrees < -136) return 0;
  if (degrees < -46) return 1;
  if (degrees < 46) return 2;
  if (degrees < 136) return 3;
  return 0;
}

QPointF EffectDirectionOverlayView::snappedEnd(QPointF start, QPointF mouse) {
  const double angle = angleOfDrag(start, mouse);
  const double length = distance(start, mouse);
  // std::round brings halves away from zero.
  const double snapped = std::round(angle / kSnapStep) * kSnapStep;
  return start + QPointF(length * std::cos(snapped), -length * std::sin(snapped));
}

double EffectDirectionOverlayView::dragAngle() const {
  return angleOfDrag(startLocation_, endLocation_);
}

double EffectDirectionOverlayView::dragLength() const {
  return distance(startLocation_, endLocation_);
}

// -- the drag

void EffectDirectionOverlayView::mouseDown(const Event& event) {
  if (window() == nullptr || platform::ui::Window::of(this) == nullptr) return;
  const QPointF point = locationOf(event);
  shift_ = event.modifierFlags.has(ModifierFlags::shift);
  lastMouse_ = point;
  setTracking(true);
  setStartLocation(point);
  setEndLocation(point);
  if (auto* coordinator = FrameShortcutsCoordinator::installed()) coordinator->pushProvider(*this);
  platform::ui::CursorStack::push(ZQCursors::whiteCrosshairCursor());
  session_ = TrackingSession::begin(
      this, event,
      platform::ui::eventMask(EventType::leftMouseDragged) | platform::ui::eventMask(EventType::leftMouseUp) |
          platform::ui::eventMask(EventType::flagsChanged),
      [this](const Event& next) {
        trackingEvent(next);
        return next.type == EventType::leftMouseUp ? TrackingSession::stop : TrackingSession::keepTracking;
      },
      [this] { endTracking(); });
}

void EffectDirectionOverlayView::trackingEvent(const Event& event) {
  if (event.type == EventType::flagsChanged) {
    shift_ = event.modifierFlags.has(ModifierFlags::shift);
    if (auto* coordinator = FrameShortcutsCoordinator::installed())
      coordinator->setHighlightedModifiers(event.modifierFlags.bits);
  } else {
    lastMouse_ = locationOf(event);
  }
  setEndLocation(shift_ ? snappedEnd(startLocation_, lastMouse_) : lastMouse_);
  if (dragLength() >= kMinimumDragLength)
    showAngleTag();
  else
    hideAngleTag();
}

void EffectDirectionOverlayView::endTracking() {
  setTracking(false);
  hideAngleTag();
  platform::ui::CursorStack::pop();
  if (auto* coordinator = FrameShortcutsCoordinator::installed()) coordinator->pop();
  if (dragLength() >= kMinimumDragLength && callback_) callback_(dragAngle());
}

void EffectDirectionOverlayView::cursorUpdate(const Event&) {
  setCursor(ZQCursors::whiteCrosshairCursor());
}

void EffectDirectionOverlayView::setTracking(bool tracking) {
  if (isTrackingMouse_ == tracking) return;
  isTrackingMouse_ = tracking;
  updateLayers();
}

void EffectDirectionOverlayView::setStartLocation(QPointF point) {
  if (startLocation_ == point) return;
  startLocation_ = point;
  updateLayers();
}

void EffectDirectionOverlayView::setEndLocation(QPointF point) {
  if (endLocation_ == point) return;
  endLocation_ = point;
  updateLayers();
}

// -- drawing

QPainterPath EffectDirectionOverlayView::arrowPath() const {
  QPainterPath shaft;
  shaft.moveTo(startLocation_);
  shaft.lineTo(endLocation_);
  QPainterPathStroker stroker;
  stroker.setWidth(kArrowWidth);
  stroker.setCapStyle(Qt::FlatCap);
  stroker.setJoinStyle(Qt::MiterJoin);
  stroker.setMiterLimit(0);
  QPainterPath arrow = stroker.createStroke(shaft);
  arrow.setFillRule(Qt::WindingFill);
  arrow = arrow.united(makeCirclePath(platform::ui::toPoint(startLocation_), kDotDiameter));
  arrow = arrow.united(makeCirclePath(platform::ui::toPoint(endLocation_), kDotDiameter));
  return arrow;
}

std::vector<double> EffectDirectionOverlayView::guideLineOffsets() const {
  const double diagonal = std::hypot(width(), height());
  const double length = 2 * diagonal;
  const auto count = static_cast<int>(length / kGuideSpacing);
  const double first = -kGuideSpacing * std::round(length / (2 * kGuideSpacing));
  std::vector<double> offsets;
  offsets.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) offsets.push_back(first + kGuideSpacing * i);
  return offsets;
}

QPainterPath EffectDirectionOverlayView::guideLinesPath() const {
  const double length = 2 * std::hypot(width(), height());
  // Turned to the drag's direction as seen: counter-clockwise on the screen.
  QTransform turn;
  turn.translate(startLocation_.x(), startLocation_.y());
  turn.rotateRadians(-dragAngle());
  QPainterPath lines;
  for (double x : guideLineOffsets()) {
    lines.moveTo(turn.map(QPointF(x, -length)));
    lines.lineTo(turn.map(QPointF(x, length)));
  }
  return lines;
}

void EffectDirectionOverlayView::updateLayers() {
  if (isTrackingMouse_) {
    arrowLayer_->setPath(arrowPath());
    arrowLayer_->setOpacity(1);
  } else {
    arrowLayer_->setOpacity(0);
  }
  if (isTrackingMouse_ && dragLength() >= kMinimumDragLength) {
    guideLayer_->setPath(guideLinesPath());
    guideLayer_->setOpacity(1);
  } else {
    guideLayer_->setOpacity(0);
  }
}

// -- the angle tag

void EffectDirectionOverlayView::showAngleTag() {
  if (!tagController_) {
    tagController_ = std::make_unique<ZQHelpTagController>();
    tagController_->setUsesOwnWindow(true);
    tagController_->setAlwaysUsesPreferredEdge(true);
  }
  const double angle = dragAngle();
  tagController_->setStringValue(sharedAngleFormatter().stringFromNumber(angle));
  const QRectF anchor(endLocation_ - QPointF(kTagAnchorSize / 2, kTagAnchorSize / 2),
                      QSizeF(kTagAnchorSize, kTagAnchorSize));
  const int edge = tagEdgeForAngle(angle);
  if (tagController_->isShown())
    tagController_->updatePositioningRect(anchor, edge);
  else
    tagController_->showTagRelativeToRect(anchor, this, edge, this);
}

void EffectDirectionOverlayView::hideAngleTag() {
  if (tagController_ && tagController_->isShown()) tagController_->hideTag();
}

}  // namespace tarnovel
