// Art-Net node discovery on the loopback of the private network namespace:
// reading poll replies (damaged ones included), the search against a small
// Art-Net node of the test's own, and the whole discovery around a real olad
// that is stopped for the search and runs again afterwards.

#include "app/dmx/ZQArtNetDiscoveryController.h"
#include "app/dmx/ZQArtNetNodeInfo.h"
#include "app/dmx/ZQOLAController.h"
#include "app/dmx/tests/OLATestSupport.h"
#include "platform/core/HostClock.h"
#include "platform/net/UDPSocket.h"
#include "platform/notify/NotificationCenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

using namespace tarnovel;
using namespace tarnovel::test;

namespace artnet_discovery_tests {

struct ReplyFields {
  std::array<std::uint8_t, 4> IP = {10, 0, 0, 5};
  std::string shortName = "Node";
  std::string longName = "Stage Left Node";
  std::uint8_t netSwitch = 0;
  std::uint8_t subSwitch = 0;
  std::uint16_t numberOfPorts = 0;
  std::array<std::uint8_t, 4> portTypes{};
  std::array<std::uint8_t, 4> swIn{};
  std::array<std::uint8_t, 4> swOut{};
};

// A full ArtPollReply of 239 bytes, as a node of protocol 14 sends it.
std::vector<std::uint8_t> makeReply(const ReplyFields& fields) {
  std::vector<std::uint8_t> packet(239, 0);
  std::memcpy(packet.data(), "Art-Net", 8);
  packet[8] = 0x00;
  packet[9] = 0x21;
  std::memcpy(&packet[10], fields.IP.data(), 4);
  packet[14] = 0x36;  // port 6454, little-endian
  packet[15] = 0x19;
  packet[16] = 0x01;  // firmware 0x0102
  packet[17] = 0x02;
  packet[18] = fields.netSwitch;
  packet[19] = fields.subSwitch;
  packet[20] = 0x04;  // OEM 0x04B1
  packet[21] = 0xB1;
  packet[22] = 7;     // UBEA
  packet[24] = 0x41;  // ESTA bytes 'A', 'Z'
  packet[25] = 0x5A;
  std::memcpy(&packet[26], fields.shortName.data(), std::min<std::size_t>(fields.shortName.size(), 18));
  std::memcpy(&packet[44], fields.longName.data(), std::min<std::size_t>(fields.longName.size(), 64));
  packet[172] = static_cast<std::uint8_t>(fields.numberOfPorts >> 8);
  packet[173] = static_cast<std::uint8_t>(fields.numberOfPorts & 0xFF);
  std::memcpy(&packet[174], fields.portTypes.data(), 4);
  std::memcpy(&packet[186], fields.swIn.data(), 4);
  std::memcpy(&packet[190], fields.swOut.data(), 4);
  const std::uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0xC3, 0xD4, 0xEF};
  std::memcpy(&packet[201], mac, 6);
  return packet;
}

ZQArtNetNodeInfo infoOf(const std::vector<std::uint8_t>& packet) {
  const auto entry = parseArtPollReply(packet);
  EXPECT_TRUE(entry);
  return entry ? ZQArtNetNodeInfo(*entry) : ZQArtNetNodeInfo();
}

// A UDP port for one test's Art-Net traffic: the search and the node of
// parallel tests on the one loopback must not share one.
std::uint16_t freeUDPPort() {
  auto socket = platform::UDPSocket::bind("0.0.0.0", 0);
  return socket ? socket->localPort() : 0;
}

// An Art-Net node on the loopback: it hears polls broadcast on the loopback
// network at the given port and answers each with its scripted datagrams,
// sent from another loopback address to the poller.
class TestArtNetNode {
 public:
  TestArtNetNode(std::uint16_t port, std::vector<std::vector<std::uint8_t>> answers,
                 std::function<void()> onPoll = nullptr)
      : listener_(platform::UDPSocket::bind("127.255.255.255", port)),
        sender_(platform::UDPSocket::bind("127.0.0.2", 0)),
        answers_(std::move(answers)),
        onPoll_(std::move(onPoll)) {
    EXPECT_TRUE(listener_ && sender_);
    if (listener_ && sender_) thread_ = std::thread([this] { run(); });
  }
  ~TestArtNetNode() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int polls() const { return polls_; }

 private:
  void run() {
    while (!stop_) {
      auto datagram = listener_->receive(platform::monotonicNanos() + 50'000'000);
      if (!datagram || !*datagram) continue;
      const auto& bytes = (*datagram)->bytes;
      if (bytes.size() < 12 || std::memcmp(bytes.data(), "Art-Net", 8) != 0 || bytes[8] != 0x00 ||
          bytes[9] != 0x20)
        continue;
      ++polls_;
      if (onPoll_) onPoll_();
      for (const auto& answer : answers_)
        (void)sender_->sendTo((*datagram)->senderAddress, (*datagram)->senderPort, answer);
    }
  }

  std::expected<platform::UDPSocket, platform::SocketError> listener_;
  std::expected<platform::UDPSocket, platform::SocketError> sender_;
  std::vector<std::vector<std::uint8_t>> answers_;
  std::function<void()> onPoll_;
  std::atomic<bool> stop_{false};
  std::atomic<int> polls_{0};
  std::thread thread_;
};

}  // namespace artnet_discovery_tests

using namespace artnet_discovery_tests;

TEST(ZQArtNetNodeInfo, ReadsEveryFieldOfAPollReply) {
  const auto node = infoOf(makeReply({}));
  EXPECT_EQ(node.IPAddress, "10.0.0.5");
  EXPECT_EQ(node.firmwareVersion, 0x0102);
  EXPECT_EQ(node.OEM, 0x04B1);
  EXPECT_EQ(node.UBEA, 7);
  EXPECT_EQ(node.ESTA, 0x415A);
  EXPECT_EQ(node.hardwareAddress, "00:1a:2b:c3:d4:ef");
  EXPECT_EQ(node.shortName, "Node");
  EXPECT_EQ(node.longName, "Stage Left Node");
  EXPECT_EQ(node.description(), "[10.0.0.5: Stage Left Node (net: 0, subnet: 0)]");
}

TEST(ZQArtNetNodeInfo, NetSubnetAndPortsFollowThePortsTheNodeHas) {
  using Ports = std::vector<std::uint8_t>;
  const struct {
    const char* name;
    ReplyFields fields;
    std::uint8_t net, subnet;
    Ports inputs, outputs;
  } cases[] = {
      {"two outputs",
       {.netSwitch = 3, .subSwitch = 1, .numberOfPorts = 2, .portTypes = {0x80, 0x80}, .swOut = {0x12, 0x13}},
       3,
       1,
       {},
       {2, 3}},
      {"no ports",
       {.netSwitch = 2, .subSwitch = 0x05, .numberOfPorts = 0, .swIn = {0x70}, .swOut = {0x30}},
       2,
       0x05,
       {},
       {}},
      {"an input before outputs",
       {.subSwitch = 0x01,
        .numberOfPorts = 2,
        .portTypes = {0xC0, 0x80},
        .swIn = {0x24},
        .swOut = {0x51, 0x52}},
       0,
       0x03,
       {4},
       {1, 2}},
      {"port bits beyond the count",
       {.numberOfPorts = 1, .portTypes = {0x00, 0x80}, .swOut = {0x31}},
       0,
       0,
       {},
       {}},
      {"a count past the four ports",
       {.numberOfPorts = 300, .portTypes = {0x80, 0x80, 0x80, 0x80}, .swOut = {1, 2, 3, 4}},
       0,
       0,
       {},
       {1, 2, 3, 4}},
  };
  for (const auto& row : cases) {
    const auto node = infoOf(makeReply(row.fields));
    EXPECT_EQ(node.net, row.net) << row.name;
    EXPECT_EQ(node.subnet, row.subnet) << row.name;
    EXPECT_EQ(node.inputPorts, row.inputs) << row.name;
    EXPECT_EQ(node.outputPorts, row.outputs) << row.name;
  }
}

TEST(ZQArtNetNodeInfo, ANameThatIsNotUTF8IsAbsentAndTheDictionaryFormRoundTrips) {
  auto node = infoOf(makeReply({.longName = "Bad \xC3\x28 name",
                                .netSwitch = 1,
                                .numberOfPorts = 1,
                                .portTypes = {0x80},
                                .swOut = {0x17}}));
  EXPECT_EQ(node.longName, std::nullopt);
  EXPECT_EQ(node.shortName, "Node");
  EXPECT_EQ(node.description(), "[10.0.0.5: (null) (net: 1, subnet: 1)]");

  const auto dictionary = node.dictionaryRepresentation();
  EXPECT_FALSE(dictionary.contains("longName"));
  EXPECT_EQ(ZQArtNetNodeInfo(dictionary), node);
  // A stored dictionary missing keys or holding the wrong kinds reads as zero and absent.
  const ZQArtNetNodeInfo sparse(
      platform::DefaultsDictionary{{"net", std::int64_t{4}}, {"shortName", std::int64_t{9}}});
  EXPECT_EQ(sparse.net, 4);
  EXPECT_EQ(sparse.subnet, 0);
  EXPECT_EQ(sparse.shortName, std::nullopt);
  EXPECT_EQ(sparse.outputPorts, std::nullopt);
}

TEST(ZQArtNetNodeInfo, DamagedRepliesAreNoReplies) {
  const auto good = makeReply({});
  auto cut = [&](std::size_t length) {
    return std::vector<std::uint8_t>(good.begin(), good.begin() + length);
  };
  auto changed = [&](std::size_t index, std::uint8_t value) {
    auto packet = good;
    packet[index] = value;
    return packet;
  };
  const struct {
    const char* name;
    std::vector<std::uint8_t> packet;
  } cases[] = {
      {"empty", {}},
      {"only the header", cut(12)},
      {"one byte short of the MAC address", cut(kArtPollReplyMinimumLength - 1)},
      {"another protocol's ID", changed(0, 'a')},
      {"ID without its zero byte", changed(7, ' ')},
      {"a poll, not a reply", changed(9, 0x20)},
      {"OpCode in the wrong byte order",
       [&] {
         auto packet = changed(8, 0x21);
         packet[9] = 0x00;
         return packet;
       }()},
  };
  for (const auto& row : cases) EXPECT_EQ(parseArtPollReply(row.packet), std::nullopt) << row.name;
  EXPECT_TRUE(parseArtPollReply(cut(kArtPollReplyMinimumLength)));
}

TEST(ZQArtNetSearch, ListsEachAnsweringNodeOnceAndSkipsDamagedRepliesAndOtherDiscoveries) {
  const std::uint16_t port = freeUDPPort();
  const auto first = makeReply({.IP = {10, 0, 0, 5}, .longName = "First"});
  auto damaged = makeReply({.IP = {10, 0, 0, 6}, .longName = "Damaged"});
  damaged.resize(100);
  const auto discovering = makeReply({.IP = {10, 0, 0, 7}, .shortName = "artnet-discovery"});
  const auto second = makeReply({.IP = {10, 0, 0, 8}, .longName = "Second"});
  TestArtNetNode node(port, {first, damaged, {'x'}, discovering, first, second});

  const auto found =
      ZQArtNetDiscoveryController::doFindNodesForIPAddress("127.0.0.1", {.port = port, .seconds = 1.0});
  ASSERT_TRUE(found) << found.error().debugDescription();
  ASSERT_EQ(found->size(), 2u);
  EXPECT_EQ((*found)[0].longName, "First");
  EXPECT_EQ((*found)[1].longName, "Second");
  EXPECT_EQ(node.polls(), 1);
}

TEST(ZQArtNetSearch, FailuresToBindGiveTheirErrorsAndSilenceGivesAnEmptyList) {
  const std::uint16_t port = freeUDPPort();
  {
    auto holder = platform::UDPSocket::bind("0.0.0.0", port);
    ASSERT_TRUE(holder);
    const auto inUse =
        ZQArtNetDiscoveryController::doFindNodesForIPAddress("127.0.0.1", {.port = port, .seconds = 0.2});
    ASSERT_FALSE(inUse);
    EXPECT_EQ(inUse.error(), platform::Error(platform::kZQErrorDomain, 6002));
  }
  // An address this machine does not have.
  const auto foreign =
      ZQArtNetDiscoveryController::doFindNodesForIPAddress("192.0.2.44", {.port = port, .seconds = 0.2});
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error(), platform::Error(platform::kZQErrorDomain, 6000));

  const auto silence =
      ZQArtNetDiscoveryController::doFindNodesForIPAddress("127.0.0.1", {.port = port, .seconds = 0.2});
  ASSERT_TRUE(silence);
  EXPECT_TRUE(silence->empty());
}

namespace artnet_discovery_tests {

class ZQArtNetDiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OLAController = ZQOLAController::make(platform::Scheduler::real(), log, defaults,
                                          testServerEnvironment(folder.path()));
    useOnlyTheDummyPlugIn(*OLAController->OLAConfigurator());
    OLAController->OLARunner().selfDrivenServerPorts = OLAPorts;
    discovery = ZQArtNetDiscoveryController::make(platform::Scheduler::real(), OLAController);
    discovery->searchOptions = {.port = artNetPort, .seconds = 1.0};
    began = platform::NotificationCenter::defaultCenter().addObserver(
        kZQArtNetDiscoveryDidBeginNotification, discovery.get(), [this](const auto&) { ++beginCount; });
    ended = platform::NotificationCenter::defaultCenter().addObserver(
        kZQArtNetDiscoveryDidEndNotification, discovery.get(), [this](const auto&) { ++endCount; });
  }

  void TearDown() override {
    if (OLAController->state() == 1) {
      OLAController->terminate();
      EXPECT_TRUE(runMainUntil([&] { return OLAController->state() == 0; }, 15));
    }
  }

  bool startOLA() {
    OLAController->startUp(nullptr, ZQOLAController::kSkipUSBDriverCheck);
    return runMainUntil([&] { return OLAController->state() == 1; }, 15 * slowdown());
  }

  bool OLAListens() const {
    return std::ranges::any_of(OLAPorts, [](std::uint16_t port) { return isListening(port); });
  }

  bool discoverOn(const std::string& interface) {
    const int endsBefore = endCount;
    discovery->discoverNodesForNetworkInterface(interface);
    return runMainUntil([&] { return endCount > endsBefore; }, 30 * slowdown());
  }

  TestFolder folder;
  ZQOLALog log{folder.path() / "Tarnovel OLA.log"};
  platform::Defaults defaults{folder.path() / "settings.plist"};
  std::vector<std::uint16_t> OLAPorts = {freePort(), freePort(), freePort()};
  std::uint16_t artNetPort = freeUDPPort();
  std::shared_ptr<ZQOLAController> OLAController;
  std::shared_ptr<ZQArtNetDiscoveryController> discovery;
  platform::NotificationObserver began, ended;
  int beginCount = 0;
  int endCount = 0;
};

}  // namespace artnet_discovery_tests

TEST_F(ZQArtNetDiscoveryTest, WithOLAStoppedNothingIsSearched) {
  EXPECT_FALSE(discovery->canDiscoverNodes());
  discovery->discoverNodesForIPAddress("127.0.0.1");
  discovery->discoverNodesForNetworkInterface("lo");
  EXPECT_FALSE(discovery->isBusy());
  EXPECT_EQ(beginCount, 0);
  EXPECT_EQ(OLAController->state(), 0);
}

TEST_F(ZQArtNetDiscoveryTest, StopsOLAForTheSearchReadsTheNodeAndRunsOLAAgain) {
  ASSERT_TRUE(startOLA());
  std::atomic<bool> OLAListenedDuringPoll{true};
  TestArtNetNode node(artNetPort,
                      {makeReply({.IP = {10, 1, 2, 3},
                                  .longName = "Dimmer Rack",
                                  .netSwitch = 3,
                                  .subSwitch = 1,
                                  .numberOfPorts = 2,
                                  .portTypes = {0x80, 0x80},
                                  .swOut = {0x12, 0x13}})},
                      [&] { OLAListenedDuringPoll = OLAListens(); });

  ASSERT_TRUE(discoverOn("lo"));
  EXPECT_EQ(beginCount, 1);
  EXPECT_EQ(node.polls(), 1);
  EXPECT_FALSE(OLAListenedDuringPoll);
  EXPECT_FALSE(discovery->isBusy());
  EXPECT_FALSE(discovery->isDuringDiscovery());
  EXPECT_EQ(discovery->discoveryError(), std::nullopt);
  const auto nodes = discovery->nodes();
  ASSERT_TRUE(nodes);
  ASSERT_EQ(nodes->size(), 1u);
  EXPECT_EQ((*nodes)[0].description(), "[10.1.2.3: Dimmer Rack (net: 3, subnet: 1)]");
  EXPECT_EQ((*nodes)[0].outputPorts, (std::vector<std::uint8_t>{2, 3}));
  EXPECT_EQ(OLAController->state(), 1);
  EXPECT_TRUE(OLAListens());
  EXPECT_TRUE(discovery->canDiscoverNodes());
}

TEST_F(ZQArtNetDiscoveryTest, APortInUseAndAnInterfaceWithoutAddressAreErrorsAndOLAKeepsRunning) {
  ASSERT_TRUE(startOLA());
  {
    auto holder = platform::UDPSocket::bind("0.0.0.0", artNetPort);
    ASSERT_TRUE(holder);
    ASSERT_TRUE(discoverOn("lo"));
  }
  EXPECT_EQ(discovery->nodes(), std::nullopt);
  EXPECT_EQ(discovery->discoveryError(), platform::Error(platform::kZQErrorDomain, 6002));
  EXPECT_EQ(OLAController->state(), 1);
  EXPECT_TRUE(OLAListens());

  const int beginsBefore = beginCount;
  discovery->discoverNodesForNetworkInterface("nosuchif0");
  const auto error = discovery->discoveryError();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, 6001);
  EXPECT_NE(error->localizedDescription.find("nosuchif0"), std::string::npos);
  EXPECT_NE(error->userInfo.at("NSLocalizedFailureReason").find("nosuchif0"), std::string::npos);
  EXPECT_EQ(beginCount, beginsBefore);
  EXPECT_FALSE(discovery->isBusy());
  EXPECT_EQ(OLAController->state(), 1);
}
