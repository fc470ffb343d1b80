#include "app/dmx/ZQOLARunner.h"

#include "app/dmx/WKClient.h"
#include "app/dmx/ZQOLAClientRunner.h"
#include "app/dmx/ZQOLAConfigurator.h"
#include "app/dmx/ZQOLALog.h"
#include "app/dmx/ZQOLAServerRunner.h"
#include "platform/dispatch/Queue.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/log/Signpost.h"
#include "platform/process/ChildProcess.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace tarnovel {

namespace {

// olad's own word that its RPC port was taken.
bool isPortTakenError(const std::optional<platform::Error>& error) {
  return error && error->domain == platform::kZQErrorDomain && error->code == 20;
}

}  // namespace

// The core's task machine.

ZQOLARunnerCore::ZQOLARunnerCore(std::shared_ptr<ZQOLAServerRunner> serverRunner,
                                 std::shared_ptr<ZQOLAClientRunner> clientRunner)
    : serverRunner_(std::move(serverRunner)), clientRunner_(std::move(clientRunner)) {
  auto& center = platform::NotificationCenter::defaultCenter();
  observers_.push_back(center.addObserver(kZQOLAServerRunnerDidStartNotification, serverRunner_.get(),
                                          [this](const platform::Notification&) { serverDidStart(); }));
  observers_.push_back(center.addObserver(kZQOLAServerRunnerDidStopNotification, serverRunner_.get(),
                                          [this](const platform::Notification&) { serverDidStop(); }));
  observers_.push_back(center.addObserver(kZQOLAClientRunnerDidStartNotification, clientRunner_.get(),
                                          [this](const platform::Notification&) { clientDidStart(); }));
  observers_.push_back(center.addObserver(kZQOLAClientRunnerDidStopNotification, clientRunner_.get(),
                                          [this](const platform::Notification&) { clientDidStop(); }));
}

void ZQOLARunnerCore::beginTask(Task task, ZQOLACompletion completion) {
  platform::softAssert(currentTask_ == none, "There must be no current task at this point!");
  currentTask_ = task;
  currentTaskCompletion_ = std::move(completion);
}

void ZQOLARunnerCore::finishTask(bool success, std::optional<platform::Error> error) {
  platform::softAssert(currentTask_ != none, "There is no current task!");
  ZQOLACompletion completion = std::move(currentTaskCompletion_);
  currentTaskCompletion_ = nullptr;
  currentTask_ = none;
  // Cleared first, so that the completion may begin the next task.
  if (completion) completion(success, std::move(error));
}

void ZQOLARunnerCore::startServerWithPort(std::uint16_t port, ZQOLACompletion completion) {
  platform::softAssert(currentTask_ == none,
                       "There must be no current task when calling startServerWithPort.");
  platform::softAssert(serverRunner_->state() == 0,
                       "Self-driven server should be stopped when calling startServerWithPort.");
  beginTask(taskStartServer, std::move(completion));
  if (!serverRunner_->runOnPort(port)) finishTask(false, serverRunner_->error());
}

void ZQOLARunnerCore::startClientWithPort(std::uint16_t port, ZQOLACompletion completion) {
  platform::softAssert(currentTask_ == none,
                       "There must be no current task when calling startClientWithPort.");
  platform::softAssert(clientRunner_->state() == 0,
                       "Client should be stopped when calling startClientWithPort.");
  beginTask(taskStartClient, std::move(completion));
  if (!clientRunner_->runOnPort(port)) finishTask(false, std::nullopt);
}

void ZQOLARunnerCore::stopServer(ZQOLACompletion completion) {
  platform::softAssert(currentTask_ == none, "There must be no current task when calling stopServer.");
  beginTask(taskStopServer, std::move(completion));
  if (!serverRunner_->terminate()) finishTask(true, std::nullopt);
}

void ZQOLARunnerCore::stopClient(ZQOLACompletion completion) {
  platform::softAssert(currentTask_ == none, "There must be no current task when calling stopClient.");
  beginTask(taskStopClient, std::move(completion));
  if (!clientRunner_->terminate()) finishTask(true, std::nullopt);
}

void ZQOLARunnerCore::serverDidStart() {
  if (currentTask_ == taskStartServer)
    finishTask(true, std::nullopt);
  else
    platform::softAssert(false, "Unexpected currentTask", currentTask_, "!");
}

void ZQOLARunnerCore::clientDidStart() {
  if (currentTask_ == taskStartClient)
    finishTask(true, std::nullopt);
  else
    platform::softAssert(false, "Unexpected currentTask", currentTask_, "!");
}

void ZQOLARunnerCore::serverDidStop() {
  if (currentTask_ == taskStopServer)
    finishTask(true, std::nullopt);
  else if (currentTask_ == taskStartServer)
    finishTask(false, serverRunner_->error());
  else if (OLARunner_)
    OLARunner_->selfDrivenServerStoppedUnexpectedlyWithError(serverRunner_->error());
}

void ZQOLARunnerCore::clientDidStop() {
  if (currentTask_ == taskStopClient)
    finishTask(true, std::nullopt);
  else if (currentTask_ == taskStartClient)
    finishTask(false, clientRunner_->error());
  else if (OLARunner_)
    OLARunner_->clientStoppedUnexpectedlyWithError(clientRunner_->error());
}

// The runner.

ZQOLARunner::ZQOLARunner(platform::Scheduler& scheduler, ZQOLALog& log,
                         std::shared_ptr<ZQOLAServerRunner> serverRunner,
                         std::shared_ptr<ZQOLAClientRunner> clientRunner,
                         std::shared_ptr<ZQOLAConfigurator> configurator)
    : scheduler_(scheduler),
      log_(log),
      core_(std::move(serverRunner), std::move(clientRunner)),
      configurator_(std::move(configurator)) {
  core_.setOLARunner(this);
}

ZQOLARunner::~ZQOLARunner() {
  *alive_ = false;
  // OLA ends with its runner. The client thread writes to the log and holds
  // requests whose answers reach back into the controller, so it has ended
  // before we go; our olad is interrupted when the server runner goes.
  const auto& client = core_.clientRunner();
  client->terminate();
  if (!client->waitUntilStopped(std::chrono::seconds(5)))
    platform::Logger::main().error("OLA client thread did not end with its runner.");
}

void ZQOLARunner::startOLA(ZQOLACompletion completion) {
  platform::softAssert(state_ == 0, "startOLA must only be called when OLA is stopped.");
  log_.appendLiteral(" ");
  auto controller = controller_.lock();
  const bool external = controller && controller->useExternalServer();
  state_ = 2;
  if (external) {
    core_.startClientWithPort(
        controller->externalServerPort(), [this, completion = std::move(completion)](
                                              bool success, std::optional<platform::Error> error) mutable {
          platform::softAssert(!core_.isBusy(),
                               "There should be no current task when a completion block is invoked!");
          state_ = success ? 1 : 0;
          runMode_ = 2;
          log_.appendLiteral(success ? "OLA running with external server." : "OLA not running.");
          if (completion) completion(success, std::move(error));
        });
    return;
  }
  terminateInstancesOfSelfDrivenServer();
  if (configurator_) configurator_->writeConfFiles();
  startOLAWithSelfDrivenServerUsingPorts(std::make_shared<std::vector<std::uint16_t>>(selfDrivenServerPorts),
                                         0, std::move(completion));
}

void ZQOLARunner::startOLAWithSelfDrivenServerUsingPorts(std::shared_ptr<std::vector<std::uint16_t>> ports,
                                                         std::size_t next, ZQOLACompletion completion) {
  if (next >= ports->size()) {
    state_ = 0;
    log_.appendLiteral("OLA not running.");
    if (completion) completion(false, platform::Error(platform::kZQErrorDomain, 20));
    return;
  }
  auto interval = platform::Signposter::general().beginInterval("start_ola_server");
  serverErrorDuringLaunch_.reset();
  core_.startServerWithPort((*ports)[next], [this, ports, next, interval, completion = std::move(completion)](
                                                bool success, std::optional<platform::Error> error) mutable {
    platform::Signposter::general().endInterval(interval);
    platform::softAssert(!core_.isBusy(),
                         "There should be no current task when a completion block is invoked!");
    if (success) {
      // olad is only taken to be up; when it finds its port taken after all,
      // the connection loop ends with its error and the next port is tried.
      startClientWithRemainingAttempts(connectionAttempts, std::nullopt,
                                       [this, ports, next, completion = std::move(completion)](
                                           bool started, std::optional<platform::Error> startError) mutable {
                                         if (!started && isPortTakenError(startError))
                                           startOLAWithSelfDrivenServerUsingPorts(ports, next + 1,
                                                                                  std::move(completion));
                                         else if (completion)
                                           completion(started, std::move(startError));
                                       });
    } else if (isPortTakenError(error)) {
      startOLAWithSelfDrivenServerUsingPorts(ports, next + 1, std::move(completion));
    } else {
      state_ = 0;
      log_.appendLiteral("OLA not running.");
      if (completion) completion(false, std::move(error));
    }
  });
}

void ZQOLARunner::startClientWithRemainingAttempts(int attempts, std::optional<platform::Error> lastError,
                                                   ZQOLACompletion completion) {
  if (serverErrorDuringLaunch_) return endLaunchOfEndedServer(std::move(completion));
  if (attempts <= 0) {
    state_ = 3;
    core_.stopServer([this, lastError = std::move(lastError), completion = std::move(completion)](
                         bool, std::optional<platform::Error>) mutable {
      state_ = 0;
      log_.appendLiteral("OLA not running.");
      if (completion) completion(false, std::move(lastError));
    });
    return;
  }
  auto interval = platform::Signposter::general().beginInterval("start_ola_client");
  core_.startClientWithPort(
      core_.serverRunner()->port(), [this, attempts, interval, completion = std::move(completion)](
                                        bool success, std::optional<platform::Error> error) mutable {
        platform::Signposter::general().endInterval(interval);
        platform::softAssert(!core_.isBusy(),
                             "There should be no current task when a completion block is invoked!");
        if (serverErrorDuringLaunch_) {
          // Whatever answered on the port, it was not our server.
          if (!success) return endLaunchOfEndedServer(std::move(completion));
          core_.stopClient(
              [this, completion = std::move(completion)](bool, std::optional<platform::Error>) mutable {
                endLaunchOfEndedServer(std::move(completion));
              });
          return;
        }
        if (success) {
          state_ = 1;
          runMode_ = 0;
          log_.appendLiteral("OLA running with self-started server.");
          if (completion) completion(true, std::nullopt);
        } else if (error && error->domain == kWKClientErrorDomain && error->code == 1) {
          const platform::HostTime retryAt =
              scheduler_.now() + platform::nanosFromSeconds(connectionRetrySeconds);
          scheduler_.mainQueue()->asyncAfter(
              retryAt, [this, alive = alive_, attempts, error = std::move(error),
                        completion = std::move(completion)]() mutable {
                if (*alive)
                  startClientWithRemainingAttempts(attempts - 1, std::move(error), std::move(completion));
              });
        } else {
          startClientWithRemainingAttempts(0, std::move(error), std::move(completion));
        }
      });
}

void ZQOLARunner::endLaunchOfEndedServer(ZQOLACompletion completion) {
  std::optional<platform::Error> error = std::exchange(serverErrorDuringLaunch_, std::nullopt);
  log_.append("OLA server ended before the client could connect ({}).",
              error ? error->localizedDescription : std::string("no error"));
  // A taken port moves on to the next port (the port loop decides); any
  // other failure ends the start.
  if (!isPortTakenError(error)) {
    state_ = 0;
    log_.appendLiteral("OLA not running.");
  }
  if (completion) completion(false, std::move(error));
}

void ZQOLARunner::stopOLA(ZQOLACompletion completion) {
  platform::softAssert(state_ == 1, "stopOLA must only be called when OLA is running.");
  log_.appendLiteral(" ");
  state_ = 3;
  core_.stopClient([this, completion = std::move(completion)](bool, std::optional<platform::Error>) mutable {
    core_.stopServer(
        [this, completion = std::move(completion)](bool, std::optional<platform::Error>) mutable {
          state_ = 0;
          log_.appendLiteral("OLA shut down.");
          if (completion) completion(true, std::nullopt);
        });
  });
}

namespace {

bool processExists(pid_t pid) {
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Waits up to the time for the process to go; it is not our child, so there
// is nothing to wait on but its entry in the process table.
bool waitForProcessToEnd(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (processExists(pid)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool runsOnConfigDirectory(const platform::ProcessInfo& process, const std::filesystem::path& directory) {
  const std::string wanted = directory.string();
  const auto& args = process.commandLine;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--config-dir" || args[i] == "-c") && i + 1 < args.size() && args[i + 1] == wanted)
      return true;
    if (args[i] == "--config-dir=" + wanted) return true;
  }
  return false;
}

}  // namespace

void ZQOLARunner::terminateInstancesOfSelfDrivenServer() {
  // Only an olad of ours: the same program on our own configuration folder.
  // Another user's or another program's olad on this machine is not ours to stop.
  std::error_code error;
  const std::filesystem::path launchPath =
      std::filesystem::weakly_canonical(serverRunner()->serverLaunchPath(), error);
  const std::filesystem::path configDirectory = serverRunner()->environment().configDirectory;
  for (const platform::ProcessInfo& process : platform::listProcesses()) {
    if (process.pid == 0 || process.pid == ::getpid() || process.executable != launchPath) continue;
    if (!runsOnConfigDirectory(process, configDirectory)) continue;
    log_.append("Terminating existing instance of self-driven OLA server (PID={}).", process.pid);
    platform::SignpostScope interval(platform::Signposter::general(), "kill_existing_olad");
    platform::sendSignalToProcess(process.pid, SIGINT);
    if (waitForProcessToEnd(process.pid, std::chrono::milliseconds(500))) continue;
    platform::sendSignalToProcess(process.pid, SIGTERM);
    if (waitForProcessToEnd(process.pid, std::chrono::milliseconds(500))) continue;
    platform::sendSignalToProcess(process.pid, SIGKILL);
    waitForProcessToEnd(process.pid, std::chrono::milliseconds(500));
  }
}

void ZQOLARunner::clientStoppedUnexpectedlyWithError(std::optional<platform::Error> error) {
  const std::string text = error ? error->debugDescription() : "(null)";
  platform::Logger::main().error("OLA client stopped unexpectedly. Error: {}", text);
  log_.append("OLA client stopped unexpectedly. Error: {}", text);
  state_ = 3;
  core_.stopServer([this, error = std::move(error)](bool, std::optional<platform::Error>) mutable {
    state_ = 0;
    // The server's exit status says more than the closed socket when the
    // server is what ended.
    std::optional<platform::Error> reported =
        core_.serverRunner()->error() ? core_.serverRunner()->error() : error;
    if (auto controller = controller_.lock())
      controller->OLAStoppedUnexpectedlyWithError(std::move(reported));
  });
}

void ZQOLARunner::selfDrivenServerStoppedUnexpectedlyWithError(const std::optional<platform::Error>& error) {
  std::string status = "0";
  if (error)
    if (auto found = error->userInfo.find(kTerminationStatusKey); found != error->userInfo.end())
      status = found->second;
  platform::Logger::main().error("OLA self-driven server stopped unexpectedly with status {}", status);
  log_.append("OLA self-driven server stopped unexpectedly with status {}", status);
  // During a start the connection loop ends the launch at its next step.
  if (state_ == 2 && error) serverErrorDuringLaunch_ = error;
}

}  // namespace tarnovel
