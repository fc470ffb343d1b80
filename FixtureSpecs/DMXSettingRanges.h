#pragma once

// How the DMX feature specs of the movement, wheel and optics features read
// value ranges out of capability settings. Used while a spec is built, never
// on the frame path.
//
//   ClosedRange<double> speeds = parameterRange(*setting, "minSpeed", "maxSpeed", {0, 2});
//   ScalarValueTransformer t{speeds.lowerBound, speeds.upperBound, outputRange(*setting),
//                            setting->charForParameter("transformation")};

#include "FixtureSpecs/ClosedRange.h"
#include "FixtureSpecs/ScalarValueTransformer.h"
#include "TarnovelBase/DMXRange.h"
#include "profiles/ZQSetting.h"

#include <memory>
#include <optional>
#include <string_view>

namespace tarnovel {

// A pair of values as a range: kept when the second is larger, swapped when
// it is smaller, and the fallback when they are equal (both parameters
// missing, for instance) or when either is not a number.
constexpr ClosedRange<double> normalizedRange(double first, double second, ClosedRange<double> fallback) {
  if (second > first) return {first, second};
  if (second < first) return {second, first};
  return fallback;
}

// The range of two double parameters of a setting (missing ones read as 0).
inline ClosedRange<double> parameterRange(const ZQSetting& setting, std::string_view lowKey,
                                          std::string_view highKey, ClosedRange<double> fallback) {
  return normalizedRange(setting.doubleForParameter(lowKey), setting.doubleForParameter(highKey), fallback);
}

// The DMX values a setting drives: its range with the last value raised to
// the first where it is lower (a reversed range becomes its first value).
constexpr DMXRange outputRangeOf(DMXRange range) {
  return DMXRange{range.min, range.max < range.min ? range.min : range.max};
}
inline DMXRange outputRange(const ZQSetting& setting) {
  return outputRangeOf(setting.range());
}

// A value clamped into a range: at or below the lower bound (or not a
// number) it becomes the lower bound, then the smaller of it and the upper
// bound is taken.
constexpr double clampedIntoRange(double value, ClosedRange<double> range) {
  if (!(value > range.lowerBound)) value = range.lowerBound;
  return value < range.upperBound ? value : range.upperBound;
}

// The middle byte of a DMX range, rounded down (the sum taken without 8-bit
// overflow).
constexpr std::uint8_t middleValue(DMXRange range) {
  return static_cast<std::uint8_t>((unsigned(range.min) + unsigned(range.max)) / 2);
}

// The speeds of a wheel's rotation setting as channel values (0 to 2 turns
// per second where the setting names none); none without a setting.
inline std::optional<ScalarValueTransformer> rotationSpeedTransformer(
    const std::shared_ptr<ZQSetting>& setting) {
  if (!setting) return std::nullopt;
  const ClosedRange<double> speeds = parameterRange(*setting, "minSpeed", "maxSpeed", {0, 2});
  return ScalarValueTransformer{speeds.lowerBound, speeds.upperBound, outputRange(*setting),
                                setting->charForParameter("transformation")};
}

}  // namespace tarnovel
