#include "TarnovelBase/ZQBeatMultiplierFormatter.h"

#include "TarnovelBase/BaseFunctions.h"

namespace tarnovel {

namespace {
constexpr std::string_view kTimes = "\u00D7";
constexpr std::string_view kDivided = "\u00F7";
constexpr std::string_view kThinSpace = "\u2009";
}  // namespace

std::optional<std::string> ZQBeatMultiplierFormatter::stringFromBeatMultiplier(
    std::uint64_t multiplier) const {
  if (multiplier == 0) return std::nullopt;
  std::string text(multiplier >= kBeatMultiplierDenominator ? kTimes : kDivided);
  text += kThinSpace;
  text += std::to_string(multiplier >= kBeatMultiplierDenominator ? multiplier / kBeatMultiplierDenominator
                                                                  : kBeatMultiplierDenominator / multiplier);
  return text;
}

std::optional<std::uint64_t> ZQBeatMultiplierFormatter::getBeatMultiplierFromString(
    std::optional<std::string_view> text) const {
  if (!text) return std::nullopt;
  for (std::uint64_t multiplier = kMinimumBeatMultiplier;;) {
    if (stringFromBeatMultiplier(multiplier) == *text) return multiplier;
    std::uint64_t next = ZQNextBeatMultiplier(multiplier);
    if (next == multiplier) return std::nullopt;
    multiplier = next;
  }
}

std::optional<std::string> ZQBeatMultiplierFormatter::stringForObjectValue(
    const platform::PropertyValue& object) const {
  std::optional<std::int64_t> multiplier = formatterNumberAsInteger(object);
  if (!multiplier || *multiplier < 0) return std::nullopt;
  return stringFromBeatMultiplier(static_cast<std::uint64_t>(*multiplier));
}

std::optional<platform::PropertyValue> ZQBeatMultiplierFormatter::objectValueForString(
    std::optional<std::string_view> text) const {
  if (std::optional<std::uint64_t> multiplier = getBeatMultiplierFromString(text))
    return platform::PropertyValue(static_cast<std::int64_t>(*multiplier));
  return std::nullopt;
}

}  // namespace tarnovel
