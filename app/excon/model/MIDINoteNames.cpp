#include "app/excon/model/MIDINoteNames.h"

#include "platform/defaults/Defaults.h"

namespace tarnovel {

std::string midiNoteName(std::uint8_t note) {
  constexpr int kLowestOctave = -2;
  return std::string(kMIDINoteLetters[note % 12]) + std::to_string(note / 12 + kLowestOctave);
}

std::string midiNoteText(std::uint8_t note, const platform::Defaults& defaults) {
  if (defaults.integerForKey(kMIDINoteStyleDefaultsKey) == 1) return std::to_string(note);
  return midiNoteName(note);
}

}  // namespace tarnovel
