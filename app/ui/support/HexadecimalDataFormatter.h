#pragma once

// Bytes as hexadecimal text without separators ("F07F"), for SysEx fields.
// Typed text is read two digits at a time (a last odd digit is ignored);
// each byte is clamped into the allowed range, so with 0...127 "F07F"
// reads as 7F 7F. A pair that is not two hexadecimal digits refuses the
// whole text.
//
// Bytes travel as PropertyValue::from(platform::Data) (an array of
// integers, as a bound Data property gives them); an AnyValue holding Data
// is shown as well.

#include "TarnovelBase/Formatter.h"

#include <cstdint>

namespace tarnovel {

class HexadecimalDataFormatter final : public Formatter {
 public:
  struct ByteRange {
    std::uint8_t lower = 0;
    std::uint8_t upper = 255;
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
  };

  ByteRange allowedByteRange;

  std::optional<std::string> stringForObjectValue(const platform::PropertyValue& object) const override;
  std::optional<platform::PropertyValue> objectValueForString(
      std::optional<std::string_view> text) const override;
};

}  // namespace tarnovel
