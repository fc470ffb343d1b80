#pragma once

// How often something repeats, where 0 means without end: 3 shows as "3",
// 0 (and no value) as the localised "RepeatCount-Infinite" ("∞"); typing
// either form back gives the number.

#include "TarnovelBase/Formatter.h"

namespace tarnovel {

class ZQRepeatCountFormatter final : public Formatter {
 public:
  // A number's integer part when it is not 0; "RepeatCount-Infinite" for 0,
  // none and the empty text; none for anything else.
  std::optional<std::string> stringForObjectValue(const platform::PropertyValue& object) const override;
  // A whole integer (white space around it allowed) or the infinite text
  // alone (0); anything else is refused.
  std::optional<platform::PropertyValue> objectValueForString(
      std::optional<std::string_view> text) const override;
};

}  // namespace tarnovel
