#include "app/ui/controls/ZQSwitch.h"

#include "app/ui/controls/ZQBindingExtensions.h"
#include "app/ui/controls/ZQTransactionExtensions.h"
#include "app/ui/controls/ZQUIColors.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PaintHelpers.h"
#include "platform/ui/TrackingSession.h"

#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace tarnovel {

using platform::ui::Event;
using platform::ui::EventType;
using platform::ui::Layer;
using platform::ui::TrackingSession;

namespace {
// The duration of the layers' implicit animations.
constexpr double kSwitchSlideDuration = 0.25;
// How far the mouse moves before a press on the knob drags it.
constexpr double kSwitchDragThreshold = 3;
}  // namespace

ZQSwitch::ZQSwitch(QWidget* parent)
    : LayerView(parent), bindings_([this](const std::string& binding, const platform::ui::BoundValue& value) {
        if (binding != "on") return;
        if (auto on = value.value.as<bool>())
          setOn(*on);
        else if (auto number = value.value.as<std::int64_t>())
          setOn(*number != 0);
        else
          setOn(false);
      }) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  track_ = Layer::make();
  track_->setName("track");
  knob_ = Layer::make();
  knob_->setName("knob");
  knob_->setAnchorPoint(QPointF(0, 0));
  track_->addSublayer(knob_);
  rootLayer()->addSublayer(track_);
  updateAppearance();
  updateKnobLocation();
}

ZQSwitch::~ZQSwitch() {
  if (session_) session_->end();
}

void ZQSwitch::setTarget(platform::ui::Responder* target) {
  target_ = target != nullptr ? target->ref() : platform::ui::ResponderRef();
}

void ZQSwitch::resizeEvent(QResizeEvent* event) {
  LayerView::resizeEvent(event);
  zq_doWithActionsDisabled([this] {
    const double h = height();
    track_->setFrame(QRectF(rect()));
    track_->setCornerRadius(h / 2);
    if (!knobSized_ && h > 0) {
      knobSized_ = true;
      knob_->setBounds(QRectF(0, 0, h, h));
      knob_->setCornerRadius(h / 2);
    }
    updateKnobLocation();
  });
}

bool ZQSwitch::event(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
    updateAppearance();
  return LayerView::event(event);
}

void ZQSwitch::animated(const std::function<void()>& changes) {
  platform::ui::Transaction::run([&] {
    platform::ui::Transaction::setAnimationDuration(kSwitchSlideDuration);
    changes();
  });
}

void ZQSwitch::setOn(bool on) {
  if (on == on_) return;
  on_ = on;
  animated([&] { setRelativeKnobPosition(on ? 1.0 : 0.0); });
}

void ZQSwitch::setRelativeKnobPosition(double position) {
  if (position == relativeKnobPosition_ && !std::isnan(position)) return;
  relativeKnobPosition_ = position;
  updateAppearance();
  updateKnobLocation();
}

void ZQSwitch::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  updateAppearance();
}

void ZQSwitch::updateAppearance() {
  const double fraction = std::isnan(relativeKnobPosition_) ? 0 : relativeKnobPosition_;
  track_->setBackgroundColor(platform::ui::blendedColor(zq_white(1, 0.1), zq_UIAccentColorLight(), fraction));
  knob_->setBackgroundColor(platform::ui::blendedColor(zq_white(1, 0.6), zq_white(1, 1), fraction));
}

void ZQSwitch::updateKnobLocation() {
  const QRectF track = track_->frame();
  const double knobWidth = knob_->bounds().width();
  const double fraction = std::isnan(relativeKnobPosition_) ? 0 : relativeKnobPosition_;
  // In the track's own coordinates, which start at the track's origin.
  const double x = fraction * (track.width() - knobWidth - 0) + 0;
  knob_->setPosition(QPointF(x, knob_->position().y()));
}

void ZQSwitch::sendAction() {
  if (action_.empty()) return;
  if (auto* application = platform::ui::Application::shared())
    application->sendAction(action_, target(), this);
}

void ZQSwitch::performClick() {
  setOn(!on_);
  zq_propagateValue(bindings_, platform::PropertyValue(on_), "on");
  sendAction();
}

void ZQSwitch::settle(double knobX, double range) {
  const bool pastMiddle = knobX > range / 2;
  if (pastMiddle != on_) {
    setOn(pastMiddle);
    zq_propagateValue(bindings_, platform::PropertyValue(on_), "on");
    sendAction();
  } else {
    animated([&] { setRelativeKnobPosition(pastMiddle ? 1.0 : 0.0); });
  }
}

void ZQSwitch::mouseDown(const Event& event) {
  if (!enabled_) return;
  const QPointF point = locationOf(event);
  const QRectF track = track_->frame();
  QPainterPath trackShape;
  trackShape.addRoundedRect(track, track.height() / 2, track.height() / 2);
  if (!trackShape.contains(point)) return;
  QPainterPath knobShape;
  knobShape.addEllipse(knob_->frame().translated(track.topLeft()));
  if (!knobShape.contains(point)) {
    performClick();
    return;
  }
  // A press on the knob drags it once the mouse has moved 3 points; a
  // release before that is a click.
  struct Drag {
    bool dragging = false;
    double offset = 0;
    double knobX = 0;
  };
  auto drag = std::make_shared<Drag>();
  const platform::Point start = event.locationInWindow;
  const double startX = point.x() - track.x();
  session_ = TrackingSession::begin(
      this, event,
      platform::ui::eventMask(EventType::leftMouseUp) | platform::ui::eventMask(EventType::leftMouseDragged),
      [this, drag, start, startX](const Event& next) {
        const double range = track_->bounds().width() - knob_->bounds().width();
        if (!drag->dragging) {
          if (next.type == EventType::leftMouseUp) {
            performClick();
            return TrackingSession::stop;
          }
          if (std::abs(next.locationInWindow.x - start.x) >= kSwitchDragThreshold ||
              std::abs(next.locationInWindow.y - start.y) >= kSwitchDragThreshold) {
            drag->dragging = true;
            drag->offset = startX - knob_->position().x();
            drag->knobX = knob_->position().x();
          }
          return TrackingSession::keepTracking;
        }
        drag->knobX =
            std::clamp(locationOf(next).x() - track_->frame().x() - drag->offset, 0.0, std::max(0.0, range));
        zq_doWithActionsDisabled([&] { setRelativeKnobPosition(range > 0 ? drag->knobX / range : 0); });
        if (next.type != EventType::leftMouseUp) return TrackingSession::keepTracking;
        settle(drag->knobX, range);
        return TrackingSession::stop;
      },
      [this] { session_.reset(); });
}

}  // namespace tarnovel
