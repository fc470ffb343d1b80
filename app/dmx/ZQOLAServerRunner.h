#pragma once

// Runs the OLA server program, olad, as a child process on a given RPC port:
// builds its command line (the one place it is defined), passes the lines
// olad writes to its standard error into the OLA log, takes the server to be
// running one second after the launch (olad offers no handshake), stops it,
// and turns its exit status into an error of "ZQErrorDomain".
//
//   runner->runOnPort(9011);  // "ZQOLAServerRunnerDidStartNotification" a second later,
//                             // or "ZQOLAServerRunnerDidStopNotification" when olad ends
//
// olad refuses to run as root; when we are root it runs as the unprivileged
// user of ZQOLAServerEnvironment::runAs, with a configuration folder it owns.
// Only the olad this runner launched is ever signalled: SIGINT, then SIGTERM
// and SIGKILL when it does not end in time.
//
// States: 0 stopped, 1 running, 2 starting, 3 stopping. Errors (user info
// "TerminationStatus" holds the exit status, except for code 10):
//   10 no olad at the launch path, 20 RPC port in use (EX_UNAVAILABLE),
//   21 crashed (EX_SOFTWARE), 22 internal error (EX_OSERR), 23 launch I/O
//   error (5), 24 olad refused to run as root (EX_UNAVAILABLE after a launch
//   as root), 29 any other non-zero status.
//
// Threads: main thread (the scheduler's main queue) for everything; the
// standard-error reader and the child's waiter only hand over to it.

#include "platform/core/Error.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/process/ChildProcess.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

namespace platform {
class Defaults;
}
class ZQOLALog;

inline constexpr const char* kZQOLAServerRunnerDidStartNotification = "ZQOLAServerRunnerDidStartNotification";
inline constexpr const char* kZQOLAServerRunnerDidStopNotification = "ZQOLAServerRunnerDidStopNotification";
inline constexpr const char* kTerminationStatusKey = "TerminationStatus";

// Where olad lives and what it is given; tests inject their own folders.
struct ZQOLAServerEnvironment {
  // The OLA installation (olad is <prefix>/bin/olad): the setting "ZQOLAPath",
  // by default the Debian package's "/usr".
  std::filesystem::path installationPrefix;
  // olad's --config-dir: "OLA Configuration" in the application support folder.
  std::filesystem::path configDirectory;
  // The user olad runs as; set by default when we are root.
  std::optional<platform::RunAsUser> runAs;
  // How long olad has after SIGINT before SIGTERM, and after that before SIGKILL.
  double interruptGraceSeconds = 5.0;

  // The application's environment, from the settings.
  static ZQOLAServerEnvironment standard(platform::Defaults& defaults);
  // The default configuration folder.
  static std::filesystem::path defaultConfigDirectory();
};

class ZQOLAServerRunner : public std::enable_shared_from_this<ZQOLAServerRunner> {
 public:
  static std::shared_ptr<ZQOLAServerRunner> make(platform::Scheduler& scheduler, ZQOLALog& log,
                                                 platform::Defaults& defaults,
                                                 ZQOLAServerEnvironment environment);
  ~ZQOLAServerRunner();

  std::filesystem::path serverLaunchPath() const;
  // The arguments without the port.
  std::vector<std::string> serverLaunchArguments() const;

  // True when olad was launched (the outcome arrives as a notification);
  // false when not stopped (nothing changes) or olad is missing (error 10).
  bool runOnPort(std::uint16_t port);
  // True when a stop is under way; false when no olad runs.
  bool terminate();

  std::int32_t state() const { return state_; }
  std::uint16_t port() const { return port_; }
  const std::optional<platform::Error>& error() const { return error_; }
  // The running olad's process ID, 0 when none.
  pid_t processIdentifier() const;
  const ZQOLAServerEnvironment& environment() const { return environment_; }

  struct StandardErrorSink;

  // The error for an exit status (none for 0); asRoot: olad was launched as root.
  static std::optional<platform::Error> errorForExitStatus(int status, bool asRoot);

 private:
  ZQOLAServerRunner(platform::Scheduler& scheduler, ZQOLALog& log, platform::Defaults& defaults,
                    ZQOLAServerEnvironment environment);
  void taskDidTerminate(const std::shared_ptr<platform::ChildProcess>& task,
                        platform::ChildProcessStatus status);
  void escalate(const std::shared_ptr<platform::ChildProcess>& task, int signal);
  void postNotification(const char* name);

  platform::Scheduler& scheduler_;
  ZQOLALog& log_;
  platform::Defaults& defaults_;
  ZQOLAServerEnvironment environment_;
  std::shared_ptr<platform::ChildProcess> task_;
  bool taskRunsAsRoot_ = false;
  std::uint16_t port_ = 0;
  std::int32_t state_ = 0;
  std::optional<platform::Error> error_;
  std::shared_ptr<StandardErrorSink> standardErrorSink_;
};

}  // namespace tarnovel
