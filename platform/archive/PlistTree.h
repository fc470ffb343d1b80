#pragma once

// Private to platform/archive: a property list held in plain C++ values, and
// its conversion from and to bytes (libplist stays inside PlistTree.cpp).

#include "platform/core/Data.h"
#include "platform/core/Date.h"
#include "platform/core/Error.h"

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tarnovel::platform::plist {

struct Uid {
  std::uint64_t value = 0;
};

struct Node;
using Array = std::vector<Node>;
// Entries in the order written; after parsing, sorted by key with unique keys.
using Dict = std::vector<std::pair<std::string, Node>>;

struct Node {
  std::variant<bool, std::int64_t, double, std::string, Data, Date, Uid, Array, Dict> value;

  template <class T>
  const T* get() const {
    return std::get_if<T>(&value);
  }
  // A dictionary entry (parsed dictionaries only: they are sorted).
  const Node* find(std::string_view key) const;
};

// Nesting beyond this many containers is refused before libplist sees the
// bytes (its parsers recurse without a limit). Keyed archives need five.
inline constexpr int kMaxPlistDepth = 64;
// libplist takes 32-bit lengths; archives are far smaller.
inline constexpr std::size_t kMaxPlistBytes = std::size_t{1} << 30;

// Reads a binary or XML property list. Errors are corruptArchive errors of
// the keyed-archive domain.
std::expected<Node, Error> parse(std::span<const std::uint8_t> bytes);
// Writes a binary property list. Texts must be UTF-8 without NUL characters.
std::expected<Data, Error> writeBinary(const Node& root);

bool isValidUTF8(std::string_view text);

}  // namespace tarnovel::platform::plist
