#pragma once

// The address of a node inside one fixture's payload container: the fixture
// level, or the level of segment n (n = 0 ... 65535).
//
//   container.node(FPCNodeSelector::fixture)
//   container.node(FPCNodeSelector::segment(2))
//
// It travels as one word: bits 0-15 hold n, bit 16 is set for the fixture
// level (with bits 0-15 zero).

#include "FixtureSpecs/FPLevel.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace tarnovel {

class FPCNodeSelector {
 public:
  static const FPCNodeSelector fixture;
  static constexpr FPCNodeSelector segment(std::uint16_t index) { return FPCNodeSelector(index); }

  constexpr bool isFixture() const { return (word_ & kFixtureBit) != 0; }
  // The segment index, or none for the fixture level.
  constexpr std::optional<std::uint16_t> segmentIndex() const {
    if (isFixture()) return std::nullopt;
    return static_cast<std::uint16_t>(word_);
  }
  constexpr FPLevel level() const { return isFixture() ? FPLevel::fixture : FPLevel::segment; }
  // The one-word form.
  constexpr std::uint32_t word() const { return word_; }

  // "fixture", "segment(3)".
  std::string description() const;

  friend constexpr bool operator==(FPCNodeSelector, FPCNodeSelector) = default;

  // Feeds 0 for the fixture level, and 1 followed by the index for a segment.
  std::size_t hashValue() const;

 private:
  static constexpr std::uint32_t kFixtureBit = 0x10000;
  constexpr explicit FPCNodeSelector(std::uint32_t word) : word_(word) {}

  std::uint32_t word_;
};

inline constexpr FPCNodeSelector FPCNodeSelector::fixture{FPCNodeSelector::kFixtureBit};

std::ostream& operator<<(std::ostream& stream, FPCNodeSelector selector);

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::FPCNodeSelector> {
  std::size_t operator()(tarnovel::FPCNodeSelector selector) const noexcept { return selector.hashValue(); }
};
