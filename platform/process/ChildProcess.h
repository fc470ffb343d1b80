#pragma once

// A program run as a child of this process.
//
//   ChildProcessOptions options;
//   options.executable = "/usr/bin/olad";
//   options.arguments = {"--rpc-port", "9011"};
//   options.onStandardError = [](std::string_view bytes) { log.append(bytes); };
//   options.onTermination = [](ChildProcessStatus status) { mainQueue->async(...); };
//   auto child = ChildProcess::launch(std::move(options));
//   if (child) (*child)->sendSignal(SIGINT);
//
// The child starts with every signal at its default disposition and an empty
// signal mask, whatever this process ignores or blocks (a program that
// ignores SIGINT because we do would never stop on our interrupt). Its
// standard input and output, environment and working folder are ours; no
// other descriptor of ours leaks into it except those opened without
// close-on-exec.
//
// Threads: the standard-error handler runs on a reader thread of the child,
// once per chunk read, until the pipe closes; the termination handler runs
// once, on a waiter thread. The two are independent: the last chunks may
// arrive after the termination handler. Both threads hold what they need, so
// the ChildProcess object may go away while the child runs.

#include "platform/core/Error.h"

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel::platform {

// How a child ended: its exit code, or the signal that killed it.
struct ChildProcessStatus {
  enum class Reason { exit, uncaughtSignal };
  Reason reason = Reason::exit;
  // The exit code, or the signal number for a signal.
  int status = 0;
  friend bool operator==(const ChildProcessStatus&, const ChildProcessStatus&) = default;
};

// Another user to run the child as; the change is made by setpriv(1), which
// then becomes the program (same process ID).
struct RunAsUser {
  uid_t uid = 65534;
  gid_t gid = 65534;
  std::filesystem::path setprivPath = "/usr/bin/setpriv";
};

struct ChildProcessOptions {
  std::filesystem::path executable;
  std::vector<std::string> arguments;  // without the program's own name
  std::optional<RunAsUser> runAs;
  // With a handler the child's standard error goes into a pipe read here;
  // without, it is ours.
  std::function<void(std::string_view bytes)> onStandardError;
  std::function<void(ChildProcessStatus)> onTermination;
};

class ChildProcess {
 public:
  // Launches the child. Fails (domain kChildProcessErrorDomain, code errno)
  // when the program cannot be started at all; a program that starts and
  // ends at once reports through onTermination.
  static std::expected<std::shared_ptr<ChildProcess>, Error> launch(ChildProcessOptions options);

  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t processIdentifier() const;
  bool isRunning() const;
  // None while it runs.
  std::optional<ChildProcessStatus> terminationStatus() const;
  // Sends the signal unless the child has already been reaped (so a signal
  // never reaches a process that took over the ID). False when not sent.
  bool sendSignal(int signal);
  // Waits until the child has ended and its termination handler has run, or
  // the timeout (seconds) passes. True when it has ended.
  bool waitUntilExit(double timeoutSeconds);

  struct State;

 private:
  explicit ChildProcess(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

// One process of the system as /proc shows it.
struct ProcessInfo {
  pid_t pid = 0;
  std::filesystem::path executable;      // empty when it cannot be read
  std::vector<std::string> commandLine;  // empty when it cannot be read
};

// Every process whose executable path can be read.
std::vector<ProcessInfo> listProcesses();

// Sends a signal; false when the process does not exist or may not be signalled.
bool sendSignalToProcess(pid_t pid, int signal);

inline constexpr const char* kChildProcessErrorDomain = "ChildProcessErrorDomain";

}  // namespace tarnovel::platform
