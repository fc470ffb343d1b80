#pragma once

// How the application drives a MIDI controller's lights and displays: the
// feedback style stored per destination (MIDISettingsInterface). The values
// are stored in the user's settings and are the tags of the feedback style
// menu, so they never change. Which messages each style sends is told in
// README.md of this folder.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tarnovel {

enum class ZQMIDIFeedbackStyle : std::int64_t {
  // The trigger's own kind of message: notes, controllers, program changes.
  standard = 0,
  // Novation Launchpad, Launchpad S and Launchpad Mini (MK1, MK2): red and
  // green levels in the velocity.
  launchpad = 1000,
  launchpadMK2 = 1010,
  launchpadPro = 1011,
  // Launchpad X and Launchpad Mini MK3.
  launchpadX = 1012,
  launchpadProMK3 = 1015,
  // Akai APC40 and APC20: green, red and yellow in the velocity.
  apc40 = 1020,
  // Akai APC mini (first model): as the APC40.
  apcMini = 1021,
  // Akai APC40 mkII and APC mini mk2: the colour palette in the velocity.
  apcRGB = 1022,
  // The standard messages, for a controller that switches its own light off
  // when a button is let go (the light is sent again after the release).
  standardLocalLights = 1030,
  // Behringer X-Touch and X-Touch Extender in Mackie Control mode: lights,
  // motor faders, encoder rings and the channel displays.
  behringerXTouch = 1100,
  behringerXTouchExtender = 1105,
  // Native Instruments controllers in MIDI mode.
  nativeInstruments = 1200,
};

// Every style, in the order of the menu.
std::span<const ZQMIDIFeedbackStyle> allFeedbackStyles();
// The style of a stored value; none for a value that names no style.
std::optional<ZQMIDIFeedbackStyle> feedbackStyleFromRawValue(std::int64_t value);
// The menu item's text ("MIDIFeedbackStyle-Launchpad" and so on).
std::string localizedName(ZQMIDIFeedbackStyle style);

}  // namespace tarnovel
