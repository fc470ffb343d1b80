#include "app/dmx/ZQOLAServerRunner.h"

#include "app/dmx/ZQOLALog.h"
#include "platform/defaults/Defaults.h"
#include "platform/dispatch/Queue.h"
#include "platform/files/Files.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"

#include <ola/base/SysExits.h>

#include <signal.h>
#include <unistd.h>

#include <mutex>

namespace tarnovel {

namespace {

// What olad wrote to its standard error but not yet to the log: a line may
// arrive in pieces, and its end may even come from a later launch.
struct StandardErrorBuffer {
  std::mutex lock;
  std::string text;
};

StandardErrorBuffer& standardErrorBuffer() {
  static StandardErrorBuffer* buffer = new StandardErrorBuffer;
  return *buffer;
}

}  // namespace

// Where olad's standard error goes. The reader thread may still be reading
// when the runner (and with it perhaps the log) goes away; the runner
// disconnects the sink first, so a late line is dropped, not written into a
// log that no longer exists.
struct ZQOLAServerRunner::StandardErrorSink {
  std::mutex lock;
  ZQOLALog* log = nullptr;
};

namespace {

void takeStandardError(ZQOLAServerRunner::StandardErrorSink& sink, std::string_view bytes) {
  std::lock_guard sinkGuard(sink.lock);
  if (sink.log == nullptr) return;
  ZQOLALog& log = *sink.log;
  StandardErrorBuffer& buffer = standardErrorBuffer();
  std::lock_guard guard(buffer.lock);
  buffer.text.append(bytes);
  for (std::size_t end = buffer.text.find('\n'); end != std::string::npos; end = buffer.text.find('\n')) {
    log.appendLiteral(std::string_view(buffer.text).substr(0, end + 1));
    buffer.text.erase(0, end + 1);
  }
}

}  // namespace

ZQOLAServerEnvironment ZQOLAServerEnvironment::standard(platform::Defaults& defaults) {
  ZQOLAServerEnvironment environment;
  environment.installationPrefix = defaults.stringForKey("ZQOLAPath").value_or("/usr");
  environment.configDirectory = defaultConfigDirectory();
  if (::geteuid() == 0) environment.runAs = platform::RunAsUser{};
  return environment;
}

std::filesystem::path ZQOLAServerEnvironment::defaultConfigDirectory() {
  return platform::applicationSupportDirectory() / "OLA Configuration";
}

std::shared_ptr<ZQOLAServerRunner> ZQOLAServerRunner::make(platform::Scheduler& scheduler, ZQOLALog& log,
                                                           platform::Defaults& defaults,
                                                           ZQOLAServerEnvironment environment) {
  return std::shared_ptr<ZQOLAServerRunner>(
      new ZQOLAServerRunner(scheduler, log, defaults, std::move(environment)));
}

ZQOLAServerRunner::ZQOLAServerRunner(platform::Scheduler& scheduler, ZQOLALog& log,
                                     platform::Defaults& defaults, ZQOLAServerEnvironment environment)
    : scheduler_(scheduler),
      log_(log),
      defaults_(defaults),
      environment_(std::move(environment)),
      standardErrorSink_(std::make_shared<StandardErrorSink>()) {
  standardErrorSink_->log = &log_;
  // olad's own record of patched ports would patch behind our back; we patch
  // after every start ourselves.
  std::error_code ignored;
  std::filesystem::remove(environment_.configDirectory / "ola-port.conf", ignored);
}

ZQOLAServerRunner::~ZQOLAServerRunner() {
  {
    std::lock_guard guard(standardErrorSink_->lock);
    standardErrorSink_->log = nullptr;
  }
  // An olad nobody will stop any more would hold its port into the next run.
  if (task_) task_->sendSignal(SIGINT);
}

std::filesystem::path ZQOLAServerRunner::serverLaunchPath() const {
  if (environment_.installationPrefix.empty()) return {};
  return environment_.installationPrefix / "bin" / "olad";
}

std::vector<std::string> ZQOLAServerRunner::serverLaunchArguments() const {
  std::vector<std::string> arguments{"--config-dir", environment_.configDirectory.string(), "--log-level"};
  const bool hasLogLevel = defaults_.objectForKey("ZQOladLogLevel").has_value();
  arguments.push_back(std::to_string(hasLogLevel ? defaults_.integerForKey("ZQOladLogLevel") : 3));
  if (defaults_.objectForKey("ZQEnableHTTPServer").has_value() &&
      defaults_.boolForKey("ZQEnableHTTPServer")) {
    // The web server can reconfigure olad; it is for this machine only.
    arguments.insert(arguments.end(), {"--interface", "127.0.0.1"});
  } else {
    arguments.emplace_back("--no-http");
  }
  arguments.emplace_back("--no-http-quit");
  return arguments;
}

pid_t ZQOLAServerRunner::processIdentifier() const {
  return task_ ? task_->processIdentifier() : 0;
}

std::optional<platform::Error> ZQOLAServerRunner::errorForExitStatus(int status, bool asRoot) {
  if (status == 0) return std::nullopt;
  platform::Error error;
  if (status == ola::EXIT_UNAVAILABLE && asRoot)
    error = platform::Error(platform::kZQErrorDomain, 24, "olad refuses to run as root.");
  else if (status == ola::EXIT_UNAVAILABLE)
    error = platform::Error(platform::kZQErrorDomain, 20, "Most likely the RPC port is already in use.");
  else if (status == ola::EXIT_SOFTWARE)
    error = platform::Error(platform::kZQErrorDomain, 21, "olad crashed.");
  else if (status == ola::EXIT_OSERR)
    error = platform::Error(platform::kZQErrorDomain, 22, "Internal olad error.");
  else if (status == 5)
    error = platform::Error(platform::kZQErrorDomain, 23, "olad launch error (EIO).");
  else
    error = platform::Error(platform::kZQErrorDomain, 29, "Unknown olad error.");
  error.userInfo[kTerminationStatusKey] = std::to_string(status);
  return error;
}

bool ZQOLAServerRunner::runOnPort(std::uint16_t port) {
  if (state_ != 0) return false;
  platform::softAssert(task_ == nullptr, "Server state is Stopped but we still have a task!");
  state_ = 2;
  error_.reset();
  const std::filesystem::path launchPath = serverLaunchPath();
  log_.append("Launching OLA server at {} on port {}...", launchPath.string(), port);
  port_ = port;
  std::error_code statusError;
  if (!std::filesystem::is_regular_file(launchPath, statusError)) {
    error_ = platform::Error(platform::kZQErrorDomain, 10,
                             fmt::format("Cannot find OLA server at {}", launchPath.string()));
    state_ = 0;
    return false;
  }

  platform::ChildProcessOptions options;
  options.executable = launchPath;
  options.arguments = serverLaunchArguments();
  options.arguments.insert(options.arguments.end(), {"--rpc-port", std::to_string(port)});
  options.runAs = environment_.runAs;
  options.onStandardError = [sink = standardErrorSink_](std::string_view bytes) {
    takeStandardError(*sink, bytes);
  };
  auto taskSlot = std::make_shared<std::weak_ptr<platform::ChildProcess>>();
  std::weak_ptr<ZQOLAServerRunner> weakSelf = weak_from_this();
  auto mainQueue = scheduler_.mainQueue();
  options.onTermination = [weakSelf, taskSlot, mainQueue](platform::ChildProcessStatus status) {
    mainQueue->async([weakSelf, taskSlot, status] {
      if (auto self = weakSelf.lock()) self->taskDidTerminate(taskSlot->lock(), status);
    });
  };
  auto launched = platform::ChildProcess::launch(std::move(options));
  if (!launched) {
    // posix_spawn found the file but could not run it: an I/O error at launch.
    error_ = platform::Error(platform::kZQErrorDomain, 23, "olad launch error (EIO).");
    error_->withUnderlying(launched.error());
    state_ = 0;
    return false;
  }
  task_ = *launched;
  *taskSlot = task_;
  taskRunsAsRoot_ = !environment_.runAs && ::geteuid() == 0;

  mainQueue->asyncAfter(scheduler_.now() + platform::kNanosPerSecond, [weakSelf,
                                                                       task = std::weak_ptr(task_)] {
    auto self = weakSelf.lock();
    if (!self || !self->task_ || self->task_ != task.lock()) return;
    self->state_ = 1;
    self->log_.appendLiteral("Self-driven OLA server up and running.");
    // After the current pass, as the did-start of a delayed perform.
    self->scheduler_.mainQueue()->async([self] {
      platform::NotificationCenter::defaultCenter().post(kZQOLAServerRunnerDidStartNotification, self.get());
    });
  });
  return true;
}

bool ZQOLAServerRunner::terminate() {
  if (!task_) return false;
  log_.appendLiteral("Terminating OLA server...");
  state_ = 3;
  task_->sendSignal(SIGINT);
  escalate(task_, SIGTERM);
  return true;
}

void ZQOLAServerRunner::escalate(const std::shared_ptr<platform::ChildProcess>& task, int signal) {
  const platform::HostTime deadline =
      scheduler_.now() + platform::nanosFromSeconds(environment_.interruptGraceSeconds);
  scheduler_.mainQueue()->asyncAfter(
      deadline, [weakSelf = weak_from_this(), weakTask = std::weak_ptr(task), signal] {
        auto self = weakSelf.lock();
        auto task = weakTask.lock();
        if (!self || !task || self->task_ != task || !task->isRunning()) return;
        self->log_.append("OLA server did not stop; sending signal {}.", signal);
        task->sendSignal(signal);
        if (signal == SIGTERM) self->escalate(task, SIGKILL);
      });
}

void ZQOLAServerRunner::taskDidTerminate(const std::shared_ptr<platform::ChildProcess>& task,
                                         platform::ChildProcessStatus status) {
  if (!platform::softAssert(scheduler_.isMainThread(), "taskDidTerminate was called on a secondary thread!"))
    return;
  // An olad of an earlier launch that ended late says nothing about this one.
  if (!task || task != task_) return;
  log_.append("OLA server terminated with status {}.", status.status);
  if (status.status != 0)
    platform::Logger::main().error("OLA server terminated with status {}.", status.status);
  task_.reset();
  state_ = 0;
  if (auto error = errorForExitStatus(status.status, taskRunsAsRoot_)) error_ = std::move(error);
  platform::NotificationCenter::defaultCenter().post(kZQOLAServerRunnerDidStopNotification, this);
}

}  // namespace tarnovel
