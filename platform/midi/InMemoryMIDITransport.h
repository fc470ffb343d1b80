#pragma once

// A MIDI transport in memory: the test (or the application, when the
// machine has no MIDI system) adds and removes endpoints, feeds bytes into
// sources as a device would, and reads back what was sent to destinations.
// It speaks real MIDI bytes: what goes in is parsed like a port's input, what
// comes out is the wire form.
//
//   InMemoryMIDITransport transport;
//   auto pads = transport.addSource({.uniqueID = 7, .name = "Pads", .displayName = "Pads"});
//   transport.deliver(pads, {0x90, 36, 127}, time.now());   // to every open input of "Pads"
//   transport.sentMessages(lights);                          // what the program sent there
//
// Delivery runs the input handlers on the calling thread, before deliver()
// returns. Everything may be called from any thread; handlers are called
// with no lock of the transport held, and must not destroy their own
// connection.

#include "platform/midi/MIDITransport.h"

#include <initializer_list>
#include <map>
#include <mutex>

namespace tarnovel::platform {

class InMemoryMIDITransport final : public MIDITransport {
 public:
  struct Options {
    // Whether this program may make virtual endpoints here.
    bool supportsVirtualEndpoints = true;
  };

  InMemoryMIDITransport();
  explicit InMemoryMIDITransport(Options options);
  ~InMemoryMIDITransport() override;

  // Adds an endpoint of the kind and tells the endpoints-changed handler. A
  // unique ID of 0 gets one of the transport's own.
  MIDIEndpointRef addSource(MIDIEndpoint::Description description);
  MIDIEndpointRef addDestination(MIDIEndpoint::Description description);
  // Removes an endpoint (open connections to it stay, but receive and send
  // nothing) and tells the handler.
  void remove(const MIDIEndpointRef& endpoint);

  // Bytes arriving from a source (or, for a virtual destination of this
  // program, sent to it by another program), at the host time given.
  void deliver(const MIDIEndpointRef& endpoint, std::span<const std::uint8_t> bytes, HostTime time);
  void deliver(const MIDIEndpointRef& endpoint, std::initializer_list<std::uint8_t> bytes, HostTime time) {
    deliver(endpoint, std::span<const std::uint8_t>(bytes.begin(), bytes.size()), time);
  }

  // What was sent to a destination, or out of a virtual source of this
  // program, one entry per send.
  std::vector<std::vector<std::uint8_t>> sentMessages(const MIDIEndpointRef& endpoint) const;
  // The same, all sends concatenated.
  std::vector<std::uint8_t> sentBytes(const MIDIEndpointRef& endpoint) const;
  void clearSentMessages();
  // The number of open inputs of an endpoint.
  std::size_t inputCount(const MIDIEndpointRef& endpoint) const;

  std::vector<MIDIEndpointRef> sources() const override;
  std::vector<MIDIEndpointRef> destinations() const override;
  void setEndpointsChangedHandler(std::function<void()> handler) override;
  std::expected<std::unique_ptr<MIDIInputConnection>, Error> connectSource(const MIDIEndpointRef& source,
                                                                           MIDIInputHandler handler) override;
  std::expected<std::unique_ptr<MIDIOutputConnection>, Error> connectDestination(
      const MIDIEndpointRef& destination) override;
  std::expected<std::unique_ptr<MIDIOutputConnection>, Error> createVirtualSource(
      const std::string& name) override;
  std::expected<std::unique_ptr<MIDIInputConnection>, Error> createVirtualDestination(
      const std::string& name, MIDIInputHandler handler) override;

  struct State;

 private:
  MIDIEndpointRef add(MIDIEndpoint::Description description);

  Options options_;
  std::shared_ptr<State> state_;
};

}  // namespace tarnovel::platform
