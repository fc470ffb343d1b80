#pragma once

// MIDI notes 0...127 by name ("C3" is 60, "C-2" is 0, "G8" is 127) or, when
// the user default "MIDINoteStyle" is 1, as plain numbers. Typed text may be
// a name with a sharp ("c#-2"; flats are not taken) or a number; either
// must lie within 0...127.

#include "TarnovelBase/Formatter.h"
#include "app/excon/model/MIDINoteNames.h"

namespace tarnovel {

class MIDINoteFormatter final : public Formatter {
 public:
  // Reads "MIDINoteStyle" from the user interface's defaults at every call.
  std::optional<std::string> stringForObjectValue(const platform::PropertyValue& object) const override;
  std::optional<platform::PropertyValue> objectValueForString(
      std::optional<std::string_view> text) const override;
};

}  // namespace tarnovel
