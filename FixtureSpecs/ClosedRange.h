#pragma once

// A closed range lowerBound ... upperBound of ordered values: the pan and
// tilt limits of a fixture, the value ranges a feature spec can show.

#include <concepts>

namespace tarnovel {

template <std::totally_ordered T>
struct ClosedRange {
  T lowerBound{};
  T upperBound{};

  constexpr bool contains(const T& value) const { return lowerBound <= value && value <= upperBound; }

  friend constexpr bool operator==(const ClosedRange&, const ClosedRange&) = default;
};

}  // namespace tarnovel
