#pragma once

// The machine's network interfaces as the network outputs (Art-Net, sACN,
// ESP Net) offer them: each with a display name and, when it has one, its
// IPv4 address, sorted for a pop-up menu; the default interface; and a
// notification when an interface gains or loses an address.
//
//   auto helper = ZQNetworkInterfacesHelper::make(scheduler);
//   helper->fetchNetworkInterfaces();
//   for (const auto& item : helper->makeNetworkInterfacesMenu()) popUp.add(item.title,
//   item.representedObject); auto address = ZQNetworkInterfacesHelper::networkAddressForBSDName("eth0");
//
// Interfaces are chosen by their kernel name (the "BSD name" of the
// settings). Linux has no localised interface names, so the display name is
// the kernel name.
//
// Threads: the main thread. networkInterfaceInfos may be read from any
// thread. "ZQNetworkInterfacesChangedNotification" is posted on the main
// queue with the helper as sender, once per batch of address changes, while
// the helper lives; every helper watches on its own.

#include "platform/dispatch/Scheduler.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

namespace platform {
class NetworkAddressWatcher;
}

inline constexpr const char* kZQNetworkInterfacesChangedNotification =
    "ZQNetworkInterfacesChangedNotification";

struct ZQNetworkInterfaceInfo {
  std::string BSDName;
  std::string displayName;
  std::optional<std::string> address;

  friend bool operator==(const ZQNetworkInterfaceInfo&, const ZQNetworkInterfaceInfo&) = default;
};

// One item of the interfaces pop-up menu.
struct ZQNetworkInterfaceMenuItem {
  std::string title;
  std::string representedObject;  // the BSD name
  std::string toolTip;            // the BSD name, then "\n" and the address when there is one
};

class ZQNetworkInterfacesHelper : public std::enable_shared_from_this<ZQNetworkInterfacesHelper> {
 public:
  static std::shared_ptr<ZQNetworkInterfacesHelper> make(
      platform::Scheduler& scheduler = platform::Scheduler::real());
  ~ZQNetworkInterfacesHelper();

  void fetchNetworkInterfaces();
  // The last fetch's records; none before the first.
  std::optional<std::vector<ZQNetworkInterfaceInfo>> networkInterfaceInfos() const;
  // The first record with an address, in display-name order (fetching first
  // when nothing was fetched yet); none when no interface has an address.
  std::optional<ZQNetworkInterfaceInfo> defaultInterfaceInfo();
  // One item per record of the last fetch, in order; nothing is fetched here.
  std::vector<ZQNetworkInterfaceMenuItem> makeNetworkInterfacesMenu() const;

  static std::optional<std::string> networkAddressForBSDName(const std::optional<std::string>& name);
  // The records a fetch would store now, for a caller without a helper.
  static std::vector<ZQNetworkInterfaceInfo> currentNetworkInterfaceInfos();

 private:
  explicit ZQNetworkInterfacesHelper(platform::Scheduler& scheduler);
  void startWatching();

  platform::Scheduler& scheduler_;
  mutable std::mutex mutex_;
  std::optional<std::vector<ZQNetworkInterfaceInfo>> infos_;
  std::unique_ptr<platform::NetworkAddressWatcher> watcher_;
};

}  // namespace tarnovel
