#pragma once

// How a slider's value (in the owner's units) maps to its position along
// the track (the unit value: 0 at the start, 1 at the end), and back. Every
// slider owns one function. The linear function is the base; a translated
// function bends the scale through a named curve ("Log10", "Log50",
// "Exp10"); a transformer function passes the value through a reversible
// value transformer first. Other screens derive their own functions (speeds,
// strobe rates) from the base.
//
//   auto dimmer = ZQSliderFunction::make(0, 1);
//   dimmer->unitValueForDoubleValue(0.25);                   // 0.25
//   auto speed = ZQTranslationSliderFunction::make("Log10", 0, 100);
//   speed->doubleValueForUnitValue(0.5);                     // 100 x (10^0.5 - 1) / 9
//
// "No value": a value outside the range (or NaN) has the unit value -1, and
// a negative (or NaN) unit value gives the value one below the minimum, so
// that a slider shows no knob and no fill for it. A range whose minimum
// equals its maximum gives the unit value 0 for its one value.
//
// Functions are immutable and may be shared between threads.

#include <memory>
#include <string_view>

namespace tarnovel {

class ZQTranslationFunction;

namespace platform::ui {
class ValueTransformer;
}

class ZQSliderFunction {
 public:
  // 0...1, not inverted.
  ZQSliderFunction() = default;
  ZQSliderFunction(double minValue, double maxValue, bool inverted = false);
  virtual ~ZQSliderFunction() = default;

  static std::shared_ptr<const ZQSliderFunction> make(double minValue, double maxValue,
                                                      bool inverted = false);

  // The value at unit 0 (unit 1 when inverted) and at unit 1 (unit 0 when inverted).
  double minValue() const { return minValue_; }
  double maxValue() const { return maxValue_; }
  bool isInverted() const { return inverted_; }

  virtual double unitValueForDoubleValue(double value) const;
  virtual double doubleValueForUnitValue(double unitValue) const;

  // Same kind, range, inversion and curve.
  virtual bool isEqual(const ZQSliderFunction& other) const;

 protected:
  // The value's place in the range (0...1) before inversion, none (NaN) outside it.
  double fractionInRange(double value) const;
  double valueAtFraction(double fraction) const { return minValue_ + (maxValue_ - minValue_) * fraction; }

 private:
  double minValue_ = 0;
  double maxValue_ = 1;
  bool inverted_ = false;
};

class ZQTranslationSliderFunction final : public ZQSliderFunction {
 public:
  // A missing function is reported; the scale is then linear.
  ZQTranslationSliderFunction(const ZQTranslationFunction* function, double minValue, double maxValue,
                              bool inverted = false);
  static std::shared_ptr<const ZQTranslationSliderFunction> make(const ZQTranslationFunction* function,
                                                                 double minValue, double maxValue,
                                                                 bool inverted = false);
  // By the translation function's name; any other name is the identity.
  static std::shared_ptr<const ZQTranslationSliderFunction> make(std::string_view functionName,
                                                                 double minValue, double maxValue,
                                                                 bool inverted = false);

  const ZQTranslationFunction* function() const { return function_; }
  double unitValueForDoubleValue(double value) const override;
  double doubleValueForUnitValue(double unitValue) const override;
  bool isEqual(const ZQSliderFunction& other) const override;

 private:
  const ZQTranslationFunction* function_;
};

class ZQValueTransformerSliderFunction final : public ZQSliderFunction {
 public:
  // The range is in the transformed space. A missing transformer, or one
  // that cannot transform back, is reported; a value it does not turn into
  // a number has no unit value.
  ZQValueTransformerSliderFunction(std::shared_ptr<const platform::ui::ValueTransformer> transformer,
                                   double minValue, double maxValue, bool inverted = false);
  static std::shared_ptr<const ZQValueTransformerSliderFunction> make(
      std::shared_ptr<const platform::ui::ValueTransformer> transformer, double minValue, double maxValue,
      bool inverted = false);

  const std::shared_ptr<const platform::ui::ValueTransformer>& valueTransformer() const {
    return transformer_;
  }
  double unitValueForDoubleValue(double value) const override;
  double doubleValueForUnitValue(double unitValue) const override;
  bool isEqual(const ZQSliderFunction& other) const override;

 private:
  std::shared_ptr<const platform::ui::ValueTransformer> transformer_;
};

}  // namespace tarnovel
