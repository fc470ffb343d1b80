#pragma once

// Names by which the rest of the application refers to MIDI endpoints and
// commands.

#include "platform/midi/MIDICommand.h"
#include "platform/midi/MIDIEndpoint.h"

#include <optional>
#include <string>

namespace tarnovel {

// The name MIDI triggers store as their endpoint name and feedback settings
// use for a destination: the endpoint's display name; none without one.
std::optional<std::string> zqReferenceNameForTriggers(const platform::MIDIEndpoint& endpoint);

// The key of an endpoint's entry in the MIDI settings: its kind, device
// name and name ("Source|Launchpad Mini|Launchpad Mini MIDI 1"), so that a
// setting finds the same port again after a restart or a replug.
std::string endpointSettingsKey(const platform::MIDIEndpoint& endpoint);

// The text of one command in the external-control log: the kind, the
// channel counted from 1 and the data ("Note On ch 1: note 36, velocity 127",
// "Control Change ch 3: controller 7/39, value 12816 (14-bit)", "SysEx: F0 00
// 20 29 F7").
std::string logDescription(const platform::MIDICommand& command);

}  // namespace tarnovel
