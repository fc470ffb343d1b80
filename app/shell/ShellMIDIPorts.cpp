#include "app/shell/ShellMIDIPorts.h"

#include "app/dmx/ZQIOThreadRunner.h"
#include "app/excon/midi/ConnectedMIDIEndpointsManager.h"
#include "app/excon/midi/MIDICenter.h"
#include "app/excon/midi/MIDIEndpointNames.h"
#include "app/excon/midi/MIDILayer.h"
#include "app/excon/midi/MIDISettingsInterface.h"

#include "platform/dispatch/Queue.h"

namespace tarnovel {

namespace {

std::vector<MIDIPort> portsOf(const std::vector<platform::MIDIEndpointRef>& endpoints) {
  std::vector<MIDIPort> ports;
  for (const auto& endpoint : endpoints)
    if (endpoint && !endpoint->isOwn()) ports.push_back(ShellMIDIPorts::portOf(*endpoint));
  return ports;
}

}  // namespace

MIDIPort ShellMIDIPorts::portOf(const platform::MIDIEndpoint& endpoint) {
  const std::string shown = endpoint.displayName().value_or(endpoint.name().value_or(""));
  return MIDIPort{endpoint.uniqueID(), shown, zqReferenceNameForTriggers(endpoint).value_or(shown)};
}

MIDILayer& ShellMIDIPorts::layer() const {
  if (!layer_) layer_ = MIDILayer::shared();
  return *layer_;
}

platform::MIDIEndpointRef ShellMIDIPorts::endpointOf(const MIDIPort& port, bool source) const {
  const auto endpoints =
      source ? layer().center().availableSources() : layer().center().availableDestinations();
  for (const auto& endpoint : endpoints)
    if (endpoint && endpoint->uniqueID() == port.uniqueID) return endpoint;
  return nullptr;
}

std::vector<MIDIPort> ShellMIDIPorts::availableSources() const {
  return portsOf(layer().center().availableSources());
}

std::vector<MIDIPort> ShellMIDIPorts::availableDestinations() const {
  return portsOf(layer().center().availableDestinations());
}

bool ShellMIDIPorts::isEndpointEnabled(const MIDIPort& port) const {
  auto endpoint = endpointOf(port, true);
  if (!endpoint) endpoint = endpointOf(port, false);
  return endpoint && layer().settings().isEndpointEnabled(*endpoint);
}

void ShellMIDIPorts::setEnabled(bool enabled, const MIDIPort& port) {
  auto endpoint = endpointOf(port, true);
  if (!endpoint) endpoint = endpointOf(port, false);
  if (endpoint) layer().settings().setEnabled(enabled, *endpoint);
}

std::int64_t ShellMIDIPorts::feedbackStyleForEndpoint(const MIDIPort& destination) const {
  const auto endpoint = endpointOf(destination, false);
  return endpoint ? layer().settings().feedbackStyleForEndpoint(*endpoint) : 0;
}

void ShellMIDIPorts::setFeedbackStyle(std::int64_t style, const MIDIPort& destination) {
  if (const auto endpoint = endpointOf(destination, false))
    layer().settings().setFeedbackStyle(style, *endpoint);
}

std::optional<std::string> ShellMIDIPorts::feedbackDestinationNameForEndpoint(const MIDIPort& source) const {
  const auto endpoint = endpointOf(source, true);
  return endpoint ? layer().settings().feedbackDestinationNameForEndpoint(*endpoint) : std::nullopt;
}

void ShellMIDIPorts::setFeedbackDestinationName(std::optional<std::string> name, const MIDIPort& source) {
  if (const auto endpoint = endpointOf(source, true))
    layer().settings().setFeedbackDestinationName(std::move(name), *endpoint);
}

void ShellMIDIPorts::getDuplicateMIDISourceNames(std::function<void(std::set<std::string>)> handler) {
  std::shared_ptr<MIDILayer> held = layer().shared_from_this();
  held->ioThread().doOnIOThread([held, handler = std::move(handler)]() mutable {
    std::set<std::string> names = held->connectedEndpointsManager().duplicateSourceNames();
    held->mainQueue()->async(
        [handler = std::move(handler), names = std::move(names)]() mutable { handler(std::move(names)); });
  });
}

}  // namespace tarnovel
