#pragma once

// The control library's numeric field for the declarative screens, bound
// to an integer. Its look and its stepping and empty-value rules come from
// environment values that the screen sets on a subtree (read when the field
// is made, from the parent it is made in):
//
//   setNumericTextField2FixEmptyValue(inspector, [] { return std::optional<std::int64_t>(1); });
//   platform::ui::Environment::set(inspector, kNumericTextField2IsBordered, false);
//   auto* count = new NumericTextField2({[&] { return step.repeats(); }, [&](std::int64_t n) {
//   step.setRepeats(n); }},
//                                       repeatFormatter, /*onSubmit*/ {}, inspector);
//
// Ending the editing writes the field's integer to the binding; an emptied
// field takes the fixEmptyValue function's number, or the formatter's
// minimum without one; text the formatter refuses is mended by the shared
// numeric-field recovery. Return calls onSubmit when there is one and
// keeps the field editing.
//
// Main thread only.

#include "app/ui/controls/ZQNumericTextField.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tarnovel {

inline constexpr const char* kNumericTextField2IsBordered = "NumericTextField2IsBordered";
inline constexpr const char* kNumericTextField2DrawsBackground = "NumericTextField2DrawsBackground";
inline constexpr const char* kNumericTextField2TextColor = "NumericTextField2TextColor";
inline constexpr const char* kNumericTextField2Alignment = "NumericTextField2Alignment";
inline constexpr const char* kNumericTextField2IncrementValueKey = "NumericTextField2IncrementValueKey";
inline constexpr const char* kNumericTextField2DecrementValueKey = "NumericTextField2DecrementValueKey";
inline constexpr const char* kNumericTextField2FixEmptyValue = "NumericTextField2FixEmptyValue";

// A step of the value; none lets the field step by itself.
using NumericTextField2StepFunction = std::function<std::optional<double>(double value)>;
using NumericTextField2FixEmptyFunction = std::function<std::optional<std::int64_t>()>;
void setNumericTextField2IncrementValue(QWidget* subtree, NumericTextField2StepFunction function);
void setNumericTextField2DecrementValue(QWidget* subtree, NumericTextField2StepFunction function);
void setNumericTextField2FixEmptyValue(QWidget* subtree, NumericTextField2FixEmptyFunction function);
// Text alignments as stored: 0 left, 1 right (the default), 2 centre, 3 justified, 4 natural.
void setNumericTextField2Alignment(QWidget* subtree, int alignment);
void setNumericTextField2TextColor(QWidget* subtree, const QColor& color);

class NumericTextField2 : public ZQNumericTextField, private ZQNumericTextFieldDelegate {
 public:
  struct IntegerBinding {
    std::function<std::int64_t()> get;
    std::function<void(std::int64_t)> set;
  };

  NumericTextField2(IntegerBinding value, std::shared_ptr<const Formatter> formatter,
                    std::function<void()> onSubmit, QWidget* parent);
  ~NumericTextField2() override;

  // Shows the bound value again.
  void updateFromValue();
  // The field's number: its text read by the formatter, 0 when none.
  std::int64_t integerValue() const;
  bool showsFocusRing() const { return showsFocusRing_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void endEditing();
  bool numericTextFieldIncrementValue(ZQNumericTextField& field, double& value,
                                      ZQIncrementGranularity granularity) override;
  bool numericTextFieldDecrementValue(ZQNumericTextField& field, double& value,
                                      ZQIncrementGranularity granularity) override;

  IntegerBinding value_;
  std::function<void()> onSubmit_;
  NumericTextField2StepFunction increment_;
  NumericTextField2StepFunction decrement_;
  NumericTextField2FixEmptyFunction fixEmpty_;
  bool showsFocusRing_ = true;
};

}  // namespace tarnovel
