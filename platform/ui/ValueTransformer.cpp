#include "platform/ui/ValueTransformer.h"

#include <map>
#include <mutex>

namespace tarnovel::platform::ui {

namespace {

class NegateBoolean final : public ValueTransformer {
 public:
  PropertyValue transformedValue(const PropertyValue& value) const override {
    if (auto b = value.as<bool>()) return !*b;
    if (auto n = value.as<double>()) return *n == 0;
    return true;
  }
  PropertyValue reverseTransformedValue(const PropertyValue& value) const override {
    return transformedValue(value);
  }
  bool allowsReverseTransformation() const override { return true; }
};

class IsNil final : public ValueTransformer {
 public:
  explicit IsNil(bool wantsNil) : wantsNil_(wantsNil) {}
  PropertyValue transformedValue(const PropertyValue& value) const override {
    return value.isNone() == wantsNil_;
  }

 private:
  bool wantsNil_;
};

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<ValueTransformer>, std::less<>> transformers{
      {"NegateBoolean", std::make_shared<NegateBoolean>()},
      {"IsNil", std::make_shared<IsNil>(true)},
      {"IsNotNil", std::make_shared<IsNil>(false)},
  };
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

void ValueTransformer::setValueTransformer(std::shared_ptr<ValueTransformer> transformer, std::string name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (transformer)
    r.transformers[std::move(name)] = std::move(transformer);
  else
    r.transformers.erase(name);
}

std::shared_ptr<ValueTransformer> ValueTransformer::valueTransformerForName(std::string_view name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.transformers.find(name);
  return it == r.transformers.end() ? nullptr : it->second;
}

}  // namespace tarnovel::platform::ui
