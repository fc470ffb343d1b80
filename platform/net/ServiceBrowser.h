#pragma once

// DNS service discovery (multicast DNS, "Bonjour"): browsing for the services
// of one type in one domain and resolving a service to its address, port and
// TXT record. The real browser talks to the Avahi daemon, which is optional:
// without it, start() reports a failure and nothing else happens. Tests give
// their code a browser of their own through the abstract interface.
//
//   auto browser = makeAvahiServiceBrowser("_hue._tcp", "local.");
//   browser->start(mainQueue,
//                  [&](const std::vector<BrowsedService>& all) { for (auto& s : all) resolveIt(s); },
//                  [&](const Error& error) { report(error); });
//   browser->resolve(service, 5 * kNanosPerSecond, mainQueue, [](auto resolved) { ... });
//   browser->cancel();

#include "platform/core/Data.h"
#include "platform/core/Error.h"
#include "platform/dispatch/Scheduler.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarnovel::platform {

class Queue;

inline constexpr const char* kServiceDiscoveryErrorDomain = "ServiceDiscoveryErrorDomain";
namespace ServiceDiscoveryError {
inline constexpr std::int64_t unknown = -65537;
// The system refused access to the local network.
inline constexpr std::int64_t policyDenied = -65570;
inline constexpr std::int64_t resolveFailed = -72000;
inline constexpr std::int64_t resolveTimedOut = -72007;
}  // namespace ServiceDiscoveryError

// One advertised service instance as a browse lists it.
struct BrowsedService {
  std::string name;
  std::string type;
  std::string domain;
  int interfaceIndex = -1;  // -1: any
  int protocol = -1;        // -1: any

  friend bool operator==(const BrowsedService&, const BrowsedService&) = default;
};

struct ResolvedService {
  // An address that connects (the numeric address when the daemon gives
  // one, since host names of the local domain need not resolve here).
  std::string hostName;
  int port = 0;
  // The TXT record's keys and their raw values.
  std::map<std::string, Data> txtRecord;
};

using ResolveCompletion = std::move_only_function<void(std::expected<ResolvedService, Error>)>;

class ServiceBrowser {
 public:
  virtual ~ServiceBrowser() = default;

  // Starts browsing. `resultsChanged` receives the full list of services
  // currently advertised after every change; `failed` receives each failure
  // of the browse (it may come more than once). Both run on `queue`. Starting
  // twice is a programming error.
  virtual void start(std::shared_ptr<Queue> queue,
                     std::function<void(const std::vector<BrowsedService>&)> resultsChanged,
                     std::function<void(const Error&)> failed) = 0;
  // Stops browsing; no handler of start() runs afterwards. Resolutions under
  // way still complete (with an error when the browser can no longer finish
  // them).
  virtual void cancel() = 0;
  // Resolves one service; the completion runs once on `queue`, with
  // ServiceDiscoveryError::resolveTimedOut when nothing came in time.
  virtual void resolve(const BrowsedService& service, std::uint64_t timeoutNanos,
                       std::shared_ptr<Queue> queue, ResolveCompletion completion) = 0;

 protected:
  ServiceBrowser() = default;
};

// A browser for the service type ("_hue._tcp") in the domain ("local.") on
// the Avahi daemon, reached over the system bus.
std::unique_ptr<ServiceBrowser> makeAvahiServiceBrowser(std::string type, std::string domain);

}  // namespace tarnovel::platform
