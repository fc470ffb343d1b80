#pragma once

// What the Hue output's tests share: a fake bridge (our local HTTPS server
// on 127.0.0.1 with a "root-bridge" CA and a leaf naming the bridge ID, both
// made at test time, answering the bridge's REST paths), an environment on
// virtual time with its own log, settings and CA file, and a service
// network that the tests advertise bridges on.

#include "HueOutput/HueCredentials.h"
#include "HueOutput/HueEnvironment.h"
#include "platform/defaults/Defaults.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/net/ServiceBrowser.h"
#include "tests/support/LocalHTTPSServer.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel::test {

inline constexpr const char* kBridgeID = "ecb5fafffe0a1b2c";

// A bridge's REST interface: canned answers by "METHOD path", every request
// recorded. PUTs to lights and grouped lights answer 200 unless told
// otherwise; anything unknown answers 404.
class FakeHueBridge {
  // First, so that they outlive the server's connection threads.
  mutable std::mutex mutex_;
  std::map<std::string, CannedResponse> answers_;

 public:
  explicit FakeHueBridge(std::string bridgeID = kBridgeID);

  void answer(const std::string& methodAndPath, int status, std::string body);
  // The requests as "METHOD path" texts, in arrival order.
  std::vector<std::string> requestLines() const;
  std::vector<RecordedRequest> requests() const { return server.requests(); }
  int port() const { return server.port(); }

  std::string bridgeID;
  TestCertificate ca;
  TestCertificate leaf;
  LocalHTTPSServer server;
};

// Services the tests advertise, seen by every browser the environment makes.
class FakeServiceNetwork {
 public:
  FakeServiceNetwork();
  // Resolvable when `resolved` is given; else its resolution times out.
  void advertise(const std::string& name, std::optional<platform::ResolvedService> resolved);
  // Every running browse fails with this error.
  void fail(platform::Error error);
  std::function<std::unique_ptr<platform::ServiceBrowser>()> factory();
  int browsersStarted() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

class FakeCredentialsProvider final : public HueCredentialsProvider {
 public:
  std::map<std::string, HueCredentials> known;
  void credentials(const std::string& bridgeID,
                   std::move_only_function<void(std::optional<HueCredentials>)> completion) override;
};

// A resolved "_hue._tcp" service with its TXT record.
platform::ResolvedService hueService(int port, const std::string& bridgeID,
                                     const std::string& modelID = "BSB002");

class HueTestEnvironment {
 public:
  HueTestEnvironment();
  ~HueTestEnvironment();

  // Runs queued work and waits for the HTTPS requests in flight until
  // nothing is left to do (the virtual clock does not move).
  void settle();
  // Moves the virtual clock, settling at every step of `step`.
  void advanceBy(std::uint64_t nanos, std::uint64_t step = 1'000'000);
  // The Hue log's lines without their time stamps.
  std::vector<std::string> logLines();
  bool logContains(const std::string& text);
  // Writes a PEM as the environment's CA file ("" removes the file).
  void setCAFile(const std::string& pem);

  std::filesystem::path folder;
  platform::VirtualScheduler time;
  std::unique_ptr<platform::Defaults> defaults;
  FakeServiceNetwork network;
  std::shared_ptr<const HueEnvironment> env;
  std::shared_ptr<FakeCredentialsProvider> credentials = std::make_shared<FakeCredentialsProvider>();
};

// A resource document of ours: five lamps in "Living room", a desk lamp and a
// switch in "Office", a strip in no room, the zone "Upstairs" (lamp 1 and the
// desk lamp) and the home with all seven lights.
extern const char* const kResourceDocument;

}  // namespace tarnovel::test
