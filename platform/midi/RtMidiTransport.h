#pragma once

// The MIDI ports of this machine, through RtMidi over the ALSA sequencer.
//
//   auto transport = RtMidiTransport::make(ioThread.runLoop());
//   if (!transport) log(transport.error());    // no sequencer: run without MIDI
//
// Endpoints: every ALSA sequencer port that can be read from (a source) or
// written to (a destination), other than the system's own (client 0). The
// unique ID is client × 256 + port; the name is the port's, the device name
// the client's, and the display name the port's name, or "<client> <port>"
// when the port's name does not start with the client's.
//
// ALSA tells nothing when ports come and go, so a timer on `pollLoop` lists
// them every `pollInterval` and calls the endpoints-changed handler when the
// list differs. The transport's operations must be called on the thread that
// runs `pollLoop` (the application's shared I/O thread). Input handlers run
// on RtMidi's input threads with the monotonic clock's time of arrival.

#include "platform/midi/MIDITransport.h"

#include <memory>

namespace tarnovel::platform {

class RunLoop;

class RtMidiTransport final : public MIDITransport {
 public:
  // Fails with MIDIErrorCode::unavailable when the ALSA sequencer cannot be
  // opened (no /dev/snd/seq).
  static std::expected<std::unique_ptr<RtMidiTransport>, Error> make(
      RunLoop& pollLoop, std::string clientName = "Tarnovel", std::uint64_t pollInterval = kNanosPerSecond);
  ~RtMidiTransport() override;

  // Lists the ports now and reports a change (the timer does this).
  void rescan();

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

  struct Impl;

 private:
  explicit RtMidiTransport(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarnovel::platform
