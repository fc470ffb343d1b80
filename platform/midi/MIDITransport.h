#pragma once

// Where MIDI comes from and goes to: the endpoints present on the machine,
// which appear and vanish, input bytes with the host time they arrived at,
// output bytes, and virtual endpoints of this program that other programs
// see. Two implementations: RtMidiTransport (ALSA sequencer, the real ports)
// and InMemoryMIDITransport (tests, and the application's stand-in when no
// sequencer is there).
//
//   auto input = transport.connectSource(endpoint, [](std::span<const std::uint8_t> bytes, HostTime time) {
//     // on the transport's input thread: copy and hand on
//   });
//   auto output = transport.connectDestination(destination);
//   (*output)->send(MIDICommand::noteOn(0, 36, 127).bytes());
//
// Threads: the transport's operations are called from one thread at a time
// (the application calls them on its shared I/O thread). Input handlers and
// the endpoints-changed handler may be called on any thread, also while an
// operation runs; an input handler is never called again once its
// connection has been destroyed (its destructor waits for a call in
// progress).

#include "platform/core/Error.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/midi/MIDIEndpoint.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tarnovel::platform {

inline constexpr const char* kMIDIErrorDomain = "org.tarnovel.MIDI";
enum class MIDIErrorCode : std::int64_t {
  // No MIDI system to talk to (no ALSA sequencer on this machine).
  unavailable = 1,
  // The endpoint is not there (any more).
  endpointNotFound = 2,
  // The system refused to open a port or to send.
  systemError = 3,
};
Error midiError(MIDIErrorCode code, std::string description);

using MIDIInputHandler = std::function<void(std::span<const std::uint8_t> bytes, HostTime time)>;

// An open input from a source; closes when destroyed.
class MIDIInputConnection {
 public:
  virtual ~MIDIInputConnection() = default;
  virtual const MIDIEndpointRef& endpoint() const = 0;
};

// An open output to a destination, or a virtual source of this program.
class MIDIOutputConnection {
 public:
  virtual ~MIDIOutputConnection() = default;
  virtual const MIDIEndpointRef& endpoint() const = 0;
  // Complete messages only (MIDICommand::appendBytes).
  virtual std::expected<void, Error> send(std::span<const std::uint8_t> bytes) = 0;
};

class MIDITransport {
 public:
  virtual ~MIDITransport() = default;

  // The endpoints present now, in the system's order; this program's own
  // virtual endpoints among them (MIDIEndpoint::isOwn).
  virtual std::vector<MIDIEndpointRef> sources() const = 0;
  virtual std::vector<MIDIEndpointRef> destinations() const = 0;
  // Called after the lists changed. Replaces the previous handler.
  virtual void setEndpointsChangedHandler(std::function<void()> handler) = 0;

  virtual std::expected<std::unique_ptr<MIDIInputConnection>, Error> connectSource(
      const MIDIEndpointRef& source, MIDIInputHandler handler) = 0;
  virtual std::expected<std::unique_ptr<MIDIOutputConnection>, Error> connectDestination(
      const MIDIEndpointRef& destination) = 0;
  // A source of this program that others can listen to; what is sent on the
  // connection comes out of it. It goes away with the connection.
  virtual std::expected<std::unique_ptr<MIDIOutputConnection>, Error> createVirtualSource(
      const std::string& name) = 0;
  // A destination of this program that others can send to; what arrives goes
  // to the handler. It goes away with the connection.
  virtual std::expected<std::unique_ptr<MIDIInputConnection>, Error> createVirtualDestination(
      const std::string& name, MIDIInputHandler handler) = 0;
};

}  // namespace tarnovel::platform
