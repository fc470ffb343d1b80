// The Hue output coordinator over a project of the test's own: real bridge
// finders against the local HTTPS fake bridge and a service network the test
// feeds, on virtual time.

#include "HueOutput/HueBridge.h"
#include "HueOutput/tests/support/HueTestSupport.h"
#include "app/dmx/HueOutputCoordinator.h"
#include "platform/dispatch/Queue.h"
#include "platform/net/ServiceBrowser.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::test;

namespace hue_coordinator_tests {

constexpr int kNobodyListens = 9;  // the discard port: nothing answers on 127.0.0.1

struct TestUniverse final : HueUniverseConnection {
  TestUniverse(std::string name, int port, std::string id = kBridgeID)
      : name(std::move(name)), port(port), id(std::move(id)) {}
  std::string bridgeID() const override { return id; }
  std::string modelID() const override { return "BSB002"; }
  std::string bridgeName() const override { return name; }
  std::string lastKnownHostName() const override { return "127.0.0.1"; }
  int lastKnownPort() const override { return port; }
  void setIsConnecting(bool value) override { connecting.push_back(value); }
  void attachBridge(std::shared_ptr<HueBridge> found, std::move_only_function<void()> done) override {
    bridge = std::move(found);
    done();
  }
  bool isConnecting() const { return !connecting.empty() && connecting.back(); }

  std::string name;
  int port;
  std::string id;
  std::vector<bool> connecting;
  std::shared_ptr<HueBridge> bridge;
};

struct TestProject final : HueOutputDocumentSource {
  std::optional<std::vector<std::shared_ptr<HueUniverseConnection>>> universes;
  std::optional<std::vector<std::shared_ptr<HueUniverseConnection>>> currentHueUniverses() const override {
    return universes;
  }
};

struct TestWindow final : HuePatchingErrorsPresenter {
  std::vector<std::vector<PatchingErrorItem>> published;
  int shown = 0;
  int subtitleUpdates = 0;
  void setHueErrorItems(std::vector<PatchingErrorItem> items) override {
    published.push_back(std::move(items));
  }
  void showPatchingErrorsIfApplicable() override { ++shown; }
  void updateWindowSubtitle() override { ++subtitleUpdates; }
  const std::vector<PatchingErrorItem>& items() const {
    static const std::vector<PatchingErrorItem> none;
    return published.empty() ? none : published.back();
  }
};

struct HueCoordinatorTest : ::testing::Test {
  HueTestEnvironment t;
  FakeHueBridge fake;
  std::shared_ptr<TestProject> project = std::make_shared<TestProject>();
  std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>();
  std::shared_ptr<HueOutputCoordinator> coordinator = HueOutputCoordinator::make(t.env);
  std::shared_ptr<TestUniverse> stage = std::make_shared<TestUniverse>("Stage", fake.port());
  std::shared_ptr<TestUniverse> attic =
      std::make_shared<TestUniverse>("Attic", kNobodyListens, "0017880000000009");
  int beeps = 0;

  HueCoordinatorTest() {
    t.setCAFile(fake.ca.certificatePEM);
    fake.answer("GET /api/0/config", 200, R"({"name":"Stage bridge","bridgeid":"ECB5FAFFFE0A1B2C"})");
    fake.answer("GET /clip/v2/resource", 200, kResourceDocument);
    project->universes = std::vector<std::shared_ptr<HueUniverseConnection>>{stage, attic};
    coordinator->setDocumentSource(project);
    coordinator->setErrorsPresenter(window);
    coordinator->beep = [this] { ++beeps; };
  }

  template <typename F>
  void onMain(F f) {
    t.env->mainQueue()->async(std::move(f));
    t.settle();
  }
  std::size_t roomsOf(const std::shared_ptr<HueBridge>& bridge) {
    return t.env->model().call([&] { return bridge->rooms().size(); });
  }
};

}  // namespace hue_coordinator_tests

using namespace hue_coordinator_tests;

TEST_F(HueCoordinatorTest, AFoundBridgeGetsItsResourcesAndOneNotFoundGivesItsErrorWithARetry) {
  onMain([&] { coordinator->findBridges(); });
  ASSERT_TRUE(stage->bridge);
  EXPECT_EQ(stage->bridge->port(), fake.port());
  EXPECT_EQ(roomsOf(stage->bridge), 3u);
  EXPECT_EQ(stage->connecting, (std::vector<bool>{true, false}));
  EXPECT_TRUE(attic->isConnecting());
  ASSERT_EQ(coordinator->activeBridgeFinders().size(), 1u);
  EXPECT_EQ(window->published.size(), 1u);  // cleared at the start
  EXPECT_TRUE(window->items().empty());

  // A second search while one runs changes nothing and clears nothing.
  onMain([&] { coordinator->findBridges(); });
  EXPECT_EQ(coordinator->activeBridgeFinders().size(), 1u);
  EXPECT_EQ(window->published.size(), 1u);

  t.advanceBy(HueBridgeFinder::kDiscoveryLimitNanos + 1'000'000'000, 100'000'000);
  EXPECT_FALSE(attic->isConnecting());
  EXPECT_FALSE(attic->bridge);
  EXPECT_TRUE(coordinator->activeBridgeFinders().empty());
  ASSERT_EQ(window->items().size(), 1u);
  const PatchingErrorItem item = window->items()[0];
  EXPECT_EQ(item.message, "The Hue bridge “Attic” could not be found.");
  EXPECT_EQ(item.explaination,
            "Make sure the bridge is switched on and connected to the same network as this computer, then "
            "try again.");
  EXPECT_EQ(item.buttonTitle, "Try Again");
  EXPECT_EQ(window->shown, 1);

  // The retry searches again, clearing the errors first; pressed while that
  // search runs, it only beeps.
  onMain([&] { item.buttonAction(); });
  EXPECT_EQ(beeps, 0);
  EXPECT_TRUE(window->items().empty());
  EXPECT_EQ(stage->connecting, (std::vector<bool>{true, false, true, false}));
  EXPECT_TRUE(attic->isConnecting());
  onMain([&] { item.buttonAction(); });
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(coordinator->activeBridgeFinders().size(), 1u);
}

TEST_F(HueCoordinatorTest, AProjectSwitchCancelsTheRunningFinders) {
  onMain([&] {
    coordinator->findBridges();
    EXPECT_EQ(coordinator->activeBridgeFinders().size(), 2u);
    EXPECT_TRUE(stage->isConnecting() && attic->isConnecting());
    coordinator->cancelFindBridges();
    EXPECT_TRUE(coordinator->activeBridgeFinders().empty());
  });
  t.advanceBy(HueBridgeFinder::kDiscoveryLimitNanos + 1'000'000'000, 1'000'000'000);
  EXPECT_FALSE(stage->isConnecting());
  EXPECT_FALSE(attic->isConnecting());
  EXPECT_FALSE(stage->bridge);
  EXPECT_TRUE(window->items().empty());

  // The next project has no Hue universes; none is current, nothing happens.
  project->universes = std::vector<std::shared_ptr<HueUniverseConnection>>{};
  onMain([&] { coordinator->findBridges(); });
  EXPECT_TRUE(coordinator->activeBridgeFinders().empty());
  const auto clearings = window->published.size();
  project->universes.reset();
  onMain([&] { coordinator->findBridges(); });
  EXPECT_EQ(window->published.size(), clearings);
}

TEST_F(HueCoordinatorTest, UnreadableResourcesAndDeniedNetworkAccessGiveTheirItems) {
  fake.answer("GET /api/0/config", 200, R"({"bridgeid":"ECB5FAFFFE0A1B2C"})");
  fake.answer("GET /clip/v2/resource", 200, "[]");
  bool settingsOpened = false;
  coordinator->openNetworkPermissionSettings = [&] { settingsOpened = true; };
  onMain([&] { coordinator->findBridges(); });
  EXPECT_FALSE(stage->bridge);
  EXPECT_EQ(stage->connecting, (std::vector<bool>{true, false}));
  ASSERT_EQ(window->items().size(), 1u);
  EXPECT_EQ(window->items()[0].message, "The lights and rooms of the Hue bridge “?” could not be read.");
  EXPECT_EQ(window->items()[0].buttonTitle, "Try Again");

  t.network.fail(
      platform::Error(platform::kServiceDiscoveryErrorDomain, platform::ServiceDiscoveryError::policyDenied));
  t.settle();
  EXPECT_FALSE(attic->isConnecting());
  ASSERT_EQ(window->items().size(), 1u);
  EXPECT_EQ(window->items()[0].message, "The Hue bridge “Attic” could not be found.");
  EXPECT_EQ(window->items()[0].explaination, HueError(HueError::Kind::noPermission).errorDescription());
  EXPECT_EQ(window->items()[0].buttonTitle, "Open Settings");
  window->items()[0].buttonAction();
  EXPECT_TRUE(settingsOpened);
}
