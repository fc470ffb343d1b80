#include "app/dmx/ZQNetworkInterfacesHelper.h"

#include "platform/dispatch/Queue.h"
#include "platform/net/NetworkInterfaces.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/StringCompare.h"

#include <algorithm>

namespace tarnovel {

std::shared_ptr<ZQNetworkInterfacesHelper> ZQNetworkInterfacesHelper::make(platform::Scheduler& scheduler) {
  std::shared_ptr<ZQNetworkInterfacesHelper> helper(new ZQNetworkInterfacesHelper(scheduler));
  helper->startWatching();
  return helper;
}

ZQNetworkInterfacesHelper::ZQNetworkInterfacesHelper(platform::Scheduler& scheduler)
    : scheduler_(scheduler) {}

ZQNetworkInterfacesHelper::~ZQNetworkInterfacesHelper() = default;

void ZQNetworkInterfacesHelper::startWatching() {
  watcher_ = std::make_unique<platform::NetworkAddressWatcher>(
      scheduler_.mainQueue(), [weak = weak_from_this()](std::vector<platform::NetworkAddressChange>) {
        if (auto helper = weak.lock())
          platform::NotificationCenter::defaultCenter().post(kZQNetworkInterfacesChangedNotification, helper);
      });
}

std::vector<ZQNetworkInterfaceInfo> ZQNetworkInterfacesHelper::currentNetworkInterfaceInfos() {
  std::vector<ZQNetworkInterfaceInfo> infos;
  for (const auto& interface : platform::listNetworkInterfaces()) {
    if (interface.name.empty()) continue;
    infos.push_back({interface.name, interface.name, networkAddressForBSDName(interface.name)});
  }
  std::ranges::stable_sort(infos, [](const ZQNetworkInterfaceInfo& a, const ZQNetworkInterfaceInfo& b) {
    return platform::compareStrings(a.displayName, b.displayName, platform::CompareOptions::caseInsensitive) <
           0;
  });
  return infos;
}

void ZQNetworkInterfacesHelper::fetchNetworkInterfaces() {
  auto infos = currentNetworkInterfaceInfos();
  std::lock_guard lock(mutex_);
  infos_ = std::move(infos);
}

std::optional<std::vector<ZQNetworkInterfaceInfo>> ZQNetworkInterfacesHelper::networkInterfaceInfos() const {
  std::lock_guard lock(mutex_);
  return infos_;
}

std::optional<ZQNetworkInterfaceInfo> ZQNetworkInterfacesHelper::defaultInterfaceInfo() {
  if (!networkInterfaceInfos()) fetchNetworkInterfaces();
  const auto infos = networkInterfaceInfos();
  for (const auto& info : *infos)
    if (info.address) return info;
  return std::nullopt;
}

std::vector<ZQNetworkInterfaceMenuItem> ZQNetworkInterfacesHelper::makeNetworkInterfacesMenu() const {
  std::vector<ZQNetworkInterfaceMenuItem> items;
  const auto infos = networkInterfaceInfos().value_or(std::vector<ZQNetworkInterfaceInfo>{});
  for (const auto& info : infos) {
    std::string toolTip = info.BSDName;
    if (info.address) toolTip += "\n" + *info.address;
    items.push_back({info.displayName, info.BSDName, std::move(toolTip)});
  }
  return items;
}

std::optional<std::string> ZQNetworkInterfacesHelper::networkAddressForBSDName(
    const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  return platform::IPv4AddressOfInterface(*name);
}

}  // namespace tarnovel
