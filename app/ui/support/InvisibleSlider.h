#pragma once

// Slider behaviour lent to a view that is not a slider (a rotation or speed
// button, a heads-up display's hot area): a vertical drag that starts on the
// area changes a value as a slider would, a short press stays a click. The
// owner calls trackMouse from its mouse-down handler:
//
//   void RotationButton::mouseDown(const Event& event) {
//     speedSlider_.trackMouse(event, this);   // a click comes back through the delegate
//   }
//
// 300 points of drag stand for the whole range. The value snaps to the
// neutral value within 6 points (not with Command, and never when the
// neutral value is an end of the range); with Shift it is rounded to the
// stride. While tracking (and when flashed) a small value tag can stand
// next to the area; its helpers are pooled because the owners make many
// short drags.
//
// Qt's mouse events carry no relative deltas, so the drag is always measured
// from the mouse-down location. Main thread only.

#include "platform/core/Geometry.h"
#include "platform/ui/Event.h"
#include "platform/ui/Responder.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace tarnovel {

class Formatter;
class ZQSliderFunction;

namespace platform::ui {
class TrackingSession;
}

class InvisibleSlider;

// The edge of the area the tag stands at (stored numbers: min X 0, min Y 1,
// max X 2, max Y 3; y grows upwards as in the stored layouts).
enum class InvisibleSliderEdge { minX = 0, minY = 1, maxX = 2, maxY = 3 };

// Every callback is optional; the slider is the only argument.
class InvisibleSliderDelegate {
 public:
  virtual ~InvisibleSliderDelegate() = default;
  // `view` and `mouseDownEvent` are set.
  virtual void invisibleSliderTrackingDidBegin(InvisibleSlider&) {}
  // After the action was sent.
  virtual void invisibleSliderTrackingDidUpdate(InvisibleSlider&) {}
  // `mouseDownEvent` is already cleared, `view` still set.
  virtual void invisibleSliderTrackingDidEnd(InvisibleSlider&) {}
  virtual void invisibleSliderHandleClick(InvisibleSlider&) {}
};

// What shows the value tag next to an area of a view.
class InvisibleSliderTagPresenter {
 public:
  virtual ~InvisibleSliderTagPresenter() = default;
  virtual void showTag(QWidget* view, QRectF rect, InvisibleSliderEdge preferredEdge) = 0;
  virtual void setText(const std::string& text) = 0;
  virtual void hideTag() = 0;
};

class InvisibleSlider final : public platform::ui::UserInterfaceItem {
 public:
  InvisibleSlider();
  ~InvisibleSlider() override;
  InvisibleSlider(const InvisibleSlider&) = delete;
  InvisibleSlider& operator=(const InvisibleSlider&) = delete;

  InvisibleSliderDelegate* delegate() const { return delegate_; }
  void setDelegate(InvisibleSliderDelegate* delegate) { delegate_ = delegate; }
  platform::ui::Responder* target() const { return target_.get(); }
  void setTarget(platform::ui::Responder* target);
  std::string action() const override { return action_; }
  void setAction(std::string action) { action_ = std::move(action); }
  const std::shared_ptr<void>& representedObject() const { return representedObject_; }
  void setRepresentedObject(std::shared_ptr<void> object) { representedObject_ = std::move(object); }

  const std::shared_ptr<const ZQSliderFunction>& function() const { return function_; }
  // None keeps the function in place.
  void setFunction(std::shared_ptr<const ZQSliderFunction> function);
  double doubleValue() const { return doubleValue_; }
  void setDoubleValue(double value) { doubleValue_ = value; }
  double neutralValue() const { return neutralValue_; }
  void setNeutralValue(double value) { neutralValue_ = value; }
  // 0 or less: no fixed step.
  double increment() const { return increment_; }
  void setIncrement(double value) { increment_ = value; }
  // 0 or less: Shift does nothing.
  double shiftModifierStride() const { return shiftModifierStride_; }
  void setShiftModifierStride(double value) { shiftModifierStride_ = value; }

  bool showsTagDuringTracking() const { return showsTagDuringTracking_; }
  void setShowsTagDuringTracking(bool shows) { showsTagDuringTracking_ = shows; }
  bool showsTagImmediately() const { return showsTagImmediately_; }
  void setShowsTagImmediately(bool shows) { showsTagImmediately_ = shows; }
  InvisibleSliderEdge tagPreferredEdge() const { return tagPreferredEdge_; }
  void setTagPreferredEdge(InvisibleSliderEdge edge) { tagPreferredEdge_ = edge; }

  // The three ways of writing the tag are exclusive: the one set last (to
  // something new) is in force.
  const std::shared_ptr<const Formatter>& valueFormatter() const { return valueFormatter_; }
  void setValueFormatter(std::shared_ptr<const Formatter> formatter);
  using FormatterBlock = std::function<std::optional<std::string>(double)>;
  const FormatterBlock& valueFormatterBlock() const { return valueFormatterBlock_; }
  void setValueFormatterBlock(FormatterBlock block);
  const std::optional<std::string>& valueFormatString() const { return valueFormatString_; }
  void setValueFormatString(std::optional<std::string> format);
  // The tag's text for the current value ("" outside the range).
  std::string tagText() const;

  // Set only while tracking, while a click is reported and while a tag flashes.
  QWidget* view() const { return view_; }
  const std::optional<platform::ui::Event>& mouseDownEvent() const { return mouseDownEvent_; }
  bool isTracking() const { return mouseDownEvent_.has_value(); }

  // Tracks a left mouse-down on the view until the mouse goes up (the
  // session runs on; callbacks come as the events arrive). An empty hot
  // rect is the view's bounds.
  void trackMouse(const platform::ui::Event& mouseDown, QWidget* view, QRectF hotRect = {});
  // A press that may come from the keyboard: tracked when the application
  // is dispatching a left mouse-down, else reported as a click.
  void trackMouseInView(QWidget* view);
  // Shows the tag next to the rect for 0.75 s.
  void flashTag(QWidget* view, QRectF hotRect);
  bool isTagShown() const { return tagHelper_ != nullptr; }
  // When a flashed tag will hide (host seconds), none without one pending.
  std::optional<double> tagHideTime() const;

  void increment(platform::ui::UserInterfaceItem* sender = nullptr);
  void decrement(platform::ui::UserInterfaceItem* sender = nullptr);

  // What shows the tags; the default places a label in the view's window.
  static void setTagPresenterFactory(std::function<std::unique_ptr<InvisibleSliderTagPresenter>()> factory);
  // Spare helpers kept for the next tags (the pool never shrinks).
  static std::size_t spareTagHelperCount();

  struct TagHelper;

 private:
  struct Tracking;
  void trackClickOnly(const platform::ui::Event& mouseDown, QRectF hotRect);
  bool handleTrackedEvent(const platform::ui::Event& event);
  void endTracking();
  void updateValue(const platform::ui::Event& event, double displacement);
  void sendAction();
  void step(bool up);
  void showTag(QRectF rect);
  void hideTag();
  void showTagForDuration(double seconds, QRectF rect);
  void refreshTag();

  InvisibleSliderDelegate* delegate_ = nullptr;
  platform::ui::ResponderRef target_;
  std::string action_;
  std::shared_ptr<void> representedObject_;
  std::shared_ptr<const ZQSliderFunction> function_;
  double doubleValue_ = 0;
  double neutralValue_ = 0;
  double increment_ = 0;
  double shiftModifierStride_ = 0;
  bool showsTagDuringTracking_ = false;
  bool showsTagImmediately_ = false;
  InvisibleSliderEdge tagPreferredEdge_ = InvisibleSliderEdge::minX;
  std::shared_ptr<const Formatter> valueFormatter_;
  FormatterBlock valueFormatterBlock_;
  std::optional<std::string> valueFormatString_;
  QPointer<QWidget> view_;
  std::optional<platform::ui::Event> mouseDownEvent_;
  std::unique_ptr<Tracking> tracking_;
  std::shared_ptr<platform::ui::TrackingSession> session_;
  std::unique_ptr<TagHelper> tagHelper_;
  std::optional<double> hideTime_;
  QRectF tagRect_;
};

}  // namespace tarnovel
