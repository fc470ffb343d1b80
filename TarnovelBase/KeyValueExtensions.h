#pragma once

// Conveniences over key-based access to observable model objects: copying
// values key by key, scalar reads of a key path, and filtering by a key path.

#include "platform/core/Error.h"
#include "platform/notify/ObservableObject.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tarnovel {

// Sets the receiver's value for each key (key path), in order, to the source's
// value for it. The first key that cannot be read or set ends the copy and its
// error is returned; the keys before it stay copied.
std::expected<void, platform::Error> takeValuesForKeys(platform::ObservableObject& receiver,
                                                       std::span<const std::string> keys,
                                                       const platform::ObservableObject& source);
std::expected<void, platform::Error> takeValuesForKeyPaths(platform::ObservableObject& receiver,
                                                           std::span<const std::string> keyPaths,
                                                           const platform::ObservableObject& source);

// The value at the key path as a scalar; 0 or false when there is none (also
// for a key the object does not have). Numbers and booleans convert into each
// other (doubles are truncated toward zero, saturating); a text reads as its
// leading number, and as true when it starts with Y, y, T, t or a digit 1-9
// (after white space, a sign and zeros).
bool boolValueForKeyPath(const platform::ObservableObject& object, std::string_view keyPath);
signed char charValueForKeyPath(const platform::ObservableObject& object, std::string_view keyPath);
std::int64_t integerValueForKeyPath(const platform::ObservableObject& object, std::string_view keyPath);
double doubleValueForKeyPath(const platform::ObservableObject& object, std::string_view keyPath);

// The objects whose value at the key path is true (boolValueForKeyPath), in order.
template <typename T>
requires std::is_base_of_v<platform::ObservableObject, T> std::vector<std::shared_ptr<T>>
objectsFilteredByKeyPath(const std::vector<std::shared_ptr<T>>& objects, std::string_view keyPath) {
  std::vector<std::shared_ptr<T>> result;
  for (const auto& object : objects)
    if (object && boolValueForKeyPath(*object, keyPath)) result.push_back(object);
  return result;
}

}  // namespace tarnovel
