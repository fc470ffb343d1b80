// The interface list, default interface and menu over interfaces the test
// makes in its private network namespace, and the change notification.

#include "app/dmx/ZQNetworkInterfacesHelper.h"
#include "app/dmx/tests/OLATestSupport.h"
#include "platform/notify/NotificationCenter.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tarnovel;
using namespace tarnovel::test;

namespace network_interfaces_helper_tests {

bool inSealedNetwork() {
  const char* sealed = std::getenv("TARNOVEL_SEALED_NETWORK");
  return sealed && std::string_view(sealed) == "1";
}

// A pair of virtual interfaces, "Ab0" without an address and "zz1" with one,
// named so that display-name order puts the one without an address first.
struct VirtualInterfaces {
  VirtualInterfaces() {
    made = std::system("ip link add Ab0 type veth peer name zz1 && ip addr add 10.66.0.1/24 dev zz1") == 0;
  }
  ~VirtualInterfaces() {
    if (made) (void)std::system("ip link del Ab0");
  }
  bool made = false;
};

}  // namespace network_interfaces_helper_tests

using namespace network_interfaces_helper_tests;

TEST(ZQNetworkInterfacesHelper, ListsInterfacesByDisplayNameAndDefaultsToTheFirstWithAnAddress) {
  if (!inSealedNetwork()) GTEST_SKIP() << "makes interfaces: runs only in the private network namespace";
  VirtualInterfaces interfaces;
  ASSERT_TRUE(interfaces.made);
  auto helper = ZQNetworkInterfacesHelper::make();
  EXPECT_EQ(helper->networkInterfaceInfos(), std::nullopt);
  EXPECT_TRUE(helper->makeNetworkInterfacesMenu().empty());

  // Fetches on first use.
  const auto chosen = helper->defaultInterfaceInfo();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->BSDName, "lo");
  EXPECT_EQ(*helper->networkInterfaceInfos(),
            (std::vector<ZQNetworkInterfaceInfo>{
                {"Ab0", "Ab0", std::nullopt}, {"lo", "lo", "127.0.0.1"}, {"zz1", "zz1", "10.66.0.1"}}));
  const auto menu = helper->makeNetworkInterfacesMenu();
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_EQ(menu[0].toolTip, "Ab0");
  EXPECT_EQ(menu[1].title, "lo");
  EXPECT_EQ(menu[1].representedObject, "lo");
  EXPECT_EQ(menu[1].toolTip, "lo\n127.0.0.1");
  EXPECT_EQ(ZQNetworkInterfacesHelper::networkAddressForBSDName("zz1"), "10.66.0.1");
  EXPECT_EQ(ZQNetworkInterfacesHelper::networkAddressForBSDName("Ab0"), std::nullopt);
  EXPECT_EQ(ZQNetworkInterfacesHelper::networkAddressForBSDName(std::nullopt), std::nullopt);
}

TEST(ZQNetworkInterfacesHelper, EachHelperPostsItsOwnNotificationWhenAnAddressChanges) {
  if (!inSealedNetwork()) GTEST_SKIP() << "changes addresses: runs only in the private network namespace";
  auto first = ZQNetworkInterfacesHelper::make();
  auto second = ZQNetworkInterfacesHelper::make();
  int firstCount = 0;
  int secondCount = 0;
  auto& center = platform::NotificationCenter::defaultCenter();
  auto firstObserver =
      center.addObserver(kZQNetworkInterfacesChangedNotification, first, [&](const auto&) { ++firstCount; });
  auto secondObserver = center.addObserver(kZQNetworkInterfacesChangedNotification, second,
                                           [&](const auto&) { ++secondCount; });

  ASSERT_EQ(std::system("ip addr add 10.67.0.1/32 dev lo"), 0);
  EXPECT_TRUE(runMainUntil([&] { return firstCount > 0 && secondCount > 0; }, 10));
  ASSERT_EQ(std::system("ip addr del 10.67.0.1/32 dev lo"), 0);
}
