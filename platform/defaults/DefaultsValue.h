#pragma once

#include "platform/core/Data.h"
#include "platform/core/Date.h"

#include <concepts>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tarnovel::platform {

class DefaultsValue;
using DefaultsArray = std::vector<DefaultsValue>;
using DefaultsDictionary = std::map<std::string, DefaultsValue, std::less<>>;

// One value of the user defaults: the property-list kinds. Integers are
// signed 64-bit; an unsigned value above INT64_MAX keeps its bits (read it
// back with a cast). Strings are UTF-8.
class DefaultsValue {
 public:
  using Storage =
      std::variant<bool, std::int64_t, double, std::string, Data, Date, DefaultsArray, DefaultsDictionary>;

  DefaultsValue() : storage_(false) {}
  DefaultsValue(bool value) : storage_(value) {}
  template <std::integral I>
  requires(!std::same_as<I, bool> && !std::same_as<I, char>) DefaultsValue(I value)
      : storage_(static_cast<std::int64_t>(value)) {}
  DefaultsValue(double value) : storage_(value) {}
  DefaultsValue(const char* value) : storage_(std::string(value)) {}
  DefaultsValue(std::string_view value) : storage_(std::string(value)) {}
  DefaultsValue(std::string value) : storage_(std::move(value)) {}
  DefaultsValue(Data value) : storage_(std::move(value)) {}
  DefaultsValue(Date value) : storage_(value) {}
  DefaultsValue(DefaultsArray value) : storage_(std::move(value)) {}
  DefaultsValue(DefaultsDictionary value) : storage_(std::move(value)) {}

  const Storage& storage() const { return storage_; }

  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(storage_);
  }
  // The value when it is of that kind, else null.
  template <typename T>
  const T* get() const {
    return std::get_if<T>(&storage_);
  }

  friend bool operator==(const DefaultsValue& a, const DefaultsValue& b) { return a.storage_ == b.storage_; }

 private:
  Storage storage_;
};

}  // namespace tarnovel::platform
