#pragma once

#include "TarnovelBase/Formatter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel {

// Beat multipliers (24ths of a beat) as "×\u20092" (two beats, 48) or
// "÷\u20094" (a quarter beat, 6), with a thin space after the sign. Only the
// exact texts of the valid multipliers read back.
class ZQBeatMultiplierFormatter : public Formatter {
 public:
  // Zero has no text.
  std::optional<std::string> stringFromBeatMultiplier(std::uint64_t multiplier) const;
  std::optional<std::uint64_t> getBeatMultiplierFromString(std::optional<std::string_view> text) const;

  // Numbers below zero (or not whole numbers of the 64-bit range) have no text.
  std::optional<std::string> stringForObjectValue(const platform::PropertyValue& object) const override;
  std::optional<platform::PropertyValue> objectValueForString(
      std::optional<std::string_view> text) const override;
};

}  // namespace tarnovel
