#include "FixtureSpecs/FPLevel.h"

#include "platform/coding/Coding.h"

#include <ostream>

namespace tarnovel {

std::string_view stringValue(FPLevel level) {
  return level == FPLevel::fixture ? "Fixture" : "Segment";
}

template <>
std::optional<FPLevel> initFromString<FPLevel>(std::string_view text) {
  for (FPLevel level : allCases<FPLevel>())
    if (stringValue(level) == text) return level;
  return std::nullopt;
}

std::ostream& operator<<(std::ostream& stream, FPLevel level) {
  return stream << stringValue(level);
}

}  // namespace tarnovel

namespace tarnovel::platform {

void CodingTraits<FPLevel>::encode(Encoder& encoder, FPLevel level) {
  RawValueCoding<FPLevel, FPLevel::fixture, FPLevel::segment>::encode(encoder, level);
}

FPLevel CodingTraits<FPLevel>::decode(Decoder& decoder) {
  return RawValueCoding<FPLevel, FPLevel::fixture, FPLevel::segment>::decode(decoder);
}

}  // namespace tarnovel::platform
