#pragma once

// One Philips Hue bridge on the local network, made from what discovery or
// the project remembers (host, port, bridge ID, model ID). It owns the three
// objects through which everything reaches the bridge: its HTTPS connection,
// its requests queue with the send loop, and its request optimiser. On top
// it links (asks for an application key), reads its configuration and
// support status, reads its resources into rooms, zones, homes, devices and
// lights, creates and deletes rooms, and takes light requests.
//
//   auto bridge = HueBridge::make("192.0.2.7", 443, "ecb5fafffe0a1b2c", "BSB002");
//   bridge->readConfig([bridge](HueResult<void> read) {         // runs on the Hue model executor
//     if (read && bridge->supportStatus() == HueBridgeSupportStatus::supported) ...
//   });
//   bridge->submit(std::move(frameRequests));                     // any thread
//
// Threads: the bridge's state (configuration, rooms, zones, homes, groups,
// devices) belongs to the Hue model executor of its environment and is read
// there only (the accessors check). The asynchronous operations may be
// started from any thread: they move onto the model executor, leave it only
// while a request is under way, and call their completion there, after the
// starting call returned. submit() takes requests from any thread.
//
// When the last reference goes, the send loop stops; requests still waiting
// are not sent.

#include "HueOutput/HueCredentials.h"
#include "HueOutput/HueError.h"
#include "HueOutput/HueLight.h"
#include "HueOutput/values/HueRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarnovel {

class HueConnection;
class HueDevice;
class HueEnvironment;
class HueHome;
class HueRequestsOptimizer;
class HueRequestsQueue;
class HueRoom;
class HueZone;

// The configuration a bridge reports at "/api/0/config"; each field is
// absent when its key is missing or of the wrong type.
struct HueBridgeConfig {
  std::optional<std::string> apiVersion;  // "apiversion"
  std::optional<std::string> bridgeID;    // "bridgeid"
  std::optional<std::string> mac;         // "mac"
  std::optional<std::string> modelID;     // "modelid"
  std::optional<std::string> name;        // "name"
  std::optional<std::int64_t> swVersion;  // "swversion": a decimal integer in a text

  friend bool operator==(const HueBridgeConfig&, const HueBridgeConfig&) = default;
};

class HueBridge : public std::enable_shared_from_this<HueBridge> {
 public:
  static constexpr std::int64_t kLowestSupportedSoftwareVersion = 1948086000;

  static std::shared_ptr<HueBridge> make(std::string hostName, int port, std::string bridgeID,
                                         std::string modelID,
                                         std::shared_ptr<const HueEnvironment> environment = nullptr);
  ~HueBridge();
  HueBridge(const HueBridge&) = delete;
  HueBridge& operator=(const HueBridge&) = delete;

  // Fixed at creation; any thread.
  const std::string& hostName() const { return hostName_; }
  int port() const { return port_; }
  const std::string& bridgeID() const { return bridgeID_; }
  // The model given at creation; it, not the configuration's, decides support.
  const std::string& modelID() const { return modelID_; }
  const std::shared_ptr<const HueEnvironment>& environment() const { return environment_; }
  const std::shared_ptr<HueConnection>& connection() const { return connection_; }

  // ---- On the Hue model executor
  const std::optional<HueBridgeConfig>& config() const;
  HueBridgeConfigReadFailureReason configReadFailureReason() const;
  // Sorted by name; the no-room room comes last after a resource read.
  const std::vector<std::shared_ptr<HueRoom>>& rooms() const;
  const std::vector<std::shared_ptr<HueZone>>& zones() const;
  const std::vector<std::shared_ptr<HueHome>>& homes() const;
  // The groups that can take group commands.
  const std::vector<HueGroup>& groups() const;
  std::shared_ptr<HueDevice> device(const std::string& id) const;
  // The configuration's name, else the bridge ID: how log lines name the bridge.
  std::string description() const;
  HueBridgeSupportStatus supportStatus() const;
  bool hasSupportedSoftwareVersion() const;

  // ---- Asynchronous; completions on the Hue model executor
  // Asks for a new application key and client key while the user presses
  // the link button: linkButtonNotPressed until then.
  void link(HueCompletion<HueCredentials> completion);
  void readConfig(HueCompletion<void> completion);
  // Reads the resource document and replaces the whole model (rooms, zones,
  // homes, groups, devices); a failure leaves it as it was. Then hands the
  // groups to the optimiser and refreshes reachability, without waiting.
  void readResources(HueCompletion<void> completion);
  // Updates the devices' reachability; failures are only logged.
  void refreshReachability(std::move_only_function<void()> completion = {});
  // Creates the room on the bridge; it joins `rooms` at once and leaves it
  // again on failure unless keepsChangeOnFailure.
  void addRoom(std::shared_ptr<HueRoom> room, bool keepsChangeOnFailure, HueCompletion<void> completion);
  // Deletes an empty room on the bridge; it leaves `rooms` at once and comes
  // back on failure unless keepsChangeOnFailure.
  void deleteRoom(std::shared_ptr<HueRoom> room, bool keepsChangeOnFailure, HueCompletion<void> completion);

  // ---- Light requests; any thread
  // One request, as it is.
  void submit(HueRequest request);
  // One frame's requests (or the switch-off list): merged, grouped and
  // queued; `handedOver` (any thread) runs once they are in the queue.
  void submit(std::vector<HueRequest> requests, std::move_only_function<void()> handedOver = {});

  // ---- For the model's own operations, on the model executor
  void insertRoom(const std::shared_ptr<HueRoom>& room);
  void removeRoom(const std::shared_ptr<HueRoom>& room);
  void sortRooms();

 private:
  HueBridge(std::string hostName, int port, std::string bridgeID, std::string modelID,
            std::shared_ptr<const HueEnvironment> environment);
  void assertOnModel() const;
  // Runs `work` on the model executor with the bridge alive.
  void onModel(std::move_only_function<void(HueBridge&)> work);
  void logFailure(const char* what, const HueError& error) const;

  const std::string hostName_;
  const int port_;
  const std::string bridgeID_;
  const std::string modelID_;
  const std::shared_ptr<const HueEnvironment> environment_;
  std::shared_ptr<HueConnection> connection_;
  std::shared_ptr<HueRequestsQueue> requestsQueue_;
  std::shared_ptr<HueRequestsOptimizer> requestsOptimizer_;

  std::optional<HueBridgeConfig> config_;
  HueBridgeConfigReadFailureReason configReadFailureReason_ = HueBridgeConfigReadFailureReason::none;
  std::vector<std::shared_ptr<HueRoom>> rooms_;
  std::vector<std::shared_ptr<HueZone>> zones_;
  std::vector<std::shared_ptr<HueHome>> homes_;
  std::vector<HueGroup> groups_;
  std::unordered_map<std::string, std::shared_ptr<HueDevice>> devicesByID_;
};

}  // namespace tarnovel
