// UDP sockets, the interface list and the address watcher on the loopback of
// the test's private network namespace.

#include "platform/core/HostClock.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/net/NetworkInterfaces.h"
#include "platform/net/UDPSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

using namespace tarnovel::platform;

namespace network_interfaces_tests {

std::uint64_t secondsFromNow(double seconds) {
  return monotonicNanos() + static_cast<std::uint64_t>(seconds * 1e9);
}

bool inSealedNetwork() {
  const char* sealed = std::getenv("TARNOVEL_SEALED_NETWORK");
  return sealed && std::string_view(sealed) == "1";
}

}  // namespace network_interfaces_tests

using namespace network_interfaces_tests;

TEST(UDPSocket, ADatagramSentToABoundPortArrivesWithItsSender) {
  auto receiver = UDPSocket::bind("127.0.0.1", 0);
  auto sender = UDPSocket::bind("127.0.0.1", 0);
  ASSERT_TRUE(receiver && sender);
  const std::vector<std::uint8_t> payload = {1, 2, 3, 250};
  ASSERT_TRUE(sender->sendTo("127.0.0.1", receiver->localPort(), payload));

  auto received = receiver->receive(secondsFromNow(5));
  ASSERT_TRUE(received && *received);
  EXPECT_EQ((*received)->bytes, payload);
  EXPECT_EQ((*received)->senderAddress, "127.0.0.1");
  EXPECT_EQ((*received)->senderPort, sender->localPort());
}

TEST(UDPSocket, AWaitEndsEmptyAtItsDeadlineAndALongDatagramIsCut) {
  auto receiver = UDPSocket::bind("127.0.0.1", 0);
  ASSERT_TRUE(receiver);
  auto nothing = receiver->receive(monotonicNanos());
  ASSERT_TRUE(nothing);
  EXPECT_FALSE(*nothing);

  auto sender = UDPSocket::bind("127.0.0.1", 0);
  ASSERT_TRUE(sender->sendTo("127.0.0.1", receiver->localPort(), std::vector<std::uint8_t>(100, 7)));
  auto cut = receiver->receive(secondsFromNow(5), 10);
  ASSERT_TRUE(cut && *cut);
  EXPECT_EQ((*cut)->bytes.size(), 10u);
}

TEST(UDPSocket, APortHeldByAnotherSocketIsInUseAndBadAddressesAreRefused) {
  auto holder = UDPSocket::bind("0.0.0.0", 0);
  ASSERT_TRUE(holder);
  auto second = UDPSocket::bind("127.0.0.1", holder->localPort());
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().code, EADDRINUSE);
  EXPECT_NE(second.error().message.find("Address already in use"), std::string::npos);

  EXPECT_FALSE(UDPSocket::bind("127.0.0.256", 0));
  EXPECT_FALSE(holder->sendTo("not an address", 1, std::vector<std::uint8_t>{1}));
}

TEST(UDPSocket, ABroadcastOnTheLoopbackNetworkReachesASocketBoundToTheBroadcastAddress) {
  const auto broadcast = directedBroadcastAddressOf("127.0.0.1");
  ASSERT_EQ(broadcast, "127.255.255.255");
  auto listener = UDPSocket::bind(*broadcast, 0);
  auto sender = UDPSocket::bind("127.0.0.1", 0, {.broadcast = true});
  ASSERT_TRUE(listener && sender);
  ASSERT_TRUE(sender->sendTo(*broadcast, listener->localPort(), std::vector<std::uint8_t>{42}));
  auto received = listener->receive(secondsFromNow(5));
  ASSERT_TRUE(received && *received);
  EXPECT_EQ((*received)->bytes, std::vector<std::uint8_t>{42});
  EXPECT_EQ(directedBroadcastAddressOf("192.0.2.99"), std::nullopt);
}

TEST(NetworkInterfaces, TheLoopbackIsListedWithItsAddressAndUnknownOrOverlongNamesHaveNone) {
  const auto interfaces = listNetworkInterfaces();
  const auto loopback = std::ranges::find(interfaces, std::string("lo"), &NetworkInterface::name);
  ASSERT_NE(loopback, interfaces.end());
  EXPECT_EQ(loopback->IPv4Address, "127.0.0.1");
  EXPECT_TRUE(loopback->isLoopback);

  EXPECT_EQ(IPv4AddressOfInterface("lo"), "127.0.0.1");
  const struct {
    const char* name;
  } cases[] = {{""}, {"nosuchif0"}, {"abcdefghijklmnop"}, {"lo-and-a-longer-name"}};
  for (const auto& row : cases) EXPECT_EQ(IPv4AddressOfInterface(row.name), std::nullopt) << row.name;
}

TEST(NetworkAddressWatcher, ReportsAnAddressAddedToAndRemovedFromAnInterface) {
  if (!inSealedNetwork()) GTEST_SKIP() << "changes addresses: runs only in the private network namespace";
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<NetworkAddressChange> seen;
  auto queue = Scheduler::real().makeSerialQueue(queueLabel(".address-watcher-test"));
  NetworkAddressWatcher watcher(queue, [&](std::vector<NetworkAddressChange> changes) {
    std::lock_guard lock(mutex);
    seen.insert(seen.end(), changes.begin(), changes.end());
    changed.notify_all();
  });
  ASSERT_TRUE(watcher.isWatching());
  auto waitFor = [&](const NetworkAddressChange& wanted) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10),
                            [&] { return std::ranges::find(seen, wanted) != seen.end(); });
  };

  ASSERT_EQ(std::system("ip addr add 10.77.0.1/24 dev lo"), 0);
  EXPECT_TRUE(waitFor({NetworkAddressChange::Kind::added, "lo", "10.77.0.1"}));
  ASSERT_EQ(std::system("ip addr del 10.77.0.1/24 dev lo"), 0);
  EXPECT_TRUE(waitFor({NetworkAddressChange::Kind::removed, "lo", "10.77.0.1"}));
}
