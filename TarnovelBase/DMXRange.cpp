#include "TarnovelBase/DMXRange.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <array>

namespace tarnovel {

platform::PropertyValue valueWithDMXRange(DMXRange range) {
  return platform::PropertyValue::from(range);
}

std::optional<DMXRange> DMXRangeValue(const platform::PropertyValue& value) {
  return value.as<DMXRange>();
}

void encodeDMXRange(platform::KeyedArchiver& coder, DMXRange range, std::string_view key) {
  (void)key;
  const std::array<std::int64_t, 2> bytes{range.min, range.max};
  coder.encodeArrayOfIntegers(platform::ArchivedIntegerType::uint8, bytes);
}

std::optional<DMXRange> decodeDMXRangeForKey(platform::KeyedUnarchiver& coder, std::string_view key) {
  (void)key;
  std::optional<std::vector<std::int64_t>> bytes =
      coder.decodeArrayOfIntegers(platform::ArchivedIntegerType::uint8, 2);
  // The unarchiver checked the type and the count; the values fit a byte.
  if (!bytes || bytes->size() != 2) return std::nullopt;
  return DMXRange{static_cast<std::uint8_t>((*bytes)[0]), static_cast<std::uint8_t>((*bytes)[1])};
}

}  // namespace tarnovel
