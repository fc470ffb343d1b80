#pragma once

#include "platform/core/Data.h"
#include "platform/core/Date.h"
#include "platform/core/Geometry.h"
#include "platform/core/IndexSet.h"
#include "platform/core/UUID.h"

#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ranges>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarnovel::platform {

class Archivable;

// Any value a keyed archive holds: what a key, an array element or a
// dictionary entry can be. Numbers keep their kind (boolean, integer, real)
// as the archive stores it. Collections are immutable once made and cheap to
// copy (their elements are shared). Objects are held by reference; two
// values holding the same object compare equal, others never do.
//
//   ArchiveValue names = ArchiveValue::arrayOf(std::vector<std::string>{"Red", "Blue"});
//   ArchiveValue::Dictionary byNumber{{std::int64_t{1}, ArchiveValue(fixture)}};
//   if (auto strings = value.stringArray()) ...
//   if (auto* entries = value.dictionaryValue()) for (auto& [key, element] : *entries) ...
class ArchiveValue {
 public:
  enum class Kind : std::uint8_t {
    null,
    boolean,
    integer,
    real,
    string,
    data,
    date,
    uuid,
    indexSet,
    point,
    size,
    rect,
    array,
    set,
    dictionary,
    object,
  };

  using Array = std::vector<ArchiveValue>;
  // Dictionary keys are integers, texts, reals (never NaN) or UUIDs (tables
  // by object identity, such as fixture ID to payloads); integers order
  // before texts, texts before reals, reals before UUIDs. An integer key and
  // a real key of the same number are different keys.
  using Key = std::variant<std::int64_t, std::string, double, UUID>;
  using Dictionary = std::map<Key, ArchiveValue>;
  using Object = std::shared_ptr<Archivable>;

  ArchiveValue() noexcept = default;
  ArchiveValue(std::nullptr_t) noexcept {}
  ArchiveValue(bool value) : storage_(value) {}
  // Any integer type; unsigned values above the signed range keep their bit
  // pattern (the archive format has no separate unsigned kind).
  template <std::integral T>
  requires(!std::same_as<T, bool>) ArchiveValue(T value) : storage_(static_cast<std::int64_t>(value)) {}
  ArchiveValue(double value) : storage_(value) {}
  ArchiveValue(float value) : storage_(static_cast<double>(value)) {}
  ArchiveValue(std::string value) : storage_(std::move(value)) {}
  ArchiveValue(std::string_view value) : storage_(std::string(value)) {}
  ArchiveValue(const char* value) : storage_(std::string(value ? value : "")) {}
  // Raw pointers would silently become booleans.
  template <class T>
  ArchiveValue(T*) = delete;
  ArchiveValue(Data value) : storage_(std::move(value)) {}
  ArchiveValue(Date value) : storage_(value) {}
  ArchiveValue(UUID value) : storage_(value) {}
  ArchiveValue(IndexSet value) : storage_(std::move(value)) {}
  ArchiveValue(Point value) : storage_(value) {}
  ArchiveValue(Size value) : storage_(value) {}
  ArchiveValue(Rect value) : storage_(value) {}
  ArchiveValue(Array items);
  ArchiveValue(Dictionary entries);
  // A null pointer makes the null value. The archiver never modifies the
  // objects it archives, so const objects are accepted too.
  template <class T>
  requires std::derived_from<T, Archivable> ArchiveValue(std::shared_ptr<T> object) {
    if (object) storage_ = Object(std::const_pointer_cast<std::remove_const_t<T>>(std::move(object)));
  }

  static ArchiveValue set(Array items);
  // An array (or set) of the elements of any range whose elements convert
  // to ArchiveValue: strings, numbers, objects, UUIDs, ...
  template <std::ranges::input_range R>
  static ArchiveValue arrayOf(const R& range) {
    Array items;
    for (const auto& element : range) items.emplace_back(element);
    return ArchiveValue(std::move(items));
  }
  template <std::ranges::input_range R>
  static ArchiveValue setOf(const R& range) {
    Array items;
    for (const auto& element : range) items.emplace_back(element);
    return set(std::move(items));
  }

  Kind kind() const { return static_cast<Kind>(storage_.index()); }
  bool isNull() const { return kind() == Kind::null; }
  bool isNumber() const { return kind() == Kind::boolean || kind() == Kind::integer || kind() == Kind::real; }

  // Numbers read as any number kind, converted as the archive's readers
  // expect: booleans are 0 or 1, reals are truncated toward zero. None when
  // the value is not a number, or a real does not fit an integer.
  std::optional<bool> boolValue() const;
  std::optional<std::int64_t> integerValue() const;
  std::optional<double> doubleValue() const;

  // The value itself when it is of that kind, else null / none.
  const std::string* stringValue() const { return std::get_if<std::string>(&storage_); }
  const Data* dataValue() const { return std::get_if<Data>(&storage_); }
  std::optional<Date> dateValue() const;
  std::optional<UUID> uuidValue() const;
  const IndexSet* indexSetValue() const { return std::get_if<IndexSet>(&storage_); }
  std::optional<Point> pointValue() const;
  std::optional<Size> sizeValue() const;
  std::optional<Rect> rectValue() const;
  // The elements of an array; arrayValue() is null for a set, setValue() for an array.
  const Array* arrayValue() const;
  const Array* setValue() const;
  // The elements of an array or of a set.
  const Array* elements() const;
  const Dictionary* dictionaryValue() const;
  Object objectValue() const;
  template <class T>
  std::shared_ptr<T> objectAs() const {
    return std::dynamic_pointer_cast<T>(objectValue());
  }

  // Dictionary lookups; null when this is not a dictionary or has no such key.
  const ArchiveValue* find(std::string_view key) const;
  const ArchiveValue* find(std::int64_t key) const;

  // Typed views of a whole collection: none unless this is an array (or a
  // set, for the set forms and stringArray) whose every element has the type.
  std::optional<std::vector<std::string>> stringArray() const;
  std::optional<std::set<std::string>> stringSet() const;
  std::optional<std::vector<std::int64_t>> integerArray() const;
  std::optional<std::vector<double>> doubleArray() const;
  std::optional<std::vector<UUID>> uuidArray() const;
  template <class T>
  std::optional<std::vector<std::shared_ptr<T>>> objectArray() const {
    const Array* items = elements();
    if (!items) return std::nullopt;
    std::vector<std::shared_ptr<T>> objects;
    objects.reserve(items->size());
    for (const auto& item : *items) {
      auto object = item.objectAs<T>();
      if (!object) return std::nullopt;
      objects.push_back(std::move(object));
    }
    return objects;
  }

  // A short text of the value for logs and test failures.
  std::string debugDescription() const;

  // Deep equality; numbers compare by kind and value, sets without regard to
  // order, objects by identity.
  friend bool operator==(const ArchiveValue& a, const ArchiveValue& b);

 private:
  struct ArrayItems {
    std::shared_ptr<const Array> items;
    friend bool operator==(const ArrayItems&, const ArrayItems&) = default;
  };
  struct SetItems {
    std::shared_ptr<const Array> items;
    friend bool operator==(const SetItems&, const SetItems&) = default;
  };
  struct DictionaryItems {
    std::shared_ptr<const Dictionary> entries;
    friend bool operator==(const DictionaryItems&, const DictionaryItems&) = default;
  };

  // The order of the alternatives is the order of Kind.
  std::variant<std::monostate, bool, std::int64_t, double, std::string, Data, Date, UUID, IndexSet, Point,
               Size, Rect, ArrayItems, SetItems, DictionaryItems, Object>
      storage_;
};

// The element types of the key-less arrays of integers
// (KeyedArchiver::encodeArrayOfIntegers); the value is the type code that the
// archive stores under "NS.type".
enum class ArchivedIntegerType : char {
  int8 = 'c',
  uint8 = 'C',
  int16 = 's',
  uint16 = 'S',
  int32 = 'i',
  uint32 = 'I',
  int64 = 'q',
  uint64 = 'Q',
};

}  // namespace tarnovel::platform
