#pragma once

// Raw values, case lists and text forms of the model's small enumerations.
//
// An enumeration opts in by specialising EnumCases with its cases; the
// helpers below then accept exactly those raw values:
//
//   template <> struct EnumCases<ShutterState> {
//     static constexpr std::array values{ShutterState::closed, ...};
//   };
//   initFromRawValue<ShutterState>(19)   // ShutterState::randomSyncStrobe
//   allCases<ShutterState>()             // in the listed order

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tarnovel {

// The cases of an enumeration, in the order in which it lists them.
template <typename E>
struct EnumCases;

template <typename E>
concept EnumWithCases = std::is_enum_v<E> && requires {
  EnumCases<E>::values;
};

template <EnumWithCases E>
constexpr std::span<const E> allCases() {
  return EnumCases<E>::values;
}

template <typename E>
requires std::is_enum_v<E>
constexpr std::underlying_type_t<E> rawValue(E value) {
  return std::to_underlying(value);
}

// The case with that raw value, or nothing when the enumeration has none.
// Takes any integer so that a value read from a file is checked before it is
// narrowed to the raw type.
template <EnumWithCases E, std::integral I>
constexpr std::optional<E> initFromRawValue(I raw) {
  for (E value : EnumCases<E>::values)
    if (std::cmp_equal(std::to_underlying(value), raw)) return value;
  return std::nullopt;
}

// Parsing of a type's text form; each type that has one specialises it.
template <typename T>
std::optional<T> initFromString(std::string_view text);

}  // namespace tarnovel
