#include "platform/process/ChildProcess.h"

#include "platform/log/Log.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace tarnovel::platform {

struct ChildProcess::State {
  pid_t pid = 0;
  mutable std::mutex mutex;
  std::condition_variable ended;
  // Set once the child has exited but before it is reaped: while false, the
  // process ID still belongs to our child (a zombie keeps it).
  bool exited = false;
  bool handlerDone = false;
  std::optional<ChildProcessStatus> status;
};

namespace {

Error spawnError(int code, std::string_view what) {
  return Error(kChildProcessErrorDomain, code, fmt::format("{}: {}", what, std::strerror(code)));
}

ChildProcessStatus statusFromWait(int raw) {
  if (WIFSIGNALED(raw)) return {ChildProcessStatus::Reason::uncaughtSignal, WTERMSIG(raw)};
  return {ChildProcessStatus::Reason::exit, WEXITSTATUS(raw)};
}

// Closes the descriptors it holds when it goes out of scope.
struct Descriptors {
  int fds[2] = {-1, -1};
  ~Descriptors() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::expected<std::shared_ptr<ChildProcess>, Error> ChildProcess::launch(ChildProcessOptions options) {
  std::vector<std::string> argv;
  std::string path;
  if (options.runAs) {
    const RunAsUser& user = *options.runAs;
    path = user.setprivPath.string();
    argv = {path, fmt::format("--reuid={}", user.uid), fmt::format("--regid={}", user.gid), "--clear-groups",
            "--", options.executable.string()};
  } else {
    path = options.executable.string();
    argv = {path};
  }
  argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argvPointers;
  for (std::string& argument : argv) argvPointers.push_back(argument.data());
  argvPointers.push_back(nullptr);

  Descriptors pipe;
  if (options.onStandardError && ::pipe2(pipe.fds, O_CLOEXEC) != 0)
    return std::unexpected(spawnError(errno, "Cannot make the standard-error pipe"));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.onStandardError) posix_spawn_file_actions_adddup2(&actions, pipe.fds[1], STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argvPointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return std::unexpected(spawnError(spawned, fmt::format("Cannot launch {}", path)));

  auto state = std::make_shared<State>();
  state->pid = pid;

  if (options.onStandardError) {
    ::close(pipe.fds[1]);
    pipe.fds[1] = -1;
    const int readEnd = pipe.fds[0];
    pipe.fds[0] = -1;
    std::thread([readEnd, handler = std::move(options.onStandardError)] {
      char buffer[4096];
      for (;;) {
        const ssize_t count = ::read(readEnd, buffer, sizeof buffer);
        if (count > 0) {
          handler(std::string_view(buffer, static_cast<std::size_t>(count)));
        } else if (count < 0 && errno == EINTR) {
          continue;
        } else {
          break;
        }
      }
      ::close(readEnd);
    }).detach();
  }

  std::thread([state, handler = std::move(options.onTermination)] {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(state->pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    {
      std::lock_guard lock(state->mutex);
      state->exited = true;
    }
    int raw = 0;
    while (::waitpid(state->pid, &raw, 0) < 0 && errno == EINTR) {
    }
    const ChildProcessStatus status = statusFromWait(raw);
    {
      std::lock_guard lock(state->mutex);
      state->status = status;
    }
    if (handler) handler(status);
    {
      std::lock_guard lock(state->mutex);
      state->handlerDone = true;
    }
    state->ended.notify_all();
  }).detach();

  return std::shared_ptr<ChildProcess>(new ChildProcess(std::move(state)));
}

ChildProcess::ChildProcess(std::shared_ptr<State> state) : state_(std::move(state)) {}
ChildProcess::~ChildProcess() = default;

pid_t ChildProcess::processIdentifier() const {
  return state_->pid;
}

bool ChildProcess::isRunning() const {
  std::lock_guard lock(state_->mutex);
  return !state_->exited;
}

std::optional<ChildProcessStatus> ChildProcess::terminationStatus() const {
  std::lock_guard lock(state_->mutex);
  return state_->status;
}

bool ChildProcess::sendSignal(int signal) {
  std::lock_guard lock(state_->mutex);
  if (state_->exited) return false;
  return ::kill(state_->pid, signal) == 0;
}

bool ChildProcess::waitUntilExit(double timeoutSeconds) {
  std::unique_lock lock(state_->mutex);
  return state_->ended.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                [&] { return state_->handlerDone; });
}

std::vector<ProcessInfo> listProcesses() {
  std::vector<ProcessInfo> processes;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end;
       it.increment(error)) {
    const std::filesystem::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    ProcessInfo info;
    info.pid = static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10));
    std::error_code linkError;
    info.executable = std::filesystem::read_symlink(entry.path() / "exe", linkError);
    if (linkError) continue;
    // A process may end while it is read; /proc then answers with an error,
    // which must not end the listing (a stream would throw here).
    std::string raw;
    if (const int fd = ::open((entry.path() / "cmdline").c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
      char buffer[4096];
      for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
          raw.append(buffer, static_cast<std::size_t>(count));
        } else if (count < 0 && errno == EINTR) {
          continue;
        } else {
          break;
        }
      }
      ::close(fd);
    }
    std::size_t start = 0;
    while (start < raw.size()) {
      const std::size_t end = raw.find('\0', start);
      const std::size_t stop = end == std::string::npos ? raw.size() : end;
      info.commandLine.emplace_back(raw.substr(start, stop - start));
      start = stop + 1;
    }
    processes.push_back(std::move(info));
  }
  return processes;
}

bool sendSignalToProcess(pid_t pid, int signal) {
  return pid > 0 && ::kill(pid, signal) == 0;
}

}  // namespace tarnovel::platform
