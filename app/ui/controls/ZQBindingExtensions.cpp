#include "app/ui/controls/ZQBindingExtensions.h"

#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/notify/ObservableObject.h"
#include "platform/ui/Binding.h"
#include "platform/ui/ValueTransformer.h"

namespace tarnovel {

namespace {
constexpr const char* kPropagateValueFunction = "zq_propagateValue(value, binding)";
}

void zq_propagateValue(const platform::ui::Bindings& bindings, const platform::PropertyValue& value,
                       std::string_view binding) {
  if (!platform::softAssert(!binding.empty(), "A value cannot go back through a binding without a name"))
    return;
  const platform::ui::BindingInfo* info = bindings.infoForBinding(binding);
  if (info == nullptr) return;
  platform::PropertyValue written = value;
  if (auto transformer = info->options.transformer()) {
    if (transformer->allowsReverseTransformation())
      written = transformer->reverseTransformedValue(value);
    else
      platform::Logger::ui().error(
          "WARNING: binding \"{}\" has value transformer, but it doesn't allow reverse transformations in {}",
          binding, kPropagateValueFunction);
  }
  if (info->observedObject == nullptr) {
    platform::Logger::ui().error("ERROR: NSObservedObjectKey was nil for binding \"{}\" in {}", binding,
                                 kPropagateValueFunction);
    return;
  }
  if (info->keyPath.empty()) {
    platform::Logger::ui().error("ERROR: NSObservedKeyPathKey was nil for binding \"{}\" in {}", binding,
                                 kPropagateValueFunction);
    return;
  }
  auto set = info->observedObject->setValueForKeyPath(info->keyPath, written);
  // A control's number is the model's Boolean and the other way round (a
  // checkbox's state 1 turns a Boolean on), as bound numbers are elsewhere.
  if (!set && set.error().code == static_cast<std::int64_t>(platform::KeyValueCodingError::typeMismatch)) {
    if (auto number = written.as<std::int64_t>())
      set = info->observedObject->setValueForKeyPath(info->keyPath, platform::PropertyValue(*number != 0));
    else if (auto flag = written.as<bool>())
      set = info->observedObject->setValueForKeyPath(info->keyPath,
                                                     platform::PropertyValue(std::int64_t(*flag)));
  }
  if (!set)
    platform::Logger::ui().error("ERROR: Could not write the value of binding \"{}\" to \"{}\": {}", binding,
                                 info->keyPath, set.error().debugDescription());
}

}  // namespace tarnovel
