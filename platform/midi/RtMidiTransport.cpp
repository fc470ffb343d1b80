#include "platform/midi/RtMidiTransport.h"

#include "platform/core/HostClock.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/log/Log.h"
#include "platform/midi/MIDICommand.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>

namespace tarnovel::platform {

namespace {

// ALSA writes its own complaints to stderr; ours go to the MIDI log instead.
void alsaErrorHandler(const char* file, int line, const char* function, int err, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Logger::midi().debug("ALSA: {} ({}:{} {}, error {})", text, file ? file : "", line,
                       function ? function : "", err);
}

// Whether the sequencer can be opened at all; RtMidi would print to stderr
// and throw otherwise.
std::expected<void, Error> checkSequencer() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(alsaErrorHandler); });
  snd_seq_t* seq = nullptr;
  const int result = snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
  if (result < 0)
    return std::unexpected(
        midiError(MIDIErrorCode::unavailable,
                  std::string("The ALSA sequencer could not be opened: ") + snd_strerror(result)));
  snd_seq_close(seq);
  return {};
}

// RtMidi reports errors through a callback once one is set; it keeps the last
// one so that the operation that caused it can fail with it.
struct ErrorSink {
  std::string last;
  static void callback(RtMidiError::Type type, const std::string& text, void* user) {
    auto* sink = static_cast<ErrorSink*>(user);
    if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) {
      Logger::midi().debug("RtMidi: {}", text);
      return;
    }
    sink->last = text;
  }
  std::expected<void, Error> take() {
    if (last.empty()) return {};
    auto error = midiError(MIDIErrorCode::systemError, std::move(last));
    last.clear();
    return std::unexpected(std::move(error));
  }
};

// "client:port c:p" as RtMidi names ALSA ports.
struct PortName {
  std::string client;
  std::string port;
  std::int64_t uniqueID = -1;
};

std::optional<PortName> parsePortName(const std::string& text) {
  const auto space = text.rfind(' ');
  if (space == std::string::npos) return std::nullopt;
  const std::string numbers = text.substr(space + 1);
  const auto colon = numbers.find(':');
  if (colon == std::string::npos) return std::nullopt;
  PortName name;
  try {
    name.uniqueID = std::stoll(numbers.substr(0, colon)) * 256 + std::stoll(numbers.substr(colon + 1));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  const std::string names = text.substr(0, space);
  const auto separator = names.find(':');
  name.client = separator == std::string::npos ? names : names.substr(0, separator);
  name.port = separator == std::string::npos ? names : names.substr(separator + 1);
  return name;
}

MIDIEndpoint::Description describe(const PortName& port, MIDIEndpoint::Kind kind, bool isOwn) {
  std::string display = port.port.starts_with(port.client) ? port.port : port.client + " " + port.port;
  return {.kind = kind,
          .uniqueID = port.uniqueID,
          .name = port.port,
          .displayName = std::move(display),
          .deviceName = port.client,
          .isOwn = isOwn};
}

// Splits a buffer of complete messages: RtMidi's ALSA output encodes one
// message per call.
template <typename Send>
std::expected<void, Error> sendEach(std::span<const std::uint8_t> bytes, Send&& send) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t length = 1;
    if (bytes[i] == 0xF0) {
      while (i + length < bytes.size() && bytes[i + length] != 0xF7) ++length;
      ++length;
    } else {
      length += dataLength(bytes[i]).value_or(0);
    }
    length = std::min(length, bytes.size() - i);
    if (auto sent = send(bytes.subspan(i, length)); !sent) return sent;
    i += length;
  }
  return {};
}

}  // namespace

struct RtMidiTransport::Impl {
  std::string clientName;
  std::unique_ptr<RtMidiIn> inScanner;
  std::unique_ptr<RtMidiOut> outScanner;
  ErrorSink scanErrors;
  mutable std::mutex mutex;
  std::vector<MIDIEndpointRef> sources;
  std::vector<MIDIEndpointRef> destinations;
  std::shared_ptr<std::function<void()>> changed;
  std::set<std::string> ownPortNames;
  std::shared_ptr<RunLoopTimer> pollTimer;

  template <typename Port>
  std::vector<MIDIEndpointRef> list(Port& scanner, MIDIEndpoint::Kind kind,
                                    const std::vector<MIDIEndpointRef>& old) {
    std::vector<MIDIEndpointRef> result;
    const unsigned count = scanner.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
      const auto name = parsePortName(scanner.getPortName(i));
      if (!name) continue;
      const bool isOwn = name->client == clientName && ownPortNames.contains(name->port);
      auto description = describe(*name, kind, isOwn);
      const auto same = std::find_if(old.begin(), old.end(), [&](const MIDIEndpointRef& endpoint) {
        const auto& d = endpoint->description();
        return d.uniqueID == description.uniqueID && d.name == description.name &&
               d.deviceName == description.deviceName && d.isOwn == description.isOwn;
      });
      result.push_back(same != old.end() ? *same : MIDIEndpoint::make(std::move(description)));
    }
    return result;
  }

  template <typename Port>
  std::optional<unsigned> portIndex(Port& scanner, std::int64_t uniqueID) {
    const unsigned count = scanner.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
      const auto name = parsePortName(scanner.getPortName(i));
      if (name && name->uniqueID == uniqueID) return i;
    }
    return std::nullopt;
  }

  std::optional<MIDIEndpointRef> findOwn(MIDIEndpoint::Kind kind, const std::string& name) {
    std::lock_guard lock(mutex);
    for (const auto& endpoint : kind == MIDIEndpoint::Kind::source ? sources : destinations)
      if (endpoint->isOwn() && endpoint->name() == name) return endpoint;
    return std::nullopt;
  }
};

namespace {

struct InputState {
  MIDIInputHandler handler;
  static void callback(double, std::vector<unsigned char>* message, void* user) {
    if (message == nullptr || message->empty()) return;
    static_cast<InputState*>(user)->handler(*message, monotonicNanos());
  }
};

class RtMidiInput final : public MIDIInputConnection {
 public:
  RtMidiInput(MIDIEndpointRef endpoint, std::unique_ptr<RtMidiIn> port, std::unique_ptr<InputState> state,
              std::unique_ptr<ErrorSink> errors)
      : endpoint_(std::move(endpoint)),
        state_(std::move(state)),
        errors_(std::move(errors)),
        port_(std::move(port)) {}
  ~RtMidiInput() override {
    // Closing joins RtMidi's input thread: no callback runs after this.
    port_->closePort();
    port_.reset();
  }
  const MIDIEndpointRef& endpoint() const override { return endpoint_; }

 private:
  MIDIEndpointRef endpoint_;
  std::unique_ptr<InputState> state_;
  std::unique_ptr<ErrorSink> errors_;
  std::unique_ptr<RtMidiIn> port_;
};

class RtMidiOutput final : public MIDIOutputConnection {
 public:
  RtMidiOutput(MIDIEndpointRef endpoint, std::unique_ptr<RtMidiOut> port, std::unique_ptr<ErrorSink> errors)
      : endpoint_(std::move(endpoint)), errors_(std::move(errors)), port_(std::move(port)) {}
  ~RtMidiOutput() override { port_->closePort(); }
  const MIDIEndpointRef& endpoint() const override { return endpoint_; }
  std::expected<void, Error> send(std::span<const std::uint8_t> bytes) override {
    return sendEach(bytes, [&](std::span<const std::uint8_t> message) {
      port_->sendMessage(message.data(), message.size());
      return errors_->take();
    });
  }

 private:
  MIDIEndpointRef endpoint_;
  std::unique_ptr<ErrorSink> errors_;
  std::unique_ptr<RtMidiOut> port_;
};

template <typename Port>
std::expected<std::unique_ptr<Port>, Error> openPort(const std::string& clientName, ErrorSink& errors) {
  try {
    auto port = std::make_unique<Port>(RtMidi::LINUX_ALSA, clientName);
    port->setErrorCallback(&ErrorSink::callback, &errors);
    return port;
  } catch (const RtMidiError& error) {
    return std::unexpected(midiError(MIDIErrorCode::systemError, error.getMessage()));
  }
}

}  // namespace

std::expected<std::unique_ptr<RtMidiTransport>, Error> RtMidiTransport::make(RunLoop& pollLoop,
                                                                             std::string clientName,
                                                                             std::uint64_t pollInterval) {
  if (auto available = checkSequencer(); !available) return std::unexpected(available.error());
  auto impl = std::make_unique<Impl>();
  impl->clientName = std::move(clientName);
  // The ports that RtMidi makes on our clients for the connections we open.
  impl->ownPortNames = {"Input", "Output"};
  auto in = openPort<RtMidiIn>(impl->clientName, impl->scanErrors);
  if (!in) return std::unexpected(in.error());
  auto out = openPort<RtMidiOut>(impl->clientName, impl->scanErrors);
  if (!out) return std::unexpected(out.error());
  impl->inScanner = std::move(*in);
  impl->outScanner = std::move(*out);
  std::unique_ptr<RtMidiTransport> transport(new RtMidiTransport(std::move(impl)));
  transport->rescan();
  auto* raw = transport.get();
  transport->impl_->pollTimer =
      pollLoop.addTimer(pollLoop.scheduler().now() + pollInterval, pollInterval, {kCommonRunLoopModes},
                        [raw](RunLoopTimer&) { raw->rescan(); });
  return transport;
}

RtMidiTransport::RtMidiTransport(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

RtMidiTransport::~RtMidiTransport() {
  if (impl_->pollTimer) impl_->pollTimer->invalidate();
}

void RtMidiTransport::rescan() {
  std::vector<MIDIEndpointRef> oldSources, oldDestinations;
  {
    std::lock_guard lock(impl_->mutex);
    oldSources = impl_->sources;
    oldDestinations = impl_->destinations;
  }
  auto sources = impl_->list(*impl_->inScanner, MIDIEndpoint::Kind::source, oldSources);
  auto destinations = impl_->list(*impl_->outScanner, MIDIEndpoint::Kind::destination, oldDestinations);
  (void)impl_->scanErrors.take();
  if (sources == oldSources && destinations == oldDestinations) return;
  std::shared_ptr<std::function<void()>> changed;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->sources = std::move(sources);
    impl_->destinations = std::move(destinations);
    changed = impl_->changed;
  }
  if (changed && *changed) (*changed)();
}

std::vector<MIDIEndpointRef> RtMidiTransport::sources() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->sources;
}

std::vector<MIDIEndpointRef> RtMidiTransport::destinations() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->destinations;
}

void RtMidiTransport::setEndpointsChangedHandler(std::function<void()> handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->changed = std::make_shared<std::function<void()>>(std::move(handler));
}

std::expected<std::unique_ptr<MIDIInputConnection>, Error> RtMidiTransport::connectSource(
    const MIDIEndpointRef& source, MIDIInputHandler handler) {
  const auto index = source ? impl_->portIndex(*impl_->inScanner, source->uniqueID()) : std::nullopt;
  if (!index)
    return std::unexpected(midiError(MIDIErrorCode::endpointNotFound, "The MIDI source is not there."));
  auto errors = std::make_unique<ErrorSink>();
  auto port = openPort<RtMidiIn>(impl_->clientName, *errors);
  if (!port) return std::unexpected(port.error());
  auto state = std::make_unique<InputState>(InputState{std::move(handler)});
  (*port)->setCallback(&InputState::callback, state.get());
  (*port)->ignoreTypes(false, false, true);  // keep system exclusive and clock; drop active sensing
  (*port)->openPort(*index, "Input");
  if (auto opened = errors->take(); !opened) return std::unexpected(opened.error());
  return std::make_unique<RtMidiInput>(source, std::move(*port), std::move(state), std::move(errors));
}

std::expected<std::unique_ptr<MIDIOutputConnection>, Error> RtMidiTransport::connectDestination(
    const MIDIEndpointRef& destination) {
  const auto index =
      destination ? impl_->portIndex(*impl_->outScanner, destination->uniqueID()) : std::nullopt;
  if (!index)
    return std::unexpected(midiError(MIDIErrorCode::endpointNotFound, "The MIDI destination is not there."));
  auto errors = std::make_unique<ErrorSink>();
  auto port = openPort<RtMidiOut>(impl_->clientName, *errors);
  if (!port) return std::unexpected(port.error());
  (*port)->openPort(*index, "Output");
  if (auto opened = errors->take(); !opened) return std::unexpected(opened.error());
  return std::make_unique<RtMidiOutput>(destination, std::move(*port), std::move(errors));
}

std::expected<std::unique_ptr<MIDIOutputConnection>, Error> RtMidiTransport::createVirtualSource(
    const std::string& name) {
  auto errors = std::make_unique<ErrorSink>();
  auto port = openPort<RtMidiOut>(impl_->clientName, *errors);
  if (!port) return std::unexpected(port.error());
  impl_->ownPortNames.insert(name);
  (*port)->openVirtualPort(name);
  if (auto opened = errors->take(); !opened) return std::unexpected(opened.error());
  rescan();
  auto endpoint = impl_->findOwn(MIDIEndpoint::Kind::source, name)
                      .value_or(MIDIEndpoint::make({.kind = MIDIEndpoint::Kind::source,
                                                    .name = name,
                                                    .displayName = name,
                                                    .deviceName = impl_->clientName,
                                                    .isOwn = true}));
  return std::make_unique<RtMidiOutput>(std::move(endpoint), std::move(*port), std::move(errors));
}

std::expected<std::unique_ptr<MIDIInputConnection>, Error> RtMidiTransport::createVirtualDestination(
    const std::string& name, MIDIInputHandler handler) {
  auto errors = std::make_unique<ErrorSink>();
  auto port = openPort<RtMidiIn>(impl_->clientName, *errors);
  if (!port) return std::unexpected(port.error());
  auto state = std::make_unique<InputState>(InputState{std::move(handler)});
  (*port)->setCallback(&InputState::callback, state.get());
  (*port)->ignoreTypes(false, false, true);
  impl_->ownPortNames.insert(name);
  (*port)->openVirtualPort(name);
  if (auto opened = errors->take(); !opened) return std::unexpected(opened.error());
  rescan();
  auto endpoint = impl_->findOwn(MIDIEndpoint::Kind::destination, name)
                      .value_or(MIDIEndpoint::make({.kind = MIDIEndpoint::Kind::destination,
                                                    .name = name,
                                                    .displayName = name,
                                                    .deviceName = impl_->clientName,
                                                    .isOwn = true}));
  return std::make_unique<RtMidiInput>(std::move(endpoint), std::move(*port), std::move(state),
                                       std::move(errors));
}

}  // namespace tarnovel::platform
