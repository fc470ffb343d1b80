#pragma once

// MIDI note numbers as the user reads them: by name ("C3" is 60, "C-2" is
// 0, "G8" is 127) or, when the user default "MIDINoteStyle" is 1, as plain
// numbers. Trigger descriptions and the note fields of the user interface
// show notes alike.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnovel {

namespace platform {
class Defaults;
}

inline constexpr std::string_view kMIDINoteStyleDefaultsKey = "MIDINoteStyle";

// The names of the twelve pitch classes from C.
inline constexpr std::array<std::string_view, 12> kMIDINoteLetters{"C",  "C#", "D",  "D#", "E",  "F",
                                                                   "F#", "G",  "G#", "A",  "A#", "B"};

// "C3" for 60: the letters of note % 12 and the octave note / 12 - 2.
std::string midiNoteName(std::uint8_t note);

// The name, or the number when the defaults' "MIDINoteStyle" is 1.
std::string midiNoteText(std::uint8_t note, const platform::Defaults& defaults);

}  // namespace tarnovel
