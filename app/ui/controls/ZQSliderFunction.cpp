#include "app/ui/controls/ZQSliderFunction.h"

#include "TarnovelBase/BaseFunctions.h"
#include "platform/log/Assert.h"
#include "platform/ui/ValueTransformer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnovel {

namespace {
constexpr double kNoFraction = std::numeric_limits<double>::quiet_NaN();
}

ZQSliderFunction::ZQSliderFunction(double minValue, double maxValue, bool inverted)
    : minValue_(minValue), maxValue_(maxValue), inverted_(inverted) {}

std::shared_ptr<const ZQSliderFunction> ZQSliderFunction::make(double minValue, double maxValue,
                                                               bool inverted) {
  return std::make_shared<const ZQSliderFunction>(minValue, maxValue, inverted);
}

double ZQSliderFunction::fractionInRange(double value) const {
  if (std::isnan(value) || value < minValue_ || value > maxValue_) return kNoFraction;
  // A range of one value: that value stands at the start (dividing by the
  // empty range would give no position at all).
  if (maxValue_ <= minValue_) return 0;
  return (std::clamp(value, minValue_, maxValue_) - minValue_) / (maxValue_ - minValue_);
}

double ZQSliderFunction::unitValueForDoubleValue(double value) const {
  const double f = fractionInRange(value);
  if (std::isnan(f)) return -1;
  return inverted_ ? 1 - f : f;
}

double ZQSliderFunction::doubleValueForUnitValue(double unitValue) const {
  if (!(unitValue >= 0)) return minValue_ - 1;
  return valueAtFraction(inverted_ ? 1 - unitValue : unitValue);
}

bool ZQSliderFunction::isEqual(const ZQSliderFunction& other) const {
  return typeid(*this) == typeid(other) && minValue_ == other.minValue_ && maxValue_ == other.maxValue_ &&
         inverted_ == other.inverted_;
}

// ---- translated

ZQTranslationSliderFunction::ZQTranslationSliderFunction(const ZQTranslationFunction* function,
                                                         double minValue, double maxValue, bool inverted)
    : ZQSliderFunction(minValue, maxValue, inverted), function_(function) {
  platform::softAssert(function != nullptr, "A translated slider function was given no translation function");
}

std::shared_ptr<const ZQTranslationSliderFunction> ZQTranslationSliderFunction::make(
    const ZQTranslationFunction* function, double minValue, double maxValue, bool inverted) {
  return std::make_shared<const ZQTranslationSliderFunction>(function, minValue, maxValue, inverted);
}

std::shared_ptr<const ZQTranslationSliderFunction> ZQTranslationSliderFunction::make(
    std::string_view functionName, double minValue, double maxValue, bool inverted) {
  return make(&ZQTranslationFunction::translationFunctionNamed(functionName), minValue, maxValue, inverted);
}

double ZQTranslationSliderFunction::unitValueForDoubleValue(double value) const {
  double f = fractionInRange(value);
  if (std::isnan(f)) return -1;
  if (isInverted()) f = 1 - f;
  return function_ != nullptr ? function_->displayValueForRealValue(f) : f;
}

double ZQTranslationSliderFunction::doubleValueForUnitValue(double unitValue) const {
  if (!(unitValue >= 0)) return minValue() - 1;
  double a = function_ != nullptr ? function_->realValueForDisplayValue(unitValue) : unitValue;
  if (isInverted()) a = 1 - a;
  return valueAtFraction(a);
}

bool ZQTranslationSliderFunction::isEqual(const ZQSliderFunction& other) const {
  return ZQSliderFunction::isEqual(other) &&
         static_cast<const ZQTranslationSliderFunction&>(other).function_ == function_;
}

// ---- transformed

ZQValueTransformerSliderFunction::ZQValueTransformerSliderFunction(
    std::shared_ptr<const platform::ui::ValueTransformer> transformer, double minValue, double maxValue,
    bool inverted)
    : ZQSliderFunction(minValue, maxValue, inverted), transformer_(std::move(transformer)) {
  if (platform::softAssert(transformer_ != nullptr,
                           "A transformer slider function was given no value transformer"))
    platform::softAssert(transformer_->allowsReverseTransformation(),
                         "The value transformer of a slider function cannot transform values back");
}

std::shared_ptr<const ZQValueTransformerSliderFunction> ZQValueTransformerSliderFunction::make(
    std::shared_ptr<const platform::ui::ValueTransformer> transformer, double minValue, double maxValue,
    bool inverted) {
  return std::make_shared<const ZQValueTransformerSliderFunction>(std::move(transformer), minValue, maxValue,
                                                                  inverted);
}

double ZQValueTransformerSliderFunction::unitValueForDoubleValue(double value) const {
  double t = value;
  if (transformer_)
    t = transformer_->transformedValue(platform::PropertyValue(value)).as<double>().value_or(kNoFraction);
  const double f = fractionInRange(t);
  if (std::isnan(f)) return -1;
  return isInverted() ? 1 - f : f;
}

double ZQValueTransformerSliderFunction::doubleValueForUnitValue(double unitValue) const {
  // The "no value" answer is not passed back through the transformer.
  if (!(unitValue >= 0)) return minValue() - 1;
  const double w = valueAtFraction(isInverted() ? 1 - unitValue : unitValue);
  if (!transformer_ || !transformer_->allowsReverseTransformation()) return w;
  return transformer_->reverseTransformedValue(platform::PropertyValue(w)).as<double>().value_or(kNoFraction);
}

bool ZQValueTransformerSliderFunction::isEqual(const ZQSliderFunction& other) const {
  return ZQSliderFunction::isEqual(other) &&
         static_cast<const ZQValueTransformerSliderFunction&>(other).transformer_ == transformer_;
}

}  // namespace tarnovel
