#pragma once

// Private to platform/archive: limits shared by the archiver and the unarchiver.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/archive/ArchiveValue.h"
#include "platform/core/Error.h"
#include "platform/plist/PropertyList.h"

namespace tarnovel::platform::archive {

// Objects and collections nest at most this deep when read. The archiver
// refuses to write deeper than kMaxEncodeNesting, leaving room for a reader
// that reaches a shared object by a longer path than the writer did.
inline constexpr int kMaxDecodeNesting = 256;
inline constexpr int kMaxEncodeNesting = 192;

// Property-list containers nest at most this deep in an archive file; keyed
// archives need five levels (objects refer to one another by UID instead).
inline constexpr std::size_t kMaxPlistDepth = 64;
// Larger files are not archives of ours.
inline constexpr std::size_t kMaxPlistBytes = std::size_t{1} << 30;

inline constexpr std::int64_t kArchiveVersion = 100000;
inline constexpr std::string_view kArchiverName = "NSKeyedArchiver";

// The failure that ends an encoding or a decoding; thrown by failWithError
// and caught at the entry points. It never leaves platform/archive.
struct ArchiveFailure {
  Error error;
};

// Keys that begin with "$" are the archive's own; a caller's key that
// begins with "$" is stored with one more "$" in front.
inline std::string escapedKey(std::string_view key) {
  if (!key.empty() && key.front() == '$') return "$" + std::string(key);
  return std::string(key);
}

// A property-list integer as archives hold it: 64 bits, where an unsigned
// value above INT64_MAX keeps its bit pattern.
inline std::optional<std::int64_t> integerOf(const plist::Node& node) {
  if (const auto* integer = node.get<std::int64_t>()) return *integer;
  if (const auto* large = node.get<std::uint64_t>()) return static_cast<std::int64_t>(*large);
  return std::nullopt;
}

inline std::string genericKey(std::uint64_t index) {
  return "$" + std::to_string(index);
}

// Element size in bytes of a key-less integer array's element type, or 0
// for a code that is no integer type.
inline unsigned integerTypeSize(char code) {
  switch (code) {
    case 'c':
    case 'C':
      return 1;
    case 's':
    case 'S':
      return 2;
    case 'i':
    case 'I':
      return 4;
    case 'q':
    case 'Q':
      return 8;
    default:
      return 0;
  }
}

inline bool integerFitsType(std::int64_t value, char code) {
  switch (code) {
    case 'c':
      return value >= -128 && value <= 127;
    case 'C':
      return value >= 0 && value <= 255;
    case 's':
      return value >= -32768 && value <= 32767;
    case 'S':
      return value >= 0 && value <= 65535;
    case 'i':
      return value >= -2147483648LL && value <= 2147483647LL;
    case 'I':
      return value >= 0 && value <= 4294967295LL;
    case 'q':
    case 'Q':
      return true;  // 'Q' keeps the bit pattern
    default:
      return false;
  }
}

}  // namespace tarnovel::platform::archive
