#pragma once

// Turns each list of light requests (one frame of a Hue universe, or the
// switch-off list) into as few requests as the bridge's groups allow, and
// hands them to the bridge's send loop:
// - requests that set no state property are dropped; a request that switches
//   off keeps only `on` and `duration`;
// - requests for one address are merged, newer set values winning;
// - where every light of a group of five or more has a request setting a
//   property to the same value, with the same duration, the property leaves
//   the lights' requests and goes once to the group's grouped light: `on`
//   always; intensity, colour temperature and colour only from bridge
//   software 1950111030 on; effects never. Groups are tried most lights
//   first, so the home takes what it can before its rooms.
// A list of one request goes to the queue as it is; without groups (before
// the first resource read) a list goes unmerged.
//
// Each list is worked through in one step on the optimiser's own executor,
// in the order the lists arrived, so no request waits for another list's
// pass: none is lost, none is sent twice, and later lists reach the queue
// after earlier ones.

#include "HueOutput/values/HueRequest.h"
#include "platform/dispatch/SerialExecutor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

class HueEnvironment;
class HueRequestsQueue;
struct HueGroup;

// A group as the optimiser keeps it: the grouped light's address and its
// lights' addresses and names, in the group's order.
struct HueRequestGroup {
  std::string address;
  std::vector<std::string> lightAddresses;
  std::vector<std::string> lightNames;
};

inline constexpr std::int64_t kHueGroupingAllPropertiesSoftwareVersion = 1950111030;
inline constexpr std::size_t kHueGroupingMinimumLights = 5;

// The grouping of one list (merging included) for groups already filtered
// and ordered by setGroups' rule. Empty groups give the list unchanged.
std::vector<HueRequest> groupHueRequests(const std::vector<HueRequest>& requests,
                                         const std::vector<HueRequestGroup>& groups,
                                         std::optional<std::int64_t> bridgeSoftwareVersion);

class HueRequestsOptimizer : public std::enable_shared_from_this<HueRequestsOptimizer> {
 public:
  static std::shared_ptr<HueRequestsOptimizer> make(std::shared_ptr<HueRequestsQueue> queue,
                                                    const std::string& bridgeID,
                                                    std::shared_ptr<const HueEnvironment> environment);

  // Keeps the groups of five lights or more, most lights first (stable).
  // Call where the lights are read: on the Hue model executor.
  void setGroups(const std::vector<HueGroup>& groups);
  // Any thread. `softwareVersion` is the bridge's, as last read;
  // `handedOver` runs on the optimiser's executor once the results are queued.
  void submitRequests(std::vector<HueRequest> requests, std::optional<std::int64_t> softwareVersion,
                      std::move_only_function<void()> handedOver = {});
  void submitRequest(HueRequest request);

 private:
  HueRequestsOptimizer(std::shared_ptr<HueRequestsQueue> queue, const std::string& bridgeID,
                       std::shared_ptr<const HueEnvironment> environment);

  std::shared_ptr<HueRequestsQueue> queue_;
  platform::SerialExecutor executor_;
  std::vector<HueRequestGroup> groups_;  // on the executor only
};

}  // namespace tarnovel
