#pragma once

// The machine's network interfaces with their IPv4 addresses, and a watcher
// that reports addresses added to and removed from them.
//
//   for (const auto& interface : listNetworkInterfaces()) menu.add(interface.name, interface.IPv4Address);
//   auto address = IPv4AddressOfInterface("eth0");        // none without one
//   NetworkAddressWatcher watcher(mainQueue, [](std::vector<NetworkAddressChange> changes) { ... });
//
// Interfaces are named by their kernel name ("eth0", "enp3s0", "lo").

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tarnovel::platform {

class Queue;

struct NetworkInterface {
  std::string name;
  // The interface's first IPv4 address, dotted; none when it has none.
  std::optional<std::string> IPv4Address;
  bool isUp = false;
  bool isLoopback = false;
};

// Every interface of the machine (also those without an address or down),
// in the kernel's index order, each once.
std::vector<NetworkInterface> listNetworkInterfaces();

// The interface's IPv4 address as the kernel reports it for the name; none
// for an unknown name, a name too long for the kernel (16 bytes with its
// terminating zero) or an interface without an IPv4 address.
std::optional<std::string> IPv4AddressOfInterface(std::string_view name);

// The broadcast address of the network of a local IPv4 address: the address
// with every host bit of its interface's netmask set (127.255.255.255 for
// 127.0.0.1/8, which the loopback delivers to every socket bound to the
// port). None when no interface holds the address.
std::optional<std::string> directedBroadcastAddressOf(const std::string& localAddress);

struct NetworkAddressChange {
  enum class Kind { added, removed };
  Kind kind = Kind::added;
  std::string interfaceName;
  std::string address;  // dotted IPv4

  friend bool operator==(const NetworkAddressChange&, const NetworkAddressChange&) = default;
};

// Watches the kernel's IPv4 address changes (a netlink socket read on a
// thread of its own) and hands each batch of changes to the handler on the
// given queue. Destroying the watcher stops the thread; batches already
// queued may still run, so the handler must not outlive what it uses
// (capture weak references).
class NetworkAddressWatcher {
 public:
  using Handler = std::function<void(std::vector<NetworkAddressChange>)>;
  NetworkAddressWatcher(std::shared_ptr<Queue> queue, Handler handler);
  ~NetworkAddressWatcher();
  NetworkAddressWatcher(const NetworkAddressWatcher&) = delete;
  NetworkAddressWatcher& operator=(const NetworkAddressWatcher&) = delete;

  // False when the kernel refused the netlink socket; nothing is reported then.
  bool isWatching() const { return netlinkFD_ >= 0; }

 private:
  void run();

  std::shared_ptr<Queue> queue_;
  Handler handler_;
  int netlinkFD_ = -1;
  int wakeFD_ = -1;
  std::thread thread_;
};

}  // namespace tarnovel::platform
