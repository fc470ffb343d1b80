#pragma once

// The base of every slider of the application: one value (or two, for a
// range) in the units of its slider function, mapped to positions along the
// track; tick marks it shows and snaps to; its value as text; and the
// handling of the mouse, arrow keys, scroll wheel and trackpad (one undo step
// per gesture), a companion stepper and the context menu. A user change goes
// first to the "doubleValue" ("doubleValue2") binding, then out as the
// action, and to the delegate and the class-wide hooks.
//
//   auto* dimmer = new ZQLinearSlider(QRect(0, 0, 200, 22));
//   dimmer->setFunction(ZQSliderFunction::make(0, 1));
//   dimmer->setTickMarksWithIntervals(0.25, 0.05, 0);
//   dimmer->setValueFormatterBlock(ZQSliderPercentFormatterBlock);
//   dimmer->bindings().bind("doubleValue", cue, "intensity");
//   dimmer->setAction("intensityChanged:");
//
// Each value is held three times: the value (doubleValue), its position
// (unitValue: 0...1, negative for no value), and the position shown
// (effectiveUnitValue), which follows the drag directly while the mouse is
// tracked and equals the position at every other time.
//
// Subclasses draw and track through the hooks (updateKnobLocationAndVisibility,
// updateValue, beginMouseTracking, updateMouseTracking, ...); what differs
// between slider classes only in constants (a vibrant track, a knob
// thickness, layout by constraints) comes in with ZQSliderTraits.
//
// Main thread only.

#include "app/ui/controls/ZQStepper.h"
#include "app/ui/controls/ZQUIUtilities.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/notify/PropertyValue.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

#include <QtCore/QPointer>
#include <QtGui/QPainterPath>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

class Formatter;
class ZQSlider;
class ZQSliderFunction;
class ZQMouseAgnosticView;

namespace platform {
class UndoManager;
}
namespace platform::ui {
class Menu;
class TrackingSession;
}  // namespace platform::ui

class ZQSliderDelegate {
 public:
  virtual ~ZQSliderDelegate() = default;
  virtual void sliderTrackingDidBegin(ZQSlider& slider) { (void)slider; }
  virtual void sliderTrackingDidUpdate(ZQSlider& slider) { (void)slider; }
  virtual void sliderTrackingDidEnd(ZQSlider& slider) { (void)slider; }
  // The value that steps start from while the slider shows no value; none
  // starts from the value itself.
  virtual std::optional<double> baseValueForSlider(ZQSlider& slider) {
    (void)slider;
    return std::nullopt;
  }
};

// A keyboard shortcut a control offers to the shortcuts overview: the keys
// (characters, or modifier flags) and what they do.
struct ZQShortcut {
  std::string shortcut;
  std::uint64_t modifiers = 0;
  std::string label;
  friend bool operator==(const ZQShortcut&, const ZQShortcut&) = default;
};

class ZQShortcutsProvider {
 public:
  virtual ~ZQShortcutsProvider() = default;
  virtual std::vector<ZQShortcut> shortcuts() const = 0;
  virtual bool wantsToProvideShortcuts() const { return true; }
};

// What a slider class is, in constants.
struct ZQSliderTraits {
  // Make the vibrant layer host.
  bool wantsVibrantTrack = true;
  // Knob and fill laid out by proportions of the track instead of frames.
  bool wantsConstraintsForKnobAndFill = false;
  // Extent of the knob along the track, in points.
  double knobThickness = 0;
};

// Ready-made value texts: 0.5 reads "50 %" (with a thin space), 2.5 "2.5 Hz".
extern const std::function<std::string(double)> ZQSliderPercentFormatterBlock;
extern const std::function<std::string(double)> ZQSliderHertzFormatterBlock;

class ZQSlider : public platform::ui::View,
                 public platform::ui::UserInterfaceItem,
                 public ZQStepperTarget,
                 public ZQShortcutsProvider {
 public:
  explicit ZQSlider(QWidget* parent = nullptr, ZQSliderTraits traits = {});
  ~ZQSlider() override;

  const ZQSliderTraits& traits() const { return traits_; }

  // ---- values

  const std::shared_ptr<const ZQSliderFunction>& function() const { return function_; }
  // A new function keeps the values (limited to its range); none is
  // reported and keeps the current function.
  virtual void setFunction(std::shared_ptr<const ZQSliderFunction> function);
  double doubleValue() const { return doubleValue_; }
  void setDoubleValue(double value);
  double doubleValue2() const { return doubleValue2_; }
  void setDoubleValue2(double value);
  double unitValue() const { return unitValue_; }
  void setUnitValue(double unitValue);
  double unitValue2() const { return unitValue2_; }
  void setUnitValue2(double unitValue);
  double effectiveUnitValue() const { return effectiveUnitValue_; }
  void setEffectiveUnitValue(double unitValue);
  double effectiveUnitValue2() const { return effectiveUnitValue2_; }
  void setEffectiveUnitValue2(double unitValue);
  // A binding delivering none: 0.
  void setNilValueForKey(std::string_view key);
  // Called with "doubleValue" or "doubleValue2" when a position set from
  // outside changed the value (as key-value observation would tell).
  void setValueObserver(std::function<void(std::string_view key)> observer) {
    observer_ = std::move(observer);
  }

  bool isDoubleEnded() const { return isDoubleEnded_; }
  void setIsDoubleEnded(bool doubleEnded) { isDoubleEnded_ = doubleEnded; }
  // Least distance between the two values while dragging, in value units.
  double minDelta() const { return minDelta_; }
  void setMinDelta(double delta) { minDelta_ = delta; }
  const ZQStride& strideConfig() const { return strideConfig_; }
  void setStrideConfig(ZQStride stride) { strideConfig_ = stride; }

  // ---- tick marks

  const std::vector<double>& majorTickMarkValues() const { return majorTickMarkValues_; }
  const std::vector<double>& medialTickMarkValues() const { return medialTickMarkValues_; }
  const std::vector<double>& minorTickMarkValues() const { return minorTickMarkValues_; }
  virtual void setMajorTickMarkValues(std::vector<double> values);
  virtual void setMedialTickMarkValues(std::vector<double> values);
  virtual void setMinorTickMarkValues(std::vector<double> values);
  // The three ranks over the function's range; the intervals must shrink
  // from major to minor (a misordered pair is reported).
  void setTickMarksWithIntervals(double majorInterval, double medialInterval, double minorInterval);
  bool allowsTickMarkValuesOnly() const { return allowsTickMarkValuesOnly_.load(); }
  void setAllowsTickMarkValuesOnly(bool value) { allowsTickMarkValuesOnly_ = value; }
  bool showsTickMarksOnlyWhileMouseInside() const { return showsTickMarksOnlyWhileMouseInside_; }
  void setShowsTickMarksOnlyWhileMouseInside(bool value);

  // ---- look

  // 2: the slider sits inside a box.
  std::uint8_t bezelStyle() const { return bezelStyle_; }
  void setBezelStyle(std::uint8_t style);
  std::uint8_t controlSize() const { return controlSize_; }
  void setControlSize(std::uint8_t size) { controlSize_ = size; }
  std::int64_t insetLevel() const { return insetLevel_; }
  virtual void setInsetLevel(std::int64_t level);
  const std::string& label() const { return label_; }
  virtual void setLabel(std::string label);
  bool refusesFirstResponder() const { return refusesFirstResponder_; }
  void setRefusesFirstResponder(bool value);
  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool showsContextMenuHighlight() const { return showsContextMenuHighlight_; }
  virtual void setShowsContextMenuHighlight(bool value);
  bool isTrackingMouse() const { return trackingMouse_; }
  bool isMouseInside() const { return mouseInside_; }

  // ---- value text (three exclusive ways: setting one clears the others)

  const std::shared_ptr<const Formatter>& valueFormatter() const { return valueFormatter_; }
  void setValueFormatter(std::shared_ptr<const Formatter> formatter);
  void setValueFormatterBlock(std::function<std::string(double)> block);
  const std::optional<std::string>& valueFormatString() const { return valueFormatString_; }
  // A printf-style format with one double ("%.1f s").
  void setValueFormatString(std::optional<std::string> format);
  std::string formattedStringFromValue(double value) const;
  // Both values with an en dash between for a range, else the value.
  std::string formattedValueString() const;

  // ---- action, delegate, hooks

  std::int64_t tag() const override { return tag_; }
  void setTag(std::int64_t tag) { tag_ = tag; }
  platform::ui::Responder* target() const { return target_.get(); }
  void setTarget(platform::ui::Responder* target);
  std::string action() const override { return action_; }
  void setAction(std::string action) { action_ = std::move(action); }
  ZQSliderDelegate* delegate() const { return delegate_; }
  // Not owned.
  void setDelegate(ZQSliderDelegate* delegate) { delegate_ = delegate; }
  const platform::PropertyValue& representedObject() const { return representedObject_; }
  void setRepresentedObject(platform::PropertyValue object) { representedObject_ = std::move(object); }
  // "doubleValue", "doubleValue2", "enabled".
  platform::ui::Bindings& bindings() { return bindings_; }
  void setMenu(std::shared_ptr<platform::ui::Menu> menu) { menu_ = std::move(menu); }
  bool shouldDoUndoCoalescing() const { return shouldDoUndoCoalescing_; }
  void setShouldDoUndoCoalescing(bool value) { shouldDoUndoCoalescing_ = value; }

  // For all sliders: value changes made in code do not animate while set.
  static bool areSliderAnimationsDisabled();
  static void setSliderAnimationsDisabled(bool disabled);
  // Called around every mouse drag of any slider and at each modifier change
  // during one (the shell installs them).
  static void setGlobalTrackingBeginHook(std::function<void(ZQSlider&)> hook);
  static void setGlobalTrackingEndHook(std::function<void(ZQSlider&)> hook);
  static void setGlobalFlagsChangeHook(std::function<void(const platform::ui::Event&)> hook);

  // ---- user changes

  // Sets the position as the user did: the binding, then the action.
  void setUnitValueDuringUserInteraction(double unitValue);
  void setUnitValue2DuringUserInteraction(double unitValue);
  void sendAction();
  // One step up or down from the value (or the delegate's base value), by
  // the current event's modifiers; beeps on a disabled or double-ended slider.
  void increment();
  void decrement();
  double incrementValue(double value, const platform::ui::Event& event) const;
  double decrementValue(double value, const platform::ui::Event& event) const;
  bool stepperIncrementWithGranularity(ZQStepper& stepper, ZQIncrementGranularity granularity) override;
  bool stepperDecrementWithGranularity(ZQStepper& stepper, ZQIncrementGranularity granularity) override;

  // One undo step for a whole scroll gesture.
  void beginUndoCoalescing();
  void endUndoCoalescing();
  void handleScrollWheelEventIgnoringUserDefaults(const platform::ui::Event& event);
  void scrollingDidBegin();
  void scrollingDidEnd();

  // Shift and Command while dragging.
  std::vector<ZQShortcut> shortcuts() const override;
  bool wantsToProvideShortcuts() const override { return isTrackingMouse(); }

  // ---- subclass hooks

  // Place knob, fill and track for the shown positions.
  virtual void updateKnobLocationAndVisibility() {}
  // Redraw the value text.
  virtual void updateValue() {}
  // Apply the look (colours, tick-mark visibility).
  virtual void updateLayer() {}
  // Which value (0 or 1) a press at the point moves.
  virtual int endpointToTrackForMouseDownAtPoint(QPointF point) const;
  // A drag begins at the point; the subclass keeps what it needs until it ends.
  virtual void beginMouseTracking(QPointF point);
  // The position for the point with the modifiers held; `didSnap` (none for
  // touches: no snapping) tells whether it snapped onto a mark.
  virtual double updateMouseTracking(int endpoint, QPointF point, std::uint64_t modifiers, bool* didSnap);
  virtual void endMouseTracking();
  virtual bool invertsScrollDirection() const { return false; }
  // 1 horizontal, 2 vertical: scroll gestures of the axis pass on.
  virtual bool ignoresScrollWheelEventsForAxis(int axis) const;

  // ---- Responder and View

  bool acceptsFirstResponder() const override;
  void mouseDown(const platform::ui::Event& event) override;
  void mouseEntered(const platform::ui::Event& event) override;
  void mouseExited(const platform::ui::Event& event) override;
  void keyDown(const platform::ui::Event& event) override;
  void scrollWheel(const platform::ui::Event& event) override;
  std::shared_ptr<platform::ui::Menu> menuForEvent(const platform::ui::Event& event) override;
  void zqLiveResizingDidBegin() override;
  void zqLiveResizingDidEnd() override;
  void updateTrackingAreas();

  ZQMouseAgnosticView* nonvibrantSubview() const { return nonvibrantSubview_; }
  ZQMouseAgnosticView* vibrantSubview() const { return vibrantSubview_; }

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void setTrackingMouse(bool tracking) { trackingMouse_ = tracking; }
  void setMouseInside(bool inside);
  // The focus ring's shape (the bounds by default).
  virtual QPainterPath focusRingMask() const;
  // The undo manager of the slider's window.
  platform::UndoManager* undoManager() const;

 private:
  void applyBinding(const std::string& binding, const platform::ui::BoundValue& value);
  void propagate(const char* binding, double value);
  void observeWindow();
  bool stepBy(bool up, ZQIncrementGranularity granularity);
  void stepWithEvent(bool up, const platform::ui::Event& event);

  ZQSliderTraits traits_;
  std::shared_ptr<const ZQSliderFunction> function_;
  double doubleValue_ = -2;
  double doubleValue2_ = 0;
  double unitValue_ = 0;
  double unitValue2_ = 0;
  double effectiveUnitValue_ = 0;
  double effectiveUnitValue2_ = 0;
  bool isDoubleEnded_ = false;
  double minDelta_ = 0;
  ZQStride strideConfig_;
  std::vector<double> majorTickMarkValues_;
  std::vector<double> medialTickMarkValues_;
  std::vector<double> minorTickMarkValues_;
  std::atomic<bool> allowsTickMarkValuesOnly_{false};
  bool showsTickMarksOnlyWhileMouseInside_ = true;
  std::uint8_t bezelStyle_ = 1;
  std::uint8_t controlSize_ = 0;
  std::int64_t insetLevel_ = 2;
  std::string label_;
  bool refusesFirstResponder_ = false;
  bool enabled_ = true;
  bool showsContextMenuHighlight_ = false;
  bool trackingMouse_ = false;
  std::shared_ptr<const Formatter> valueFormatter_;
  std::function<std::string(double)> valueFormatterBlock_;
  std::optional<std::string> valueFormatString_;
  bool shouldDoUndoCoalescing_ = true;
  std::int64_t tag_ = 0;
  platform::ui::ResponderRef target_;
  std::string action_;
  ZQSliderDelegate* delegate_ = nullptr;
  platform::PropertyValue representedObject_;
  std::shared_ptr<platform::ui::Menu> menu_;
  std::function<void(std::string_view)> observer_;
  platform::ui::Bindings bindings_;

  ZQMouseAgnosticView* nonvibrantSubview_ = nullptr;
  ZQMouseAgnosticView* vibrantSubview_ = nullptr;
  bool mouseInside_ = false;
  bool changingDoubleValue_ = false;
  int trackingArea_ = 0;
  int scrollAxis_ = 0;
  bool inMomentum_ = false;
  bool withinUndoCoalescing_ = false;
  bool undoActionRecorded_ = false;
  platform::NotificationObserver undoObserver_;
  platform::UndoManager* dragUndo_ = nullptr;
  std::shared_ptr<platform::ui::TrackingSession> session_;
  QPointer<QWidget> observedWindow_;
  std::vector<platform::NotificationObserver> windowObservers_;
};

}  // namespace tarnovel
