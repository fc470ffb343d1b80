#pragma once

// Clamping, normalising and grid stepping of numbers, and the keyboard
// constants that menus and key handlers share.

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <string_view>

namespace tarnovel {

// The value limited to [lower, upper] (lower <= upper).
template <typename T>
requires std::totally_ordered<T>
constexpr T clamped(const T& value, const T& lower, const T& upper) {
  return std::min(std::max(value, lower), upper);
}

// Where the clamped value lies in [lower, upper], as a fraction from 0 to 1.
// A range of a single value gives 0 (rather than the NaN of 0 / 0).
template <std::floating_point T>
constexpr T normalized(T value, T lower, T upper) {
  if (upper == lower) return T(0);
  return (clamped(value, lower, upper) - lower) / (upper - lower);
}

// The value at the fraction of [lower, upper] (fractions outside 0...1 extrapolate).
template <std::floating_point T>
constexpr T denormalized(T fraction, T lower, T upper) {
  return lower + fraction * (upper - lower);
}

// Moves the value by one step on the grid of multiples of |step|, in the
// direction of the step's sign: a value more than half a step before the next
// grid line moves onto it, a value on or near a grid line moves a whole step.
// The step must not be 0 (a step of 0 leaves the value as it is).
template <std::floating_point T>
T steppedOnGrid(T value, T step) {
  if (step > 0) {
    T next = std::ceil(value / step) * step;
    return next > value + step / 2 ? next : value + step;
  }
  if (step < 0) {
    T magnitude = -step;
    T previous = std::floor(value / magnitude) * magnitude;
    return previous < value - magnitude / 2 ? previous : value - magnitude;
  }
  return value;
}

// One-character key-equivalent texts of menu items and key handlers: the
// Enter key of the keypad (U+0003) and Back-Tab (U+0019).
inline constexpr std::string_view kEnterKeyEquivalent{"\x03", 1};
inline constexpr std::string_view kBackTabKeyEquivalent{"\x19", 1};

// Keyboard modifier bits, with the raw values that stored shortcuts use.
enum class ModifierFlag : std::uint64_t {
  shift = 1u << 17,
  control = 1u << 18,
  option = 1u << 19,
  command = 1u << 20,
};
// Shift, control, option and command together (0x1E0000).
inline constexpr std::uint64_t kStandardModifierFlags =
    static_cast<std::uint64_t>(ModifierFlag::shift) | static_cast<std::uint64_t>(ModifierFlag::control) |
    static_cast<std::uint64_t>(ModifierFlag::option) | static_cast<std::uint64_t>(ModifierFlag::command);
static_assert(kStandardModifierFlags == 0x1E0000);

}  // namespace tarnovel
