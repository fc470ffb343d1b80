#pragma once

// The two levels of a fixture's payload container: the fixture level holds
// the features that have one value per fixture, and each segment level (one
// per beam segment) holds its own value of the four features that can differ
// per segment: intensity, colour, pan/tilt and shutter. Custom features always
// live at the fixture level.

#include "TarnovelBase/EnumerationSupport.h"
#include "TarnovelBase/Feature.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>

namespace tarnovel::platform {
class Encoder;
class Decoder;
template <class T>
struct CodingTraits;
}  // namespace tarnovel::platform

namespace tarnovel {

// The raw value of `segment` is -10, not 1: stored payload trees carry it.
enum class FPLevel : std::int8_t { fixture = 0, segment = -10 };

template <>
struct EnumCases<FPLevel> {
  static constexpr std::array values{FPLevel::fixture, FPLevel::segment};
};

// "Fixture" and "Segment".
std::string_view stringValue(FPLevel level);
template <>
std::optional<FPLevel> initFromString<FPLevel>(std::string_view text);
std::ostream& operator<<(std::ostream& stream, FPLevel level);

// Whether the feature can take a different value per segment: true for
// intensity, colour, pan/tilt and shutter only.
constexpr bool supportsSegmentGranularity(StandardFeature feature) {
  using enum StandardFeature;
  return feature == intensity || feature == color || feature == panTilt || feature == shutter;
}
// False for every custom feature.
inline bool supportsSegmentGranularity(const Feature& feature) {
  return feature.isStandard() && supportsSegmentGranularity(feature.standardFeature());
}

// The level that stores the feature: `segment` exactly for the four features
// above, `fixture` for the other standard features and every custom feature.
constexpr FPLevel level(StandardFeature feature) {
  return supportsSegmentGranularity(feature) ? FPLevel::segment : FPLevel::fixture;
}
inline FPLevel level(const Feature& feature) {
  return supportsSegmentGranularity(feature) ? FPLevel::segment : FPLevel::fixture;
}

}  // namespace tarnovel

// Keyed serialised form: the raw value as a single integer. Reading refuses
// every other number (dataCorrupted).
namespace tarnovel::platform {
template <>
struct CodingTraits<tarnovel::FPLevel> {
  static void encode(Encoder& encoder, tarnovel::FPLevel level);
  static tarnovel::FPLevel decode(Decoder& decoder);
};
}  // namespace tarnovel::platform
