// ZQSlider: the value model (values, positions, tick marks, value text) and
// the user's ways to change it (mouse, keys, scroll wheel, stepper).

#include "app/ui/controls/ZQSlider.h"

#include "TarnovelBase/Formatter.h"
#include "app/ui/controls/ZQBindingExtensions.h"
#include "app/ui/controls/ZQSliderFunction.h"
#include "app/ui/controls/ZQSliderHooks.h"
#include "app/ui/controls/ZQSliderTickMarks.h"
#include "app/ui/controls/ZQSmallViews.h"
#include "app/ui/controls/ZQTransactionExtensions.h"
#include "app/ui/controls/ZQUIColors.h"
#include "platform/defaults/Defaults.h"
#include "platform/log/Assert.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/MainLoop.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TrackingSession.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"
#include "platform/undo/UndoManager.h"

#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QResizeEvent>

#include <algorithm>
#include <cmath>

namespace tarnovel {

using platform::ui::Event;
using platform::ui::EventPhase;
using platform::ui::EventType;
using platform::ui::KeyCharacter;
using platform::ui::ModifierFlags;
using platform::ui::TrackingSession;

namespace {

constexpr const char* kScrollingChangesSliders = "ScrollingChangesSliders";
constexpr const char* kScrollingDidEnd = "scrollingDidEnd";
constexpr const char* kContextMenuHighlight = "contextMenuHighlight";
constexpr char32_t kThinSpace = 0x2009;

std::atomic<bool> gSliderAnimationsDisabled{false};

struct SliderHooks {
  std::function<void(ZQSlider&)> trackingBegin;
  std::function<void(ZQSlider&)> trackingEnd;
  std::function<void(const Event&)> flagsChange;
};

SliderHooks& sliderHooks() {
  static SliderHooks hooks;
  return hooks;
}

// Draws the slider's focus ring over everything it holds.
class SliderFocusRing final : public QWidget {
 public:
  explicit SliderFocusRing(ZQSlider* slider, std::function<QPainterPath()> mask)
      : QWidget(slider), slider_(slider), mask_(std::move(mask)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!slider_->hasFocus()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor accent = zq_UIAccentColorLight();
    accent.setAlphaF(0.75f);
    painter.setPen(QPen(accent, 3));
    painter.setClipRect(rect());
    painter.drawPath(mask_());
  }

 private:
  ZQSlider* slider_;
  std::function<QPainterPath()> mask_;
};

// The event of a step made from a menu or in code: a key press with the modifiers held now.
Event currentStepEvent() {
  const auto& keyboard = platform::ui::uiServices().keyboard;
  return Event::make(EventType::keyDown, {keyboard ? keyboard->currentModifierFlags() : 0});
}

bool scrollingChangesSliders() {
  platform::Defaults* defaults = platform::ui::uiServices().defaults;
  if (defaults == nullptr) return true;
  // Registered by the shell with YES; YES until then.
  return !defaults->objectForKey(kScrollingChangesSliders) || defaults->boolForKey(kScrollingChangesSliders);
}

}  // namespace

const std::function<std::string(double)> ZQSliderPercentFormatterBlock = [](double value) {
  return platform::formatString("%.0f%C%%", {value * 100, static_cast<std::uint64_t>(kThinSpace)});
};

const std::function<std::string(double)> ZQSliderHertzFormatterBlock = [](double value) {
  return platform::formatString(
      "%.1f%C%@", {value, static_cast<std::uint64_t>(kThinSpace), platform::localizedString("Unit-Hz")});
};

ZQSlider::ZQSlider(QWidget* parent, ZQSliderTraits traits)
    : View(parent),
      traits_(traits),
      function_(ZQSliderFunction::make(0, 1)),
      bindings_([this](const std::string& binding, const platform::ui::BoundValue& value) {
        applyBinding(binding, value);
      }) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  nonvibrantSubview_ = new ZQMouseAgnosticView(this);
  nonvibrantSubview_->setObjectName("nonvibrantSubview");
  if (traits_.wantsVibrantTrack) {
    vibrantSubview_ = new ZQMouseAgnosticView(this);
    vibrantSubview_->setObjectName("vibrantSubview");
  }
  new SliderFocusRing(this, [this] { return focusRingMask(); });
  registerAction("increment:", [this](platform::ui::UserInterfaceItem*) { increment(); });
  registerAction("decrement:", [this](platform::ui::UserInterfaceItem*) { decrement(); });
}

ZQSlider::~ZQSlider() {
  platform::ui::DelayedPerforms::cancelAll(this);
  if (session_) session_->end();
}

// ---- values

void ZQSlider::setFunction(std::shared_ptr<const ZQSliderFunction> function) {
  if (!platform::softAssert(function != nullptr, "A slider was given no slider function; it keeps its own"))
    return;
  if (function == function_ || function->isEqual(*function_)) return;
  function_ = std::move(function);
  const double lo = function_->minValue(), hi = function_->maxValue();
  doubleValue_ = std::clamp(doubleValue_, std::min(lo, hi), std::max(lo, hi));
  doubleValue2_ = std::clamp(doubleValue2_, std::min(lo, hi), std::max(lo, hi));
  // The positions follow the (limited) values; the values stay as they are.
  changingDoubleValue_ = true;
  setUnitValue(function_->unitValueForDoubleValue(doubleValue_));
  setUnitValue2(function_->unitValueForDoubleValue(doubleValue2_));
  changingDoubleValue_ = false;
  updateKnobLocationAndVisibility();
}

void ZQSlider::setDoubleValue(double value) {
  const double range = function_->maxValue() - function_->minValue();
  if (std::abs(value - doubleValue_) < range * 1e-5) return;
  const bool quiet = areSliderAnimationsDisabled();
  if (quiet) {
    platform::ui::Transaction::begin();
    platform::ui::Transaction::setDisableActions(true);
  }
  changingDoubleValue_ = true;
  doubleValue_ = value;
  setUnitValue(function_->unitValueForDoubleValue(value));
  changingDoubleValue_ = false;
  if (quiet) platform::ui::Transaction::commit();
}

void ZQSlider::setDoubleValue2(double value) {
  const double range = function_->maxValue() - function_->minValue();
  if (std::abs(value - doubleValue2_) < range * 1e-5) return;
  const bool quiet = areSliderAnimationsDisabled();
  if (quiet) {
    platform::ui::Transaction::begin();
    platform::ui::Transaction::setDisableActions(true);
  }
  changingDoubleValue_ = true;
  doubleValue2_ = value;
  setUnitValue2(function_->unitValueForDoubleValue(value));
  changingDoubleValue_ = false;
  if (quiet) platform::ui::Transaction::commit();
}

void ZQSlider::setUnitValue(double unitValue) {
  if (std::abs(unitValue - unitValue_) < 1e-5) return;
  unitValue_ = unitValue;
  if (!changingDoubleValue_) {
    doubleValue_ = function_->doubleValueForUnitValue(unitValue);
    if (observer_) observer_("doubleValue");
  }
  if (!trackingMouse_) setEffectiveUnitValue(unitValue);
}

void ZQSlider::setUnitValue2(double unitValue) {
  if (std::abs(unitValue - unitValue2_) < 1e-5) return;
  unitValue2_ = unitValue;
  if (!changingDoubleValue_) {
    doubleValue2_ = function_->doubleValueForUnitValue(unitValue);
    if (observer_) observer_("doubleValue2");
  }
  if (!trackingMouse_) setEffectiveUnitValue2(unitValue);
}

void ZQSlider::setEffectiveUnitValue(double unitValue) {
  if (std::abs(unitValue - effectiveUnitValue_) < 1e-5) return;
  effectiveUnitValue_ = unitValue;
  updateKnobLocationAndVisibility();
  updateValue();
}

void ZQSlider::setEffectiveUnitValue2(double unitValue) {
  if (std::abs(unitValue - effectiveUnitValue2_) < 1e-5) return;
  effectiveUnitValue2_ = unitValue;
  updateKnobLocationAndVisibility();
  updateValue();
}

void ZQSlider::setNilValueForKey(std::string_view key) {
  if (key == "doubleValue") setDoubleValue(0);
  if (key == "doubleValue2") setDoubleValue2(0);
}

void ZQSlider::applyBinding(const std::string& binding, const platform::ui::BoundValue& bound) {
  if (binding == platform::ui::kDoubleValueBinding || binding == "doubleValue2") {
    const bool first = binding == platform::ui::kDoubleValueBinding;
    if (bound.marker) {
      // Several values, or none to show: the slider shows no value.
      const double none = function_->minValue() - 1;
      first ? setDoubleValue(none) : setDoubleValue2(none);
    } else if (auto value = bound.value.as<double>()) {
      first ? setDoubleValue(*value) : setDoubleValue2(*value);
    } else {
      setNilValueForKey(binding);
    }
  } else if (binding == platform::ui::kEnabledBinding) {
    setEnabled(bound.value.as<bool>().value_or(true));
  }
}

// ---- tick marks

void ZQSlider::setMajorTickMarkValues(std::vector<double> values) {
  majorTickMarkValues_ = std::move(values);
}

void ZQSlider::setMedialTickMarkValues(std::vector<double> values) {
  medialTickMarkValues_ = std::move(values);
}

void ZQSlider::setMinorTickMarkValues(std::vector<double> values) {
  minorTickMarkValues_ = std::move(values);
}

void ZQSlider::setTickMarksWithIntervals(double majorInterval, double medialInterval, double minorInterval) {
  if (majorInterval > 0 && medialInterval > 0)
    platform::softAssert(majorInterval > medialInterval, "The major tick interval", majorInterval,
                         "is not above the medial one", medialInterval);
  if (medialInterval > 0 && minorInterval > 0)
    platform::softAssert(medialInterval > minorInterval, "The medial tick interval", medialInterval,
                         "is not above the minor one", minorInterval);
  if (majorInterval > 0 && minorInterval > 0)
    platform::softAssert(majorInterval > minorInterval, "The major tick interval", majorInterval,
                         "is not above the minor one", minorInterval);
  ZQSliderTickMarkValues(*this, {}, function_->minValue(), function_->maxValue(), majorInterval,
                         medialInterval, minorInterval);
}

void ZQSlider::setShowsTickMarksOnlyWhileMouseInside(bool value) {
  if (value == showsTickMarksOnlyWhileMouseInside_) return;
  showsTickMarksOnlyWhileMouseInside_ = value;
  updateLayer();
  updateTrackingAreas();
}

// ---- look

void ZQSlider::setBezelStyle(std::uint8_t style) {
  if (style == bezelStyle_) return;
  bezelStyle_ = style;
  updateLayer();
}

void ZQSlider::setInsetLevel(std::int64_t level) {
  insetLevel_ = level;
}

void ZQSlider::setLabel(std::string label) {
  label_ = std::move(label);
}

void ZQSlider::setRefusesFirstResponder(bool value) {
  refusesFirstResponder_ = value;
  setFocusPolicy(acceptsFirstResponder() ? Qt::TabFocus : Qt::NoFocus);
}

void ZQSlider::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  setFocusPolicy(acceptsFirstResponder() ? Qt::TabFocus : Qt::NoFocus);
  updateTrackingAreas();
  updateKnobLocationAndVisibility();
  updateLayer();
}

void ZQSlider::setShowsContextMenuHighlight(bool value) {
  showsContextMenuHighlight_ = value;
}

void ZQSlider::setMouseInside(bool inside) {
  if (inside == mouseInside_) return;
  mouseInside_ = inside;
  if (showsTickMarksOnlyWhileMouseInside_) updateLayer();
}

// ---- value text

void ZQSlider::setValueFormatter(std::shared_ptr<const Formatter> formatter) {
  if (formatter == valueFormatter_) return;
  valueFormatter_ = std::move(formatter);
  valueFormatterBlock_ = nullptr;
  valueFormatString_.reset();
  updateValue();
}

void ZQSlider::setValueFormatterBlock(std::function<std::string(double)> block) {
  valueFormatterBlock_ = std::move(block);
  valueFormatter_.reset();
  valueFormatString_.reset();
  updateValue();
}

void ZQSlider::setValueFormatString(std::optional<std::string> format) {
  if (format == valueFormatString_) return;
  valueFormatString_ = std::move(format);
  valueFormatter_.reset();
  valueFormatterBlock_ = nullptr;
  updateValue();
}

std::string ZQSlider::formattedStringFromValue(double value) const {
  if (valueFormatter_)
    return valueFormatter_->stringForObjectValue(platform::PropertyValue(value)).value_or("");
  if (valueFormatterBlock_) return valueFormatterBlock_(value);
  if (valueFormatString_) return platform::formatString(*valueFormatString_, {value});
  return platform::formatString("%.0f", {value});
}

std::string ZQSlider::formattedValueString() const {
  if (isDoubleEnded_ && doubleValue_ < doubleValue2_)
    return platform::formatString(
        "%@\u2013%@", {formattedStringFromValue(doubleValue_), formattedStringFromValue(doubleValue2_)});
  return formattedStringFromValue(doubleValue_);
}

// ---- action and hooks

void ZQSlider::setTarget(platform::ui::Responder* target) {
  target_ = target != nullptr ? target->ref() : platform::ui::ResponderRef();
}

bool ZQSlider::areSliderAnimationsDisabled() {
  return gSliderAnimationsDisabled.load();
}

void ZQSlider::setSliderAnimationsDisabled(bool disabled) {
  gSliderAnimationsDisabled = disabled;
}

void ZQSlider::setGlobalTrackingBeginHook(std::function<void(ZQSlider&)> hook) {
  sliderHooks().trackingBegin = std::move(hook);
}

void ZQSlider::setGlobalTrackingEndHook(std::function<void(ZQSlider&)> hook) {
  sliderHooks().trackingEnd = std::move(hook);
}

void ZQSlider::setGlobalFlagsChangeHook(std::function<void(const Event&)> hook) {
  sliderHooks().flagsChange = std::move(hook);
}

void ZQSliderForwardFlagsChange(const Event& event) {
  if (sliderHooks().flagsChange) sliderHooks().flagsChange(event);
}

void ZQSlider::sendAction() {
  if (action_.empty()) return;
  if (auto* application = platform::ui::Application::shared())
    application->sendAction(action_, target(), this);
}

void ZQSlider::propagate(const char* binding, double value) {
  zq_propagateValue(bindings_, platform::PropertyValue(value), binding);
}

// ---- user changes

void ZQSlider::setUnitValueDuringUserInteraction(double unitValue) {
  zq_doWithActionsDisabled([&] {
    setUnitValue(unitValue);
    setEffectiveUnitValue(unitValue);
    propagate(platform::ui::kDoubleValueBinding, doubleValue_);
  });
  sendAction();
}

void ZQSlider::setUnitValue2DuringUserInteraction(double unitValue) {
  zq_doWithActionsDisabled([&] {
    setUnitValue2(unitValue);
    setEffectiveUnitValue2(unitValue);
    propagate("doubleValue2", doubleValue2_);
  });
  sendAction();
}

double ZQSlider::incrementValue(double value, const Event& event) const {
  const double stride =
      ZQStrideForGranularity(ZQIncrementGranularityForModifierFlags(event.modifierFlags.bits), strideConfig_);
  const double lo = function_->minValue(), hi = function_->maxValue();
  if (!(lo < hi)) return value;
  if (stride > 0 && !(event.type == EventType::scrollWheel && event.hasPreciseScrollingDeltas))
    return ZQSliderValueSteppedUp(true, false, value, stride, lo, hi);
  return ZQSliderValueIncrementedByEvent(event, false, value, lo, hi);
}

double ZQSlider::decrementValue(double value, const Event& event) const {
  const double stride =
      ZQStrideForGranularity(ZQIncrementGranularityForModifierFlags(event.modifierFlags.bits), strideConfig_);
  const double lo = function_->minValue(), hi = function_->maxValue();
  if (!(lo < hi)) return value;
  if (stride > 0 && !(event.type == EventType::scrollWheel && event.hasPreciseScrollingDeltas))
    return ZQSliderValueSteppedDown(true, false, value, stride, lo, hi);
  return ZQSliderValueDecrementedByEvent(event, false, value, lo, hi);
}

void ZQSlider::increment() {
  stepWithEvent(true, currentStepEvent());
}

void ZQSlider::decrement() {
  stepWithEvent(false, currentStepEvent());
}

void ZQSlider::stepWithEvent(bool up, const Event& event) {
  if (!enabled_ || isDoubleEnded_) {
    if (event.type != EventType::scrollWheel) platform::ui::uiServices().beep();
    return;
  }
  double base = doubleValue_;
  if (!(base >= function_->minValue() && base <= function_->maxValue()) && delegate_ != nullptr)
    base = delegate_->baseValueForSlider(*this).value_or(base);
  setDoubleValue(up ? incrementValue(base, event) : decrementValue(base, event));
  propagate(platform::ui::kDoubleValueBinding, doubleValue_);
  sendAction();
}

bool ZQSlider::stepBy(bool up, ZQIncrementGranularity granularity) {
  if (!enabled_ || isDoubleEnded_) {
    platform::ui::uiServices().beep();
    return false;
  }
  const double lo = function_->minValue(), hi = function_->maxValue();
  double value = doubleValue_;
  if (strideConfig_.normal > 0) {
    const double stride = ZQStrideForGranularity(granularity, strideConfig_);
    if (stride > 0)
      value = up ? ZQSliderValueSteppedUp(false, false, value, stride, lo, hi)
                 : ZQSliderValueSteppedDown(false, false, value, stride, lo, hi);
  } else if (valueFormatter_) {
    value = up ? std::min(ZQIncrementedValueForFormatter(valueFormatter_.get(), granularity, value), hi)
               : std::max(ZQDecrementedValueForFormatter(valueFormatter_.get(), granularity, value), lo);
  }
  if (value == doubleValue_) return false;
  setDoubleValue(value);
  propagate(platform::ui::kDoubleValueBinding, doubleValue_);
  sendAction();
  return true;
}

bool ZQSlider::stepperIncrementWithGranularity(ZQStepper&, ZQIncrementGranularity granularity) {
  return stepBy(true, granularity);
}

bool ZQSlider::stepperDecrementWithGranularity(ZQStepper&, ZQIncrementGranularity granularity) {
  return stepBy(false, granularity);
}

// ---- the mouse

int ZQSlider::endpointToTrackForMouseDownAtPoint(QPointF) const {
  return 0;
}

void ZQSlider::beginMouseTracking(QPointF) {}

double ZQSlider::updateMouseTracking(int, QPointF point, std::uint64_t, bool*) {
  return point.x();
}

void ZQSlider::endMouseTracking() {}

void ZQSlider::mouseDown(const Event& event) {
  if (!enabled_ || !(function_->minValue() < function_->maxValue())) return;
  struct Drag {
    QPointF point;
  };
  auto drag = std::make_shared<Drag>();
  drag->point = locationOf(event);
  beginMouseTracking(drag->point);
  const int endpoint = endpointToTrackForMouseDownAtPoint(drag->point);
  if (delegate_ != nullptr) delegate_->sliderTrackingDidBegin(*this);
  if (sliderHooks().trackingBegin) sliderHooks().trackingBegin(*this);
  // A drag is one undo step, as one turn of the event loop would make it:
  // the session hands each event over in a turn of its own.
  dragUndo_ = undoManager();
  if (dragUndo_ != nullptr) dragUndo_->beginUndoGrouping();

  auto handle = [this, endpoint, drag](const Event& current) {
    bool snapped = false;
    const double unit = updateMouseTracking(endpoint, drag->point, current.modifierFlags.bits, &snapped);
    const double before = endpoint == 0 ? unitValue_ : unitValue2_;
    if (snapped && std::abs(unit - before) > 1e-6) {
      if (const auto& haptics = platform::ui::uiServices().haptics)
        haptics->perform(platform::ui::HapticFeedback::Pattern::alignment);
    }
    endpoint == 0 ? setUnitValueDuringUserInteraction(unit) : setUnitValue2DuringUserInteraction(unit);
    if (delegate_ != nullptr) delegate_->sliderTrackingDidUpdate(*this);
  };
  handle(event);
  session_ = TrackingSession::begin(
      this, event,
      platform::ui::eventMask(EventType::leftMouseUp) | platform::ui::eventMask(EventType::leftMouseDragged) |
          platform::ui::eventMask(EventType::flagsChanged),
      [this, drag, handle](const Event& next) {
        // A modifier change re-evaluates the same point.
        if (next.type != EventType::flagsChanged) drag->point = locationOf(next);
        handle(next);
        if (next.type == EventType::leftMouseUp) return TrackingSession::stop;
        if (next.type == EventType::flagsChanged && sliderHooks().flagsChange)
          sliderHooks().flagsChange(next);
        return TrackingSession::keepTracking;
      },
      [this] {
        session_.reset();
        endMouseTracking();
        if (sliderHooks().trackingEnd) sliderHooks().trackingEnd(*this);
        if (delegate_ != nullptr) delegate_->sliderTrackingDidEnd(*this);
        setEffectiveUnitValue(unitValue_);
        setEffectiveUnitValue2(unitValue2_);
        if (dragUndo_ != nullptr) dragUndo_->endUndoGrouping();
        dragUndo_ = nullptr;
      });
}

// ---- keys

void ZQSlider::keyDown(const Event& event) {
  switch (event.firstCharacterIgnoringModifiers()) {
    case KeyCharacter::downArrow:
    case KeyCharacter::leftArrow:
      stepWithEvent(false, event);
      return;
    case KeyCharacter::upArrow:
    case KeyCharacter::rightArrow:
      stepWithEvent(true, event);
      return;
    default:
      View::keyDown(event);
  }
}

// ---- scroll wheel and trackpad

void ZQSlider::scrollWheel(const Event& event) {
  if (enabled_ && scrollingChangesSliders())
    handleScrollWheelEventIgnoringUserDefaults(event);
  else
    View::scrollWheel(event);
}

bool ZQSlider::ignoresScrollWheelEventsForAxis(int) const {
  return false;
}

void ZQSlider::handleScrollWheelEventIgnoringUserDefaults(const Event& event) {
  if (!enabled_ || isDoubleEnded_ || allowsTickMarkValuesOnly()) return;
  const double dx = event.scrollingDeltaX;
  if (event.phase == EventPhase::began ||
      (event.phase == EventPhase::none && event.momentumPhase == EventPhase::none))
    scrollAxis_ = std::abs(dx) > std::abs(event.scrollingDeltaY) ? 1 : 2;
  if (scrollAxis_ != 0 && ignoresScrollWheelEventsForAxis(scrollAxis_)) {
    View::scrollWheel(event);
    return;
  }
  // Qt marks every event of the momentum with one phase: the first one
  // begins the momentum, the end of the sequence ends it.
  const bool momentum = event.momentumPhase != EventPhase::none;
  if (event.phase == EventPhase::began) {
    inMomentum_ = false;
    platform::ui::DelayedPerforms::cancel(this, kScrollingDidEnd);
    scrollingDidBegin();
  } else if (event.phase == EventPhase::ended || event.momentumPhase == EventPhase::ended) {
    if (inMomentum_ || event.momentumPhase == EventPhase::ended) {
      inMomentum_ = false;
      platform::ui::DelayedPerforms::cancel(this, kScrollingDidEnd);
      scrollingDidEnd();
    } else {
      platform::ui::DelayedPerforms::cancel(this, kScrollingDidEnd);
      platform::ui::DelayedPerforms::perform(this, kScrollingDidEnd, 0.1, [this] { scrollingDidEnd(); });
    }
  } else if (momentum && !inMomentum_) {
    inMomentum_ = true;
    platform::ui::DelayedPerforms::cancel(this, kScrollingDidEnd);
  }
  double dy = event.scrollingDeltaY;
  if (event.isDirectionInvertedFromDevice) dy = -dy;
  if (invertsScrollDirection()) dy = -dy;
  platform::UndoManager* undo = undoManager();
  const bool silenced = withinUndoCoalescing_ && undoActionRecorded_ && undo != nullptr;
  if (silenced) undo->disableUndoRegistration();
  // An event that moves nothing (the end of a gesture) steps nothing.
  if (dy != 0 || dx != 0) {
    zq_doWithActionsDisabled([&] {
      if (dy != 0)
        stepWithEvent(dy > 0, event);
      else
        stepWithEvent(dx > 0, event);
    });
  }
  if (silenced) undo->enableUndoRegistration();
}

void ZQSlider::scrollingDidBegin() {
  beginUndoCoalescing();
  if (delegate_ != nullptr) delegate_->sliderTrackingDidBegin(*this);
}

void ZQSlider::scrollingDidEnd() {
  endUndoCoalescing();
  if (delegate_ != nullptr) delegate_->sliderTrackingDidEnd(*this);
}

platform::UndoManager* ZQSlider::undoManager() const {
  auto* ours = dynamic_cast<platform::ui::Window*>(window());
  return ours != nullptr ? ours->undoManager() : nullptr;
}

void ZQSlider::beginUndoCoalescing() {
  if (!shouldDoUndoCoalescing_) return;
  withinUndoCoalescing_ = true;
  undoActionRecorded_ = false;
  if (platform::UndoManager* undo = undoManager()) {
    undoObserver_.remove();
    undoObserver_ = undo->notificationCenter().addObserver(
        platform::kUndoManagerCheckpointNotification, undo,
        [this](const platform::Notification&) { undoActionRecorded_ = true; });
  }
}

void ZQSlider::endUndoCoalescing() {
  withinUndoCoalescing_ = false;
  undoActionRecorded_ = false;
  if (undoObserver_.isRegistered()) {
    undoObserver_.remove();
    // Asking makes the manager tell its other observers of a checkpoint.
    if (platform::UndoManager* undo = undoManager()) (void)undo->canRedo();
  }
}

// ---- shortcuts

std::vector<ZQShortcut> ZQSlider::shortcuts() const {
  return {{"", ModifierFlags::shift, platform::localizedString("ShortcutsView-GenericCoarseStepsLabel")},
          {"", ModifierFlags::command, platform::localizedString("ShortcutsView-GenericDontSnapLabel")}};
}

// ---- responder, pointer, context menu

bool ZQSlider::acceptsFirstResponder() const {
  // Controls take the focus by Tab (the framework's full keyboard access).
  return !refusesFirstResponder_ && enabled_;
}

void ZQSlider::updateTrackingAreas() {
  if (showsTickMarksOnlyWhileMouseInside_ && enabled_ && !zqIsDuringLiveReszing()) {
    if (trackingArea_ == 0)
      trackingArea_ = addTrackingArea(QRectF(), TrackingArea::enteredAndExited | TrackingArea::inVisibleRect);
    setMouseInside(isVisible() && rect().contains(mapFromGlobal(QCursor::pos())) && underMouse());
  } else {
    if (trackingArea_ != 0) removeTrackingArea(trackingArea_);
    trackingArea_ = 0;
    setMouseInside(false);
  }
}

void ZQSlider::mouseEntered(const Event&) {
  setMouseInside(true);
}

void ZQSlider::mouseExited(const Event&) {
  setMouseInside(false);
}

void ZQSlider::zqLiveResizingDidBegin() {
  updateTrackingAreas();
  View::zqLiveResizingDidBegin();
}

void ZQSlider::zqLiveResizingDidEnd() {
  updateTrackingAreas();
  View::zqLiveResizingDidEnd();
}

std::shared_ptr<platform::ui::Menu> ZQSlider::menuForEvent(const Event& event) {
  if (!enabled_) return nullptr;
  std::shared_ptr<platform::ui::Menu> shown = menu_ ? menu_ : View::menuForEvent(event);
  if (!shown) return nullptr;
  setShowsContextMenuHighlight(true);
  // A default-mode perform waits while the menu is open: it runs once it closed.
  platform::ui::DelayedPerforms::cancel(this, kContextMenuHighlight);
  platform::ui::DelayedPerforms::perform(this, kContextMenuHighlight, 0,
                                         [this] { setShowsContextMenuHighlight(false); });
  return shown;
}

bool ZQSlider::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ParentAboutToChange:
    case QEvent::Hide:
      setMouseInside(false);
      break;
    case QEvent::ParentChange:
    case QEvent::Show:
      observeWindow();
      break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      for (QObject* child : children())
        if (auto* ring = dynamic_cast<SliderFocusRing*>(child)) ring->update();
      break;
    default:
      break;
  }
  return View::event(event);
}

void ZQSlider::observeWindow() {
  QWidget* window = this->window();
  if (window == observedWindow_.data()) return;
  windowObservers_.clear();
  observedWindow_ = window;
  auto* ours = dynamic_cast<platform::ui::Window*>(window);
  platform::NotificationCenter* center = platform::ui::uiServices().notifications;
  if (ours == nullptr || center == nullptr) return;
  windowObservers_.push_back(
      center->addObserver(platform::ui::kWindowDidBecomeKeyNotification, ours,
                          [this](const platform::Notification&) { updateTrackingAreas(); }));
  windowObservers_.push_back(
      center->addObserver(platform::ui::kWindowDidResignKeyNotification, ours,
                          [this](const platform::Notification&) { setMouseInside(false); }));
}

void ZQSlider::resizeEvent(QResizeEvent* event) {
  View::resizeEvent(event);
  for (QObject* child : children())
    if (auto* widget = qobject_cast<QWidget*>(child); widget != nullptr && !widget->isWindow())
      widget->setGeometry(rect());
  zq_doWithActionsDisabled([this] {
    updateLayer();
    if (!traits_.wantsConstraintsForKnobAndFill) updateKnobLocationAndVisibility();
  });
}

void ZQSlider::paintEvent(QPaintEvent*) {}

QPainterPath ZQSlider::focusRingMask() const {
  QPainterPath path;
  path.addRect(QRectF(rect()));
  return path;
}

}  // namespace tarnovel
