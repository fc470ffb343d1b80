#pragma once

#include "platform/core/Data.h"
#include "platform/core/Date.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tarnovel::platform {

class CodingValue;

// The keyed part of the value tree: string keys in insertion order. Setting a
// key that is present replaces its value in place. Equality ignores the order.
class CodingDictionary {
 public:
  using Entry = std::pair<std::string, CodingValue>;

  CodingDictionary();
  CodingDictionary(std::initializer_list<Entry> entries);
  CodingDictionary(const CodingDictionary& other);
  CodingDictionary(CodingDictionary&& other) noexcept;
  CodingDictionary& operator=(const CodingDictionary& other);
  CodingDictionary& operator=(CodingDictionary&& other) noexcept;
  ~CodingDictionary();

  std::size_t size() const;
  bool empty() const;
  const std::vector<Entry>& entries() const { return entries_; }
  std::vector<Entry>::const_iterator begin() const;
  std::vector<Entry>::const_iterator end() const;

  const CodingValue* find(std::string_view key) const;
  CodingValue* find(std::string_view key);
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  // The value under the key, inserting null when it is missing.
  CodingValue& operator[](std::string_view key);
  void set(std::string key, CodingValue value);

  friend bool operator==(const CodingDictionary& a, const CodingDictionary& b);

 private:
  struct Index;
  std::optional<std::size_t> position(std::string_view key) const;
  void indexEntry(std::size_t position);

  std::vector<Entry> entries_;
  // Built once the dictionary is large enough for linear lookups to matter,
  // so that decoding a big map or a hostile file with many keys stays linear.
  std::unique_ptr<Index> index_;
};

// A node of the value tree that every serialised form passes through: what the
// encoder produces and the decoder reads, and what the property-list and JSON
// back ends write and parse.
//
// Integers keep their exact 64-bit value: a negative one is held as int64, any
// other as uint64, so 5 made from an int8 and 5 made from a uint64 are the
// same node. Reals are doubles (floats are widened), NaN and infinities
// included. Equality is structural; a NaN equals a NaN here, so that trees can
// be compared in tests.
class CodingValue {
 public:
  enum class Kind { null, boolean, integer, real, string, data, date, array, dictionary };
  using Array = std::vector<CodingValue>;

  CodingValue() = default;
  CodingValue(std::nullptr_t) {}
  CodingValue(bool value) : storage_(value) {}
  template <std::integral I>
  requires(!std::same_as<I, bool> && !std::same_as<I, char>) CodingValue(I value) {
    if constexpr (std::is_signed_v<I>) {
      if (value < 0)
        storage_ = static_cast<std::int64_t>(value);
      else
        storage_ = static_cast<std::uint64_t>(value);
    } else {
      storage_ = static_cast<std::uint64_t>(value);
    }
  }
  CodingValue(double value) : storage_(value) {}
  CodingValue(float value) : storage_(static_cast<double>(value)) {}
  CodingValue(std::string value) : storage_(std::move(value)) {}
  CodingValue(std::string_view value) : storage_(std::string(value)) {}
  CodingValue(const char* value) : storage_(std::string(value)) {}
  CodingValue(char* value) : storage_(std::string(value)) {}
  // Any other pointer would silently become a boolean.
  template <class T>
  CodingValue(T*) = delete;
  CodingValue(Data value) : storage_(std::move(value)) {}
  CodingValue(Date value) : storage_(value) {}
  CodingValue(Array value) : storage_(std::move(value)) {}
  CodingValue(CodingDictionary value) : storage_(std::move(value)) {}

  Kind kind() const;
  bool isNull() const { return std::holds_alternative<std::monostate>(storage_); }

  // Typed access; each yields nothing (or null) when the node is of another kind.
  std::optional<bool> boolValue() const;
  // An integer node whose value fits in the type.
  std::optional<std::int64_t> int64Value() const;
  std::optional<std::uint64_t> uint64Value() const;
  bool isNegativeInteger() const { return std::holds_alternative<std::int64_t>(storage_); }
  std::optional<double> realValue() const;
  const std::string* stringValue() const { return std::get_if<std::string>(&storage_); }
  const Data* dataValue() const { return std::get_if<Data>(&storage_); }
  std::optional<Date> dateValue() const;
  const Array* arrayValue() const { return std::get_if<Array>(&storage_); }
  Array* arrayValue() { return std::get_if<Array>(&storage_); }
  const CodingDictionary* dictionaryValue() const { return std::get_if<CodingDictionary>(&storage_); }
  CodingDictionary* dictionaryValue() { return std::get_if<CodingDictionary>(&storage_); }

  // A compact, JSON-like text of the tree for logs and test messages; shows
  // NaN, infinities, data and dates, which JSON cannot.
  std::string description() const;

  friend bool operator==(const CodingValue& a, const CodingValue& b);
  friend void PrintTo(const CodingValue& value, std::ostream* stream);

 private:
  std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, Data, Date, Array,
               CodingDictionary>
      storage_;
};

std::string_view codingValueKindName(CodingValue::Kind kind);

inline std::size_t CodingDictionary::size() const {
  return entries_.size();
}
inline bool CodingDictionary::empty() const {
  return entries_.empty();
}
inline std::vector<CodingDictionary::Entry>::const_iterator CodingDictionary::begin() const {
  return entries_.begin();
}
inline std::vector<CodingDictionary::Entry>::const_iterator CodingDictionary::end() const {
  return entries_.end();
}

// The deepest nesting of arrays and dictionaries that the coders write and the
// parsers accept; deeper input is refused rather than risking the stack.
inline constexpr std::size_t kCodingMaxDepth = 512;

}  // namespace tarnovel::platform
