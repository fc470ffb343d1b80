#pragma once

// Controller recognition: the model of a MIDI controller, told from the
// names its ports carry, and the feedback style that suits it. A destination
// whose style the user never chose is driven in its model's style.
//
//   recognizeDeviceModel("Launchpad Mini MK3", "Launchpad Mini MK3 LPMiniMK3 MIDI")  // launchpadMiniMK3
//   recommendedFeedbackStyle(MIDIDeviceModel::launchpadMiniMK3)                       // launchpadX

#include "app/excon/midi/ZQMIDIFeedbackStyle.h"

#include <cstdint>
#include <string_view>

namespace tarnovel {

enum class MIDIDeviceModel : std::uint8_t {
  unknown,
  launchpad,  // Launchpad, Launchpad S, Launchpad Mini MK1 and MK2
  launchpadMK2,
  launchpadPro,
  launchpadX,
  launchpadMiniMK3,
  launchpadProMK3,
  apc40,  // APC40 and APC20
  apc40MK2,
  apcMini,
  apcMiniMK2,
  xTouch,
  xTouchExtender,
  nativeInstruments,  // Maschine, Traktor Kontrol, Komplete Kontrol
};

// From the device's name and the port's name (either may be empty); case
// and the spaces, hyphens and underscores between words do not matter.
MIDIDeviceModel recognizeDeviceModel(std::string_view deviceName, std::string_view portName);
ZQMIDIFeedbackStyle recommendedFeedbackStyle(MIDIDeviceModel model);
// "Launchpad Mini MK3", "unknown", ... for logs.
std::string_view description(MIDIDeviceModel model);

}  // namespace tarnovel
