#include "platform/notify/PropertyValue.h"

#include "platform/notify/ObservableObject.h"

#include <fmt/format.h>

namespace tarnovel::platform {

bool operator==(const PropertyValue& a, const PropertyValue& b) {
  // std::variant's comparison compares objects by pointer, arrays element by
  // element and everything else by its own operator==.
  return a.storage_ == b.storage_;
}

std::string PropertyValue::description() const {
  struct Describe {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(bool value) const { return value ? "true" : "false"; }
    std::string operator()(std::int64_t value) const { return fmt::format("{}", value); }
    std::string operator()(double value) const { return fmt::format("{}", value); }
    std::string operator()(const std::string& value) const { return fmt::format("\"{}\"", value); }
    std::string operator()(const UUID& value) const { return value.uuidString(); }
    std::string operator()(const Point& value) const { return stringFromPoint(value); }
    std::string operator()(const Size& value) const { return stringFromSize(value); }
    std::string operator()(const Rect& value) const { return stringFromRect(value); }
    std::string operator()(const IndexSet& value) const {
      std::string text = "[";
      for (const auto& range : value.ranges()) {
        if (text.size() > 1) text += ", ";
        text += range.length == 1 ? fmt::format("{}", range.location)
                                  : fmt::format("{}-{}", range.location, range.end() - 1);
      }
      return text + "]";
    }
    std::string operator()(const ObjectRef& value) const {
      return fmt::format("<object {}>", static_cast<const void*>(value.get()));
    }
    std::string operator()(const AnyValue&) const { return "<value>"; }
    std::string operator()(const Array& value) const {
      std::string text = "(";
      for (const auto& element : value) {
        if (text.size() > 1) text += ", ";
        text += element.description();
      }
      return text + ")";
    }
  };
  return std::visit(Describe{}, storage_);
}

}  // namespace tarnovel::platform
