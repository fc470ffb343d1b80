#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace tarnovel::platform {

// One argument of formatString: a text, a signed or unsigned integer, or a
// floating-point number. Built implicitly, so callers write
//   formatString(localizedString("Key"), {name, count, 0.5})
class FormatArgument {
 public:
  using Value = std::variant<std::string, std::int64_t, std::uint64_t, double>;

  FormatArgument(std::string text) : value_(std::move(text)) {}
  FormatArgument(std::string_view text) : value_(std::string(text)) {}
  FormatArgument(const char* text) : value_(std::string(text ? text : "(null)")) {}
  FormatArgument(bool flag) : value_(std::int64_t{flag}) {}
  template <std::signed_integral T>
  FormatArgument(T number) : value_(static_cast<std::int64_t>(number)) {}
  template <std::unsigned_integral T>
  requires(!std::same_as<T, bool>) FormatArgument(T number) : value_(static_cast<std::uint64_t>(number)) {}
  template <std::floating_point T>
  FormatArgument(T number) : value_(static_cast<double>(number)) {}

  const Value& value() const { return value_; }

 private:
  Value value_;
};

// printf-style formatting of the texts the program shows and logs, without a
// locale (the decimal point is always "."). A conversion is
//   % [n$] [flags -+ #0'] [width | * | *m$] [.precision | .* | .*m$] [hh h l ll q z t j L] conversion
// with the conversions
//   @        any argument: a text as it is, a number in its shortest form
//   s        a text
//   d i D    a signed decimal integer
//   u U x X o O  an unsigned integer in decimal, hexadecimal or octal
//   f F e E g G  a floating-point number (integers are converted)
//   c C      the character of a code point, written as UTF-8
//   %        a percent sign
// "n$" picks the n-th argument (counted from 1), so localised texts may
// reorder them. Integers are never truncated: the length modifiers only
// decide how a negative number wraps in an unsigned conversion (8, 16,
// 32 or 64 bits, 32 without a modifier). Width and precision of texts count
// code points, and a precision never splits a code point.
//
// Format texts come from resource files, so a bad one never stops the
// program: a conversion without its argument (too few arguments, a
// position beyond them), with an argument of the wrong kind (a text for
// %d, a number for %s, a floating-point number for %d or %c), an unknown or
// unsafe conversion (%n) or a width or precision above 256 is copied to
// the result as written, and one "*** ERROR: " line is logged for the call.
// Surplus arguments are ignored. The result is at most 64 KiB longer than
// four times the format and the argument texts together: a format that
// repeats a long argument over and over is cut there (on a character
// boundary), and logged the same way.
std::string formatString(std::string_view format, std::span<const FormatArgument> arguments);
std::string formatString(std::string_view format, std::initializer_list<FormatArgument> arguments = {});

}  // namespace tarnovel::platform
