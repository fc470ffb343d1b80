#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>

namespace tarnovel {

// A set of flags whose raw value is an unsigned 64-bit word: either an
// enumeration with that underlying type (with bitwise operators of its own),
// or a small struct with a public `std::uint64_t rawValue` member.
template <typename F>
concept OptionSet64 = (std::is_enum_v<F> && std::same_as<std::underlying_type_t<F>, std::uint64_t>) ||
                      (std::is_class_v<F> && std::is_trivially_copyable_v<F> &&
                       std::is_default_constructible_v<F> &&
                       requires(F f) { requires std::same_as<decltype(f.rawValue), std::uint64_t>; });

template <OptionSet64 F>
constexpr std::uint64_t optionSetRawValue(F flags) {
  if constexpr (std::is_enum_v<F>)
    return static_cast<std::uint64_t>(flags);
  else
    return flags.rawValue;
}

template <OptionSet64 F>
constexpr F optionSetFromRawValue(std::uint64_t raw) {
  if constexpr (std::is_enum_v<F>) {
    return static_cast<F>(raw);
  } else {
    F flags{};
    flags.rawValue = raw;
    return flags;
  }
}

}  // namespace tarnovel
