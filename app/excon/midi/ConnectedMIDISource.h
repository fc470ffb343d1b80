#pragma once

// A MIDI source the application listens to: a controller's output port,
// another program's, or the application's own virtual destination. What
// arrives is parsed on the MIDI input queue (platform::MIDIParser): clock
// messages from the clock source go to the clock receiver; every other
// command that is not real time, from a source enabled in the settings and
// not an echo of feedback (ConnectedMIDIDestination.h), goes to external
// control on the main queue with its log item.
//
// Threads: deliver() from any thread (the transport's input thread);
// matchingDestinations() on the I/O thread; the parser on the MIDI input queue.

#include "platform/dispatch/Locks.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/midi/MIDIEndpoint.h"
#include "platform/midi/MIDIParser.h"

#include <atomic>
#include <memory>
#include <span>
#include <vector>

namespace tarnovel {

namespace platform {
class MIDIInputConnection;
class TimerSource;
}  // namespace platform

class ConnectedMIDIDestination;
class MIDILayer;

class ConnectedMIDISource : public std::enable_shared_from_this<ConnectedMIDISource> {
  struct Token {};

 public:
  ConnectedMIDISource(Token, std::weak_ptr<MIDILayer> layer, platform::MIDIEndpointRef endpoint);
  ~ConnectedMIDISource();

  const platform::MIDIEndpointRef& endpoint() const { return endpoint_; }
  // The destinations that receive the feedback of this source's controls: the
  // one the user chose for it (by reference name), else those of the same
  // device, else those of the same reference name. I/O thread.
  const std::vector<std::shared_ptr<ConnectedMIDIDestination>>& matchingDestinations() const {
    return matchingDestinations_;
  }
  // Whether its commands reach the bindings (the source may be connected for
  // its clock alone).
  bool isEnabled() const { return enabled_.load(); }

  // Bytes that arrived from the source at the host time; any thread.
  void deliver(std::span<const std::uint8_t> bytes, platform::HostTime time);

 private:
  friend class ConnectedMIDIEndpointsManager;
  friend class MIDIEndpointsManager;
  static std::shared_ptr<ConnectedMIDISource> make(std::weak_ptr<MIDILayer> layer,
                                                   platform::MIDIEndpointRef endpoint);
  void setMatchingDestinations(std::vector<std::shared_ptr<ConnectedMIDIDestination>> destinations);
  void disconnect();

  // MIDI input queue.
  void receive(const std::vector<std::uint8_t>& bytes, platform::HostTime time);
  void flushHeld();
  void route(const platform::MIDICommand& command, MIDILayer& layer);
  bool isEcho(const platform::MIDICommand& command, platform::HostTime now);
  void scheduleFlush(platform::HostTime deadline);

  std::weak_ptr<MIDILayer> layer_;
  platform::MIDIEndpointRef endpoint_;
  std::atomic<bool> enabled_{true};
  std::atomic<bool> connected_{true};
  // I/O thread.
  std::unique_ptr<platform::MIDIInputConnection> input_;
  std::vector<std::shared_ptr<ConnectedMIDIDestination>> matchingDestinations_;
  // The same list for the MIDI input queue.
  platform::UnfairLock echoTargetsLock_;
  std::vector<std::weak_ptr<ConnectedMIDIDestination>> echoTargets_;
  // MIDI input queue.
  platform::MIDIParser parser_;
  std::vector<platform::MIDICommand> parsed_;
  std::shared_ptr<platform::TimerSource> flushTimer_;
  bool reportedEcho_ = false;
};

}  // namespace tarnovel
