#include "app/ui/support/ZQTranslationFunctionValueTransformer.h"

#include "TarnovelBase/BaseFunctions.h"
#include "TarnovelBase/Formatter.h"

namespace tarnovel {

void ZQTranslationFunctionValueTransformer::setTranslationFunctionName(std::optional<std::string> name) {
  name_ = std::move(name);
  function_ = &ZQTranslationFunction::translationFunctionNamed(name_.value_or(""));
}

platform::PropertyValue ZQTranslationFunctionValueTransformer::transformedValue(
    const platform::PropertyValue& value) const {
  const auto real = formatterNumberAsDouble(value);
  if (!real) return {};
  if (function_ == nullptr) return value;
  return function_->displayValueForRealValue(*real, minValue, maxValue);
}

platform::PropertyValue ZQTranslationFunctionValueTransformer::reverseTransformedValue(
    const platform::PropertyValue& value) const {
  const auto display = formatterNumberAsDouble(value);
  if (!display) return {};
  if (function_ == nullptr) return value;
  return function_->realValueForDisplayValue(*display, minValue, maxValue);
}

}  // namespace tarnovel
