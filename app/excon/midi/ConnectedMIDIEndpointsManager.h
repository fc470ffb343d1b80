#pragma once

// The connected MIDI endpoints: every source the application listens to
// and every destination it sends feedback to, found by the names triggers
// use (zqReferenceNameForTriggers) and by unique ID. It lives on the shared
// I/O thread: everything here is read and changed there only.
//
//   ioThread.doOnIOThread([layer] {
//     const auto& sources = layer->connectedEndpointsManager().connectedSourcesByName();
//     if (auto found = sources.find("Launchpad Mini"); found != sources.end()) use(found->second);
//   });
//
// Which endpoints are connected (renewConnections, on every change of the
// endpoints or the settings):
// - sources that are enabled in the settings, and the clock source (for its
//   clock alone when not enabled), and the application's own destination;
// - destinations that are enabled, and the application's own source (as
//   connectedDestinationForOwnSourceEndpoint). A destination newly connected,
//   or whose feedback style changed, first gets its style's initialisation
//   messages.
// A connection that fails is logged and left out; the next change tries again.

#include "platform/midi/MIDIEndpoint.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tarnovel {

class ConnectedMIDIDestination;
class ConnectedMIDISource;
class MIDILayer;

class ConnectedMIDIEndpointsManager {
 public:
  // The manager of MIDILayer::shared(); I/O thread.
  static ConnectedMIDIEndpointsManager& shared();

  explicit ConnectedMIDIEndpointsManager(MIDILayer& layer);
  ~ConnectedMIDIEndpointsManager();

  // By reference name; when several sources share a name, the first in the
  // system's order is listed (and the name is in duplicateSourceNames).
  const std::map<std::string, std::shared_ptr<ConnectedMIDISource>>& connectedSourcesByName() const {
    return sourcesByName_;
  }
  const std::map<std::string, std::shared_ptr<ConnectedMIDIDestination>>& connectedDestinationsByName()
      const {
    return destinationsByName_;
  }
  // Every connected destination (the own source's excepted), by unique ID.
  const std::map<std::int64_t, std::shared_ptr<ConnectedMIDIDestination>>& connectedDestinationsByID() const {
    return destinationsByID_;
  }
  const std::shared_ptr<ConnectedMIDIDestination>& connectedDestinationForOwnSourceEndpoint() const {
    return ownDestination_;
  }
  // The reference names that more than one connected source carries.
  const std::set<std::string>& duplicateSourceNames() const { return duplicateSourceNames_; }
  // Every connected source, own destination included, in the system's order.
  const std::vector<std::shared_ptr<ConnectedMIDISource>>& connectedSources() const { return sources_; }

 private:
  friend class MIDIEndpointsManager;
  friend class MIDILayer;
  // I/O thread. `ownInput` and `ownOutput` are the application's own
  // destination (as a source of input) and source (as a destination); either
  // may be none.
  void renewConnections(const std::shared_ptr<ConnectedMIDISource>& ownInput,
                        const std::shared_ptr<ConnectedMIDIDestination>& ownOutput);
  void disconnectAll();

  MIDILayer& layer_;
  std::vector<std::shared_ptr<ConnectedMIDISource>> sources_;
  std::vector<std::shared_ptr<ConnectedMIDIDestination>> destinations_;
  std::map<std::string, std::shared_ptr<ConnectedMIDISource>> sourcesByName_;
  std::map<std::string, std::shared_ptr<ConnectedMIDIDestination>> destinationsByName_;
  std::map<std::int64_t, std::shared_ptr<ConnectedMIDIDestination>> destinationsByID_;
  std::shared_ptr<ConnectedMIDIDestination> ownDestination_;
  std::set<std::string> duplicateSourceNames_;
  std::set<std::int64_t> failedEndpoints_;  // connection failures already logged
};

}  // namespace tarnovel
