#include "platform/net/UDPSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tarnovel::platform {

namespace {

SocketError lastError() {
  const int code = errno;
  return SocketError{code, std::strerror(code)};
}

}  // namespace

std::string IPv4AddressText(std::uint32_t networkOrderAddress) {
  const std::uint32_t host = ntohl(networkOrderAddress);
  return std::to_string(host >> 24) + '.' + std::to_string((host >> 16) & 0xFF) + '.' +
         std::to_string((host >> 8) & 0xFF) + '.' + std::to_string(host & 0xFF);
}

std::optional<std::uint32_t> parseIPv4Address(const std::string& text) {
  in_addr address{};
  if (::inet_pton(AF_INET, text.c_str(), &address) != 1) return std::nullopt;
  return address.s_addr;
}

std::expected<UDPSocket, SocketError> UDPSocket::bind(const std::string& address, std::uint16_t port,
                                                      UDPSocketOptions options) {
  const auto parsed = parseIPv4Address(address);
  if (!parsed) return std::unexpected(SocketError{EINVAL, "Not an IPv4 address: " + address});
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(lastError());
  UDPSocket socket(fd);
  const int on = 1;
  if (options.broadcast && ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
    return std::unexpected(lastError());
  if (options.reuseAddress && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
    return std::unexpected(lastError());
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = *parsed;
  local.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
    return std::unexpected(lastError());
  return socket;
}

UDPSocket::UDPSocket(UDPSocket&& other) noexcept : fd_(other.fd_) {
  other.fd_ = -1;
}

UDPSocket& UDPSocket::operator=(UDPSocket&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

UDPSocket::~UDPSocket() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<void, SocketError> UDPSocket::sendTo(const std::string& address, std::uint16_t port,
                                                   std::span<const std::uint8_t> bytes) {
  const auto parsed = parseIPv4Address(address);
  if (!parsed) return std::unexpected(SocketError{EINVAL, "Not an IPv4 address: " + address});
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_addr.s_addr = *parsed;
  peer.sin_port = htons(port);
  const ssize_t sent =
      ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
  if (sent < 0) return std::unexpected(lastError());
  if (static_cast<std::size_t>(sent) != bytes.size())
    return std::unexpected(SocketError{EMSGSIZE, "The datagram was sent only in part"});
  return {};
}

std::expected<std::optional<UDPDatagram>, SocketError> UDPSocket::receive(std::uint64_t deadline,
                                                                          std::size_t maximumLength) {
  for (;;) {
    const std::uint64_t now = monotonicNanos();
    const std::uint64_t left = deadline > now ? deadline - now : 0;
    // Rounded up, so that a wait never ends just before its deadline.
    const int timeoutMs = static_cast<int>(std::min<std::uint64_t>((left + 999'999) / 1'000'000, 60'000));
    pollfd entry{fd_, POLLIN, 0};
    const int ready = ::poll(&entry, 1, timeoutMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(lastError());
    }
    if (ready == 0) {
      if (monotonicNanos() >= deadline) return std::optional<UDPDatagram>{};
      continue;
    }
    UDPDatagram datagram;
    datagram.bytes.resize(maximumLength);
    sockaddr_in sender{};
    socklen_t senderLength = sizeof sender;
    const ssize_t length = ::recvfrom(fd_, datagram.bytes.data(), datagram.bytes.size(), MSG_DONTWAIT,
                                      reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (length < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return std::unexpected(lastError());
    }
    datagram.bytes.resize(static_cast<std::size_t>(length));
    datagram.senderAddress = IPv4AddressText(sender.sin_addr.s_addr);
    datagram.senderPort = ntohs(sender.sin_port);
    return std::optional<UDPDatagram>{std::move(datagram)};
  }
}

std::uint16_t UDPSocket::localPort() const {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
  return ntohs(local.sin_port);
}

}  // namespace tarnovel::platform
