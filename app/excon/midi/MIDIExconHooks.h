#pragma once

// What the MIDI layer hands to external control, which sits above it: the
// incoming commands, the entries of the external-control log, and the call
// that refreshes the feedback destinations of the MIDI control points. The
// external-control subsystems implement these and install them on the MIDI
// layer at start (MIDILayer::setCommandHandler and friends); until then
// incoming commands go nowhere and nothing is logged.

#include "platform/core/UUID.h"
#include "platform/midi/MIDICommand.h"
#include "platform/midi/MIDIEndpoint.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

class ConnectedMIDISource;

// External control's log item of an incoming command, which travels with the
// event (ExconLogItem); opaque here.
class MIDILogItem {
 public:
  virtual ~MIDILogItem() = default;
};

// What an outgoing log entry says besides the commands.
struct MIDILogInformation {
  std::string comment;
  std::optional<platform::UUID> bindingUUID;
  std::optional<std::string> debugText;
};
// Built only when event logging is on.
using MIDILogInformationBuilder = std::function<MIDILogInformation()>;

// The external-control log's side of MIDI (ExconLogItem.makeForMIDICommand
// and makeForMIDICommands). Called on the MIDI input queue and on the
// callers' threads of sendCommands; must be thread-safe.
class MIDIExconLog {
 public:
  virtual ~MIDIExconLog() = default;
  virtual bool isEventLoggingActive() const = 0;
  // The item of one incoming command from a source.
  virtual std::shared_ptr<MIDILogItem> makeForMIDICommand(const platform::MIDICommand& command,
                                                          const platform::MIDIEndpoint& source) = 0;
  // The outgoing entry of commands sent to a destination.
  virtual void logSentMIDICommands(const std::vector<platform::MIDICommand>& commands,
                                   const platform::MIDIEndpoint& destination,
                                   MIDILogInformation information) = 0;
};

// The incoming-trigger handling of MIDI. Called on the main thread, once per
// command that is not real time, from an enabled source, in the order the
// commands arrived; `logItem` is none while event logging is off.
class MIDICommandHandler {
 public:
  virtual ~MIDICommandHandler() = default;
  virtual void handleMIDICommand(const std::shared_ptr<ConnectedMIDISource>& source,
                                 const platform::MIDICommand& command,
                                 std::shared_ptr<MIDILogItem> logItem) = 0;
};

}  // namespace tarnovel
