// Every test runs inside the loopback-only network namespace that scripts/test
// makes (scripts/sealed). These checks prove the seal: an address off this
// machine is unreachable, while multicast between peers on loopback (Ableton
// Link, Art-Net discovery) still arrives.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

class Socket {
 public:
  Socket(int type) : fd_(::socket(AF_INET, type | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

sockaddr_in address(const char* dotted, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  ::inet_pton(AF_INET, dotted, &a.sin_addr);
  return a;
}

// 192.0.2.1 is a documentation address: it belongs to no machine anywhere.
TEST(SealedNetwork, AnAddressOffThisMachineIsUnreachableOverTCP) {
  Socket s(SOCK_STREAM);
  ASSERT_GE(s.fd(), 0);
  sockaddr_in to = address("192.0.2.1", 80);
  int rc = ::connect(s.fd(), reinterpret_cast<sockaddr*>(&to), sizeof to);
  int error = errno;
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(error, ENETUNREACH) << "connect gave " << std::strerror(error)
                                << ": run the tests through scripts/test (or scripts/sealed)";
}

TEST(SealedNetwork, AnAddressOffThisMachineIsUnreachableOverUDP) {
  Socket s(SOCK_DGRAM);
  ASSERT_GE(s.fd(), 0);
  sockaddr_in to = address("192.0.2.1", 6454);
  const char payload[] = "Art-Net";
  ssize_t rc = ::sendto(s.fd(), payload, sizeof payload, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  int error = errno;
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(error, ENETUNREACH) << "sendto gave " << std::strerror(error);
}

TEST(SealedNetwork, MulticastReachesAPeerOnLoopback) {
  Socket receiver(SOCK_DGRAM);
  ASSERT_GE(receiver.fd(), 0);
  int yes = 1;
  ::setsockopt(receiver.fd(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in any = address("0.0.0.0", 0);
  ASSERT_EQ(::bind(receiver.fd(), reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  ASSERT_EQ(::getsockname(receiver.fd(), reinterpret_cast<sockaddr*>(&bound), &length), 0);

  ip_mreq membership{};
  ::inet_pton(AF_INET, "239.255.77.1", &membership.imr_multiaddr);
  ::inet_pton(AF_INET, "127.0.0.1", &membership.imr_interface);
  ASSERT_EQ(::setsockopt(receiver.fd(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership), 0)
      << std::strerror(errno);

  Socket sender(SOCK_DGRAM);
  ASSERT_GE(sender.fd(), 0);
  in_addr loopback{};
  ::inet_pton(AF_INET, "127.0.0.1", &loopback);
  ASSERT_EQ(::setsockopt(sender.fd(), IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback), 0);
  sockaddr_in group = address("239.255.77.1", ntohs(bound.sin_port));
  const std::string message = "tempo";
  ASSERT_EQ(::sendto(sender.fd(), message.data(), message.size(), 0, reinterpret_cast<sockaddr*>(&group),
                     sizeof group),
            static_cast<ssize_t>(message.size()))
      << std::strerror(errno);

  pollfd ready{receiver.fd(), POLLIN, 0};
  ASSERT_EQ(::poll(&ready, 1, 5000), 1);
  char buffer[16] = {};
  ssize_t received = ::recv(receiver.fd(), buffer, sizeof buffer, 0);
  EXPECT_EQ(std::string(buffer, received > 0 ? received : 0), message);
}

}  // namespace
