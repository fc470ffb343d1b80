#pragma once

// Finds the Art-Net nodes on one network interface: a poll broadcast from
// the interface's address, the replies gathered for about three seconds.
// OLA's Art-Net plug-in holds the Art-Net port while OLA runs, so OLA is
// stopped for the search and started again afterwards, whatever the search
// gave.
//
//   auto& discovery = ZQArtNetDiscoveryController::sharedController();
//   if (discovery.canDiscoverNodes()) discovery.discoverNodesForNetworkInterface("eth0");
//   if (auto error = discovery.discoveryError()) show(*error);   // 6001 is known at once
//   // ... on "ZQArtNetDiscoveryDidEndNotification": discovery.nodes(), discovery.discoveryError()
//
// Errors (domain "ZQErrorDomain"): 6000 the discovery socket could not be
// made or the poll not sent, 6001 the interface has no IPv4 address, 6002
// the Art-Net port is in use by another program.
//
// Threads: the public operations and every change of state on the main
// thread (the scheduler's main queue); the search blocks a thread of a
// global queue for its duration. nodes() and discoveryError() may be read
// from any thread.

#include "app/dmx/ZQArtNetNodeInfo.h"
#include "platform/core/Error.h"
#include "platform/dispatch/Scheduler.h"

#include <atomic>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

class ZQOLAController;
class ZQNetworkInterfacesHelper;

inline constexpr const char* kZQArtNetDiscoveryDidBeginNotification = "ZQArtNetDiscoveryDidBeginNotification";
inline constexpr const char* kZQArtNetDiscoveryDidEndNotification = "ZQArtNetDiscoveryDidEndNotification";

inline constexpr std::int64_t kZQArtNetDiscoveryFailedError = 6000;
inline constexpr std::int64_t kZQArtNetDiscoveryNoIPAddressError = 6001;
inline constexpr std::int64_t kZQArtNetDiscoveryPortInUseError = 6002;

// How one search runs; the defaults are the real protocol's.
struct ZQArtNetSearchOptions {
  std::uint16_t port = kArtNetPort;
  double seconds = 3.0;
};

class ZQArtNetDiscoveryController : public std::enable_shared_from_this<ZQArtNetDiscoveryController> {
 public:
  // The process's controller, over the shared OLA controller, made on first
  // use and never destroyed.
  static ZQArtNetDiscoveryController& sharedController();

  // A controller over the given OLA controller; it tells that controller
  // not to start while a search runs.
  static std::shared_ptr<ZQArtNetDiscoveryController> make(platform::Scheduler& scheduler,
                                                           std::shared_ptr<ZQOLAController> OLAController);
  ~ZQArtNetDiscoveryController();

  void discoverNodesForNetworkInterface(const std::string& BSDName);
  void discoverNodesForIPAddress(const std::string& address);

  bool isBusy() const { return busy_; }
  bool isDuringDiscovery() const { return duringDiscovery_; }
  // OLA runs and no discovery does.
  bool canDiscoverNodes() const;
  std::optional<std::vector<ZQArtNetNodeInfo>> nodes() const;
  std::optional<platform::Error> discoveryError() const;

  // The blocking search (any thread but the main one): the nodes that
  // answered, each once, in the order of their first answer; replies of
  // other discovering copies of this program ("artnet-discovery") are left
  // out, and anything that is not a well-formed poll reply is skipped.
  static std::expected<std::vector<ZQArtNetNodeInfo>, platform::Error> doFindNodesForIPAddress(
      const std::string& address, ZQArtNetSearchOptions options = {});

  // For tests: the port and duration of the searches this controller runs.
  ZQArtNetSearchOptions searchOptions;

 private:
  ZQArtNetDiscoveryController(platform::Scheduler& scheduler, std::shared_ptr<ZQOLAController> OLAController);
  void beginDiscovery();
  void endDiscovery();
  void searchAfterOLAStopped(const std::string& address);
  void publish(std::expected<std::vector<ZQArtNetNodeInfo>, platform::Error> result);

  platform::Scheduler& scheduler_;
  std::shared_ptr<ZQOLAController> OLAController_;
  std::atomic<bool> busy_{false};
  std::atomic<bool> duringDiscovery_{false};
  mutable std::mutex mutex_;
  std::optional<std::vector<ZQArtNetNodeInfo>> nodes_;
  std::optional<platform::Error> discoveryError_;
};

}  // namespace tarnovel
