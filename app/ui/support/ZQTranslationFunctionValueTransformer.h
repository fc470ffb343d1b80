#pragma once

// A slider that moves along a translation function ("Log10", "Log50",
// "Exp10", TarnovelBase/BaseFunctions.h): the real value v of the
// range minValue ... maxValue shows as the function's display value, and
// the slider's value goes back through the inverse. Without a function
// values pass unchanged.
//
//   ZQTranslationFunctionValueTransformer speed;
//   speed.setTranslationFunctionName("Log10");    // 0.5 -> log10(5.5) = 0.7404
//   speed.maxValue = 4;

#include "platform/ui/ValueTransformer.h"

#include <optional>
#include <string>

namespace tarnovel {

class ZQTranslationFunction;

class ZQTranslationFunctionValueTransformer final : public platform::ui::ValueTransformer {
 public:
  const ZQTranslationFunction* translationFunction() const { return function_; }
  // Leaves the name as it is.
  void setTranslationFunction(const ZQTranslationFunction* function) { function_ = function; }
  const std::optional<std::string>& translationFunctionName() const { return name_; }
  // Stores the name and sets the function of that name (any other name gives
  // the identity).
  void setTranslationFunctionName(std::optional<std::string> name);

  double minValue = 0;
  double maxValue = 1;

  platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
  platform::PropertyValue reverseTransformedValue(const platform::PropertyValue& value) const override;
  bool allowsReverseTransformation() const override { return true; }

 private:
  const ZQTranslationFunction* function_ = nullptr;
  std::optional<std::string> name_;
};

}  // namespace tarnovel
