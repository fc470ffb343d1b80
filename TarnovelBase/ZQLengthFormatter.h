#pragma once

#include "TarnovelBase/Formatter.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel {

// Whole counts: a value below 1 shows as the empty text, and an empty text
// reads as −1 (no value).
class ZQLengthFormatter : public Formatter {
 public:
  std::int64_t minLength = 1;
  std::int64_t maxLength = std::numeric_limits<std::int64_t>::max();

  std::string stringFromLength(std::int64_t length) const;
  // An integer followed by nothing but blanks, within minLength ... maxLength.
  // Numbers too large for 64 bits are refused.
  std::optional<std::int64_t> getLengthFromString(std::optional<std::string_view> text) const;

  std::optional<std::string> stringForObjectValue(const platform::PropertyValue& object) const override;
  std::optional<platform::PropertyValue> objectValueForString(
      std::optional<std::string_view> text) const override;
};

}  // namespace tarnovel
