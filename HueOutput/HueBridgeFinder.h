#pragma once

// Finds a remembered bridge again: first at its last known address, then by
// Bonjour for at most 20 seconds, taking the first advertised bridge whose ID
// matches exactly. Either way the bridge is accepted only after its
// configuration was read over HTTPS and shows the expected ID (case
// ignored). One result per finder: the bridge, the reason none was found,
// or that the search was cancelled.
//
//   auto finder = HueBridgeFinder::make(universe.lastKnownHostName, universe.lastKnownPort,
//                                       universe.bridgeID, universe.modelID,
//                                       [](const std::shared_ptr<HueBridgeFinder>& finder,
//                                          HueBridgeFinder::Result result) { ... });
//   ...
//   finder->cancel();
//
// Used on the main queue of the environment's scheduler: make and cancel it
// there; the completion runs there, at most once, never inside make() or
// cancel().

#include "HueOutput/HueError.h"

#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace tarnovel::platform {
class TimerSource;
}

namespace tarnovel {

class HueBonjourDiscovery;
class HueBridge;
class HueEnvironment;

class HueBridgeFinder : public std::enable_shared_from_this<HueBridgeFinder> {
 public:
  static constexpr std::uint64_t kDiscoveryLimitNanos = 20'000'000'000;

  struct Found {
    std::shared_ptr<HueBridge> bridge;
  };
  struct DiscoveryError {
    HueBonjourDiscoveryError error;
  };
  struct VerificationFailed {
    HueError error;
  };
  struct DiscoveryTimeout {};
  using FailureReason = std::variant<DiscoveryError, VerificationFailed, DiscoveryTimeout>;
  struct NotFound {
    FailureReason reason;
  };
  struct Cancelled {};
  using Result = std::variant<Found, NotFound, Cancelled>;

  using Completion = std::function<void(const std::shared_ptr<HueBridgeFinder>& finder, Result result)>;

  // Starts at once. Call on the environment's main queue.
  static std::shared_ptr<HueBridgeFinder> make(std::string hostName, int port, std::string bridgeID,
                                               std::string modelID, Completion completion,
                                               std::shared_ptr<const HueEnvironment> environment = nullptr);
  ~HueBridgeFinder();

  const std::string& bridgeID() const { return bridgeID_; }
  // Ends the search; the completion then receives Cancelled (unless a
  // result was delivered already).
  void cancel();

 private:
  HueBridgeFinder(std::string bridgeID, Completion completion,
                  std::shared_ptr<const HueEnvironment> environment);
  void startDirectAttempt(std::string hostName, int port, std::string modelID);
  void startDiscovery();
  void discovered(const std::string& hostName, int port, const std::string& bridgeID,
                  const std::string& modelID);
  void stopSearching();
  // Takes the completion: none when a result was delivered already.
  Completion takeCompletion();
  void deliver(Completion completion, Result result);
  void verify(std::string hostName, int port, std::string modelID,
              std::move_only_function<void(HueResult<std::shared_ptr<HueBridge>>)> done);
  void logLine(const std::string& line) const;

  std::string bridgeID_;
  Completion onCompletion_;
  std::shared_ptr<const HueEnvironment> environment_;
  std::shared_ptr<platform::TimerSource> timeoutTimer_;
  std::shared_ptr<HueBonjourDiscovery> discovery_;
  bool discoveryStarted_ = false;
};

}  // namespace tarnovel
