#include "platform/archive/ArchiveValue.h"

#include "platform/archive/Archivable.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace tarnovel::platform {

ArchiveValue::ArchiveValue(Array items)
    : storage_(ArrayItems{std::make_shared<const Array>(std::move(items))}) {}

ArchiveValue::ArchiveValue(Dictionary entries)
    : storage_(DictionaryItems{std::make_shared<const Dictionary>(std::move(entries))}) {}

ArchiveValue ArchiveValue::set(Array items) {
  ArchiveValue value;
  value.storage_ = SetItems{std::make_shared<const Array>(std::move(items))};
  return value;
}

std::optional<bool> ArchiveValue::boolValue() const {
  if (auto* flag = std::get_if<bool>(&storage_)) return *flag;
  if (auto* integer = std::get_if<std::int64_t>(&storage_)) return *integer != 0;
  if (auto* real = std::get_if<double>(&storage_)) return *real != 0.0;
  return std::nullopt;
}

std::optional<std::int64_t> ArchiveValue::integerValue() const {
  if (auto* flag = std::get_if<bool>(&storage_)) return *flag ? 1 : 0;
  if (auto* integer = std::get_if<std::int64_t>(&storage_)) return *integer;
  if (auto* real = std::get_if<double>(&storage_)) {
    // -2^63 is exact as a double; 2^63 is the first value that no longer fits.
    if (std::isfinite(*real) && *real >= -9223372036854775808.0 && *real < 9223372036854775808.0)
      return static_cast<std::int64_t>(*real);
  }
  return std::nullopt;
}

std::optional<double> ArchiveValue::doubleValue() const {
  if (auto* flag = std::get_if<bool>(&storage_)) return *flag ? 1.0 : 0.0;
  if (auto* integer = std::get_if<std::int64_t>(&storage_)) return static_cast<double>(*integer);
  if (auto* real = std::get_if<double>(&storage_)) return *real;
  return std::nullopt;
}

std::optional<Date> ArchiveValue::dateValue() const {
  if (auto* date = std::get_if<Date>(&storage_)) return *date;
  return std::nullopt;
}

std::optional<UUID> ArchiveValue::uuidValue() const {
  if (auto* uuid = std::get_if<UUID>(&storage_)) return *uuid;
  return std::nullopt;
}

std::optional<Point> ArchiveValue::pointValue() const {
  if (auto* point = std::get_if<Point>(&storage_)) return *point;
  return std::nullopt;
}

std::optional<Size> ArchiveValue::sizeValue() const {
  if (auto* size = std::get_if<Size>(&storage_)) return *size;
  return std::nullopt;
}

std::optional<Rect> ArchiveValue::rectValue() const {
  if (auto* rect = std::get_if<Rect>(&storage_)) return *rect;
  return std::nullopt;
}

const ArchiveValue::Array* ArchiveValue::arrayValue() const {
  if (auto* array = std::get_if<ArrayItems>(&storage_)) return array->items.get();
  return nullptr;
}

const ArchiveValue::Array* ArchiveValue::setValue() const {
  if (auto* set = std::get_if<SetItems>(&storage_)) return set->items.get();
  return nullptr;
}

const ArchiveValue::Array* ArchiveValue::elements() const {
  if (auto* array = arrayValue()) return array;
  return setValue();
}

const ArchiveValue::Dictionary* ArchiveValue::dictionaryValue() const {
  if (auto* dictionary = std::get_if<DictionaryItems>(&storage_)) return dictionary->entries.get();
  return nullptr;
}

ArchiveValue::Object ArchiveValue::objectValue() const {
  if (auto* object = std::get_if<Object>(&storage_)) return *object;
  return nullptr;
}

const ArchiveValue* ArchiveValue::find(std::string_view key) const {
  const Dictionary* entries = dictionaryValue();
  if (!entries) return nullptr;
  auto it = entries->find(Key(std::string(key)));
  return it == entries->end() ? nullptr : &it->second;
}

const ArchiveValue* ArchiveValue::find(std::int64_t key) const {
  const Dictionary* entries = dictionaryValue();
  if (!entries) return nullptr;
  auto it = entries->find(Key(key));
  return it == entries->end() ? nullptr : &it->second;
}

namespace {

template <class T, class Get>
std::optional<std::vector<T>> typedElements(const ArchiveValue::Array* items, Get get) {
  if (!items) return std::nullopt;
  std::vector<T> result;
  result.reserve(items->size());
  for (const auto& item : *items) {
    auto element = get(item);
    if (!element) return std::nullopt;
    result.push_back(std::move(*element));
  }
  return result;
}

}  // namespace

std::optional<std::vector<std::string>> ArchiveValue::stringArray() const {
  return typedElements<std::string>(elements(), [](const ArchiveValue& item) -> std::optional<std::string> {
    if (auto* text = item.stringValue()) return *text;
    return std::nullopt;
  });
}

std::optional<std::set<std::string>> ArchiveValue::stringSet() const {
  auto strings = stringArray();
  if (!strings) return std::nullopt;
  return std::set<std::string>(strings->begin(), strings->end());
}

std::optional<std::vector<std::int64_t>> ArchiveValue::integerArray() const {
  return typedElements<std::int64_t>(elements(), [](const ArchiveValue& item) -> std::optional<std::int64_t> {
    if (item.kind() != Kind::integer && item.kind() != Kind::boolean) return std::nullopt;
    return item.integerValue();
  });
}

std::optional<std::vector<double>> ArchiveValue::doubleArray() const {
  return typedElements<double>(elements(), [](const ArchiveValue& item) { return item.doubleValue(); });
}

std::optional<std::vector<UUID>> ArchiveValue::uuidArray() const {
  return typedElements<UUID>(elements(), [](const ArchiveValue& item) { return item.uuidValue(); });
}

namespace {

std::string describeKey(const ArchiveValue::Key& key) {
  if (auto* integer = std::get_if<std::int64_t>(&key)) return std::to_string(*integer);
  if (auto* real = std::get_if<double>(&key)) return fmt::format("{}", *real);
  if (auto* uuid = std::get_if<UUID>(&key)) return uuid->uuidString();
  return fmt::format("\"{}\"", std::get<std::string>(key));
}

}  // namespace

std::string ArchiveValue::debugDescription() const {
  switch (kind()) {
    case Kind::null:
      return "nil";
    case Kind::boolean:
      return *boolValue() ? "true" : "false";
    case Kind::integer:
      return std::to_string(std::get<std::int64_t>(storage_));
    case Kind::real:
      return fmt::format("{}", std::get<double>(storage_));
    case Kind::string:
      return fmt::format("\"{}\"", *stringValue());
    case Kind::data:
      return fmt::format("<{} bytes>", dataValue()->size());
    case Kind::date:
      return fmt::format("date {}", dateValue()->timeIntervalSinceReferenceDate);
    case Kind::uuid:
      return uuidValue()->uuidString();
    case Kind::indexSet:
      return fmt::format("index set of {}", indexSetValue()->count());
    case Kind::point:
      return stringFromPoint(*pointValue());
    case Kind::size:
      return stringFromSize(*sizeValue());
    case Kind::rect:
      return stringFromRect(*rectValue());
    case Kind::array:
    case Kind::set: {
      std::string text = kind() == Kind::array ? "[" : "set{";
      bool first = true;
      for (const auto& item : *elements()) {
        if (!first) text += ", ";
        first = false;
        text += item.debugDescription();
      }
      return text + (kind() == Kind::array ? "]" : "}");
    }
    case Kind::dictionary: {
      std::string text = "{";
      bool first = true;
      for (const auto& [key, item] : *dictionaryValue()) {
        if (!first) text += ", ";
        first = false;
        text += describeKey(key) + ": " + item.debugDescription();
      }
      return text + "}";
    }
    case Kind::object: {
      auto object = objectValue();
      const ClassInfo* info = ClassRegistry::shared().classForType(typeid(*object));
      return fmt::format("<{}>", info ? info->name : typeid(*object).name());
    }
  }
  return "?";
}

bool operator==(const ArchiveValue& a, const ArchiveValue& b) {
  using Kind = ArchiveValue::Kind;
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::array:
      return *a.arrayValue() == *b.arrayValue();
    case Kind::set: {
      const auto& left = *a.setValue();
      const auto& right = *b.setValue();
      return left.size() == right.size() && std::is_permutation(left.begin(), left.end(), right.begin());
    }
    case Kind::dictionary:
      return *a.dictionaryValue() == *b.dictionaryValue();
    case Kind::real: {
      // NaN equals NaN here: a value read back equals the value written.
      double x = *a.doubleValue(), y = *b.doubleValue();
      return x == y || (std::isnan(x) && std::isnan(y));
    }
    default:
      return a.storage_ == b.storage_;
  }
}

}  // namespace tarnovel::platform
