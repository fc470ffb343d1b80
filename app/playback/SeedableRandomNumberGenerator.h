#pragma once

// A random number generator whose whole state is one 64-bit word, so that a
// copy draws exactly the numbers the original would: the random step order
// of a sequence is drawn by the runner and, from a copy, by the progress
// display and the pan/tilt paths, and all of them must agree. The external
// control draws from the same generator.
//
//   SeedableRandomNumberGenerator rng(secureRandomSeed());
//   std::uint64_t die = rng.nextBelow(6);
//
// Each draw is one SplitMix64 step. A plain value: no lock, no allocation.

#include <cstdint>

namespace tarnovel {

class SeedableRandomNumberGenerator {
 public:
  explicit SeedableRandomNumberGenerator(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  // Uniform in [0, bound) for a bound above 0: the high word of a draw times
  // the bound, drawing again while the low word falls in the biased part.
  std::uint64_t nextBelow(std::uint64_t bound) {
    const std::uint64_t threshold = (0 - bound) % bound;  // (2^64 - bound) mod bound
    while (true) {
      const unsigned __int128 product = static_cast<unsigned __int128>(next()) * bound;
      if (static_cast<std::uint64_t>(product) >= threshold) return static_cast<std::uint64_t>(product >> 64);
    }
  }

  std::uint64_t state() const { return state_; }

  friend bool operator==(const SeedableRandomNumberGenerator&,
                         const SeedableRandomNumberGenerator&) = default;

 private:
  std::uint64_t state_;
};

// Eight bytes from the system's secure random source.
std::uint64_t secureRandomSeed();

}  // namespace tarnovel
