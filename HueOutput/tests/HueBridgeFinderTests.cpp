// Finding a remembered bridge: its last address first, then discovery within
// 20 s (virtual time), verification by bridge ID, cancellation; and the
// discovery itself on a service network of ours.

#include "HueOutput/HueBonjourDiscovery.h"
#include "HueOutput/HueBridge.h"
#include "HueOutput/HueBridgeFinder.h"
#include "HueOutput/tests/support/HueTestSupport.h"
#include "platform/dispatch/Queue.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tarnovel;
using namespace tarnovel::test;

namespace {

constexpr int kNobodyListens = 9;  // the discard port: nothing answers on 127.0.0.1

struct FinderTest : ::testing::Test {
  HueTestEnvironment t;
  FakeHueBridge fake;
  std::vector<HueBridgeFinder::Result> results;
  std::shared_ptr<HueBridgeFinder> finder;

  FinderTest() {
    t.setCAFile(fake.ca.certificatePEM);
    fake.answer("GET /api/0/config", 200, R"({"name":"Stage bridge","bridgeid":"ECB5FAFFFE0A1B2C"})");
  }
  ~FinderTest() override {
    finder.reset();
    results.clear();
  }

  void find(int port, const std::string& bridgeID = kBridgeID) {
    t.env->mainQueue()->async([this, port, bridgeID] {
      finder = HueBridgeFinder::make(
          "127.0.0.1", port, bridgeID, "BSB002",
          [this](const std::shared_ptr<HueBridgeFinder>& which, HueBridgeFinder::Result result) {
            EXPECT_EQ(which, finder);
            EXPECT_TRUE(t.time.isMainThread());
            results.push_back(std::move(result));
          },
          t.env);
      EXPECT_TRUE(results.empty()) << "never delivered inside make()";
    });
    t.settle();
  }
};

TEST_F(FinderTest, TheLastKnownAddressComesFirst) {
  find(fake.port());
  ASSERT_EQ(results.size(), 1u);
  auto* found = std::get_if<HueBridgeFinder::Found>(&results[0]);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->bridge->port(), fake.port());
  EXPECT_EQ(t.network.browsersStarted(), 0) << "no browse when the bridge answered";
  EXPECT_TRUE(
      t.logContains("Established network connection to bridge \"Stage bridge\" (ID ecb5fafffe0a1b2c)."));
  EXPECT_EQ(t.time.nextDeadline(), platform::kDistantFuture) << "no timer either";
}

TEST_F(FinderTest, AnotherBridgeAtTheAddressLeadsToDiscoveryWhichFindsOursByItsExactID) {
  FakeHueBridge other("0017880000000001");
  other.answer("GET /api/0/config", 200, R"({"bridgeid":"0017880000000001"})");
  t.setCAFile(fake.ca.certificatePEM);
  // The other bridge's certificate names it, so the checks refuse it for our ID.
  find(other.port());
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(t.network.browsersStarted(), 1);
  EXPECT_TRUE(t.logContains("Looking for bridge with ID ecb5fafffe0a1b2c using Bonjour..."));

  t.network.advertise("Philips Hue - 0A1B2C",
                      hueService(fake.port(), "ECB5FAFFFE0A1B2C"));  // case differs: ignored
  t.settle();
  EXPECT_TRUE(results.empty());
  t.network.advertise("Philips Hue - 0A1B2D", hueService(fake.port(), kBridgeID));
  t.settle();
  ASSERT_EQ(results.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<HueBridgeFinder::Found>(results[0]));
  t.advanceBy(25 * platform::kNanosPerSecond, 1'000'000'000);
  EXPECT_EQ(results.size(), 1u) << "the time limit delivers nothing more";
}

TEST_F(FinderTest, AConfigurationWithAnotherIDIsAMismatch) {
  fake.answer("GET /api/0/config", 200, R"({"bridgeid":"0017880000000001"})");
  find(fake.port());
  EXPECT_TRUE(t.logContains("Bridge ID mismatch."));
  t.network.advertise("Philips Hue", hueService(fake.port(), kBridgeID));
  t.settle();
  ASSERT_EQ(results.size(), 1u);
  auto* notFound = std::get_if<HueBridgeFinder::NotFound>(&results[0]);
  ASSERT_TRUE(notFound);
  auto* failed = std::get_if<HueBridgeFinder::VerificationFailed>(&notFound->reason);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->error.kind(), HueError::Kind::bridgeIDMismatch);
  EXPECT_TRUE(t.logContains("Sorry, bridge with ID ecb5fafffe0a1b2c wasn't found (verification failed)."));
}

TEST_F(FinderTest, NothingWithinTwentySecondsIsATimeout) {
  find(kNobodyListens);
  t.network.advertise("Unresolvable", std::nullopt);
  t.advanceBy(19'999 * 1'000'000ull, 1'000'000'000);
  EXPECT_TRUE(results.empty());
  t.advanceBy(1'000'000);
  ASSERT_EQ(results.size(), 1u);
  auto* notFound = std::get_if<HueBridgeFinder::NotFound>(&results[0]);
  ASSERT_TRUE(notFound);
  EXPECT_TRUE(std::holds_alternative<HueBridgeFinder::DiscoveryTimeout>(notFound->reason));
  EXPECT_TRUE(t.logContains("Sorry, bridge with ID ecb5fafffe0a1b2c wasn't found (timeout)."));
  EXPECT_TRUE(t.logContains("Failed to resolve Bonjour service \u201cUnresolvable\u201d."));
}

TEST_F(FinderTest, ADiscoveryFailureEndsTheSearchAtOnceWithoutALogLine) {
  find(kNobodyListens);
  auto linesBefore = t.logLines().size();
  t.network.fail(
      platform::Error(platform::kServiceDiscoveryErrorDomain, platform::ServiceDiscoveryError::policyDenied));
  t.settle();
  ASSERT_EQ(results.size(), 1u);
  auto* notFound = std::get_if<HueBridgeFinder::NotFound>(&results[0]);
  ASSERT_TRUE(notFound);
  auto* error = std::get_if<HueBridgeFinder::DiscoveryError>(&notFound->reason);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->error, HueBonjourDiscoveryError::noPermission);
  EXPECT_EQ(t.logLines().size(), linesBefore);
}

TEST_F(FinderTest, CancellingDeliversCancelledOnceAndNothingAfterwards) {
  // Cancelled while the direct attempt is under way: no discovery, and its late success delivers nothing.
  t.env->mainQueue()->async([this] {
    finder = HueBridgeFinder::make(
        "127.0.0.1", fake.port(), kBridgeID, "BSB002",
        [this](const auto&, HueBridgeFinder::Result result) { results.push_back(result); }, t.env);
    finder->cancel();
    finder->cancel();
    EXPECT_TRUE(results.empty()) << "never delivered inside cancel()";
  });
  t.settle();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<HueBridgeFinder::Cancelled>(results[0]));
  EXPECT_EQ(t.network.browsersStarted(), 0);
  auto lines = t.logLines();
  EXPECT_EQ(std::ranges::count(lines, "Sorry, bridge with ID ecb5fafffe0a1b2c wasn't found (cancelled)."), 1);

  // Cancelled during discovery: the advertisement that comes later is ignored.
  results.clear();
  find(kNobodyListens);
  t.env->mainQueue()->async([this] { finder->cancel(); });
  t.network.advertise("Philips Hue", hueService(fake.port(), kBridgeID));
  t.advanceBy(21 * platform::kNanosPerSecond, 1'000'000'000);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<HueBridgeFinder::Cancelled>(results[0]));
}

TEST(HueBonjourDiscovery, ReportsBridgesWhoseRecordsNameThemAndLogsTheOthers) {
  HueTestEnvironment t;
  std::vector<std::string> found;
  std::shared_ptr<HueBonjourDiscovery> discovery;
  t.env->mainQueue()->async([&] {
    discovery = HueBonjourDiscovery::make(t.env);
    discovery->discoveryHandler = [&](const std::string& name, const std::string& host, int port,
                                      const std::string& bridgeID, const std::string& modelID) {
      found.push_back(name + " " + host + ":" + std::to_string(port) + " " + bridgeID + " " + modelID);
    };
    discovery->start();
    discovery->start();
  });
  t.settle();
  EXPECT_EQ(t.network.browsersStarted(), 1);
  platform::ResolvedService noModel = hueService(443, "BRIDGE-A");
  noModel.txtRecord.erase("modelid");
  platform::ResolvedService emptyID = hueService(443, "");
  t.network.advertise("A", hueService(443, "BRIDGE-A"));
  t.network.advertise("B", noModel);
  t.network.advertise("C", emptyID);
  t.network.advertise("D", platform::ResolvedService{"127.0.0.1", 443, {}});
  t.network.advertise("E", hueService(8443, "BRIDGE-A", "BSB003"));
  t.settle();
  // Every change resolves every service again: A five times, E once.
  EXPECT_EQ(std::ranges::count(found, "A 127.0.0.1:443 BRIDGE-A BSB002"), 5);
  EXPECT_EQ(std::ranges::count(found, "E 127.0.0.1:8443 BRIDGE-A BSB003"), 1);
  EXPECT_TRUE(
      t.logContains("Discovered service \u201cB\u201d at 127.0.0.1 but failed to read model ID. The service "
                    "will be ignored."));
  EXPECT_TRUE(
      t.logContains("Discovered service \u201cC\u201d at 127.0.0.1 but failed to read bridge ID. The service "
                    "will be ignored."));
  EXPECT_TRUE(t.logContains("Discovered service \u201cD\u201d at 127.0.0.1 but failed to read bridge ID."));

  t.env->mainQueue()->async([&] {
    discovery->stop();
    discovery->stop();
    EXPECT_FALSE(discovery->isRunning());
  });
  t.settle();
  std::size_t before = found.size();
  t.network.advertise("F", hueService(443, "BRIDGE-F"));
  t.settle();
  EXPECT_EQ(found.size(), before);
}

}  // namespace
