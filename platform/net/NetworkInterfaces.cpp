#include "platform/net/NetworkInterfaces.h"

#include "platform/dispatch/Queue.h"
#include "platform/net/UDPSocket.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tarnovel::platform {

std::vector<NetworkInterface> listNetworkInterfaces() {
  std::vector<NetworkInterface> interfaces;
  if (struct if_nameindex* names = ::if_nameindex()) {
    for (const struct if_nameindex* entry = names; entry->if_index != 0 && entry->if_name; ++entry)
      interfaces.push_back(NetworkInterface{.name = entry->if_name});
    ::if_freenameindex(names);
  }
  ifaddrs* addresses = nullptr;
  if (::getifaddrs(&addresses) != 0) return interfaces;
  for (const ifaddrs* entry = addresses; entry; entry = entry->ifa_next) {
    if (!entry->ifa_name) continue;
    auto interface =
        std::ranges::find(interfaces, std::string_view(entry->ifa_name), &NetworkInterface::name);
    if (interface == interfaces.end()) {
      // Listed by its addresses only (it came up between the two calls).
      interfaces.push_back(NetworkInterface{.name = entry->ifa_name});
      interface = std::prev(interfaces.end());
    }
    interface->isUp = (entry->ifa_flags & IFF_UP) != 0;
    interface->isLoopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET && !interface->IPv4Address) {
      const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
      interface->IPv4Address = IPv4AddressText(address->sin_addr.s_addr);
    }
  }
  ::freeifaddrs(addresses);
  return interfaces;
}

std::optional<std::string> IPv4AddressOfInterface(std::string_view name) {
  ifreq request{};
  if (name.empty() || name.size() >= sizeof request.ifr_name) return std::nullopt;
  std::memcpy(request.ifr_name, name.data(), name.size());
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  request.ifr_addr.sa_family = AF_INET;
  const bool found = ::ioctl(fd, SIOCGIFADDR, &request) == 0;
  ::close(fd);
  if (!found || request.ifr_addr.sa_family != AF_INET) return std::nullopt;
  return IPv4AddressText(reinterpret_cast<const sockaddr_in*>(&request.ifr_addr)->sin_addr.s_addr);
}

std::optional<std::string> directedBroadcastAddressOf(const std::string& localAddress) {
  const auto wanted = parseIPv4Address(localAddress);
  if (!wanted) return std::nullopt;
  ifaddrs* addresses = nullptr;
  if (::getifaddrs(&addresses) != 0) return std::nullopt;
  std::optional<std::string> broadcast;
  for (const ifaddrs* entry = addresses; entry && !broadcast; entry = entry->ifa_next) {
    if (!entry->ifa_addr || !entry->ifa_netmask || entry->ifa_addr->sa_family != AF_INET) continue;
    const auto address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
    if (address != *wanted) continue;
    const auto mask = reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr;
    broadcast = IPv4AddressText(address | ~mask);
  }
  ::freeifaddrs(addresses);
  return broadcast;
}

NetworkAddressWatcher::NetworkAddressWatcher(std::shared_ptr<Queue> queue, Handler handler)
    : queue_(std::move(queue)), handler_(std::move(handler)) {
  netlinkFD_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (netlinkFD_ < 0) return;
  sockaddr_nl local{};
  local.nl_family = AF_NETLINK;
  local.nl_groups = RTMGRP_IPV4_IFADDR;
  wakeFD_ = ::eventfd(0, EFD_CLOEXEC);
  if (wakeFD_ < 0 || ::bind(netlinkFD_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    ::close(netlinkFD_);
    netlinkFD_ = -1;
    return;
  }
  thread_ = std::thread([this] { run(); });
}

NetworkAddressWatcher::~NetworkAddressWatcher() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFD_, &one, sizeof one);
    thread_.join();
  }
  if (netlinkFD_ >= 0) ::close(netlinkFD_);
  if (wakeFD_ >= 0) ::close(wakeFD_);
}

void NetworkAddressWatcher::run() {
  std::vector<char> buffer(16384);
  for (;;) {
    pollfd entries[2] = {{netlinkFD_, POLLIN, 0}, {wakeFD_, POLLIN, 0}};
    if (::poll(entries, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (entries[1].revents != 0) return;
    if (entries[0].revents == 0) continue;
    const ssize_t length = ::recv(netlinkFD_, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (length <= 0) continue;  // an overrun (ENOBUFS) loses changes, not the watcher
    std::vector<NetworkAddressChange> changes;
    auto remaining = static_cast<unsigned>(length);
    for (const auto* header = reinterpret_cast<const nlmsghdr*>(buffer.data()); NLMSG_OK(header, remaining);
         header = NLMSG_NEXT(header, remaining)) {
      if (header->nlmsg_type != RTM_NEWADDR && header->nlmsg_type != RTM_DELADDR) continue;
      if (header->nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg))) continue;
      const auto* message = static_cast<const ifaddrmsg*>(NLMSG_DATA(header));
      if (message->ifa_family != AF_INET) continue;
      NetworkAddressChange change;
      change.kind = header->nlmsg_type == RTM_NEWADDR ? NetworkAddressChange::Kind::added
                                                      : NetworkAddressChange::Kind::removed;
      char name[IF_NAMESIZE] = {};
      if (::if_indextoname(message->ifa_index, name)) change.interfaceName = name;
      int attributesLength = static_cast<int>(IFA_PAYLOAD(header));
      for (const auto* attribute = IFA_RTA(message); RTA_OK(attribute, attributesLength);
           attribute = RTA_NEXT(attribute, attributesLength)) {
        // IFA_LOCAL is the interface's own address; IFA_ADDRESS the peer's on
        // point-to-point links, so the local one wins when both are there.
        if ((attribute->rta_type == IFA_LOCAL ||
             (attribute->rta_type == IFA_ADDRESS && change.address.empty())) &&
            RTA_PAYLOAD(attribute) == sizeof(std::uint32_t)) {
          std::uint32_t address = 0;
          std::memcpy(&address, RTA_DATA(attribute), sizeof address);
          change.address = IPv4AddressText(address);
        }
      }
      changes.push_back(std::move(change));
    }
    if (!changes.empty())
      queue_->async(
          [handler = handler_, changes = std::move(changes)]() mutable { handler(std::move(changes)); });
  }
}

}  // namespace tarnovel::platform
