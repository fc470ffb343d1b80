#pragma once

// DMX channels: stored from 0, shown from 1. 0 shows as "1"; typing "512"
// stores 511; a text below 1 or not a whole number is refused.

#include "TarnovelBase/Formatter.h"

namespace tarnovel {

class ChannelFormatter final : public Formatter {
 public:
  std::optional<std::string> stringForObjectValue(const platform::PropertyValue& object) const override;
  std::optional<platform::PropertyValue> objectValueForString(
      std::optional<std::string_view> text) const override;
};

}  // namespace tarnovel
