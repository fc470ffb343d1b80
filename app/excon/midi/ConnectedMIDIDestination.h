#pragma once

// A MIDI destination the application has open for feedback: a controller's
// input port, another program's, or the application's own virtual source.
//
//   destination->sendCommands(generator->stateFeedbackCommands(true, control, aux), [&] {
//     return MIDILogInformation{comment, bindingUUID, "State change"};
//   });
//
// Loop detection: every command sent is remembered for kEchoWindow. A
// command that comes back identical from a source whose feedback goes here
// within that time is an echo (a device or program that repeats what it
// gets, a loopback port): the source drops it instead of handing it to the
// bindings, so that feedback cannot trigger the binding that sent it. Each
// remembered command answers for one echo. A player cannot press, release
// and press a control again within the window, so real input is never
// taken for an echo.
//
// Threads: sendCommands from any thread (it sends on the I/O thread);
// takeEcho on the MIDI input queue; the rest is set up on the I/O thread by
// ConnectedMIDIEndpointsManager.

#include "app/excon/midi/MIDIDeviceModel.h"
#include "app/excon/midi/MIDIExconHooks.h"
#include "platform/dispatch/Locks.h"
#include "platform/midi/MIDICommand.h"
#include "platform/midi/MIDIEndpoint.h"

#include <deque>
#include <memory>
#include <vector>

namespace tarnovel {

namespace platform {
class MIDIOutputConnection;
}

class MIDILayer;

class ConnectedMIDIDestination : public std::enable_shared_from_this<ConnectedMIDIDestination> {
  struct Token {};

 public:
  static constexpr std::uint64_t kEchoWindow = 10'000'000;  // 10 ms
  static constexpr std::size_t kRememberedCommands = 256;

  ConnectedMIDIDestination(Token, std::weak_ptr<MIDILayer> layer,
                           std::unique_ptr<platform::MIDIOutputConnection> output);
  ~ConnectedMIDIDestination();

  const platform::MIDIEndpointRef& endpoint() const { return endpoint_; }
  // The controller model recognised from the endpoint's names.
  MIDIDeviceModel deviceModel() const { return deviceModel_; }

  // Writes the outgoing log entry when event logging is on, then sends the
  // commands on the I/O thread, in order. Nothing happens for an empty list.
  void sendCommands(std::vector<platform::MIDICommand> commands,
                    const MIDILogInformationBuilder& logInformation);

  // Whether the command is the echo of one sent here within kEchoWindow
  // before `now`; that sent command is then forgotten.
  bool takeEcho(const platform::MIDICommand& command, platform::HostTime now);

 private:
  friend class ConnectedMIDIEndpointsManager;
  friend class MIDIEndpointsManager;
  static std::shared_ptr<ConnectedMIDIDestination> make(
      std::weak_ptr<MIDILayer> layer, std::unique_ptr<platform::MIDIOutputConnection> output);
  // I/O thread.
  void sendNow(const std::vector<platform::MIDICommand>& commands);
  void disconnect();

  std::weak_ptr<MIDILayer> layer_;
  platform::MIDIEndpointRef endpoint_;
  MIDIDeviceModel deviceModel_;
  // I/O thread.
  std::unique_ptr<platform::MIDIOutputConnection> output_;
  std::int64_t feedbackStyle_ = -1;  // the style it was initialised for
  bool reportedSendFailure_ = false;

  platform::UnfairLock echoLock_;
  std::deque<std::pair<platform::MIDICommand, platform::HostTime>> recentlySent_;
};

}  // namespace tarnovel
