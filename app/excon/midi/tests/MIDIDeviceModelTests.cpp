#include "app/excon/midi/MIDIDeviceModel.h"
#include "app/excon/midi/MIDIEndpointNames.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using platform::MIDICommand;
using platform::MIDIStatus;

TEST(MIDIDeviceModel, ControllersAreRecognisedByTheirPortNames) {
  using M = MIDIDeviceModel;
  const std::vector<std::tuple<std::string, std::string, M, ZQMIDIFeedbackStyle>> rows = {
      {"Launchpad", "Launchpad MIDI 1", M::launchpad, ZQMIDIFeedbackStyle::launchpad},
      {"Launchpad S", "Launchpad S MIDI 1", M::launchpad, ZQMIDIFeedbackStyle::launchpad},
      {"Launchpad MK2", "Launchpad MK2 MIDI 1", M::launchpadMK2, ZQMIDIFeedbackStyle::launchpadMK2},
      {"Launchpad Pro", "Launchpad Pro MIDI 2", M::launchpadPro, ZQMIDIFeedbackStyle::launchpadPro},
      {"Launchpad Pro MK3", "Launchpad Pro MK3 LPProMK3 MIDI", M::launchpadProMK3,
       ZQMIDIFeedbackStyle::launchpadProMK3},
      {"Launchpad X", "Launchpad X LPX MIDI In", M::launchpadX, ZQMIDIFeedbackStyle::launchpadX},
      {"Launchpad Mini MK3", "Launchpad Mini MK3 LPMiniMK3 MIDI", M::launchpadMiniMK3,
       ZQMIDIFeedbackStyle::launchpadX},
      {"", "LPMiniMK3 MIDI", M::launchpadMiniMK3, ZQMIDIFeedbackStyle::launchpadX},
      {"Akai APC40", "Akai APC40 MIDI 1", M::apc40, ZQMIDIFeedbackStyle::apc40},
      {"APC40 mkII", "APC40 mkII MIDI 1", M::apc40MK2, ZQMIDIFeedbackStyle::apcRGB},
      {"APC MINI", "APC MINI MIDI 1", M::apcMini, ZQMIDIFeedbackStyle::apcMini},
      {"APC mini mk2", "APC mini mk2 Control", M::apcMiniMK2, ZQMIDIFeedbackStyle::apcRGB},
      {"X-Touch", "X-Touch MIDI 1", M::xTouch, ZQMIDIFeedbackStyle::behringerXTouch},
      {"X-Touch-Ext", "X-Touch-Ext MIDI 1", M::xTouchExtender, ZQMIDIFeedbackStyle::behringerXTouchExtender},
      {"X-TOUCH MINI", "X-TOUCH MINI MIDI 1", M::unknown, ZQMIDIFeedbackStyle::standard},
      {"Maschine MK3", "Maschine MK3 Ctrl MIDI", M::nativeInstruments,
       ZQMIDIFeedbackStyle::nativeInstruments},
      {"Traktor Kontrol F1", "Traktor Kontrol F1 - 1", M::nativeInstruments,
       ZQMIDIFeedbackStyle::nativeInstruments},
      {"Midi Through", "Midi Through Port-0", M::unknown, ZQMIDIFeedbackStyle::standard},
      {"", "", M::unknown, ZQMIDIFeedbackStyle::standard},
  };
  for (const auto& [device, port, model, style] : rows) {
    SCOPED_TRACE(device + " / " + port);
    EXPECT_EQ(recognizeDeviceModel(device, port), model);
    EXPECT_EQ(recommendedFeedbackStyle(model), style);
  }
}

TEST(MIDIEndpointNames, LogDescriptionsOfCommands) {
  const std::vector<std::pair<MIDICommand, std::string>> rows = {
      {MIDICommand::noteOn(0, 36, 127), "Note On ch 1: note 36, velocity 127"},
      {MIDICommand::noteOff(15, 36, 0), "Note Off ch 16: note 36, velocity 0"},
      {MIDICommand::controlChange(2, 7, 100), "Control Change ch 3: controller 7, value 100"},
      {MIDICommand::controlChange14Bit(2, 7, 12816),
       "Control Change ch 3: controller 7/39, value 12816 (14-bit)"},
      {MIDICommand::programChange(0, 5), "Program Change ch 1: program 5"},
      {MIDICommand::pitchWheel(0, 8192), "Pitch Wheel ch 1: value 8192"},
      {MIDICommand::channelPressure(0, 9), "Channel Pressure ch 1: pressure 9"},
      {MIDICommand::polyphonicKeyPressure(0, 1, 2), "Poly Pressure ch 1: note 1, pressure 2"},
      {*MIDICommand::systemExclusive(std::vector<std::uint8_t>{0x00, 0x20, 0x29}), "SysEx: F0 00 20 29 F7"},
      {*MIDICommand::systemExclusive(std::vector<std::uint8_t>(40, 0x11)),
       "SysEx: F0 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 … (42 bytes)"},
      {MIDICommand::system(MIDIStatus::songPositionPointer, 0x10, 0x01), "Song Position: 144"},
      {MIDICommand::system(MIDIStatus::timingClock), "Clock"},
  };
  for (const auto& [command, text] : rows) EXPECT_EQ(logDescription(command), text);
}

TEST(MIDIEndpointNames, ReferenceNamesAndSettingsKeys) {
  auto named = platform::MIDIEndpoint::make({.kind = platform::MIDIEndpoint::Kind::destination,
                                             .name = "Port 1",
                                             .displayName = "Pads",
                                             .deviceName = "Pad Box"});
  auto unnamed = platform::MIDIEndpoint::make({.name = "Port 2"});
  EXPECT_EQ(zqReferenceNameForTriggers(*named), "Pads");
  EXPECT_EQ(zqReferenceNameForTriggers(*unnamed), std::nullopt);
  EXPECT_EQ(endpointSettingsKey(*named), "Destination|Pad Box|Port 1");
  EXPECT_EQ(endpointSettingsKey(*unnamed), "Source||Port 2");
}
