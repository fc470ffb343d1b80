#include "app/dmx/WKClient.h"

#include "app/dmx/OLAClosure.h"
#include "app/dmx/WKDMXBuffer.h"
#include "app/dmx/WKSelectServer.h"
#include "app/dmx/WKValuesFromOLA.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <ola/DmxBuffer.h>
#include <ola/Logging.h>
#include <ola/base/Init.h>
#include <ola/client/OlaClient.h>
#include <ola/network/IPV4Address.h>
#include <ola/network/SocketAddress.h>
#include <ola/network/TCPSocket.h>
#include <ola/rdm/UIDSet.h>

#include <cerrno>
#include <cstring>

namespace tarnovel {

using ola::client::Result;

namespace {

platform::Error clientError(std::int64_t code, std::string description) {
  return platform::Error(kWKClientErrorDomain, code, std::move(description));
}

WKResult resultWithResult(const Result& result) {
  if (result.Error().empty()) return WKResult::successResult();
  return WKResult{false, result.Error()};
}

ola::client::PortDirection portDirection(std::int64_t direction) {
  return direction == 0 ? ola::client::INPUT_PORT : ola::client::OUTPUT_PORT;
}

void initialiseOLAOnce() {
  static const bool initialised = [] {
    // OLA's own flags parser wants an argument list; it gets just our name.
    char name[] = "Tarnovel";
    char* argv[] = {name, nullptr};
    int argc = 1;
    if (!ola::AppInit(&argc, argv, "", "")) platform::Logger::main().error("AppInit() returned false!");
    if (!ola::InitLogging(ola::OLA_LOG_INFO, ola::OLA_LOG_STDERR))
      platform::Logger::main().error("InitLogging() returned false!");
    return true;
  }();
  (void)initialised;
}

}  // namespace

// The close handler OLA wants is single-use and deletes itself when run,
// but OLA never deletes one that did not run, which is every connection we
// end ourselves. This one stays ours: it does not delete itself, and the
// client that set it destroys it after the OLA client is gone.
class WKClient::CloseHandler final : public ola::SingleUseCallback0<void> {
 public:
  explicit CloseHandler(std::function<void()> function) : function_(std::move(function)) {}
  void Run() override { DoRun(); }

 private:
  void DoRun() override {
    if (function_) function_();
  }
  std::function<void()> function_;
};

namespace {

// A set request's completion as OLA's callback (none without a completion,
// so OLA sends no answer back).
ola::client::SetCallback* setCallback(WKClient::Completion<> completion) {
  if (!completion) return nullptr;
  return detail::olaClosure<ola::client::SetCallback>(
      [completion = std::move(completion)](const Result& result) mutable {
        completion(resultWithResult(result));
      });
}

}  // namespace

std::string WKResult::description() const {
  if (success) return "Success";
  if (!errorString || errorString->empty()) return "Failed";
  return "Failed - " + *errorString;
}

WKClient::WKClient() {
  initialiseOLAOnce();
}

WKClient::~WKClient() {
  (void)disconnect();
}

void WKClient::setDelegate(std::weak_ptr<WKClientDelegate> delegate) {
  delegate_ = std::move(delegate);
}

std::shared_ptr<WKSelectServer> WKClient::selectServer() const {
  std::lock_guard lock(selectServerMutex_);
  return selectServer_;
}

std::expected<void, platform::Error> WKClient::connectOnPort(std::uint16_t port) {
  if (socket_) return {};
  port_ = port;
  ola::network::IPV4SocketAddress address(ola::network::IPV4Address::Loopback(), port);
  errno = 0;
  socket_.reset(ola::network::TCPSocket::Connect(address));
  if (!socket_) {
    const int error = errno;
    platform::Error failure = clientError(
        1, fmt::format("Can't open client socket with port {}. {} ({}).", port, std::strerror(error), error));
    (void)disconnect();
    return std::unexpected(std::move(failure));
  }
  client_ = std::make_unique<ola::client::OlaClient>(socket_.get());
  auto selectServer = std::make_shared<WKSelectServer>();
  {
    std::lock_guard lock(selectServerMutex_);
    selectServer_ = selectServer;
  }
  if (!selectServer->startWithSocket(socket_.get())) {
    (void)disconnect();
    return std::unexpected(clientError(2, "Could not create SelectServer."));
  }
  if (!client_->Setup()) {
    (void)disconnect();
    return std::unexpected(clientError(2, "OlaClient setup failed."));
  }
  std::weak_ptr<WKClient> weakSelf = weak_from_this();
  closeHandler_ = std::make_unique<CloseHandler>([weakSelf] {
    if (auto self = weakSelf.lock()) self->socketDidClose();
  });
  client_->SetCloseHandler(closeHandler_.get());
  client_->SetDMXCallback(detail::olaClosure<ola::client::RepeatableDMXCallback>(
      [weakSelf](const ola::client::DMXMetadata& metadata, const ola::DmxBuffer& buffer) {
        if (auto self = weakSelf.lock()) self->didReceiveDMX(makeMetadata(metadata), buffer);
      }));
  connected_ = true;
  return {};
}

std::expected<void, platform::Error> WKClient::disconnect() {
  bool closed = true;
  if (client_) client_->Stop();
  if (socket_ && !socket_->Close()) closed = false;
  connected_ = false;
  client_.reset();
  socket_.reset();
  closedClient_.reset();
  closedSocket_.reset();
  closeHandler_.reset();
  closedCloseHandler_.reset();
  std::shared_ptr<WKSelectServer> selectServer;
  {
    std::lock_guard lock(selectServerMutex_);
    selectServer.swap(selectServer_);
  }
  if (selectServer) selectServer->stop();
  if (!closed) return std::unexpected(clientError(2, "TCPSocket failed to close."));
  return {};
}

void WKClient::socketDidClose() {
  // OLA calls this from inside the client; destroying the client here would
  // pull it out from under that call. It is set aside and destroyed by the
  // next disconnect, once the loop has returned.
  connected_ = false;
  if (client_) client_->Stop();
  closedClient_ = std::move(client_);
  closedSocket_ = std::move(socket_);
  // This very handler is running: it goes with the closed client.
  closedCloseHandler_ = std::move(closeHandler_);
  std::shared_ptr<WKSelectServer> selectServer;
  {
    std::lock_guard lock(selectServerMutex_);
    selectServer.swap(selectServer_);
  }
  if (selectServer) selectServer->stop();
  if (auto delegate = delegate_.lock()) delegate->clientSocketClosed(*this);
}

void WKClient::didReceiveDMX(const WKDMXMetadata& metadata, const ola::DmxBuffer& buffer) {
  auto delegate = delegate_.lock();
  if (!delegate) return;
  WKDMXBuffer wrapped(const_cast<ola::DmxBuffer*>(&buffer));
  delegate->clientReceivedDMX(*this, wrapped, metadata);
  wrapped.setBuffer(nullptr);
}

// Requests.

void WKClient::fetchPluginList(Completion<std::vector<WKPlugIn>> completion) {
  platform::softAssert(static_cast<bool>(completion), "No completion handler was given");
  if (!client_) return;
  client_->FetchPluginList(detail::olaClosure<ola::client::PluginListCallback>(
      [completion = std::move(completion)](const Result& result,
                                           const std::vector<ola::client::OlaPlugin>& plugIns) mutable {
        if (completion) completion(resultWithResult(result), makePlugIns(plugIns));
      }));
}

void WKClient::fetchDescriptionForPlugin(std::uint32_t plugInID, Completion<std::string> completion) {
  platform::softAssert(static_cast<bool>(completion), "No completion handler was given");
  platform::softAssert(plugInID != 0, "A request for one plug-in named all of them");
  if (!client_) return;
  client_->FetchPluginDescription(
      static_cast<ola::ola_plugin_id>(plugInID),
      detail::olaClosure<ola::client::PluginDescriptionCallback>(
          [completion = std::move(completion)](const Result& result, const std::string& text) mutable {
            if (completion) completion(resultWithResult(result), text);
          }));
}

void WKClient::fetchStateForPlugin(std::uint32_t plugInID, Completion<WKPlugInState> completion) {
  platform::softAssert(static_cast<bool>(completion), "No completion handler was given");
  platform::softAssert(plugInID != 0, "A request for one plug-in named all of them");
  if (!client_) return;
  client_->FetchPluginState(static_cast<ola::ola_plugin_id>(plugInID),
                            detail::olaClosure<ola::client::PluginStateCallback>(
                                [completion = std::move(completion)](
                                    const Result& result, const ola::client::PluginState& state) mutable {
                                  if (completion)
                                    completion(resultWithResult(result), makePlugInState(state));
                                }));
}

namespace {

ola::client::DeviceInfoCallback* devicesCallback(WKClient::Completion<WKDevices> completion) {
  return detail::olaClosure<ola::client::DeviceInfoCallback>(
      [completion = std::move(completion)](const Result& result,
                                           const std::vector<ola::client::OlaDevice>& devices) mutable {
        if (completion) completion(resultWithResult(result), makeDevices(devices));
      });
}

}  // namespace

void WKClient::fetchDeviceInfoForPlugIn(std::uint32_t plugInID, Completion<WKDevices> completion) {
  platform::softAssert(static_cast<bool>(completion), "No completion handler was given");
  if (!client_) return;
  client_->FetchDeviceInfo(static_cast<ola::ola_plugin_id>(plugInID), devicesCallback(std::move(completion)));
}

void WKClient::fetchCandidatePorts(Completion<WKDevices> completion) {
  platform::softAssert(static_cast<bool>(completion), "No completion handler was given");
  if (!client_) return;
  client_->FetchCandidatePorts(devicesCallback(std::move(completion)));
}

void WKClient::fetchCandidatePortsForUniverse(std::uint32_t universe, Completion<WKDevices> completion) {
  platform::softAssert(static_cast<bool>(completion), "No completion handler was given");
  if (!client_) return;
  client_->FetchCandidatePorts(universe, devicesCallback(std::move(completion)));
}

void WKClient::configureDevice(std::uint32_t alias, const std::string& message,
                               Completion<std::string> completion) {
  if (!client_) return;
  ola::client::ConfigureDeviceCallback* callback = nullptr;
  if (completion)
    callback = detail::olaClosure<ola::client::ConfigureDeviceCallback>(
        [completion = std::move(completion)](const Result& result, const std::string& response) mutable {
          completion(resultWithResult(result), response);
        });
  client_->ConfigureDevice(alias, message, callback);
}

void WKClient::setPriorityMode(std::int64_t mode, std::uint8_t priority, std::uint32_t alias,
                               std::uint32_t port, std::int64_t direction, Completion<> completion) {
  platform::softAssert(mode == 0 || mode == 1, "A port priority mode must be inherit or static");
  if (!client_) return;
  if (mode == 0)
    client_->SetPortPriorityInherit(alias, port, portDirection(direction),
                                    setCallback(std::move(completion)));
  else
    client_->SetPortPriorityOverride(alias, port, portDirection(direction), priority,
                                     setCallback(std::move(completion)));
}

void WKClient::fetchUniverseList(Completion<std::vector<WKUniverse>> completion) {
  platform::softAssert(static_cast<bool>(completion), "No completion handler was given");
  if (!client_) return;
  client_->FetchUniverseList(detail::olaClosure<ola::client::UniverseListCallback>(
      [completion = std::move(completion)](const Result& result,
                                           const std::vector<ola::client::OlaUniverse>& universes) mutable {
        if (completion) completion(resultWithResult(result), makeUniverses(universes));
      }));
}

void WKClient::fetchInformationForUniverse(std::uint32_t universe, Completion<WKUniverse> completion) {
  platform::softAssert(static_cast<bool>(completion), "No completion handler was given");
  if (!client_) return;
  client_->FetchUniverseInfo(
      universe, detail::olaClosure<ola::client::UniverseInfoCallback>(
                    [completion = std::move(completion)](const Result& result,
                                                         const ola::client::OlaUniverse& info) mutable {
                      if (completion) completion(resultWithResult(result), makeUniverse(info));
                    }));
}

void WKClient::setName(const std::string& name, std::uint32_t universe, Completion<> completion) {
  if (client_) client_->SetUniverseName(universe, name, setCallback(std::move(completion)));
}

void WKClient::setMergeMode(std::int64_t mergeMode, std::uint32_t universe, Completion<> completion) {
  if (client_)
    client_->SetUniverseMergeMode(universe, static_cast<ola::client::OlaUniverse::merge_mode>(mergeMode),
                                  setCallback(std::move(completion)));
}

void WKClient::patchDevice(std::uint32_t alias, std::uint32_t port, std::int64_t direction,
                           std::uint32_t universe, Completion<> completion) {
  if (client_)
    client_->Patch(alias, port, portDirection(direction), ola::client::PATCH, universe,
                   setCallback(std::move(completion)));
}

void WKClient::unpatchDevice(std::uint32_t alias, std::uint32_t port, std::int64_t direction,
                             Completion<> completion) {
  if (client_)
    client_->Patch(alias, port, portDirection(direction), ola::client::UNPATCH, 0,
                   setCallback(std::move(completion)));
}

void WKClient::registerUniverse(std::uint32_t universe, Completion<> completion) {
  if (client_) client_->RegisterUniverse(universe, ola::client::REGISTER, setCallback(std::move(completion)));
}

void WKClient::unregisterUniverse(std::uint32_t universe, Completion<> completion) {
  if (client_)
    client_->RegisterUniverse(universe, ola::client::UNREGISTER, setCallback(std::move(completion)));
}

void WKClient::sendDMX(const WKDMXBuffer& buffer, std::uint32_t universe, Completion<> completion) {
  if (!platform::softAssert(buffer.buffer() != nullptr, "No DMX buffer was given")) return;
  if (!client_) return;
  ola::client::SendDMXArgs args;
  if (completion)
    args.callback = detail::olaClosure<ola::client::SetCallback>(
        [completion = std::move(completion)](const Result& result) mutable {
          completion(resultWithResult(result));
        });
  client_->SendDMX(universe, *buffer.buffer(), args);
}

void WKClient::sendDMX(const ola::DmxBuffer& buffer, std::uint32_t universe) {
  if (client_) client_->SendDMX(universe, buffer, ola::client::SendDMXArgs());
}

void WKClient::fetchDMXFromUniverse(
    std::uint32_t universe,
    std::move_only_function<void(const WKResult&, const WKDMXMetadata&, WKDMXBuffer&)> completion) {
  platform::softAssert(static_cast<bool>(completion), "No completion handler was given");
  if (!client_) return;
  client_->FetchDMX(universe, detail::olaClosure<ola::client::DMXCallback>(
                                  [completion = std::move(completion)](
                                      const Result& result, const ola::client::DMXMetadata& metadata,
                                      const ola::DmxBuffer& buffer) mutable {
                                    WKDMXBuffer wrapped(const_cast<ola::DmxBuffer*>(&buffer));
                                    if (completion)
                                      completion(resultWithResult(result), makeMetadata(metadata), wrapped);
                                    wrapped.setBuffer(nullptr);
                                  }));
}

void WKClient::runDiscovery(std::int64_t discoveryType, std::uint32_t universe,
                            Completion<std::set<WKUID>> completion) {
  platform::softAssert(static_cast<bool>(completion), "No completion handler was given");
  if (!client_) return;
  client_->RunDiscovery(
      universe, static_cast<ola::client::DiscoveryType>(discoveryType),
      detail::olaClosure<ola::client::DiscoveryCallback>(
          [completion = std::move(completion)](const Result& result, const ola::rdm::UIDSet& uids) mutable {
            std::set<WKUID> found;
            for (auto it = uids.Begin(); it != uids.End(); ++it) found.insert(makeUID(*it));
            if (completion) completion(resultWithResult(result), std::move(found));
          }));
}

}  // namespace tarnovel
