#pragma once

// The text field of every number the user types: tempo, fade and hold
// times, repeat counts, channels, speeds, angles. It works with its
// formatter: it limits what can be typed, steps the value with the arrow
// keys (Shift coarse, Option fine), with "+" and "-" where they cannot be
// typed, and with a companion stepper, keeps the value within the
// formatter's bounds, and writes stepped values to its "value" binding at once.
//
//   auto* fade = new ZQNumericTextField();
//   fade->setFormatter(durationFormatter);          // shared_ptr<const Formatter>
//   fade->bindings().bind("value", cue, "fadeInDuration");
//   fade->setAction("fadeChanged:");                 // sent when editing ends
//
// The line edit is its own field editor: "moveUp:", "moveUpAndModifySelection:",
// "moveBackward:", "moveDown:", ... from the framework's key bindings step
// the value while the arrow keys step; every other key edits as usual.
// Fixed-width digits come with the application's UI font.
//
// Main thread only.

#include "app/ui/controls/ZQSlider.h"
#include "app/ui/controls/ZQStepper.h"
#include "app/ui/controls/ZQUIUtilities.h"
#include "platform/strings/CharacterSet.h"
#include "platform/ui/Responder.h"

#include <QtWidgets/QLineEdit>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarnovel {

class Formatter;
class ZQNumericTextField;

namespace platform::ui {
class WidgetBindings;
class Bindings;
}  // namespace platform::ui

class ZQNumericTextFieldDelegate {
 public:
  virtual ~ZQNumericTextFieldDelegate() = default;
  // May replace the value with the delegate's own next value: true when it
  // did; false leaves the step to the field (from the value as left here).
  virtual bool numericTextFieldIncrementValue(ZQNumericTextField& field, double& value,
                                              ZQIncrementGranularity granularity) {
    (void)field, (void)value, (void)granularity;
    return false;
  }
  virtual bool numericTextFieldDecrementValue(ZQNumericTextField& field, double& value,
                                              ZQIncrementGranularity granularity) {
    (void)field, (void)value, (void)granularity;
    return false;
  }
  // Typed text was refused; true takes the beep away.
  virtual bool numericTextFieldDidRejectPartialString(ZQNumericTextField& field, const std::string& text) {
    (void)field, (void)text;
    return false;
  }
};

class ZQNumericTextField : public QLineEdit,
                           public platform::ui::UserInterfaceItem,
                           public ZQStepperTarget,
                           public ZQShortcutsProvider {
 public:
  explicit ZQNumericTextField(QWidget* parent = nullptr);
  ~ZQNumericTextField() override;

  const std::shared_ptr<const Formatter>& formatter() const { return formatter_; }
  void setFormatter(std::shared_ptr<const Formatter> formatter);

  // The characters that may be typed: the formatter's until set (also to
  // none, which allows every character).
  std::optional<platform::CharacterSet> allowedCharacterSet() const;
  void setAllowedCharacterSet(std::optional<platform::CharacterSet> set);
  bool usesPlusMinusShortcutsForIncrementDecrement() const;
  void setUsesPlusMinusShortcutsForIncrementDecrement(bool value) { plusMinus_ = value; }
  bool usesUpDownArrowShortcutsForIncrementDecrement() const;
  void setUsesUpDownArrowShortcutsForIncrementDecrement(bool value) { upDown_ = value; }
  bool sendsActionOnIncrementDecrement() const { return sendsActionOnIncrementDecrement_; }
  void setSendsActionOnIncrementDecrement(bool value) { sendsActionOnIncrementDecrement_ = value; }
  ZQNumericTextFieldDelegate* delegate() const { return delegate_; }
  // Not owned.
  void setDelegate(ZQNumericTextFieldDelegate* delegate) { delegate_ = delegate; }

  // The "value" binding (and "enabled", "hidden", "toolTip").
  platform::ui::WidgetBindings& bindings();
  platform::ui::Responder* target() const { return target_.get(); }
  void setTarget(platform::ui::Responder* target);
  std::string action() const override { return action_; }
  void setAction(std::string action) { action_ = std::move(action); }
  void sendAction();
  // The stepper beside the field, if any (not owned).
  void setStepper(ZQStepper* stepper) { stepper_ = stepper; }
  bool hasStepper() const override { return stepper_ != nullptr; }

  // One step of the value; false (nothing changed) at the formatter's bound.
  bool incrementWithGranularity(ZQIncrementGranularity granularity);
  bool decrementWithGranularity(ZQIncrementGranularity granularity);
  // Shows the text and writes its value to the model (while editing: the
  // text replaced and selected, then committed when steps send the action).
  void setStringValueAndPropagateToBindings(const std::optional<std::string>& text);
  // The value the text reads as (0 when it reads as none).
  double doubleValue() const;

  bool stepperIncrementWithGranularity(ZQStepper& stepper, ZQIncrementGranularity granularity) override;
  bool stepperDecrementWithGranularity(ZQStepper& stepper, ZQIncrementGranularity granularity) override;

  // Up and Down arrows, while they step the value.
  std::vector<ZQShortcut> shortcuts() const override;

  // The formatter's bounds (a number formatter's, a duration's, an angle's).
  static std::optional<double> minValueForFormatter(const Formatter* formatter);
  static std::optional<double> maxValueForFormatter(const Formatter* formatter);
  static platform::CharacterSet defaultAllowedCharacterSetWithFormatter(const Formatter* formatter);

  // A key command of the field editor; true when the field took it.
  bool doCommandBySelector(std::string_view command);
  // Whether a typed or pasted replacement may stand. What a refusal does
  // (a step on "+" and "-", else the beep) runs at once, or through
  // `afterRefusal` when given (which may drop it).
  bool shouldChangeText(const std::string& replacement,
                        const std::function<void(std::function<void()>)>& afterRefusal = {});

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool step(bool up, ZQIncrementGranularity granularity);
  void commitEditing();

  std::shared_ptr<const Formatter> formatter_;
  std::optional<std::optional<platform::CharacterSet>> allowed_;
  std::optional<bool> plusMinus_;
  std::optional<bool> upDown_;
  bool sendsActionOnIncrementDecrement_ = true;
  ZQNumericTextFieldDelegate* delegate_ = nullptr;
  platform::ui::ResponderRef target_;
  std::string action_;
  ZQStepper* stepper_ = nullptr;
  bool returnPressed_ = false;
};

}  // namespace tarnovel
