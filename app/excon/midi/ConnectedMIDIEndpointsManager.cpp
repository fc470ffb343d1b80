#include "app/excon/midi/ConnectedMIDIEndpointsManager.h"

#include "app/excon/midi/ConnectedMIDIDestination.h"
#include "app/excon/midi/ConnectedMIDISource.h"
#include "app/excon/midi/MIDIEndpointNames.h"
#include "app/excon/midi/MIDIFeedbackGenerator.h"
#include "app/excon/midi/MIDILayer.h"
#include "app/excon/midi/MIDISettingsInterface.h"
#include "platform/log/Log.h"
#include "platform/midi/MIDITransport.h"
#include "platform/strings/LocalizedStrings.h"

#include <algorithm>

namespace tarnovel {

namespace {

template <typename Connected>
std::shared_ptr<Connected> findConnected(const std::vector<std::shared_ptr<Connected>>& list,
                                         const platform::MIDIEndpointRef& endpoint) {
  const auto found =
      std::find_if(list.begin(), list.end(), [&](const auto& c) { return c->endpoint() == endpoint; });
  return found == list.end() ? nullptr : *found;
}

}  // namespace

ConnectedMIDIEndpointsManager& ConnectedMIDIEndpointsManager::shared() {
  return MIDILayer::shared()->connectedEndpointsManager();
}

ConnectedMIDIEndpointsManager::ConnectedMIDIEndpointsManager(MIDILayer& layer) : layer_(layer) {}

ConnectedMIDIEndpointsManager::~ConnectedMIDIEndpointsManager() = default;

void ConnectedMIDIEndpointsManager::renewConnections(
    const std::shared_ptr<ConnectedMIDISource>& ownInput,
    const std::shared_ptr<ConnectedMIDIDestination>& ownOutput) {
  platform::MIDITransport* transport = layer_.transport();
  if (transport == nullptr) return;
  auto& settings = layer_.settings();
  const auto& log = platform::Logger::midi();
  const std::weak_ptr<MIDILayer> weakLayer = layer_.weak_from_this();

  // Sources.
  std::vector<std::shared_ptr<ConnectedMIDISource>> sources;
  for (const auto& endpoint : transport->sources()) {
    if (endpoint->isOwn()) continue;
    const bool enabled = settings.isEndpointEnabled(*endpoint);
    const bool clock = endpoint->name() && settings.isClockSourceName(*endpoint->name());
    if (!enabled && !clock) continue;
    auto source = findConnected(sources_, endpoint);
    if (!source) {
      source = ConnectedMIDISource::make(weakLayer, endpoint);
      std::weak_ptr<ConnectedMIDISource> weak = source;
      auto input = transport->connectSource(
          endpoint, [weak](std::span<const std::uint8_t> bytes, platform::HostTime t) {
            if (auto strong = weak.lock()) strong->deliver(bytes, t);
          });
      if (!input) {
        if (failedEndpoints_.insert(endpoint->uniqueID()).second)
          log.error("*** ERROR: Could not listen to the MIDI source \"{}\": {}",
                    endpoint->name().value_or(""), input.error().localizedDescription);
        continue;
      }
      source->input_ = std::move(*input);
      failedEndpoints_.erase(endpoint->uniqueID());
    }
    source->enabled_.store(enabled);
    sources.push_back(std::move(source));
  }
  for (const auto& old : sources_)
    if (old != ownInput && std::find(sources.begin(), sources.end(), old) == sources.end()) old->disconnect();
  if (ownInput) sources.push_back(ownInput);

  // Destinations.
  std::vector<std::shared_ptr<ConnectedMIDIDestination>> destinations;
  for (const auto& endpoint : transport->destinations()) {
    if (endpoint->isOwn() || !settings.isEndpointEnabled(*endpoint)) continue;
    auto destination = findConnected(destinations_, endpoint);
    if (!destination) {
      auto output = transport->connectDestination(endpoint);
      if (!output) {
        if (failedEndpoints_.insert(endpoint->uniqueID()).second)
          log.error("*** ERROR: Could not open the MIDI destination \"{}\": {}",
                    endpoint->name().value_or(""), output.error().localizedDescription);
        continue;
      }
      failedEndpoints_.erase(endpoint->uniqueID());
      destination = ConnectedMIDIDestination::make(weakLayer, std::move(*output));
    }
    const auto style = settings.feedbackStyleForEndpoint(*endpoint);
    if (style != destination->feedbackStyle_) {
      destination->feedbackStyle_ = style;
      if (auto generator = makeFeedbackGenerator(0, style, destination->deviceModel())) {
        destination->sendCommands(generator->initializationCommands(), [] {
          return MIDILogInformation{platform::localizedString("LogComment-Initialization", "ExconLog"),
                                    std::nullopt, std::nullopt};
        });
      }
    }
    destinations.push_back(std::move(destination));
  }
  for (const auto& old : destinations_)
    if (std::find(destinations.begin(), destinations.end(), old) == destinations.end()) old->disconnect();

  // Names.
  std::map<std::string, std::shared_ptr<ConnectedMIDISource>> sourcesByName;
  std::set<std::string> duplicates;
  for (const auto& source : sources) {
    const auto name = zqReferenceNameForTriggers(*source->endpoint());
    if (!name) continue;
    if (!sourcesByName.emplace(*name, source).second) duplicates.insert(*name);
  }
  std::map<std::string, std::shared_ptr<ConnectedMIDIDestination>> destinationsByName;
  std::map<std::int64_t, std::shared_ptr<ConnectedMIDIDestination>> destinationsByID;
  for (const auto& destination : destinations) {
    if (const auto name = zqReferenceNameForTriggers(*destination->endpoint()))
      destinationsByName.emplace(*name, destination);
    destinationsByID.emplace(destination->endpoint()->uniqueID(), destination);
  }

  // Where each source's feedback goes.
  for (const auto& source : sources) {
    std::vector<std::shared_ptr<ConnectedMIDIDestination>> matching;
    const auto& endpoint = *source->endpoint();
    if (source == ownInput) {
      if (ownOutput) matching.push_back(ownOutput);
    } else if (const auto chosen = settings.feedbackDestinationNameForEndpoint(endpoint)) {
      if (const auto found = destinationsByName.find(*chosen); found != destinationsByName.end())
        matching.push_back(found->second);
    } else {
      if (!endpoint.deviceName().empty())
        for (const auto& destination : destinations)
          if (destination->endpoint()->deviceName() == endpoint.deviceName()) matching.push_back(destination);
      if (matching.empty())
        if (const auto name = zqReferenceNameForTriggers(endpoint))
          if (const auto found = destinationsByName.find(*name); found != destinationsByName.end())
            matching.push_back(found->second);
    }
    source->setMatchingDestinations(std::move(matching));
  }

  sources_ = std::move(sources);
  destinations_ = std::move(destinations);
  sourcesByName_ = std::move(sourcesByName);
  destinationsByName_ = std::move(destinationsByName);
  destinationsByID_ = std::move(destinationsByID);
  ownDestination_ = ownOutput;
  duplicateSourceNames_ = std::move(duplicates);
}

void ConnectedMIDIEndpointsManager::disconnectAll() {
  for (const auto& source : sources_) source->disconnect();
  for (const auto& destination : destinations_) destination->disconnect();
  sources_.clear();
  destinations_.clear();
  sourcesByName_.clear();
  destinationsByName_.clear();
  destinationsByID_.clear();
  ownDestination_.reset();
  duplicateSourceNames_.clear();
}

}  // namespace tarnovel
