#include "TarnovelBase/KeyValueExtensions.h"

#include "platform/strings/Scanner.h"

#include <cmath>
#include <limits>

namespace tarnovel {

using platform::Error;
using platform::ObservableObject;
using platform::PropertyValue;

std::expected<void, Error> takeValuesForKeys(ObservableObject& receiver, std::span<const std::string> keys,
                                             const ObservableObject& source) {
  for (const std::string& key : keys) {
    auto value = source.valueForKey(key);
    if (!value) return std::unexpected(value.error());
    if (auto set = receiver.setValueForKey(key, *value); !set) return set;
  }
  return {};
}

std::expected<void, Error> takeValuesForKeyPaths(ObservableObject& receiver,
                                                 std::span<const std::string> keyPaths,
                                                 const ObservableObject& source) {
  for (const std::string& keyPath : keyPaths) {
    auto value = source.valueForKeyPath(keyPath);
    if (!value) return std::unexpected(value.error());
    if (auto set = receiver.setValueForKeyPath(keyPath, *value); !set) return set;
  }
  return {};
}

namespace {

PropertyValue valueAt(const ObservableObject& object, std::string_view keyPath) {
  auto value = object.valueForKeyPath(keyPath);
  return value ? *value : PropertyValue();
}

std::int64_t truncated(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (value < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

bool textIsTrue(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  if (i == text.size()) return false;
  char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

}  // namespace

bool boolValueForKeyPath(const ObservableObject& object, std::string_view keyPath) {
  PropertyValue value = valueAt(object, keyPath);
  if (const bool* b = value.getIf<bool>()) return *b;
  if (const auto* i = value.getIf<std::int64_t>()) return *i != 0;
  if (const double* d = value.getIf<double>()) return *d != 0;
  if (const auto* text = value.getIf<std::string>()) return textIsTrue(*text);
  return false;
}

std::int64_t integerValueForKeyPath(const ObservableObject& object, std::string_view keyPath) {
  PropertyValue value = valueAt(object, keyPath);
  if (const bool* b = value.getIf<bool>()) return *b ? 1 : 0;
  if (const auto* i = value.getIf<std::int64_t>()) return *i;
  if (const double* d = value.getIf<double>()) return truncated(*d);
  if (const auto* text = value.getIf<std::string>())
    return platform::Scanner(*text).scanInteger().value_or(0);
  return 0;
}

signed char charValueForKeyPath(const ObservableObject& object, std::string_view keyPath) {
  // Wraps like a narrowing of the integer value.
  return static_cast<signed char>(static_cast<std::uint8_t>(integerValueForKeyPath(object, keyPath) & 0xFF));
}

double doubleValueForKeyPath(const ObservableObject& object, std::string_view keyPath) {
  PropertyValue value = valueAt(object, keyPath);
  if (const bool* b = value.getIf<bool>()) return *b ? 1 : 0;
  if (const auto* i = value.getIf<std::int64_t>()) return static_cast<double>(*i);
  if (const double* d = value.getIf<double>()) return *d;
  if (const auto* text = value.getIf<std::string>()) return platform::Scanner(*text).scanDouble().value_or(0);
  return 0;
}

}  // namespace tarnovel
