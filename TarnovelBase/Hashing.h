#pragma once

// Hashes of the value types made of several fields.

#include <cstddef>
#include <functional>

namespace tarnovel {

// Feeds one more hash into a running one (the order of the fields matters).
inline void hashCombine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// The hash of a double; plus and minus zero, which are equal, hash alike.
inline std::size_t hashOfDouble(double value) {
  return std::hash<double>{}(value == 0 ? 0.0 : value);
}

}  // namespace tarnovel
