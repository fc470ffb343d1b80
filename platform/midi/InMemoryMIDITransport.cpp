#include "platform/midi/InMemoryMIDITransport.h"

#include <algorithm>

namespace tarnovel::platform {

namespace {

// One open input: the handler runs under `call`, which the connection's
// destructor takes too, so no call outlives the connection.
struct Input {
  MIDIEndpointRef endpoint;
  MIDIInputHandler handler;
  std::mutex call;
  bool closed = false;
};

}  // namespace

struct InMemoryMIDITransport::State {
  mutable std::mutex mutex;
  std::vector<MIDIEndpointRef> sources;
  std::vector<MIDIEndpointRef> destinations;
  std::vector<std::shared_ptr<Input>> inputs;
  std::map<const MIDIEndpoint*, std::vector<std::vector<std::uint8_t>>> sent;
  std::shared_ptr<std::function<void()>> changed;
  std::int64_t nextUniqueID = 0x10000000;

  bool isPresent(const MIDIEndpointRef& endpoint) const {
    const auto& list = endpoint->isSource() ? sources : destinations;
    return std::find(list.begin(), list.end(), endpoint) != list.end();
  }

  void notifyChanged() {
    std::shared_ptr<std::function<void()>> handler;
    {
      std::lock_guard lock(mutex);
      handler = changed;
    }
    if (handler && *handler) (*handler)();
  }
};

namespace {

class InMemoryInput final : public MIDIInputConnection {
 public:
  InMemoryInput(std::shared_ptr<InMemoryMIDITransport::State> state, std::shared_ptr<Input> input,
                MIDIEndpointRef ownEndpoint)
      : state_(std::move(state)), input_(std::move(input)), ownEndpoint_(std::move(ownEndpoint)) {}
  ~InMemoryInput() override {
    {
      std::lock_guard call(input_->call);
      input_->closed = true;
    }
    {
      std::lock_guard lock(state_->mutex);
      std::erase(state_->inputs, input_);
      if (ownEndpoint_) std::erase(state_->destinations, ownEndpoint_);
    }
    if (ownEndpoint_) state_->notifyChanged();
  }
  const MIDIEndpointRef& endpoint() const override { return input_->endpoint; }

 private:
  std::shared_ptr<InMemoryMIDITransport::State> state_;
  std::shared_ptr<Input> input_;
  MIDIEndpointRef ownEndpoint_;  // a virtual destination goes with its connection
};

class InMemoryOutput final : public MIDIOutputConnection {
 public:
  InMemoryOutput(std::shared_ptr<InMemoryMIDITransport::State> state, MIDIEndpointRef endpoint,
                 bool ownsEndpoint)
      : state_(std::move(state)), endpoint_(std::move(endpoint)), ownsEndpoint_(ownsEndpoint) {}
  ~InMemoryOutput() override {
    if (!ownsEndpoint_) return;
    {
      std::lock_guard lock(state_->mutex);
      std::erase(state_->sources, endpoint_);
    }
    state_->notifyChanged();
  }
  const MIDIEndpointRef& endpoint() const override { return endpoint_; }
  std::expected<void, Error> send(std::span<const std::uint8_t> bytes) override {
    std::lock_guard lock(state_->mutex);
    if (!state_->isPresent(endpoint_))
      return std::unexpected(
          midiError(MIDIErrorCode::endpointNotFound,
                    "The MIDI endpoint \"" + endpoint_->name().value_or("") + "\" is gone."));
    state_->sent[endpoint_.get()].emplace_back(bytes.begin(), bytes.end());
    return {};
  }

 private:
  std::shared_ptr<InMemoryMIDITransport::State> state_;
  MIDIEndpointRef endpoint_;
  bool ownsEndpoint_;
};

}  // namespace

InMemoryMIDITransport::InMemoryMIDITransport() : InMemoryMIDITransport(Options{}) {}

InMemoryMIDITransport::InMemoryMIDITransport(Options options)
    : options_(options), state_(std::make_shared<State>()) {}

InMemoryMIDITransport::~InMemoryMIDITransport() = default;

MIDIEndpointRef InMemoryMIDITransport::add(MIDIEndpoint::Description description) {
  MIDIEndpointRef endpoint;
  {
    std::lock_guard lock(state_->mutex);
    if (description.uniqueID == 0) description.uniqueID = state_->nextUniqueID++;
    endpoint = MIDIEndpoint::make(std::move(description));
    (endpoint->isSource() ? state_->sources : state_->destinations).push_back(endpoint);
  }
  state_->notifyChanged();
  return endpoint;
}

MIDIEndpointRef InMemoryMIDITransport::addSource(MIDIEndpoint::Description description) {
  description.kind = MIDIEndpoint::Kind::source;
  return add(std::move(description));
}

MIDIEndpointRef InMemoryMIDITransport::addDestination(MIDIEndpoint::Description description) {
  description.kind = MIDIEndpoint::Kind::destination;
  return add(std::move(description));
}

void InMemoryMIDITransport::remove(const MIDIEndpointRef& endpoint) {
  {
    std::lock_guard lock(state_->mutex);
    std::erase(state_->sources, endpoint);
    std::erase(state_->destinations, endpoint);
  }
  state_->notifyChanged();
}

void InMemoryMIDITransport::deliver(const MIDIEndpointRef& endpoint, std::span<const std::uint8_t> bytes,
                                    HostTime time) {
  std::vector<std::shared_ptr<Input>> targets;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->isPresent(endpoint)) return;
    for (const auto& input : state_->inputs)
      if (input->endpoint == endpoint) targets.push_back(input);
  }
  for (const auto& input : targets) {
    std::lock_guard call(input->call);
    if (!input->closed) input->handler(bytes, time);
  }
}

std::vector<std::vector<std::uint8_t>> InMemoryMIDITransport::sentMessages(
    const MIDIEndpointRef& endpoint) const {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->sent.find(endpoint.get());
  return found == state_->sent.end() ? std::vector<std::vector<std::uint8_t>>{} : found->second;
}

std::vector<std::uint8_t> InMemoryMIDITransport::sentBytes(const MIDIEndpointRef& endpoint) const {
  std::vector<std::uint8_t> all;
  for (const auto& message : sentMessages(endpoint)) all.insert(all.end(), message.begin(), message.end());
  return all;
}

void InMemoryMIDITransport::clearSentMessages() {
  std::lock_guard lock(state_->mutex);
  state_->sent.clear();
}

std::size_t InMemoryMIDITransport::inputCount(const MIDIEndpointRef& endpoint) const {
  std::lock_guard lock(state_->mutex);
  return static_cast<std::size_t>(
      std::count_if(state_->inputs.begin(), state_->inputs.end(),
                    [&](const auto& input) { return input->endpoint == endpoint; }));
}

std::vector<MIDIEndpointRef> InMemoryMIDITransport::sources() const {
  std::lock_guard lock(state_->mutex);
  return state_->sources;
}

std::vector<MIDIEndpointRef> InMemoryMIDITransport::destinations() const {
  std::lock_guard lock(state_->mutex);
  return state_->destinations;
}

void InMemoryMIDITransport::setEndpointsChangedHandler(std::function<void()> handler) {
  std::lock_guard lock(state_->mutex);
  state_->changed = std::make_shared<std::function<void()>>(std::move(handler));
}

std::expected<std::unique_ptr<MIDIInputConnection>, Error> InMemoryMIDITransport::connectSource(
    const MIDIEndpointRef& source, MIDIInputHandler handler) {
  std::lock_guard lock(state_->mutex);
  if (!source || !source->isSource() || !state_->isPresent(source))
    return std::unexpected(midiError(MIDIErrorCode::endpointNotFound, "The MIDI source is not there."));
  auto input = std::make_shared<Input>();
  input->endpoint = source;
  input->handler = std::move(handler);
  state_->inputs.push_back(input);
  return std::make_unique<InMemoryInput>(state_, std::move(input), nullptr);
}

std::expected<std::unique_ptr<MIDIOutputConnection>, Error> InMemoryMIDITransport::connectDestination(
    const MIDIEndpointRef& destination) {
  std::lock_guard lock(state_->mutex);
  if (!destination || destination->isSource() || !state_->isPresent(destination))
    return std::unexpected(midiError(MIDIErrorCode::endpointNotFound, "The MIDI destination is not there."));
  return std::make_unique<InMemoryOutput>(state_, destination, false);
}

std::expected<std::unique_ptr<MIDIOutputConnection>, Error> InMemoryMIDITransport::createVirtualSource(
    const std::string& name) {
  if (!options_.supportsVirtualEndpoints)
    return std::unexpected(
        midiError(MIDIErrorCode::unavailable, "Virtual MIDI endpoints are not supported here."));
  auto endpoint = add({.kind = MIDIEndpoint::Kind::source,
                       .name = name,
                       .displayName = name,
                       .deviceName = "Tarnovel",
                       .isOwn = true});
  return std::make_unique<InMemoryOutput>(state_, std::move(endpoint), true);
}

std::expected<std::unique_ptr<MIDIInputConnection>, Error> InMemoryMIDITransport::createVirtualDestination(
    const std::string& name, MIDIInputHandler handler) {
  if (!options_.supportsVirtualEndpoints)
    return std::unexpected(
        midiError(MIDIErrorCode::unavailable, "Virtual MIDI endpoints are not supported here."));
  auto endpoint = add({.kind = MIDIEndpoint::Kind::destination,
                       .name = name,
                       .displayName = name,
                       .deviceName = "Tarnovel",
                       .isOwn = true});
  std::lock_guard lock(state_->mutex);
  auto input = std::make_shared<Input>();
  input->endpoint = endpoint;
  input->handler = std::move(handler);
  state_->inputs.push_back(input);
  return std::make_unique<InMemoryInput>(state_, std::move(input), std::move(endpoint));
}

}  // namespace tarnovel::platform
