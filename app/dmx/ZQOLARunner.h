#pragma once

// Starts and stops OLA for the OLA controller: either our own server (olad
// as a child, ZQOLAServerRunner) with the client connection to it, or the
// client connection alone to an external server on the user's port.
//
// A start of our own server first stops stale servers that an earlier run of
// ours left behind (only an olad of our installation that runs on our
// configuration folder), writes the plug-in configuration files, tries the
// ports in turn while olad ends because its port is taken, and makes up to 8
// connection attempts one second apart while the fresh server comes up. A
// server that ends during those attempts ends this launch with its error, so
// an olad that is slow to find its port taken still moves on to the next
// port. When the connection ends on its own the runner stops the server and
// tells the controller, which decides on a restart.
//
//   runner->startOLA([](bool success, std::optional<platform::Error> error) { ... });
//
// ZQOLARunnerCore runs one task at a time (start or stop of the server or of
// the client) and turns the two runners' notifications into completions.
//
// States: 0 stopped, 1 running, 2 starting, 3 stopping. Run modes: 0 own
// server, 2 external server. Threads: main thread only.

#include "platform/core/Error.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/notify/NotificationCenter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarnovel {

class ZQOLAClientRunner;
class ZQOLAConfigurator;
class ZQOLALog;
class ZQOLAServerRunner;

using ZQOLACompletion = std::move_only_function<void(bool success, std::optional<platform::Error> error)>;

// What the runner reads of and reports to the controller.
class ZQOLARunnerOwner {
 public:
  virtual ~ZQOLARunnerOwner() = default;
  virtual bool useExternalServer() const = 0;
  virtual std::uint16_t externalServerPort() const = 0;
  // The client or our own server stopped without being asked to.
  virtual void OLAStoppedUnexpectedlyWithError(std::optional<platform::Error> error) = 0;
};

class ZQOLARunner;

class ZQOLARunnerCore {
 public:
  enum Task : std::int64_t {
    none = 0,
    taskStartServer = 1,
    taskStartClient = 2,
    taskStopServer = 3,
    taskStopClient = 4
  };

  ZQOLARunnerCore(std::shared_ptr<ZQOLAServerRunner> serverRunner,
                  std::shared_ptr<ZQOLAClientRunner> clientRunner);

  void startServerWithPort(std::uint16_t port, ZQOLACompletion completion);
  void startClientWithPort(std::uint16_t port, ZQOLACompletion completion);
  void stopServer(ZQOLACompletion completion);
  void stopClient(ZQOLACompletion completion);

  bool isBusy() const { return currentTask_ != none; }
  std::int64_t currentTask() const { return currentTask_; }
  const std::shared_ptr<ZQOLAServerRunner>& serverRunner() const { return serverRunner_; }
  const std::shared_ptr<ZQOLAClientRunner>& clientRunner() const { return clientRunner_; }
  void setOLARunner(ZQOLARunner* runner) { OLARunner_ = runner; }

 private:
  void beginTask(Task task, ZQOLACompletion completion);
  void finishTask(bool success, std::optional<platform::Error> error);
  void serverDidStart();
  void serverDidStop();
  void clientDidStart();
  void clientDidStop();

  ZQOLARunner* OLARunner_ = nullptr;
  std::shared_ptr<ZQOLAServerRunner> serverRunner_;
  std::shared_ptr<ZQOLAClientRunner> clientRunner_;
  std::int64_t currentTask_ = none;
  ZQOLACompletion currentTaskCompletion_;
  std::vector<platform::NotificationObserver> observers_;
};

class ZQOLARunner {
 public:
  ZQOLARunner(platform::Scheduler& scheduler, ZQOLALog& log, std::shared_ptr<ZQOLAServerRunner> serverRunner,
              std::shared_ptr<ZQOLAClientRunner> clientRunner,
              std::shared_ptr<ZQOLAConfigurator> configurator);
  ~ZQOLARunner();

  void setController(std::weak_ptr<ZQOLARunnerOwner> controller) { controller_ = std::move(controller); }

  // Precondition: stopped (a logged assertion otherwise).
  void startOLA(ZQOLACompletion completion);
  // Precondition: running. Stops the client, then the server.
  void stopOLA(ZQOLACompletion completion);
  // Stops stale servers of ours (same program, same configuration folder).
  void terminateInstancesOfSelfDrivenServer();

  void clientStoppedUnexpectedlyWithError(std::optional<platform::Error> error);
  void selfDrivenServerStoppedUnexpectedlyWithError(const std::optional<platform::Error>& error);

  std::int64_t state() const { return state_; }
  std::int64_t runMode() const { return runMode_; }
  const std::shared_ptr<ZQOLAServerRunner>& serverRunner() const { return core_.serverRunner(); }
  const std::shared_ptr<ZQOLAClientRunner>& clientRunner() const { return core_.clientRunner(); }
  const std::shared_ptr<ZQOLAConfigurator>& OLAConfigurator() const { return configurator_; }
  const ZQOLARunnerCore& core() const { return core_; }

  // The ports our own server is tried on, in order.
  std::vector<std::uint16_t> selfDrivenServerPorts{9011, 9012, 9013};
  // Connection attempts while the fresh server comes up, and the pause between them.
  int connectionAttempts = 8;
  double connectionRetrySeconds = 1.0;

 private:
  void startOLAWithSelfDrivenServerUsingPorts(std::shared_ptr<std::vector<std::uint16_t>> ports,
                                              std::size_t next, ZQOLACompletion completion);
  void startClientWithRemainingAttempts(int attempts, std::optional<platform::Error> lastError,
                                        ZQOLACompletion completion);
  // The server ended while its connection was still being made: this launch is over.
  void endLaunchOfEndedServer(ZQOLACompletion completion);

  platform::Scheduler& scheduler_;
  ZQOLALog& log_;
  ZQOLARunnerCore core_;
  std::shared_ptr<ZQOLAConfigurator> configurator_;
  std::weak_ptr<ZQOLARunnerOwner> controller_;
  std::int64_t state_ = 0;
  std::int64_t runMode_ = 0;
  // The error of a server that ended before its launch was complete.
  std::optional<platform::Error> serverErrorDuringLaunch_;
  // Cleared when the runner goes away, so a pending retry finds nothing to do.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnovel
