#pragma once

#include "platform/core/Geometry.h"
#include "platform/core/IndexSet.h"
#include "platform/core/UUID.h"

#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tarnovel::platform {

class ObservableObject;

// A copyable value of any equality-comparable type, for property and
// user-info values that the closed set of PropertyValue kinds does not name
// (colours, fonts, curves, sets of features, shared objects that are not
// observable). Two AnyValues are equal when they hold the same type and the
// held values compare equal.
class AnyValue {
 public:
  AnyValue() = default;

  template <typename T>
  requires(!std::same_as<std::remove_cvref_t<T>, AnyValue>) explicit AnyValue(T&& value)
      : value_(std::make_shared<const std::remove_cvref_t<T>>(std::forward<T>(value))),
        type_(&Type<std::remove_cvref_t<T>>::info) {}

  bool hasValue() const { return value_ != nullptr; }

  // The held value when it is exactly of type T, else nullptr.
  template <typename T>
  const T* get() const {
    return type_ == &Type<T>::info ? static_cast<const T*>(value_.get()) : nullptr;
  }

  friend bool operator==(const AnyValue& a, const AnyValue& b) {
    if (a.type_ != b.type_) return false;
    if (a.value_ == b.value_) return true;
    return a.type_ != nullptr && a.type_->equal(a.value_.get(), b.value_.get());
  }

 private:
  struct TypeInfo {
    bool (*equal)(const void*, const void*);
  };
  template <typename T>
  struct Type {
    static_assert(std::equality_comparable<T>, "values kept in an AnyValue need operator==");
    static constexpr TypeInfo info{
        [](const void* a, const void* b) { return *static_cast<const T*>(a) == *static_cast<const T*>(b); }};
  };

  std::shared_ptr<const void> value_;
  const TypeInfo* type_ = nullptr;
};

// The value of an observable property, of a key-value change and of a
// notification's user-info entry. "None" (std::monostate) stands for a missing
// value: an empty optional, a null object, or no value asked for.
class PropertyValue {
 public:
  using ObjectRef = std::shared_ptr<ObservableObject>;
  using Array = std::vector<PropertyValue>;
  using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, UUID, Point, Size,
                               Rect, IndexSet, ObjectRef, AnyValue, Array>;

  PropertyValue() = default;
  PropertyValue(std::nullopt_t) {}
  PropertyValue(bool value) : storage_(value) {}
  template <std::integral T>
  requires(!std::same_as<T, bool>) PropertyValue(T value) : storage_(static_cast<std::int64_t>(value)) {}
  PropertyValue(double value) : storage_(value) {}
  PropertyValue(std::string value) : storage_(std::move(value)) {}
  PropertyValue(std::string_view value) : storage_(std::string(value)) {}
  PropertyValue(const char* value) : storage_(std::string(value)) {}
  PropertyValue(UUID value) : storage_(value) {}
  PropertyValue(Point value) : storage_(value) {}
  PropertyValue(Size value) : storage_(value) {}
  PropertyValue(Rect value) : storage_(value) {}
  PropertyValue(IndexSet value) : storage_(std::move(value)) {}
  // An observable object; a null pointer is none.
  template <typename T>
  requires std::is_base_of_v<ObservableObject, T> PropertyValue(std::shared_ptr<T> value) {
    if (value) storage_ = ObjectRef(std::move(value));
  }
  PropertyValue(AnyValue value) : storage_(std::move(value)) {}
  PropertyValue(Array value) : storage_(std::move(value)) {}

  // The value of any supported C++ type (see PropertyTraits below).
  template <typename T>
  static PropertyValue from(const T& value);
  // The value as a C++ type, or nullopt when it does not hold that type.
  // Integers and doubles convert into each other when the number fits exactly.
  template <typename T>
  std::optional<T> as() const;

  bool isNone() const { return std::holds_alternative<std::monostate>(storage_); }
  template <typename T>
  const T* getIf() const {
    return std::get_if<T>(&storage_);
  }
  const ObjectRef* objectRef() const { return getIf<ObjectRef>(); }
  const Array* array() const { return getIf<Array>(); }
  const Storage& storage() const { return storage_; }

  // A short text for logs ("none", "true", "12", "\"text\"", "{1, 2}", ...).
  std::string description() const;

  // Objects compare by identity, everything else by value.
  friend bool operator==(const PropertyValue& a, const PropertyValue& b);

 private:
  Storage storage_;
};

// A notification's user-info dictionary.
using UserInfo = std::map<std::string, PropertyValue, std::less<>>;

// How a C++ type maps onto PropertyValue. Specialised for the built-in kinds;
// every other copyable, equality-comparable type travels as an AnyValue.
template <typename T>
struct PropertyTraits {
  static PropertyValue toValue(const T& value) { return PropertyValue(AnyValue(value)); }
  static std::optional<T> fromValue(const PropertyValue& value) {
    if (const auto* any = value.getIf<AnyValue>())
      if (const T* held = any->template get<T>()) return *held;
    return std::nullopt;
  }
};

template <>
struct PropertyTraits<PropertyValue> {
  static PropertyValue toValue(const PropertyValue& value) { return value; }
  static std::optional<PropertyValue> fromValue(const PropertyValue& value) { return value; }
};

template <>
struct PropertyTraits<bool> {
  static PropertyValue toValue(bool value) { return value; }
  static std::optional<bool> fromValue(const PropertyValue& value) {
    if (const bool* b = value.getIf<bool>()) return *b;
    return std::nullopt;
  }
};

namespace detail {
template <typename T>
std::optional<T> integerFromValue(const PropertyValue& value) {
  std::int64_t number = 0;
  if (const auto* i = value.getIf<std::int64_t>()) {
    number = *i;
  } else if (const auto* d = value.getIf<double>()) {
    // Only whole numbers inside the range of a 64-bit integer convert.
    if (!(*d >= -9223372036854775808.0 && *d < 9223372036854775808.0)) return std::nullopt;
    number = static_cast<std::int64_t>(*d);
    if (static_cast<double>(number) != *d) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if constexpr (std::is_signed_v<T>) {
    if (number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max()) return std::nullopt;
  } else {
    if (number < 0 || static_cast<std::uint64_t>(number) > std::numeric_limits<T>::max()) return std::nullopt;
  }
  return static_cast<T>(number);
}
}  // namespace detail

template <typename T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct PropertyTraits<T> {
  // Unsigned values above the largest signed 64-bit integer do not fit into
  // the value and read as none; no property of the model holds such numbers.
  static PropertyValue toValue(T value) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t))
      if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return {};
    return static_cast<std::int64_t>(value);
  }
  static std::optional<T> fromValue(const PropertyValue& value) { return detail::integerFromValue<T>(value); }
};

template <typename T>
requires std::is_enum_v<T>
struct PropertyTraits<T> {
  using Raw = std::underlying_type_t<T>;
  static PropertyValue toValue(T value) { return PropertyTraits<Raw>::toValue(static_cast<Raw>(value)); }
  static std::optional<T> fromValue(const PropertyValue& value) {
    if (auto raw = detail::integerFromValue<Raw>(value)) return static_cast<T>(*raw);
    return std::nullopt;
  }
};

template <typename T>
requires std::is_floating_point_v<T>
struct PropertyTraits<T> {
  static PropertyValue toValue(T value) { return static_cast<double>(value); }
  static std::optional<T> fromValue(const PropertyValue& value) {
    if (const auto* d = value.getIf<double>()) return static_cast<T>(*d);
    if (const auto* i = value.getIf<std::int64_t>()) return static_cast<T>(*i);
    return std::nullopt;
  }
};

namespace detail {
template <typename T>
struct PlainTraits {
  static PropertyValue toValue(const T& value) { return PropertyValue(value); }
  static std::optional<T> fromValue(const PropertyValue& value) {
    if (const T* held = value.getIf<T>()) return *held;
    return std::nullopt;
  }
};
}  // namespace detail

template <>
struct PropertyTraits<std::string> : detail::PlainTraits<std::string> {};
template <>
struct PropertyTraits<UUID> : detail::PlainTraits<UUID> {};
template <>
struct PropertyTraits<Point> : detail::PlainTraits<Point> {};
template <>
struct PropertyTraits<Size> : detail::PlainTraits<Size> {};
template <>
struct PropertyTraits<Rect> : detail::PlainTraits<Rect> {};
template <>
struct PropertyTraits<IndexSet> : detail::PlainTraits<IndexSet> {};
template <>
struct PropertyTraits<AnyValue> : detail::PlainTraits<AnyValue> {};
template <>
struct PropertyTraits<PropertyValue::Array> : detail::PlainTraits<PropertyValue::Array> {};

// Objects: a null pointer is none; observable objects travel as ObjectRef (so
// that key paths can go through them), others as an AnyValue holding the
// shared_ptr (compared by identity).
template <typename T>
struct PropertyTraits<std::shared_ptr<T>> {
  static constexpr bool observable = std::is_base_of_v<ObservableObject, std::remove_cv_t<T>>;
  static PropertyValue toValue(const std::shared_ptr<T>& value) {
    if (!value) return {};
    if constexpr (observable)
      return PropertyValue(PropertyValue::ObjectRef(std::const_pointer_cast<std::remove_cv_t<T>>(value)));
    else
      return PropertyValue(AnyValue(value));
  }
  static std::optional<std::shared_ptr<T>> fromValue(const PropertyValue& value) {
    if (value.isNone()) return std::shared_ptr<T>();
    if constexpr (observable) {
      if (const auto* object = value.objectRef())
        if (auto cast = std::dynamic_pointer_cast<std::remove_cv_t<T>>(*object)) return cast;
      return std::nullopt;
    } else {
      return PropertyTraits<AnyValue>::fromValue(value).and_then(
          [](const AnyValue& any) -> std::optional<std::shared_ptr<T>> {
            if (const auto* held = any.get<std::shared_ptr<T>>()) return *held;
            return std::nullopt;
          });
    }
  }
};

template <typename T>
struct PropertyTraits<std::optional<T>> {
  static PropertyValue toValue(const std::optional<T>& value) {
    return value ? PropertyTraits<T>::toValue(*value) : PropertyValue();
  }
  static std::optional<std::optional<T>> fromValue(const PropertyValue& value) {
    if (value.isNone()) return std::optional<T>();
    if (auto inner = PropertyTraits<T>::fromValue(value)) return std::optional<T>(std::move(*inner));
    return std::nullopt;
  }
};

namespace detail {
template <typename Container, typename T>
struct ArrayTraits {
  static PropertyValue toValue(const Container& values) {
    PropertyValue::Array array;
    array.reserve(values.size());
    for (const auto& value : values) array.push_back(PropertyTraits<T>::toValue(value));
    return array;
  }
  static std::optional<Container> fromValue(const PropertyValue& value) {
    const auto* array = value.array();
    if (array == nullptr) return std::nullopt;
    Container result;
    for (const auto& element : *array) {
      auto converted = PropertyTraits<T>::fromValue(element);
      if (!converted) return std::nullopt;
      result.insert(result.end(), std::move(*converted));
    }
    return result;
  }
};
}  // namespace detail

template <typename T>
struct PropertyTraits<std::vector<T>> : detail::ArrayTraits<std::vector<T>, T> {};
template <typename T>
struct PropertyTraits<std::set<T>> : detail::ArrayTraits<std::set<T>, T> {};

template <typename T>
PropertyValue PropertyValue::from(const T& value) {
  return PropertyTraits<T>::toValue(value);
}

template <typename T>
std::optional<T> PropertyValue::as() const {
  return PropertyTraits<T>::fromValue(*this);
}

// A typed read of a user-info entry: nullopt when missing or of another type.
template <typename T>
std::optional<T> userInfoValue(const UserInfo& userInfo, std::string_view key) {
  auto it = userInfo.find(key);
  if (it == userInfo.end()) return std::nullopt;
  return it->second.as<T>();
}

}  // namespace tarnovel::platform
