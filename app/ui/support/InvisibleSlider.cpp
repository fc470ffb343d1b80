#include "app/ui/support/InvisibleSlider.h"

#include "TarnovelBase/Formatter.h"
#include "app/ui/controls/ZQSliderFunction.h"
#include "app/ui/controls/ZQSliderHooks.h"
#include "app/ui/controls/ZQUIUtilities.h"
#include "app/ui/support/ZQCursors.h"
#include "app/ui/support/ZQHelpTagController.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/strings/StringFormat.h"
#include "platform/ui/Application.h"
#include "platform/ui/MainLoop.h"
#include "platform/ui/TrackingSession.h"
#include "platform/ui/UiServices.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarnovel {

using platform::ui::Event;
using platform::ui::EventType;
using platform::ui::ModifierFlags;
using platform::ui::TrackingSession;

namespace {

constexpr double kRangeInPoints = 300;
constexpr double kNeutralSnapDistance = 6;
constexpr double kDragThreshold = 3;
constexpr double kClickDuration = 0.5;
constexpr double kFlashDuration = 0.75;
constexpr char kHideTagPerform[] = "hideTrackingTag";

double nowSeconds() {
  return static_cast<double>(platform::ui::uiServices().mainScheduler().now()) /
         static_cast<double>(platform::kNanosPerSecond);
}

// The tag is a help tag floating over the view's window: it pops in from
// its arrow and fades out.
class HelpTagPresenter final : public InvisibleSliderTagPresenter {
 public:
  HelpTagPresenter() : tag_(std::make_unique<ZQHelpTagController>()) {
    tag_->setUsesOwnWindow(true);
    tag_->setOrderInAnimationType(ZQHelpTagAnimationType::pop);
    tag_->setOrderOutAnimationType(ZQHelpTagAnimationType::fade);
    // Digits of equal width, so that the tag keeps still while the value runs.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSizeF(12);
    tag_->setFont(digits);
  }
  ~HelpTagPresenter() override {
    // The spare helpers go with the process, after the application object:
    // the tag's widget must not be deleted then.
    if (QCoreApplication::instance() == nullptr) (void)tag_.release();
  }

  void showTag(QWidget* view, QRectF rect, InvisibleSliderEdge edge) override {
    if (view == nullptr || view->window() == nullptr) return;
    tag_->showTagRelativeToRect(rect, view, static_cast<int>(edge), nullptr);
  }
  void setText(const std::string& text) override { tag_->setStringValue(text); }
  void hideTag() override { tag_->hideTag(); }

 private:
  std::unique_ptr<ZQHelpTagController> tag_;
};

std::function<std::unique_ptr<InvisibleSliderTagPresenter>()>& presenterFactory() {
  static std::function<std::unique_ptr<InvisibleSliderTagPresenter>()> factory;
  return factory;
}

}  // namespace

// Shows one slider's tag at a time.
struct InvisibleSlider::TagHelper {
  std::unique_ptr<InvisibleSliderTagPresenter> presenter;
  InvisibleSlider* currentSlider = nullptr;

  void show(InvisibleSlider& slider, QRectF rect) {
    if (currentSlider == &slider) return;
    if (!presenter)
      presenter = presenterFactory() ? presenterFactory()() : std::make_unique<HelpTagPresenter>();
    presenter->showTag(slider.view(), rect, slider.tagPreferredEdge());
    currentSlider = &slider;
    presenter->setText(slider.tagText());
  }
  void refresh() {
    if (currentSlider != nullptr) presenter->setText(currentSlider->tagText());
  }
  void hide() {
    if (presenter) presenter->hideTag();
    currentSlider = nullptr;
  }
};

namespace {

// One pool for the application; it never frees its helpers.
std::vector<std::unique_ptr<InvisibleSlider::TagHelper>>& spareHelpers() {
  static std::vector<std::unique_ptr<InvisibleSlider::TagHelper>> spares;
  return spares;
}

}  // namespace

struct InvisibleSlider::Tracking {
  double downTime = 0;
  platform::Point downLocation;
  double baseValue = 0;
  QRectF hotRect;
  bool shift = false;
  bool command = false;
  bool dragging = false;
  double lastY = 0;  // of the last mouse event: modifier changes carry no location
};

InvisibleSlider::InvisibleSlider() : function_(ZQSliderFunction::make(0, 1)) {}

InvisibleSlider::~InvisibleSlider() {
  if (session_) {
    auto session = std::move(session_);
    session->end();
  }
  platform::ui::DelayedPerforms::cancelAll(this);
  if (tagHelper_) {
    tagHelper_->hide();
    spareHelpers().push_back(std::move(tagHelper_));
  }
}

void InvisibleSlider::setTarget(platform::ui::Responder* target) {
  target_ = target != nullptr ? target->ref() : platform::ui::ResponderRef();
}

void InvisibleSlider::setFunction(std::shared_ptr<const ZQSliderFunction> function) {
  if (function) function_ = std::move(function);
}

void InvisibleSlider::setValueFormatter(std::shared_ptr<const Formatter> formatter) {
  if (formatter == valueFormatter_) return;
  valueFormatter_ = std::move(formatter);
  valueFormatterBlock_ = nullptr;
  valueFormatString_.reset();
}

void InvisibleSlider::setValueFormatterBlock(FormatterBlock block) {
  // Blocks cannot be compared; none over none is the one "same again" case.
  if (!block && !valueFormatterBlock_) return;
  valueFormatterBlock_ = std::move(block);
  valueFormatter_.reset();
  valueFormatString_.reset();
}

void InvisibleSlider::setValueFormatString(std::optional<std::string> format) {
  if (format == valueFormatString_) return;
  valueFormatString_ = std::move(format);
  valueFormatter_.reset();
  valueFormatterBlock_ = nullptr;
}

std::string InvisibleSlider::tagText() const {
  if (function_->unitValueForDoubleValue(doubleValue_) < 0) return {};
  if (valueFormatter_)
    return valueFormatter_->stringForObjectValue(platform::PropertyValue(doubleValue_)).value_or("");
  if (valueFormatterBlock_) return valueFormatterBlock_(doubleValue_).value_or("");
  if (valueFormatString_) return platform::formatString(*valueFormatString_, {doubleValue_});
  return {};
}

// ---- tracking

void InvisibleSlider::trackMouse(const Event& mouseDown, QWidget* view, QRectF hotRect) {
  if (view == nullptr || view->window() == nullptr || mouseDown.type != EventType::leftMouseDown) return;
  if (session_) session_->end();
  if (hotRect.isNull()) hotRect = QRectF(view->rect());
  view_ = view;
  if (!(function_->minValue() < function_->maxValue())) {
    trackClickOnly(mouseDown, hotRect);
    return;
  }
  tracking_ = std::make_unique<Tracking>();
  tracking_->downTime = nowSeconds();
  tracking_->downLocation = mouseDown.locationInWindow;
  tracking_->lastY = mouseDown.locationInWindow.y;
  tracking_->baseValue = doubleValue_;
  tracking_->hotRect = hotRect;
  tracking_->shift = mouseDown.modifierFlags.has(ModifierFlags::shift);
  tracking_->command = mouseDown.modifierFlags.has(ModifierFlags::command);
  mouseDownEvent_ = mouseDown;
  if (delegate_ != nullptr) delegate_->invisibleSliderTrackingDidBegin(*this);
  if (!tracking_) return;  // the delegate ended it

  session_ = TrackingSession::begin(
      view, mouseDown,
      platform::ui::eventMask(EventType::leftMouseUp) | platform::ui::eventMask(EventType::leftMouseDragged) |
          platform::ui::eventMask(EventType::flagsChanged) | platform::ui::eventMask(EventType::periodic),
      [this](const Event& event) {
        return handleTrackedEvent(event) ? TrackingSession::stop : TrackingSession::keepTracking;
      },
      [this] { endTracking(); });
  if (showsTagImmediately_)
    showTag(hotRect);
  else if (showsTagDuringTracking_)
    session_->startPeriodicEvents(0.5, 1);
}

bool InvisibleSlider::handleTrackedEvent(const Event& event) {
  if (!tracking_ || view_ == nullptr) return true;
  Tracking& t = *tracking_;
  if (event.type != EventType::flagsChanged && event.type != EventType::periodic)
    t.lastY = event.locationInWindow.y;
  // Window locations grow downwards; an upward drag is a positive displacement.
  const double displacement = t.downLocation.y - t.lastY;
  const QPointF inView =
      view_->mapFrom(view_->window(), QPointF(event.locationInWindow.x, event.locationInWindow.y));
  const bool inHotRect = t.hotRect.contains(inView);
  switch (event.type) {
    case EventType::leftMouseDragged:
      if (!t.dragging && std::abs(displacement) > kDragThreshold) {
        showTag(t.hotRect);
        platform::ui::CursorStack::push(ZQCursors::whiteElevatorArrowsCursor());
        t.dragging = true;
      }
      if (t.dragging) updateValue(event, displacement);
      return false;
    case EventType::leftMouseUp:
      if (!t.dragging && inHotRect && nowSeconds() - t.downTime < kClickDuration && delegate_ != nullptr)
        delegate_->invisibleSliderHandleClick(*this);
      if (tracking_ && tracking_->dragging) updateValue(event, displacement);
      return true;
    case EventType::flagsChanged: {
      const bool shift = event.modifierFlags.has(ModifierFlags::shift);
      const bool command = event.modifierFlags.has(ModifierFlags::command);
      const bool changed = shift != t.shift || command != t.command;
      if (changed) {
        t.shift = shift;
        t.command = command;
      }
      // The session keeps flag changes from the ordinary path, so whoever
      // highlights shortcuts hears them here.
      ZQSliderForwardFlagsChange(event);
      if (changed && tracking_ && tracking_->dragging) updateValue(event, displacement);
      return false;
    }
    case EventType::periodic:
      showTag(t.hotRect);
      if (session_) session_->stopPeriodicEvents();
      return false;
    default:
      return false;
  }
}

void InvisibleSlider::endTracking() {
  const bool dragged = tracking_ && tracking_->dragging;
  if (dragged) platform::ui::CursorStack::pop();
  if (session_) session_->stopPeriodicEvents();
  session_.reset();
  tracking_.reset();
  mouseDownEvent_.reset();
  if (delegate_ != nullptr) delegate_->invisibleSliderTrackingDidEnd(*this);
  view_ = nullptr;
  hideTag();
}

void InvisibleSlider::trackClickOnly(const Event& mouseDown, QRectF hotRect) {
  mouseDownEvent_ = mouseDown;
  QPointer<QWidget> view = view_;
  session_ = TrackingSession::begin(
      view_, mouseDown, platform::ui::eventMask(EventType::leftMouseUp),
      [this, hotRect, view](const Event& event) {
        if (view != nullptr && delegate_ != nullptr) {
          const QPointF at =
              view->mapFrom(view->window(), QPointF(event.locationInWindow.x, event.locationInWindow.y));
          if (hotRect.contains(at)) delegate_->invisibleSliderHandleClick(*this);
        }
        return TrackingSession::stop;
      },
      [this] {
        session_.reset();
        view_ = nullptr;
        mouseDownEvent_.reset();
      });
}

void InvisibleSlider::trackMouseInView(QWidget* view) {
  if (view == nullptr) return;
  auto* app = platform::ui::Application::shared();
  const Event* current = app != nullptr ? app->currentEvent() : nullptr;
  if (view->window() != nullptr && current != nullptr && current->type == EventType::leftMouseDown &&
      current->window != nullptr) {
    trackMouse(*current, view);
    return;
  }
  view_ = view;
  if (delegate_ != nullptr) delegate_->invisibleSliderHandleClick(*this);
  view_ = nullptr;
}

void InvisibleSlider::updateValue(const Event& event, double displacement) {
  const ZQSliderFunction& f = *function_;
  const double u0 = f.unitValueForDoubleValue(tracking_->baseValue);
  const double lower = -kRangeInPoints * u0;
  const double upper = kRangeInPoints * (1 - u0);
  bool snapped = false;
  const bool neutralAtEnd = neutralValue_ == f.minValue() || neutralValue_ == f.maxValue();
  if (!neutralAtEnd && !event.modifierFlags.has(ModifierFlags::command)) {
    const double neutralOffset = (upper - lower) * f.unitValueForDoubleValue(neutralValue_) + lower;
    if (std::abs(displacement - neutralOffset) <= kNeutralSnapDistance) {
      displacement = neutralOffset;
      snapped = true;
    }
  }
  const double unit = (std::clamp(displacement, lower, upper) - lower) / (upper - lower);
  if (std::abs(unit - f.unitValueForDoubleValue(doubleValue_)) > 0.000001) {
    auto& haptics = platform::ui::uiServices().haptics;
    if (haptics) {
      if (snapped)
        haptics->perform(platform::ui::HapticFeedback::Pattern::alignment);
      else if (unit == 0 || unit == 1)
        haptics->perform(platform::ui::HapticFeedback::Pattern::generic);
    }
  }
  double value = f.doubleValueForUnitValue(unit);
  if (event.modifierFlags.has(ModifierFlags::shift) && shiftModifierStride_ > 0)
    value = std::round(value / shiftModifierStride_) * shiftModifierStride_;  // halves away from zero
  doubleValue_ = value;
  sendAction();
  if (delegate_ != nullptr) delegate_->invisibleSliderTrackingDidUpdate(*this);
  refreshTag();
}

void InvisibleSlider::sendAction() {
  if (action_.empty()) return;
  if (auto* app = platform::ui::Application::shared()) app->sendAction(action_, target_.get(), this);
}

// ---- stepping

void InvisibleSlider::increment(platform::ui::UserInterfaceItem*) {
  step(true);
}

void InvisibleSlider::decrement(platform::ui::UserInterfaceItem*) {
  step(false);
}

void InvisibleSlider::step(bool up) {
  auto* app = platform::ui::Application::shared();
  const Event* current = app != nullptr ? app->currentEvent() : nullptr;
  const bool scrolling = current != nullptr && current->type == EventType::scrollWheel;
  const double minimum = function_->minValue();
  const double maximum = function_->maxValue();
  if (!(minimum < maximum)) {
    if (!scrolling) platform::ui::uiServices().beep();
    return;
  }
  if (increment_ > 0 && !scrolling) {
    doubleValue_ = up ? ZQSliderValueSteppedUp(true, false, doubleValue_, increment_, minimum, maximum)
                      : ZQSliderValueSteppedDown(true, false, doubleValue_, increment_, minimum, maximum);
  } else {
    const Event event = current != nullptr ? *current : Event();
    doubleValue_ = up ? ZQSliderValueIncrementedByEvent(event, false, doubleValue_, minimum, maximum)
                      : ZQSliderValueDecrementedByEvent(event, false, doubleValue_, minimum, maximum);
  }
  sendAction();
}

// ---- the tag

void InvisibleSlider::showTag(QRectF rect) {
  if (!showsTagDuringTracking_ || tagHelper_) return;
  auto& spares = spareHelpers();
  if (!spares.empty()) {
    tagHelper_ = std::move(spares.back());
    spares.pop_back();
  } else {
    tagHelper_ = std::make_unique<TagHelper>();
  }
  tagRect_ = rect;
  tagHelper_->show(*this, rect);
}

void InvisibleSlider::refreshTag() {
  if (tagHelper_) tagHelper_->refresh();
}

void InvisibleSlider::hideTag() {
  platform::ui::DelayedPerforms::cancel(this, kHideTagPerform);
  hideTime_.reset();
  if (!tagHelper_) return;
  tagHelper_->hide();
  spareHelpers().push_back(std::move(tagHelper_));
}

void InvisibleSlider::flashTag(QWidget* view, QRectF hotRect) {
  if (view == nullptr) return;
  QRectF visible = view->visibleRegion().boundingRect();
  if (!hotRect.isNull()) visible = visible.intersected(hotRect);
  if (visible.isEmpty()) return;
  QPointer<QWidget> previous = view_;
  view_ = view;
  showTagForDuration(kFlashDuration, hotRect);
  view_ = previous;
}

void InvisibleSlider::showTagForDuration(double seconds, QRectF rect) {
  if (tagHelper_)
    refreshTag();
  else
    showTag(rect);
  const double now = nowSeconds();
  const double hideAt = now + seconds;
  // A pending hide moves only when the new time is clearly later, so that a
  // burst of flashes does not reschedule on every one.
  if (hideTime_ && hideAt - *hideTime_ < seconds * 0.1) return;
  hideTime_ = hideAt;
  platform::ui::DelayedPerforms::cancel(this, kHideTagPerform);
  platform::ui::DelayedPerforms::perform(this, kHideTagPerform, hideAt - now, [this] {
    hideTime_.reset();
    hideTag();
  });
}

std::optional<double> InvisibleSlider::tagHideTime() const {
  return hideTime_;
}

void InvisibleSlider::setTagPresenterFactory(
    std::function<std::unique_ptr<InvisibleSliderTagPresenter>()> factory) {
  presenterFactory() = std::move(factory);
}

std::size_t InvisibleSlider::spareTagHelperCount() {
  return spareHelpers().size();
}

}  // namespace tarnovel
