#pragma once

// A private olad for each test: its own folder (configuration, log,
// settings), its own ports, the dummy plug-in on and every other plug-in
// off, run as the unprivileged user when the test runs as root. The main
// queue of the real scheduler runs on the test's thread while it waits.

#include "app/dmx/WKClient.h"
#include "app/dmx/WKDMXBuffer.h"
#include "app/dmx/ZQOLAClientRunner.h"
#include "app/dmx/ZQOLAConfigurator.h"
#include "app/dmx/ZQOLALog.h"
#include "app/dmx/ZQOLAServerRunner.h"
#include "platform/defaults/Defaults.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Scheduler.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel::test {

// Runs the main queue until the condition holds or the seconds pass. Work
// finished on other threads is seen within one short slice, so a waiter
// never depends on that thread waking the main run loop.
inline bool runMainUntil(const std::function<bool()>& condition, double seconds) {
  platform::Scheduler& scheduler = platform::Scheduler::real();
  const platform::HostTime deadline = scheduler.now() + platform::nanosFromSeconds(seconds);
  while (!condition()) {
    const platform::HostTime now = scheduler.now();
    if (now >= deadline) return condition();
    scheduler.mainRunLoop().runOnce(platform::kDefaultRunLoopMode,
                                    std::min(deadline, now + platform::nanosFromSeconds(0.02)));
  }
  return true;
}

// A TCP port nobody listens on right now. Each test process takes its own
// run of ports (by its process ID), so parallel tests, which share the
// loopback, do not pick the same port before olad has bound it.
inline std::uint16_t freePort() {
  static std::uint16_t next = static_cast<std::uint16_t>(20000 + (::getpid() % 2000) * 16);
  for (int tries = 0; tries < 16; ++tries) {
    const std::uint16_t candidate = next++;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(candidate);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    if (free) return candidate;
  }
  return next++;
}

// How much slower than a plain build this one runs (the sanitizers).
inline double slowdown() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return 3.0;
#else
  return 1.0;
#endif
}

// Whether something accepts connections on the loopback port.
inline bool isListening(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// Holds a port as another program would: bound on every address, so that
// olad cannot bind it. By default nothing accepts on it, and a client that
// tries it is refused, as while an olad is still coming up. A listening one
// accepts connections and never answers: a peer that is not OLA.
class TakenPort {
 public:
  enum class Accepting { no, yes };
  explicit TakenPort(Accepting accepting = Accepting::no) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (accepting == Accepting::yes) ::listen(fd_, 4);
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~TakenPort() { ::close(fd_); }
  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// A folder of the test's own that the unprivileged olad can reach.
class TestFolder {
 public:
  TestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnovel-ola-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    ::chmod(path_.c_str(), 0755);
  }
  ~TestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline ZQOLAServerEnvironment testServerEnvironment(const std::filesystem::path& folder) {
  ZQOLAServerEnvironment environment;
  environment.installationPrefix = "/usr";
  environment.configDirectory = folder / "OLA Configuration";
  if (::geteuid() == 0) environment.runAs = platform::RunAsUser{};
  environment.interruptGraceSeconds = 2.0;
  return environment;
}

// The dummy plug-in on, everything that would probe hardware or the network off.
inline void useOnlyTheDummyPlugIn(ZQOLAConfigurator& configurator) {
  for (const auto& [id, name] : ZQOLAConfigurator::plugInTable())
    configurator.overrides[id] = {{"enabled", {id == 1 ? "true" : "false"}}};
}

// A second OLA client, as another program would be.
class SecondClient {
 public:
  SecondClient(ZQOLALog& log, std::uint16_t port)
      : runner_(ZQOLAClientRunner::make(platform::Scheduler::real(), log)) {
    runner_->runOnPort(port);
    runMainUntil([&] { return runner_->state() == 1; }, 10);
  }
  ~SecondClient() {
    if (runner_->terminate()) runMainUntil([&] { return runner_->state() == 0; }, 10);
  }
  bool isRunning() const { return runner_->state() == 1; }

  // The frame olad holds for the universe, read on the main thread.
  std::optional<std::vector<std::uint8_t>> fetch(std::int64_t universe) {
    auto result = std::make_shared<std::optional<std::vector<std::uint8_t>>>();
    auto done = std::make_shared<bool>(false);
    runner_->doOnClientThread([client = runner_->client(), universe, result, done] {
      client->fetchDMXFromUniverse(
          static_cast<std::uint32_t>(universe),
          [result, done](const WKResult& answer, const WKDMXMetadata&, WKDMXBuffer& buffer) {
            std::vector<std::uint8_t> bytes;
            if (answer.success && buffer.rawData())
              bytes.assign(buffer.rawData(), buffer.rawData() + buffer.length());
            platform::Scheduler::real().mainQueue()->async([result, done, bytes] {
              *result = bytes;
              *done = true;
            });
          });
    });
    runMainUntil([&] { return *done; }, 5);
    return *result;
  }

  void send(const std::vector<std::uint8_t>& frame, std::int64_t universe) {
    runner_->doOnClientThread([client = runner_->client(), frame, universe] {
      WKDMXBuffer buffer(frame.data(), static_cast<std::uint32_t>(frame.size()));
      client->sendDMX(buffer, static_cast<std::uint32_t>(universe));
    });
  }

 private:
  std::shared_ptr<ZQOLAClientRunner> runner_;
};

}  // namespace tarnovel::test
