#include "app/excon/midi/ConnectedMIDIDestination.h"

#include "app/dmx/ZQIOThreadRunner.h"
#include "app/excon/midi/MIDILayer.h"
#include "platform/log/Log.h"
#include "platform/midi/MIDITransport.h"

#include <algorithm>

namespace tarnovel {

std::shared_ptr<ConnectedMIDIDestination> ConnectedMIDIDestination::make(
    std::weak_ptr<MIDILayer> layer, std::unique_ptr<platform::MIDIOutputConnection> output) {
  return std::make_shared<ConnectedMIDIDestination>(Token{}, std::move(layer), std::move(output));
}

ConnectedMIDIDestination::ConnectedMIDIDestination(Token, std::weak_ptr<MIDILayer> layer,
                                                   std::unique_ptr<platform::MIDIOutputConnection> output)
    : layer_(std::move(layer)),
      endpoint_(output->endpoint()),
      deviceModel_(recognizeDeviceModel(endpoint_->deviceName(), endpoint_->name().value_or(""))),
      output_(std::move(output)) {}

ConnectedMIDIDestination::~ConnectedMIDIDestination() = default;

void ConnectedMIDIDestination::sendCommands(std::vector<platform::MIDICommand> commands,
                                            const MIDILogInformationBuilder& logInformation) {
  if (commands.empty()) return;
  auto layer = layer_.lock();
  if (!layer) return;
  if (auto log = layer->exconLog(); log && log->isEventLoggingActive())
    log->logSentMIDICommands(commands, *endpoint_, logInformation ? logInformation() : MIDILogInformation{});
  layer->ioThread().doOnIOThread(
      [self = shared_from_this(), commands = std::move(commands)] { self->sendNow(commands); });
}

void ConnectedMIDIDestination::sendNow(const std::vector<platform::MIDICommand>& commands) {
  if (!output_) return;  // disconnected meanwhile
  std::vector<std::uint8_t> bytes;
  for (const auto& command : commands) command.appendBytes(bytes);
  if (auto sent = output_->send(bytes); !sent) {
    if (!reportedSendFailure_)
      platform::Logger::midi().error("*** ERROR: Could not send MIDI to \"{}\": {}",
                                     endpoint_->name().value_or(""), sent.error().localizedDescription);
    reportedSendFailure_ = true;
    return;
  }
  auto layer = layer_.lock();
  const platform::HostTime now = layer ? layer->scheduler().now() : 0;
  std::lock_guard guard(echoLock_);
  for (const auto& command : commands) {
    if (recentlySent_.size() == kRememberedCommands) recentlySent_.pop_front();
    recentlySent_.emplace_back(command, now);
  }
}

bool ConnectedMIDIDestination::takeEcho(const platform::MIDICommand& command, platform::HostTime now) {
  std::lock_guard guard(echoLock_);
  while (!recentlySent_.empty() && recentlySent_.front().second + kEchoWindow < now)
    recentlySent_.pop_front();
  const auto found = std::find_if(recentlySent_.begin(), recentlySent_.end(), [&](const auto& sent) {
    return sent.first == command && sent.second <= now;
  });
  if (found == recentlySent_.end()) return false;
  recentlySent_.erase(found);
  return true;
}

void ConnectedMIDIDestination::disconnect() {
  output_.reset();
}

}  // namespace tarnovel
