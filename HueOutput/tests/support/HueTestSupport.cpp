#include "HueOutput/tests/support/HueTestSupport.h"

#include "HueOutput/HueLog.h"
#include "platform/dispatch/Queue.h"
#include "platform/net/HTTPSession.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tarnovel::test {

FakeHueBridge::FakeHueBridge(std::string id)
    : bridgeID(std::move(id)),
      ca(makeCertificateAuthority("root-bridge")),
      leaf(makeLeafCertificate(bridgeID, ca)),
      server({leaf, ca}) {
  server.setHandler([this](const RecordedRequest& request) {
    std::lock_guard lock(mutex_);
    auto found = answers_.find(request.method + " " + request.path);
    if (found != answers_.end()) return found->second;
    if (request.method == "PUT" && (request.path.starts_with("/clip/v2/resource/light/") ||
                                    request.path.starts_with("/clip/v2/resource/grouped_light/")))
      return CannedResponse{200, R"({"data":[],"errors":[]})"};
    return CannedResponse{404, R"({"errors":[{"description":"not found"}]})"};
  });
}

void FakeHueBridge::answer(const std::string& methodAndPath, int status, std::string body) {
  std::lock_guard lock(mutex_);
  answers_[methodAndPath] = CannedResponse{status, std::move(body)};
}

std::vector<std::string> FakeHueBridge::requestLines() const {
  std::vector<std::string> lines;
  for (const RecordedRequest& request : server.requests())
    lines.push_back(request.method + " " + request.path);
  return lines;
}

struct FakeServiceNetwork::State {
  struct Browser {
    std::shared_ptr<platform::Queue> queue;
    std::function<void(const std::vector<platform::BrowsedService>&)> resultsChanged;
    std::function<void(const platform::Error&)> failed;
    bool cancelled = false;
  };
  std::vector<platform::BrowsedService> services;
  std::map<std::string, std::optional<platform::ResolvedService>> resolutions;
  std::vector<std::shared_ptr<Browser>> browsers;
  int started = 0;
};

namespace {

class FakeBrowser final : public platform::ServiceBrowser {
 public:
  explicit FakeBrowser(std::shared_ptr<FakeServiceNetwork::State> network) : network_(std::move(network)) {}
  ~FakeBrowser() override { cancel(); }

  void start(std::shared_ptr<platform::Queue> queue,
             std::function<void(const std::vector<platform::BrowsedService>&)> resultsChanged,
             std::function<void(const platform::Error&)> failed) override {
    browser_ = std::make_shared<FakeServiceNetwork::State::Browser>();
    browser_->queue = queue;
    browser_->resultsChanged = std::move(resultsChanged);
    browser_->failed = std::move(failed);
    network_->browsers.push_back(browser_);
    ++network_->started;
    if (!network_->services.empty())
      queue->async([browser = browser_, services = network_->services] {
        if (!browser->cancelled) browser->resultsChanged(services);
      });
  }

  void cancel() override {
    if (browser_) browser_->cancelled = true;
  }

  void resolve(const platform::BrowsedService& service, std::uint64_t timeoutNanos,
               std::shared_ptr<platform::Queue> queue, platform::ResolveCompletion completion) override {
    auto found = network_->resolutions.find(service.name);
    if (found != network_->resolutions.end() && found->second) {
      queue->async([completion = std::move(completion), resolved = *found->second]() mutable {
        completion(resolved);
      });
      return;
    }
    queue->asyncAfter(
        queue->scheduler().now() + timeoutNanos, [completion = std::move(completion)]() mutable {
          completion(std::unexpected(platform::Error(platform::kServiceDiscoveryErrorDomain,
                                                     platform::ServiceDiscoveryError::resolveTimedOut,
                                                     "timed out")));
        });
  }

 private:
  std::shared_ptr<FakeServiceNetwork::State> network_;
  std::shared_ptr<FakeServiceNetwork::State::Browser> browser_;
};

}  // namespace

FakeServiceNetwork::FakeServiceNetwork() : state_(std::make_shared<State>()) {}

void FakeServiceNetwork::advertise(const std::string& name,
                                   std::optional<platform::ResolvedService> resolved) {
  state_->services.push_back(platform::BrowsedService{name, "_hue._tcp", "local", 1, 0});
  state_->resolutions[name] = std::move(resolved);
  for (const auto& browser : state_->browsers)
    browser->queue->async([browser, services = state_->services] {
      if (!browser->cancelled) browser->resultsChanged(services);
    });
}

void FakeServiceNetwork::fail(platform::Error error) {
  for (const auto& browser : state_->browsers)
    browser->queue->async([browser, error] {
      if (!browser->cancelled) browser->failed(error);
    });
}

std::function<std::unique_ptr<platform::ServiceBrowser>()> FakeServiceNetwork::factory() {
  return [state = state_] { return std::make_unique<FakeBrowser>(state); };
}

int FakeServiceNetwork::browsersStarted() const {
  return state_->started;
}

void FakeCredentialsProvider::credentials(
    const std::string& bridgeID, std::move_only_function<void(std::optional<HueCredentials>)> completion) {
  auto found = known.find(bridgeID);
  completion(found == known.end() ? std::nullopt : std::optional(found->second));
}

platform::ResolvedService hueService(int port, const std::string& bridgeID, const std::string& modelID) {
  platform::ResolvedService service{"127.0.0.1", port, {}};
  service.txtRecord["bridgeid"] = platform::Data(bridgeID.begin(), bridgeID.end());
  service.txtRecord["modelid"] = platform::Data(modelID.begin(), modelID.end());
  return service;
}

HueTestEnvironment::HueTestEnvironment() {
  char pattern[] = "/tmp/tarnovel-hue-tests-XXXXXX";
  if (mkdtemp(pattern)) folder = pattern;
  defaults = std::make_unique<platform::Defaults>(folder / "defaults.plist");
  HueEnvironment::Setup setup;
  setup.scheduler = &time;
  setup.defaults = defaults.get();
  setup.log = std::make_shared<HueLog>(folder / "Tarnovel Hue.log", time);
  setup.bridgeCAFile = folder / "Hue Bridge CA.pem";
  setup.makeServiceBrowser = network.factory();
  setup.computerName = "Stage Left";
  env = HueEnvironment::make(std::move(setup));
  HueCredentialsCentral::setProvider(credentials);
}

HueTestEnvironment::~HueTestEnvironment() {
  HueCredentialsCentral::setProvider(nullptr);
  settle();
  env.reset();
  time.runUntilIdle();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

void HueTestEnvironment::setCAFile(const std::string& pem) {
  std::filesystem::path file = folder / "Hue Bridge CA.pem";
  if (pem.empty()) {
    std::filesystem::remove(file);
    return;
  }
  std::ofstream(file) << pem;
}

void HueTestEnvironment::settle() {
  for (int round = 0; round < 100'000; ++round) {
    std::size_t ran = time.runUntilIdle();
    std::size_t inFlight = platform::HTTPSession::requestsInFlight();
    if (inFlight == 0 && ran == 0) return;
    if (inFlight > 0 &&
        !platform::HTTPSession::waitForRequestsInFlightToChange(inFlight, 30 * platform::kNanosPerSecond)) {
      ADD_FAILURE() << "an HTTPS request took more than 30 s";
      return;
    }
  }
  ADD_FAILURE() << "the Hue output never came to rest";
}

void HueTestEnvironment::advanceBy(std::uint64_t nanos, std::uint64_t step) {
  platform::HostTime end = time.now() + nanos;
  settle();
  while (time.now() < end) {
    time.advanceTo(std::min(end, time.now() + step));
    settle();
  }
}

std::vector<std::string> HueTestEnvironment::logLines() {
  settle();
  env->log().flush();
  std::ifstream file(env->log().filePath());
  std::vector<std::string> lines;
  std::string line;
  // "2024-05-01 20:15:03.042 " is 24 characters.
  while (std::getline(file, line)) lines.push_back(line.size() >= 24 ? line.substr(24) : line);
  return lines;
}

bool HueTestEnvironment::logContains(const std::string& text) {
  for (const std::string& line : logLines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

const char* const kResourceDocument = R"({"errors": [], "data": [
  {"type": "device", "id": "d1", "metadata": {"name": "Lamp 1", "archetype": "sultan_bulb"},
   "product_data": {"product_name": "Hue color lamp", "product_archetype": "sultan_bulb",
                    "manufacturer_name": "Signify Netherlands B.V.", "model_id": "LCA001", "software_version": "1.104.2"},
   "services": [{"rid": "l1", "rtype": "light"}, {"rid": "z1", "rtype": "zigbee_connectivity"}]},
  {"type": "device", "id": "d2", "metadata": {"name": "Lamp 2"}, "product_data": {},
   "services": [{"rid": "l2", "rtype": "light"}]},
  {"type": "device", "id": "d3", "metadata": {"name": "Lamp 3"}, "product_data": {},
   "services": [{"rid": "l3", "rtype": "light"}]},
  {"type": "device", "id": "d4", "metadata": {"name": "Lamp 4"}, "product_data": {},
   "services": [{"rid": "l4", "rtype": "light"}]},
  {"type": "device", "id": "d5", "metadata": {"name": "Lamp 5"}, "product_data": {},
   "services": [{"rid": "l5", "rtype": "light"}]},
  {"type": "device", "id": "d6", "metadata": {"name": "Desk lamp"}, "product_data": {},
   "services": [{"rid": "l6", "rtype": "light"}]},
  {"type": "device", "id": "d7", "metadata": {"name": "Strip"}, "product_data": {},
   "services": [{"rid": "l7", "rtype": "light"}]},
  {"type": "device", "id": "d8", "metadata": {"name": "Dimmer switch"}, "product_data": {},
   "services": [{"rid": "b1", "rtype": "button"}]},
  {"type": "light", "id": "l1", "metadata": {"name": "Lamp 1", "archetype": "sultan_bulb"},
   "on": {"on": true}, "dimming": {"brightness": 50.0},
   "color_temperature": {"mirek": 300, "mirek_schema": {"mirek_minimum": 153, "mirek_maximum": 454}},
   "color": {"xy": {"x": 0.3, "y": 0.3}, "gamut_type": "C",
             "gamut": {"red": {"x": 0.6915, "y": 0.3038}, "green": {"x": 0.17, "y": 0.7}, "blue": {"x": 0.1532, "y": 0.0475}}},
   "dynamics": {}, "effects": {"effect_values": ["no_effect", "candle", "fire"]}},
  {"type": "light", "id": "l2", "metadata": {"name": "Lamp 2"}, "dimming": {}, "color": {"gamut_type": "B"}},
  {"type": "light", "id": "l3", "metadata": {"name": "Lamp 3"}, "dimming": {}},
  {"type": "light", "id": "l4", "metadata": {"name": "Lamp 4"}, "dimming": {}},
  {"type": "light", "id": "l5", "metadata": {"name": "Lamp 5"}, "dimming": {}},
  {"type": "light", "id": "l6", "metadata": {"name": "Desk lamp"}, "dimming": {}},
  {"type": "light", "id": "l7", "metadata": {"name": "Strip"}, "gradient": {}},
  {"type": "light", "id": "l9", "metadata": {"name": "Nobody's light"}},
  {"type": "room", "id": "r-living", "metadata": {"name": "Living room", "archetype": "living_room"},
   "children": [{"rid": "d5", "rtype": "device"}, {"rid": "d1", "rtype": "device"}, {"rid": "d3", "rtype": "device"},
                {"rid": "d2", "rtype": "device"}, {"rid": "d4", "rtype": "device"}],
   "services": [{"rid": "g-living", "rtype": "grouped_light"}]},
  {"type": "room", "id": "r-office", "metadata": {"name": "Office", "archetype": "office"},
   "children": [{"rid": "d6", "rtype": "device"}, {"rid": "d8", "rtype": "device"}],
   "services": [{"rid": "g-office", "rtype": "grouped_light"}]},
  {"type": "zone", "id": "z-up", "metadata": {"name": "Upstairs", "archetype": "other"},
   "children": [{"rid": "l6", "rtype": "light"}, {"rid": "l1", "rtype": "light"}],
   "services": [{"rid": "g-up", "rtype": "grouped_light"}]},
  {"type": "bridge_home", "id": "home",
   "services": [{"rid": "g-home", "rtype": "grouped_light"}, {"rid": "l1", "rtype": "light"}, {"rid": "l2", "rtype": "light"},
                {"rid": "l3", "rtype": "light"}, {"rid": "l4", "rtype": "light"}, {"rid": "l5", "rtype": "light"},
                {"rid": "l6", "rtype": "light"}, {"rid": "l7", "rtype": "light"}]},
  {"type": "zigbee_connectivity", "id": "z1", "owner": {"rid": "d1", "rtype": "device"}, "status": "connected"},
  {"id": "no-type"},
  {"type": "entertainment", "id": "e1"}
]})";

}  // namespace tarnovel::test
