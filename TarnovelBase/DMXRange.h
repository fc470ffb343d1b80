#pragma once

#include "platform/notify/PropertyValue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace tarnovel::platform {
class KeyedArchiver;
class KeyedUnarchiver;
}  // namespace tarnovel::platform

namespace tarnovel {

// The inclusive span min ... max of a valid DMX range.
struct DMXClosedRange {
  std::uint8_t lowerBound = 0;
  std::uint8_t upperBound = 0;

  constexpr bool contains(std::uint8_t value) const { return value >= lowerBound && value <= upperBound; }
  constexpr unsigned count() const { return unsigned(upperBound) - lowerBound + 1; }
  friend constexpr bool operator==(const DMXClosedRange&, const DMXClosedRange&) = default;
};

// A span of 8-bit DMX values, both ends included. A range is valid when
// max >= min; the invalid range 255 ... 0 is the marker for "no range".
struct DMXRange {
  std::uint8_t min = 0;
  std::uint8_t max = 0;

  static constexpr DMXRange none() { return {255, 0}; }
  static constexpr DMXRange full() { return {0, 255}; }

  constexpr bool isValid() const { return max >= min; }
  // The middle value, rounded down.
  constexpr std::uint8_t center() const { return static_cast<std::uint8_t>((unsigned(min) + max) / 2); }
  constexpr std::optional<DMXRange> validOrNone() const {
    return isValid() ? std::optional<DMXRange>(*this) : std::nullopt;
  }
  constexpr std::optional<DMXClosedRange> closedRange() const {
    return isValid() ? std::optional<DMXClosedRange>(DMXClosedRange{min, max}) : std::nullopt;
  }

  friend constexpr bool operator==(const DMXRange&, const DMXRange&) = default;
};

// The smallest range covering both: the smaller min and the larger max. An
// invalid operand (max below min) is ignored, so the union of an invalid
// range with another is that other range.
constexpr DMXRange DMXRangeUnion(DMXRange a, DMXRange b) {
  if (!a.isValid()) return b;
  if (!b.isValid()) return a;
  return {a.min < b.min ? a.min : b.min, a.max > b.max ? a.max : b.max};
}

// The type encoding of a boxed range: an anonymous structure of two unsigned chars.
inline constexpr std::string_view kDMXRangeObjCType = "{?=CC}";

// A range boxed as a generic value object, as text fields and sort keys hold it.
platform::PropertyValue valueWithDMXRange(DMXRange range);
// The range held by a value object, or none when it holds something else.
std::optional<DMXRange> DMXRangeValue(const platform::PropertyValue& value);

// Archived form: the next key-less array of two unsigned bytes (min, max) of
// the object being encoded. The key is not used; it names the field for the
// reader of the code ("range"). Key-less values are read back in the order
// they were written, so decodeDMXRangeForKey must be called at the same point
// of an object's decoding as the matching encodeDMXRange.
void encodeDMXRange(platform::KeyedArchiver& coder, DMXRange range, std::string_view key);
// None when the object has no further key-less array; an array of another
// type or length is refused as the unarchiver's refusal setting says.
std::optional<DMXRange> decodeDMXRangeForKey(platform::KeyedUnarchiver& coder, std::string_view key);

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::DMXRange> {
  std::size_t operator()(const tarnovel::DMXRange& range) const noexcept {
    return (std::size_t(range.min) << 8) | range.max;
  }
};
