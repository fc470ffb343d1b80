#include "platform/process/ChildProcess.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

using namespace tarnovel::platform;

namespace {

// Collects a child's standard error from its reader thread.
struct Collected {
  std::mutex mutex;
  std::condition_variable changed;
  std::string text;
  void append(std::string_view bytes) {
    {
      std::lock_guard lock(mutex);
      text.append(bytes);
    }
    changed.notify_all();
  }
  // The text once it holds `count` line feeds, or what came within ten seconds.
  std::string waitForLines(std::size_t count) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(10),
                     [&] { return static_cast<std::size_t>(std::ranges::count(text, '\n')) >= count; });
    return text;
  }
};

std::shared_ptr<ChildProcess> launchShell(const std::string& script, Collected* stderrText = nullptr,
                                          std::optional<RunAsUser> runAs = std::nullopt) {
  ChildProcessOptions options;
  options.executable = "/bin/sh";
  options.arguments = {"-c", script};
  options.runAs = runAs;
  if (stderrText)
    options.onStandardError = [stderrText](std::string_view bytes) { stderrText->append(bytes); };
  auto child = ChildProcess::launch(std::move(options));
  EXPECT_TRUE(child.has_value()) << (child ? "" : child.error().debugDescription());
  return child ? *child : nullptr;
}

}  // namespace

TEST(ChildProcess, ReportsTheExitCodeOrTheKillingSignal) {
  struct Case {
    const char* script;
    ChildProcessStatus expected;
  };
  const Case cases[] = {
      {"exit 0", {ChildProcessStatus::Reason::exit, 0}},
      {"exit 69", {ChildProcessStatus::Reason::exit, 69}},
      {"kill -KILL $$", {ChildProcessStatus::Reason::uncaughtSignal, SIGKILL}},
  };
  for (const Case& c : cases) {
    std::optional<ChildProcessStatus> heard;
    ChildProcessOptions options;
    options.executable = "/bin/sh";
    options.arguments = {"-c", c.script};
    options.onTermination = [&](ChildProcessStatus status) { heard = status; };
    auto child = ChildProcess::launch(std::move(options));
    ASSERT_TRUE(child.has_value());
    ASSERT_TRUE((*child)->waitUntilExit(10)) << c.script;
    EXPECT_EQ(heard, c.expected) << c.script;
    EXPECT_EQ((*child)->terminationStatus(), c.expected) << c.script;
    EXPECT_FALSE((*child)->isRunning());
    EXPECT_FALSE((*child)->sendSignal(SIGINT)) << "a reaped child's ID may belong to another process";
  }
}

// We ignore SIGINT here (as a shell's background job does); the child must
// still stop on it, or an interrupt could never end a server we started.
TEST(ChildProcess, TheChildStartsWithDefaultSignalDispositions) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  ::sigaction(SIGINT, &ignore, &previous);
  sigset_t blockInt;
  sigemptyset(&blockInt);
  sigaddset(&blockInt, SIGINT);
  sigset_t previousMask;
  ::pthread_sigmask(SIG_BLOCK, &blockInt, &previousMask);

  Collected out;
  auto child = launchShell("echo ready >&2; exec sleep 30", &out);
  ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
  ::sigaction(SIGINT, &previous, nullptr);
  ASSERT_TRUE(child);
  ASSERT_TRUE(child->sendSignal(SIGINT));
  ASSERT_TRUE(child->waitUntilExit(10)) << "the child ignored SIGINT";
  EXPECT_EQ(child->terminationStatus(),
            (ChildProcessStatus{ChildProcessStatus::Reason::uncaughtSignal, SIGINT}));
}

TEST(ChildProcess, StandardErrorReachesTheHandlerAndStandardOutputDoesNot) {
  Collected err;
  auto child = launchShell("printf 'first ' >&2; echo out; printf 'second\\n' >&2", &err);
  ASSERT_TRUE(child);
  ASSERT_TRUE(child->waitUntilExit(10));
  // The reader may still be draining the pipe after the end is reported.
  EXPECT_EQ(err.waitForLines(1), "first second\n");
}

TEST(ChildProcess, AMissingProgramFailsToLaunch) {
  ChildProcessOptions options;
  options.executable = "/nonexistent/program";
  auto child = ChildProcess::launch(std::move(options));
  ASSERT_FALSE(child.has_value());
  EXPECT_EQ(child.error().domain, kChildProcessErrorDomain);
  EXPECT_EQ(child.error().code, ENOENT);
}

TEST(ChildProcess, RunsAsAnotherUserThroughSetpriv) {
  if (::geteuid() != 0) GTEST_SKIP() << "changing the user needs root";
  Collected err;
  auto child = launchShell("echo \"$(id -u):$(id -g):$(id -G)\" >&2", &err, RunAsUser{});
  ASSERT_TRUE(child);
  ASSERT_TRUE(child->waitUntilExit(10));
  EXPECT_EQ(err.waitForLines(1), "65534:65534:65534\n");
}

TEST(ChildProcess, TheProcessListShowsAChildWithItsCommandLine) {
  auto child = launchShell("exec sleep 30");
  ASSERT_TRUE(child);
  const pid_t pid = child->processIdentifier();
  std::vector<ProcessInfo> processes;
  // exec replaces the shell; wait until the list shows the new program.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    processes = listProcesses();
    auto found = std::ranges::find(processes, pid, &ProcessInfo::pid);
    // The kernel shows the new program's name before its arguments.
    if (found != processes.end() && found->executable.filename() == "sleep" && !found->commandLine.empty())
      break;
    std::this_thread::yield();
  }
  auto found = std::ranges::find(processes, pid, &ProcessInfo::pid);
  ASSERT_NE(found, processes.end());
  EXPECT_EQ(found->executable.filename(), "sleep");
  EXPECT_EQ(found->commandLine, (std::vector<std::string>{"sleep", "30"}));
  EXPECT_TRUE(sendSignalToProcess(pid, SIGKILL));
  EXPECT_TRUE(child->waitUntilExit(10));
}
