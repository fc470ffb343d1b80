#pragma once

// A UDP socket bound to one local IPv4 address and port, for the small
// request-and-gather exchanges of the network outputs (one broadcast out,
// the answers of every peer back until a deadline).
//
//   auto socket = UDPSocket::bind("192.168.1.20", 6454, {.broadcast = true});
//   if (!socket) return socket.error();           // errno and its text
//   socket->sendTo("192.168.1.255", 6454, poll);
//   while (auto datagram = socket->receive(deadline)) handle(*datagram);
//
// The socket is closed when the object ends; it may be moved, not copied.
// One thread at a time uses a socket.

#include "platform/core/HostClock.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarnovel::platform {

// A failed socket call: the errno and the system's text for it.
struct SocketError {
  int code = 0;
  std::string message;
};

struct UDPSocketOptions {
  // May send to broadcast addresses.
  bool broadcast = false;
  // Shares the port with other sockets that ask for it too (SO_REUSEADDR);
  // off, a port bound elsewhere fails with EADDRINUSE.
  bool reuseAddress = false;
};

struct UDPDatagram {
  std::vector<std::uint8_t> bytes;
  std::string senderAddress;  // dotted IPv4
  std::uint16_t senderPort = 0;
};

class UDPSocket {
 public:
  // Binds to the dotted IPv4 address ("0.0.0.0" for every address) and the
  // port (0: one the system chooses).
  static std::expected<UDPSocket, SocketError> bind(const std::string& address, std::uint16_t port,
                                                    UDPSocketOptions options = {});

  UDPSocket(UDPSocket&& other) noexcept;
  UDPSocket& operator=(UDPSocket&& other) noexcept;
  ~UDPSocket();

  std::expected<void, SocketError> sendTo(const std::string& address, std::uint16_t port,
                                          std::span<const std::uint8_t> bytes);

  // The next datagram, waiting at most until the deadline, in nanoseconds of
  // the monotonic clock (monotonicNanos; not at all when it has passed). None when the time is up; an error
  // when the wait or the read failed. Datagrams longer than `maximumLength` are cut to it.
  std::expected<std::optional<UDPDatagram>, SocketError> receive(std::uint64_t deadline,
                                                                 std::size_t maximumLength = 2048);

  // The port the socket is bound to.
  std::uint16_t localPort() const;
  int descriptor() const { return fd_; }

 private:
  explicit UDPSocket(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// The dotted text of an IPv4 address in network byte order, and back.
std::string IPv4AddressText(std::uint32_t networkOrderAddress);
std::optional<std::uint32_t> parseIPv4Address(const std::string& text);

}  // namespace tarnovel::platform
