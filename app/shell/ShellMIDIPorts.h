#pragma once

// The MIDI ports of the external-control settings, read from and written to
// the MIDI layer: its centre's available endpoints and its settings
// interface. A port is found again by its unique ID; a port that has gone
// since the list was shown is left alone.
//
//   services.midi = std::make_shared<ShellMIDIPorts>();          // MIDILayer::shared(), when first asked
//   services.midi = std::make_shared<ShellMIDIPorts>(layer);     // a given layer
//
// Main thread; the duplicate-name query runs on the layer's I/O thread and
// answers on its main queue.

#include "app/shell/ShellWindowServices.h"

#include "platform/midi/MIDIEndpoint.h"

#include <memory>

namespace tarnovel {

class MIDILayer;

class ShellMIDIPorts final : public MIDIPortsService {
 public:
  ShellMIDIPorts() = default;
  explicit ShellMIDIPorts(std::shared_ptr<MIDILayer> layer) : layer_(std::move(layer)) {}

  std::vector<MIDIPort> availableSources() const override;
  std::vector<MIDIPort> availableDestinations() const override;
  bool isEndpointEnabled(const MIDIPort& port) const override;
  void setEnabled(bool enabled, const MIDIPort& port) override;
  std::int64_t feedbackStyleForEndpoint(const MIDIPort& destination) const override;
  void setFeedbackStyle(std::int64_t style, const MIDIPort& destination) override;
  std::optional<std::string> feedbackDestinationNameForEndpoint(const MIDIPort& source) const override;
  void setFeedbackDestinationName(std::optional<std::string> name, const MIDIPort& source) override;
  void getDuplicateMIDISourceNames(std::function<void(std::set<std::string>)> handler) override;

  static MIDIPort portOf(const platform::MIDIEndpoint& endpoint);

 private:
  MIDILayer& layer() const;
  platform::MIDIEndpointRef endpointOf(const MIDIPort& port, bool source) const;

  mutable std::shared_ptr<MIDILayer> layer_;
};

}  // namespace tarnovel
