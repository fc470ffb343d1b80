#pragma once

// Keeps the application's side of MIDI in step with the machine's: makes the
// application's own virtual endpoints (a destination other programs send to,
// named MIDICenter::ownDestinationEndpointName(), and a source that carries
// feedback to them, named MIDICenter::ownSourceEndpointName()), and whenever
// the endpoints or their settings change, on the shared I/O thread:
// 1. stores the available endpoints in the MIDI centre; when they changed,
//    forgets the cached enabled states and posts
//    "midiCenterAvailableEndpointsDidChange" on the main queue;
// 2. renews the connections (ConnectedMIDIEndpointsManager);
// 3. has the control points' feedback destinations refreshed (the hook that
//    external control installs on the layer).
//
// Threads: renewEndpointConnections and ownSourceEndpoint from any thread;
// the rest runs on the I/O thread.

#include "TarnovelBase/Atomic.h"
#include "platform/midi/MIDIEndpoint.h"

#include <memory>
#include <vector>

namespace tarnovel {

namespace platform {
class MIDIInputConnection;
}

class ConnectedMIDIDestination;
class ConnectedMIDISource;
class MIDILayer;

class MIDIEndpointsManager {
 public:
  // The manager of MIDILayer::shared().
  static MIDIEndpointsManager& shared();

  explicit MIDIEndpointsManager(MIDILayer& layer);
  ~MIDIEndpointsManager();

  // The application's own virtual source; none before the layer is up or
  // when the system makes no virtual endpoints.
  platform::MIDIEndpointRef ownSourceEndpoint() const { return ownSourceEndpoint_.value(); }
  platform::MIDIEndpointRef ownDestinationEndpoint() const { return ownDestinationEndpoint_.value(); }
  // Both of them, as far as they exist.
  std::vector<platform::MIDIEndpointRef> ownEndpoints() const;

  // Renews the connections on the I/O thread (and refreshes the feedback
  // destinations afterwards).
  void renewEndpointConnections();

 private:
  friend class MIDILayer;
  // I/O thread.
  void start();
  void stop();
  void endpointsDidChange();
  void renew();

  MIDILayer& layer_;
  Atomic<platform::MIDIEndpointRef> ownSourceEndpoint_;
  Atomic<platform::MIDIEndpointRef> ownDestinationEndpoint_;
  // I/O thread.
  std::unique_ptr<platform::MIDIInputConnection> ownDestinationConnection_;
  std::shared_ptr<ConnectedMIDISource> ownInput_;
  std::shared_ptr<ConnectedMIDIDestination> ownOutput_;
  bool started_ = false;
};

}  // namespace tarnovel
