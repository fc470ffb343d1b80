#include "app/excon/midi/ConnectedMIDISource.h"

#include "app/excon/midi/ConnectedMIDIDestination.h"
#include "app/excon/midi/MIDICenter.h"
#include "app/excon/midi/MIDIClockReceiver.h"
#include "app/excon/midi/MIDIEndpointsManager.h"
#include "app/excon/midi/MIDILayer.h"
#include "app/excon/midi/MIDISettingsInterface.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/TimerSource.h"
#include "platform/log/Log.h"
#include "platform/midi/MIDITransport.h"

namespace tarnovel {

using platform::MIDICommand;
using platform::MIDIStatus;

std::shared_ptr<ConnectedMIDISource> ConnectedMIDISource::make(std::weak_ptr<MIDILayer> layer,
                                                               platform::MIDIEndpointRef endpoint) {
  return std::make_shared<ConnectedMIDISource>(Token{}, std::move(layer), std::move(endpoint));
}

ConnectedMIDISource::ConnectedMIDISource(Token, std::weak_ptr<MIDILayer> layer,
                                         platform::MIDIEndpointRef endpoint)
    : layer_(std::move(layer)), endpoint_(std::move(endpoint)) {}

ConnectedMIDISource::~ConnectedMIDISource() {
  if (flushTimer_) flushTimer_->cancel();
}

void ConnectedMIDISource::deliver(std::span<const std::uint8_t> bytes, platform::HostTime time) {
  if (!connected_.load()) return;
  auto layer = layer_.lock();
  if (!layer) return;
  layer->inputQueue()->async([self = shared_from_this(),
                              bytes = std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                              time] { self->receive(bytes, time); });
}

void ConnectedMIDISource::receive(const std::vector<std::uint8_t>& bytes, platform::HostTime time) {
  auto layer = layer_.lock();
  if (!layer || !connected_.load()) return;
  parsed_.clear();
  parser_.parse(bytes, time, parsed_);
  for (const auto& command : parsed_) route(command, *layer);
  if (const auto deadline = parser_.pendingDeadline()) scheduleFlush(*deadline);
}

void ConnectedMIDISource::scheduleFlush(platform::HostTime deadline) {
  auto layer = layer_.lock();
  if (!layer) return;
  if (!flushTimer_) {
    flushTimer_ = platform::TimerSource::make(layer->inputQueue());
    std::weak_ptr<ConnectedMIDISource> weak = weak_from_this();
    flushTimer_->setEventHandler([weak] {
      if (auto self = weak.lock()) self->flushHeld();
    });
    flushTimer_->scheduleOneShot(deadline);
    flushTimer_->activate();
    return;
  }
  flushTimer_->scheduleOneShot(deadline);
}

void ConnectedMIDISource::flushHeld() {
  auto layer = layer_.lock();
  if (!layer || !connected_.load()) return;
  // The transport's clock and the scheduler's are the same monotonic clock;
  // on a virtual one, the deadline itself has come.
  parsed_.clear();
  parser_.flush(std::max(layer->scheduler().now(), parser_.pendingDeadline().value_or(0)), parsed_);
  for (const auto& command : parsed_) route(command, *layer);
}

void ConnectedMIDISource::route(const MIDICommand& command, MIDILayer& layer) {
  if (command.isRealTime()) {
    const auto status = command.status();
    const bool isClock = status == MIDIStatus::timingClock || status == MIDIStatus::start ||
                         status == MIDIStatus::continueClock || status == MIDIStatus::stop;
    if (!isClock) return;
    const bool ownInput = endpoint_->isOwn();
    const bool followsOwnInput = layer.settings().createsDestinationEndpoint();
    const bool isClockSource = ownInput ? followsOwnInput
                                        : !followsOwnInput && endpoint_->name() &&
                                              layer.settings().isClockSourceName(*endpoint_->name());
    if (isClockSource) layer.clockReceiver().receive(command);
    return;
  }
  if (!enabled_.load()) return;
  if (isEcho(command, layer.scheduler().now())) return;
  std::shared_ptr<MIDILogItem> logItem;
  if (auto log = layer.exconLog(); log && log->isEventLoggingActive())
    logItem = log->makeForMIDICommand(command, *endpoint_);
  auto handler = layer.commandHandler();
  if (!handler) return;
  layer.mainQueue()->async([handler = std::move(handler), self = shared_from_this(), command,
                            logItem = std::move(logItem)]() mutable {
    handler->handleMIDICommand(self, command, std::move(logItem));
  });
}

bool ConnectedMIDISource::isEcho(const MIDICommand& command, platform::HostTime now) {
  std::vector<std::shared_ptr<ConnectedMIDIDestination>> targets;
  {
    std::lock_guard guard(echoTargetsLock_);
    for (const auto& weak : echoTargets_)
      if (auto target = weak.lock()) targets.push_back(std::move(target));
  }
  for (const auto& target : targets) {
    if (!target->takeEcho(command, now)) continue;
    if (!reportedEcho_)
      platform::Logger::midi().notice(
          "*** WARNING: MIDI sent to \"{}\" comes back from \"{}\" (a MIDI loop). The echoed messages are "
          "dropped.",
          target->endpoint()->name().value_or(""), endpoint_->name().value_or(""));
    reportedEcho_ = true;
    return true;
  }
  return false;
}

void ConnectedMIDISource::setMatchingDestinations(
    std::vector<std::shared_ptr<ConnectedMIDIDestination>> destinations) {
  std::vector<std::weak_ptr<ConnectedMIDIDestination>> weak(destinations.begin(), destinations.end());
  {
    std::lock_guard guard(echoTargetsLock_);
    echoTargets_.swap(weak);
  }
  matchingDestinations_ = std::move(destinations);
}

void ConnectedMIDISource::disconnect() {
  connected_.store(false);
  input_.reset();  // waits for a delivery in progress
  matchingDestinations_.clear();
  std::lock_guard guard(echoTargetsLock_);
  echoTargets_.clear();
}

}  // namespace tarnovel
