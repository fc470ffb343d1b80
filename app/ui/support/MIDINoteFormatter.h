#pragma once

// MIDI notes 0...127 by name ("C3" is 60, "C-2" is 0, "G8" is 127) or, when
// the user default "MIDINoteStyle" is 1, as plain numbers. Typed text may be
// a name with a sharp ("c#-2"; flats are not taken) or a number; either
// must lie within 0...127.

#include "TarnovelBase/Formatter.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace tarnovel {

inline constexpr std::string_view kMIDINoteStyleDefaultsKey = "MIDINoteStyle";

// The names of the twelve pitch classes from C, the ones the parser takes.
inline constexpr std::array<std::string_view, 12> kMIDINoteLetters{"C",  "C#", "D",  "D#", "E",  "F",
                                                                   "F#", "G",  "G#", "A",  "A#", "B"};

// "C3" for 60: the letters of note % 12 and the octave note / 12 - 2.
std::string midiNoteName(std::uint8_t note);

class MIDINoteFormatter final : public Formatter {
 public:
  // Reads "MIDINoteStyle" from the user interface's defaults at every call.
  std::optional<std::string> stringForObjectValue(const platform::PropertyValue& object) const override;
  std::optional<platform::PropertyValue> objectValueForString(
      std::optional<std::string_view> text) const override;
};

}  // namespace tarnovel
