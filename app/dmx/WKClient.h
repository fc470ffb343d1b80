#pragma once

// One connection of the OLA client library (an OlaClient on a TCP socket to
// the loopback address) behind plain values: connect, disconnect, and one
// operation per OLA request, each answered through a completion with a
// WKResult and the value wrappers. The server closing the connection and DMX
// input frames reach the delegate.
//
//   client->fetchDeviceInfoForPlugIn(0, [](const WKResult& result, WKDevices devices) { ... });
//
// Threads: only the OLA client thread (ZQOLAClientRunner) uses it: connect,
// every request and every completion happen there. isConnected() may be read
// from any thread.

#include "app/dmx/WKValues.h"
#include "platform/core/Error.h"

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ola {
class DmxBuffer;
namespace client {
class OlaClient;
}
namespace network {
class TCPSocket;
}
}  // namespace ola

namespace tarnovel {

class WKDMXBuffer;
class WKSelectServer;

inline constexpr const char* kWKClientErrorDomain = "WKClientErrorDomain";

// The outcome of one OLA request.
struct WKResult {
  bool success = true;
  std::optional<std::string> errorString;  // OLA's text when it failed

  static WKResult successResult() { return {}; }
  // "Success", "Failed", or "Failed - <text>".
  std::string description() const;
};

class WKClient;

class WKClientDelegate {
 public:
  virtual ~WKClientDelegate() = default;
  // A DMX input frame; the buffer is valid only during the call.
  virtual void clientReceivedDMX(WKClient& client, const WKDMXBuffer& buffer,
                                 const WKDMXMetadata& metadata) = 0;
  // The server closed the connection; the client is already disconnected.
  virtual void clientSocketClosed(WKClient& client) = 0;
};

class WKClient : public std::enable_shared_from_this<WKClient> {
 public:
  template <typename... T>
  using Completion = std::move_only_function<void(const WKResult&, T...)>;

  // Initialises the OLA library once per process.
  WKClient();
  ~WKClient();
  WKClient(const WKClient&) = delete;
  WKClient& operator=(const WKClient&) = delete;

  void setDelegate(std::weak_ptr<WKClientDelegate> delegate);

  // Connects to 127.0.0.1:port. While connected it answers success at once,
  // for any port. Errors: code 1 when the socket cannot be opened, 2 when the
  // client, its select server or its set-up fails (then fully disconnected).
  std::expected<void, platform::Error> connectOnPort(std::uint16_t port);
  // Stops the client, closes the socket and stops the select server. A client
  // that is not connected answers success. Error 2 when the socket does not close.
  std::expected<void, platform::Error> disconnect();

  bool isConnected() const { return connected_.load(); }
  std::uint16_t port() const { return port_; }
  std::shared_ptr<WKSelectServer> selectServer() const;
  ola::client::OlaClient* client() const { return client_.get(); }

  // Requests. Plug-in 0 is every plug-in; directions are 0 input, 1 output.
  void fetchPluginList(Completion<std::vector<WKPlugIn>> completion);
  void fetchDescriptionForPlugin(std::uint32_t plugInID, Completion<std::string> completion);
  void fetchStateForPlugin(std::uint32_t plugInID, Completion<WKPlugInState> completion);
  void fetchDeviceInfoForPlugIn(std::uint32_t plugInID, Completion<WKDevices> completion);
  void fetchCandidatePorts(Completion<WKDevices> completion);
  void fetchCandidatePortsForUniverse(std::uint32_t universe, Completion<WKDevices> completion);
  void configureDevice(std::uint32_t alias, const std::string& message, Completion<std::string> completion);
  // Mode 0 inherit, 1 static with the priority.
  void setPriorityMode(std::int64_t mode, std::uint8_t priority, std::uint32_t alias, std::uint32_t port,
                       std::int64_t direction, Completion<> completion);
  void fetchUniverseList(Completion<std::vector<WKUniverse>> completion);
  void fetchInformationForUniverse(std::uint32_t universe, Completion<WKUniverse> completion);
  void setName(const std::string& name, std::uint32_t universe, Completion<> completion);
  void setMergeMode(std::int64_t mergeMode, std::uint32_t universe, Completion<> completion);
  void patchDevice(std::uint32_t alias, std::uint32_t port, std::int64_t direction, std::uint32_t universe,
                   Completion<> completion);
  void unpatchDevice(std::uint32_t alias, std::uint32_t port, std::int64_t direction,
                     Completion<> completion);
  void registerUniverse(std::uint32_t universe, Completion<> completion);
  void unregisterUniverse(std::uint32_t universe, Completion<> completion);
  // Priority 100; without a completion nothing is awaited.
  void sendDMX(const WKDMXBuffer& buffer, std::uint32_t universe, Completion<> completion = nullptr);
  void sendDMX(const ola::DmxBuffer& buffer, std::uint32_t universe);
  // The buffer wraps OLA's and reads empty once the completion has returned.
  void fetchDMXFromUniverse(
      std::uint32_t universe,
      std::move_only_function<void(const WKResult&, const WKDMXMetadata&, WKDMXBuffer&)> completion);
  // Discovery type: OLA's (0 cached, 1 incremental, 2 full).
  void runDiscovery(std::int64_t discoveryType, std::uint32_t universe,
                    Completion<std::set<WKUID>> completion);

 private:
  void socketDidClose();
  void didReceiveDMX(const WKDMXMetadata& metadata, const ola::DmxBuffer& buffer);

  class CloseHandler;
  std::unique_ptr<ola::client::OlaClient> client_;
  std::unique_ptr<ola::network::TCPSocket> socket_;
  // A connection the server closed: kept until the loop that reported the
  // close has returned, because OLA is still inside the client's own code.
  std::unique_ptr<ola::client::OlaClient> closedClient_;
  std::unique_ptr<ola::network::TCPSocket> closedSocket_;
  std::unique_ptr<CloseHandler> closeHandler_;
  std::unique_ptr<CloseHandler> closedCloseHandler_;
  std::atomic<bool> connected_{false};
  std::uint16_t port_ = 0;
  std::weak_ptr<WKClientDelegate> delegate_;
  mutable std::mutex selectServerMutex_;
  std::shared_ptr<WKSelectServer> selectServer_;
};

}  // namespace tarnovel
