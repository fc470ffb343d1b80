#pragma once

// Property lists: a value tree, a binary ("bplist00") writer and a reader of
// the binary and the XML forms. The one implementation of the format behind
// the keyed serialised forms, the keyed archives and the user defaults.

#include "platform/core/Data.h"
#include "platform/core/Date.h"
#include "platform/core/Error.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tarnovel::platform::plist {

// Errors of reading (the bytes are not a sound property list) and writing (the
// tree cannot be written). The description says what is wrong.
inline constexpr const char* kPropertyListErrorDomain = "PropertyListErrorDomain";
enum class PropertyListError : std::int64_t {
  corrupt = 1,
  invalidValue = 2,
};

// A reference to an object of a keyed archive's object table.
struct Uid {
  std::uint64_t value = 0;
  friend bool operator==(const Uid&, const Uid&) = default;
};

class Node;
using Array = std::vector<Node>;
// Entries in order. A reader gives unique keys: of repeated keys the last
// value counts, at the place of the first (or in key order with sortKeys).
using Dict = std::vector<std::pair<std::string, Node>>;

// One value of a property list. An integer is held as int64 whenever it fits
// and as uint64 only above INT64_MAX, so equal numbers are equal nodes however
// they were made. Strings are UTF-8 and may hold NUL characters. Equality is
// structural, with a NaN equal to a NaN so that trees compare in tests.
class Node {
 public:
  enum class Kind { null, boolean, integer, real, string, data, date, uid, array, dictionary };

  Node() = default;
  Node(std::nullptr_t) {}
  Node(bool value) : value_(value) {}
  template <std::integral I>
  requires(!std::same_as<I, bool> && !std::same_as<I, char>) Node(I value) {
    if constexpr (std::is_signed_v<I>) {
      value_ = static_cast<std::int64_t>(value);
    } else if (static_cast<std::uint64_t>(value) <= static_cast<std::uint64_t>(INT64_MAX)) {
      value_ = static_cast<std::int64_t>(value);
    } else {
      value_ = static_cast<std::uint64_t>(value);
    }
  }
  Node(double value) : value_(value) {}
  Node(float value) : value_(static_cast<double>(value)) {}
  Node(std::string value) : value_(std::move(value)) {}
  Node(std::string_view value) : value_(std::string(value)) {}
  Node(const char* value) : value_(std::string(value)) {}
  // Any other pointer would silently become a boolean.
  template <class T>
  Node(T*) = delete;
  Node(Data value) : value_(std::move(value)) {}
  Node(Date value) : value_(value) {}
  Node(Uid value) : value_(value) {}
  Node(Array value) : value_(std::move(value)) {}
  Node(Dict value) : value_(std::move(value)) {}

  Kind kind() const;
  bool isNull() const { return std::holds_alternative<std::monostate>(value_); }

  // The value when it is held as T (bool, std::int64_t, std::uint64_t,
  // double, std::string, Data, Date, Uid, Array, Dict), else null.
  template <class T>
  const T* get() const {
    return std::get_if<T>(&value_);
  }
  template <class T>
  T* get() {
    return std::get_if<T>(&value_);
  }

  // A dictionary's value under `key`, else null: a linear scan.
  const Node* find(std::string_view key) const;
  // The same by binary search, for a dictionary whose keys are sorted (as the
  // reader gives them with sortKeys); linear lookups in a hostile dictionary
  // of many keys would cost time without bound.
  const Node* findSorted(std::string_view key) const;

  // A compact, JSON-like text of the tree for logs and test messages.
  std::string description() const;

  friend bool operator==(const Node& a, const Node& b);
  friend void PrintTo(const Node& node, std::ostream* stream);

 private:
  std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, Data, Date, Uid, Array,
               Dict>
      value_;
};

inline constexpr std::size_t kDefaultMaxDepth = 512;

struct ReadOptions {
  // Arrays and dictionaries nest at most this many levels (a lone array is
  // one level); deeper input is refused rather than risking the stack.
  std::size_t maxDepth = kDefaultMaxDepth;
  // Keyed-archive references: binary UID objects, and the XML form of one (a
  // dictionary holding only "CF$UID" with a non-negative integer). Without,
  // a binary UID is damage and the XML form stays a dictionary.
  bool uids = false;
  // Dictionary entries in byte order of their keys, for findSorted.
  bool sortKeys = false;
};

struct WriteOptions {
  // Deeper trees are refused, so that what is written can be read back.
  std::size_t maxDepth = kDefaultMaxDepth;
};

// Whether the bytes start like a binary property list ("bplist00").
bool isBinary(std::span<const std::uint8_t> bytes);

// Reads a binary or an XML property list; which one is told by its first
// bytes. Damaged or hostile input (truncated, offsets or references out of
// range, cycles, nesting beyond the limit, references that would multiply the
// data) is a `corrupt` error: nothing is read out of bounds, the stack stays
// bounded and the memory used stays proportional to the input.
std::expected<Node, Error> read(std::span<const std::uint8_t> bytes, const ReadOptions& options = {});

// A binary property list. Equal strings (keys included), numbers, dates and
// UIDs are written once; the output depends only on the tree. Integers keep
// their exact value (an unsigned one above INT64_MAX takes the format's
// sixteen-byte form), reals and dates are 64-bit floats, so NaN, infinities
// and any date survive. A string that is not UTF-8 or a tree deeper than
// maxDepth is an `invalidValue` error.
std::expected<Data, Error> writeBinary(const Node& root, const WriteOptions& options = {});

}  // namespace tarnovel::platform::plist
