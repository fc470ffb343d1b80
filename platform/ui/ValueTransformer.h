#pragma once

// Value transformers: the conversion between a model value and the value a
// bound control shows, with an optional reverse for bindings that write
// back. Bindings name them or hold them; names are looked up in one
// registry:
//
//   class ChannelNumberTransformer final : public ValueTransformer {      // 0-based -> 1-based
//     PropertyValue transformedValue(const PropertyValue& v) const override { ... }
//     PropertyValue reverseTransformedValue(const PropertyValue& v) const override { ... }
//     bool allowsReverseTransformation() const override { return true; }
//   };
//   ValueTransformer::setValueTransformer(std::make_shared<ChannelNumberTransformer>(),
//   "ZQChannelNumberValueTransformer");
//   ValueTransformer::valueTransformerForName("ZQChannelNumberValueTransformer");
//
// Built in: "NegateBoolean" (a Boolean's opposite, both ways), "IsNil" and
// "IsNotNil" (whether the value is none, one way). Main thread (the registry
// is guarded and may be read anywhere).

#include "platform/notify/PropertyValue.h"

#include <memory>
#include <string>
#include <string_view>

namespace tarnovel::platform::ui {

class ValueTransformer {
 public:
  virtual ~ValueTransformer() = default;
  virtual PropertyValue transformedValue(const PropertyValue& value) const = 0;
  // The default gives the value unchanged; only called when
  // allowsReverseTransformation.
  virtual PropertyValue reverseTransformedValue(const PropertyValue& value) const { return value; }
  virtual bool allowsReverseTransformation() const { return false; }

  // The registry by name. Registering again under a name replaces the
  // transformer; null removes it.
  static void setValueTransformer(std::shared_ptr<ValueTransformer> transformer, std::string name);
  static std::shared_ptr<ValueTransformer> valueTransformerForName(std::string_view name);
};

}  // namespace tarnovel::platform::ui
