#pragma once

// Browses for Hue bridges ("_hue._tcp" in "local."), resolves each
// advertised service and reports every bridge whose TXT record names its
// bridge ID ("bridgeid") and model ID ("modelid"). A failed browse is
// reported as noPermission when the system refused local network access,
// else as other. Every change of the advertised set resolves all services
// again, so a bridge may be reported more than once.
//
// Used on the main queue of its environment's scheduler: set the handlers,
// then start(); the handlers run there. While running it keeps itself
// alive; stop() lets it go.

#include "HueOutput/HueError.h"

#include <functional>
#include <memory>
#include <string>

namespace tarnovel::platform {
class ServiceBrowser;
struct BrowsedService;
}  // namespace tarnovel::platform

namespace tarnovel {

class HueEnvironment;

class HueBonjourDiscovery : public std::enable_shared_from_this<HueBonjourDiscovery> {
 public:
  static constexpr std::uint64_t kResolveTimeoutNanos = 5'000'000'000;

  using DiscoveryHandler =
      std::function<void(const std::string& serviceName, const std::string& hostName, int port,
                         const std::string& bridgeID, const std::string& modelID)>;
  using FailureHandler = std::function<void(HueBonjourDiscoveryError error)>;

  static std::shared_ptr<HueBonjourDiscovery> make(
      std::shared_ptr<const HueEnvironment> environment = nullptr);

  DiscoveryHandler discoveryHandler;
  FailureHandler failureHandler;

  bool isRunning() const { return isRunning_; }
  // Nothing when running already.
  void start();
  // Nothing when stopped. The handlers stay set.
  void stop();

 private:
  explicit HueBonjourDiscovery(std::shared_ptr<const HueEnvironment> environment);
  void resultsChanged(const std::vector<platform::BrowsedService>& services);

  std::shared_ptr<const HueEnvironment> environment_;
  bool isRunning_ = false;
  std::unique_ptr<platform::ServiceBrowser> browser_;
  std::shared_ptr<HueBonjourDiscovery> selfRetain_;
};

}  // namespace tarnovel
