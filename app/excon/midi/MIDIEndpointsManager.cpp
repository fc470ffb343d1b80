#include "app/excon/midi/MIDIEndpointsManager.h"

#include "app/dmx/ZQIOThreadRunner.h"
#include "app/excon/midi/ConnectedMIDIDestination.h"
#include "app/excon/midi/ConnectedMIDIEndpointsManager.h"
#include "app/excon/midi/ConnectedMIDISource.h"
#include "app/excon/midi/MIDICenter.h"
#include "app/excon/midi/MIDILayer.h"
#include "app/excon/midi/MIDISettingsInterface.h"
#include "platform/log/Log.h"
#include "platform/midi/MIDITransport.h"

namespace tarnovel {

MIDIEndpointsManager& MIDIEndpointsManager::shared() {
  return MIDILayer::shared()->endpointsManager();
}

MIDIEndpointsManager::MIDIEndpointsManager(MIDILayer& layer) : layer_(layer) {}

MIDIEndpointsManager::~MIDIEndpointsManager() = default;

std::vector<platform::MIDIEndpointRef> MIDIEndpointsManager::ownEndpoints() const {
  std::vector<platform::MIDIEndpointRef> own;
  if (auto destination = ownDestinationEndpoint()) own.push_back(std::move(destination));
  if (auto source = ownSourceEndpoint()) own.push_back(std::move(source));
  return own;
}

void MIDIEndpointsManager::start() {
  platform::MIDITransport* transport = layer_.transport();
  const std::weak_ptr<MIDILayer> weakLayer = layer_.weak_from_this();
  const auto& log = platform::Logger::midi();

  // The own destination: what other programs send to the application. Its
  // handler may run on the transport's thread as soon as it exists, before
  // the source it feeds is made: it finds that source in a slot of its own.
  auto slot = std::make_shared<Atomic<std::shared_ptr<ConnectedMIDISource>>>();
  auto destination = transport->createVirtualDestination(
      MIDICenter::ownDestinationEndpointName(),
      [slot](std::span<const std::uint8_t> bytes, platform::HostTime time) {
        if (auto input = slot->value()) input->deliver(bytes, time);
      });
  if (destination) {
    ownInput_ = ConnectedMIDISource::make(weakLayer, (*destination)->endpoint());
    slot->setValue(ownInput_);
    ownDestinationEndpoint_.setValue((*destination)->endpoint());
    ownDestinationConnection_ = std::move(*destination);
  } else {
    log.notice("The application's own MIDI input could not be made: {}",
               destination.error().localizedDescription);
  }

  // The own source: feedback to other programs.
  if (auto source = transport->createVirtualSource(MIDICenter::ownSourceEndpointName())) {
    ownSourceEndpoint_.setValue((*source)->endpoint());
    ownOutput_ = ConnectedMIDIDestination::make(weakLayer, std::move(*source));
  } else {
    log.notice("The application's own MIDI output could not be made: {}",
               source.error().localizedDescription);
  }

  transport->setEndpointsChangedHandler([weakLayer] {
    if (auto layer = weakLayer.lock())
      layer->ioThread().doOnIOThread([weakLayer] {
        if (auto strong = weakLayer.lock()) strong->endpointsManager().endpointsDidChange();
      });
  });
  started_ = true;
  endpointsDidChange();
}

void MIDIEndpointsManager::stop() {
  if (!started_) return;
  started_ = false;
  if (auto* transport = layer_.transport()) transport->setEndpointsChangedHandler({});
  layer_.connectedEndpointsManager().disconnectAll();
  ownDestinationConnection_.reset();  // no more calls of its handler after this
  if (ownInput_) ownInput_->disconnect();
  if (ownOutput_) ownOutput_->disconnect();
  ownInput_.reset();
  ownOutput_.reset();
  ownSourceEndpoint_.setValue(nullptr);
  ownDestinationEndpoint_.setValue(nullptr);
}

void MIDIEndpointsManager::endpointsDidChange() {
  if (!started_) return;
  platform::MIDITransport* transport = layer_.transport();
  std::vector<platform::MIDIEndpointRef> sources, destinations;
  for (const auto& source : transport->sources())
    if (!source->isOwn()) sources.push_back(source);
  for (const auto& destination : transport->destinations())
    if (!destination->isOwn()) destinations.push_back(destination);
  if (layer_.center().setAvailableEndpoints(std::move(sources), std::move(destinations))) {
    layer_.settings().forgetCachedStates();
    layer_.center().postOnMainQueue(kMIDICenterAvailableEndpointsDidChangeNotification);
  }
  renew();
}

void MIDIEndpointsManager::renewEndpointConnections() {
  std::weak_ptr<MIDILayer> weakLayer = layer_.weak_from_this();
  layer_.ioThread().doOnIOThread([weakLayer] {
    if (auto layer = weakLayer.lock()) layer->endpointsManager().renew();
  });
}

void MIDIEndpointsManager::renew() {
  if (!started_) return;
  layer_.connectedEndpointsManager().renewConnections(ownInput_, ownOutput_);
  layer_.refreshFeedbackDestinations();
}

}  // namespace tarnovel
