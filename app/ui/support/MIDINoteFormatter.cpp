#include "app/ui/support/MIDINoteFormatter.h"

#include "platform/defaults/Defaults.h"
#include "platform/strings/Scanner.h"
#include "platform/strings/Unicode.h"
#include "platform/ui/UiServices.h"

#include <algorithm>
#include <string>

namespace tarnovel {

namespace {

constexpr std::int64_t kHighestNote = 127;
constexpr std::int64_t kLowestOctave = -2;
constexpr std::int64_t kHighestOctave = 9;

}  // namespace

std::optional<std::string> MIDINoteFormatter::stringForObjectValue(
    const platform::PropertyValue& object) const {
  const auto number = formatterNumberAsInteger(object);
  if (!number) return std::nullopt;
  // Read as a byte, as the MIDI messages carry it.
  const auto note = static_cast<std::uint8_t>(*number);
  const platform::Defaults* defaults = platform::ui::uiServices().defaults;
  return defaults != nullptr ? midiNoteText(note, *defaults) : midiNoteName(note);
}

std::optional<platform::PropertyValue> MIDINoteFormatter::objectValueForString(
    std::optional<std::string_view> text) const {
  if (!text) return std::nullopt;
  platform::Scanner scanner{std::string(*text)};
  scanner.setCharactersToBeSkipped({});
  if (auto letters = scanner.scanCharacters(platform::CharacterSet::characters("CDEFGAB#cdefgab"))) {
    const std::string name = platform::uppercased(*letters);
    const auto found = std::find(kMIDINoteLetters.begin(), kMIDINoteLetters.end(), name);
    if (found == kMIDINoteLetters.end()) return std::nullopt;
    const auto octave = scanner.scanInteger();
    if (!octave || !scanner.isAtEnd() || *octave < kLowestOctave || *octave > kHighestOctave)
      return std::nullopt;
    const std::int64_t note = (*octave - kLowestOctave) * 12 + (found - kMIDINoteLetters.begin());
    // The octave bound lets names reach B9 (143); no MIDI message carries that.
    if (note > kHighestNote) return std::nullopt;
    return platform::PropertyValue(note);
  }
  const auto note = scanner.scanInteger();
  if (!note || !scanner.isAtEnd() || *note < 0 || *note > kHighestNote) return std::nullopt;
  return platform::PropertyValue(*note);
}

}  // namespace tarnovel
