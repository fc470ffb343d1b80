#include "app/dmx/ZQOLAClientRunner.h"
#include "app/dmx/ZQOLAConfigurator.h"
#include "app/dmx/ZQOLARunner.h"
#include "app/dmx/tests/OLATestSupport.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/process/ChildProcess.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tarnovel;
using namespace tarnovel::test;

namespace {

// An olad launched outside the runner, as a run that crashed leaves it.
std::shared_ptr<platform::ChildProcess> launchOlad(const std::filesystem::path& configDirectory,
                                                   std::uint16_t port) {
  std::filesystem::create_directories(configDirectory);
  platform::ChildProcessOptions options;
  options.executable = "/usr/bin/olad";
  options.arguments = {"--config-dir", configDirectory.string(), "--no-http", "--rpc-port",
                       std::to_string(port)};
  if (::geteuid() == 0) {
    options.runAs = platform::RunAsUser{};
    ::chown(configDirectory.c_str(), 65534, 65534);
  }
  options.onStandardError = [](std::string_view) {};
  auto child = platform::ChildProcess::launch(std::move(options));
  return child ? *child : nullptr;
}

bool isListedAsOlad(pid_t pid) {
  for (const auto& process : platform::listProcesses())
    if (process.pid == pid) return process.executable.filename() == "olad";
  return false;
}

// A self-driven start whose "olad" is the given shell script, on two free
// ports, counting the servers taken to be up.
struct ScriptedOladStart {
  explicit ScriptedOladStart(const std::string& script) {
    const auto bin = folder.path() / "scripted" / "bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "olad") << "#!/bin/sh\n" << script;
    std::filesystem::permissions(bin / "olad", std::filesystem::perms::all);
    ZQOLAServerEnvironment environment = testServerEnvironment(folder.path());
    environment.installationPrefix = folder.path() / "scripted";
    serverRunner = ZQOLAServerRunner::make(platform::Scheduler::real(), log, defaults, environment);
    runner =
        std::make_unique<ZQOLARunner>(platform::Scheduler::real(), log, serverRunner, clientRunner, nullptr);
    runner->selfDrivenServerPorts = {freePort(), freePort()};
    counter = platform::NotificationCenter::defaultCenter().addObserver(
        kZQOLAServerRunnerDidStartNotification, serverRunner.get(),
        [this](const platform::Notification&) { ++serverStarts; });
  }
  bool startAndWait(double seconds) {
    runner->startOLA(
        [this](bool success, std::optional<platform::Error> error) { outcome.emplace(success, error); });
    return runMainUntil([this] { return outcome.has_value(); }, seconds);
  }

  TestFolder folder;
  ZQOLALog log{folder.path() / "Tarnovel OLA.log"};
  platform::Defaults defaults{folder.path() / "settings.plist"};
  std::shared_ptr<ZQOLAServerRunner> serverRunner;
  std::shared_ptr<ZQOLAClientRunner> clientRunner = ZQOLAClientRunner::make(platform::Scheduler::real(), log);
  std::unique_ptr<ZQOLARunner> runner;
  int serverStarts = 0;
  platform::NotificationObserver counter;
  std::optional<std::pair<bool, std::optional<platform::Error>>> outcome;
};

}  // namespace

// A stale olad of ours (our program on our configuration folder) is
// stopped before a start; another olad on the machine is not ours to stop.
TEST(ZQOLARunner, StopsOnlyStaleServersOnOurOwnConfigurationFolder) {
  TestFolder folder;
  ZQOLALog log(folder.path() / "Tarnovel OLA.log");
  platform::Defaults defaults(folder.path() / "settings.plist");
  const ZQOLAServerEnvironment environment = testServerEnvironment(folder.path());
  auto ours = launchOlad(environment.configDirectory, freePort());
  auto theirs = launchOlad(folder.path() / "someone else", freePort());
  ASSERT_TRUE(ours && theirs);
  ASSERT_TRUE(runMainUntil(
      [&] {
        return isListedAsOlad(ours->processIdentifier()) && isListedAsOlad(theirs->processIdentifier());
      },
      5));

  ZQOLARunner runner(platform::Scheduler::real(), log,
                     ZQOLAServerRunner::make(platform::Scheduler::real(), log, defaults, environment),
                     ZQOLAClientRunner::make(platform::Scheduler::real(), log), nullptr);
  runner.terminateInstancesOfSelfDrivenServer();
  EXPECT_TRUE(ours->waitUntilExit(5)) << "the stale server of ours still runs";
  EXPECT_TRUE(theirs->isRunning()) << "another olad was stopped";
  theirs->sendSignal(SIGINT);
  EXPECT_TRUE(theirs->waitUntilExit(10));
}

// With an external server only the client connects; an unreachable one
// fails with the connection error, and the run mode still says external.
TEST(ZQOLARunner, AnUnreachableExternalServerFailsWithoutARetry) {
  TestFolder folder;
  ZQOLALog log(folder.path() / "Tarnovel OLA.log");
  platform::Defaults defaults(folder.path() / "settings.plist");
  struct External final : ZQOLARunnerOwner {
    std::uint16_t port = freePort();
    int stops = 0;
    bool useExternalServer() const override { return true; }
    std::uint16_t externalServerPort() const override { return port; }
    void OLAStoppedUnexpectedlyWithError(std::optional<platform::Error>) override { ++stops; }
  };
  auto owner = std::make_shared<External>();
  ZQOLARunner runner(platform::Scheduler::real(), log,
                     ZQOLAServerRunner::make(platform::Scheduler::real(), log, defaults,
                                             testServerEnvironment(folder.path())),
                     ZQOLAClientRunner::make(platform::Scheduler::real(), log), nullptr);
  runner.setController(owner);
  std::optional<std::pair<bool, std::optional<platform::Error>>> outcome;
  runner.startOLA(
      [&](bool success, std::optional<platform::Error> error) { outcome.emplace(success, error); });
  ASSERT_TRUE(runMainUntil([&] { return outcome.has_value(); }, 10));
  EXPECT_FALSE(outcome->first);
  ASSERT_TRUE(outcome->second);
  EXPECT_EQ(outcome->second->domain, kWKClientErrorDomain);
  EXPECT_EQ(outcome->second->code, 1);
  EXPECT_EQ(runner.state(), 0);
  EXPECT_EQ(runner.runMode(), 2);
  EXPECT_EQ(owner->stops, 0);
  EXPECT_EQ(runner.clientRunner()->state(), 0);
  EXPECT_FALSE(runner.clientRunner()->client()->isConnected());
}

// A server that starts but never answers: the connection attempts run out,
// the server is stopped, and no other port is tried.
TEST(ZQOLARunner, AServerThatNeverAnswersIsStoppedAfterTheLastAttempt) {
  ScriptedOladStart start("while :; do sleep 1; done\n");
  start.runner->connectionAttempts = 3;
  start.runner->connectionRetrySeconds = 0.05;
  ASSERT_TRUE(start.startAndWait(15));
  EXPECT_FALSE(start.outcome->first);
  ASSERT_TRUE(start.outcome->second);
  EXPECT_EQ(start.outcome->second->domain, kWKClientErrorDomain);
  EXPECT_EQ(start.outcome->second->code, 1);
  EXPECT_EQ(start.serverStarts, 1) << "no other port is tried";
  EXPECT_EQ(start.serverRunner->state(), 0);
  EXPECT_EQ(start.serverRunner->port(), start.runner->selfDrivenServerPorts.front());
  EXPECT_EQ(start.runner->state(), 0);
  EXPECT_EQ(start.runner->runMode(), 0) << "a failed start of our own server leaves the run mode";
}

// A server taken to be up that then ends (olad slow to find its port taken,
// as on a loaded machine) ends its launch with its own error at once: a taken
// port moves on to the next port, anything else ends the start.
TEST(ZQOLARunner, AServerThatEndsWhileTheClientConnectsEndsItsLaunchWithItsError) {
  struct Case {
    int exitStatus;
    std::int64_t code;
    int serverStarts;
  };
  for (const Case& expected : {Case{69, 20, 2}, Case{70, 21, 1}}) {
    SCOPED_TRACE(expected.exitStatus);
    ScriptedOladStart start("sleep 1.5\nexit " + std::to_string(expected.exitStatus) + "\n");
    // Well before the eight connection attempts (9 s a launch) would have run out.
    ASSERT_TRUE(start.startAndWait(6.0 * expected.serverStarts * slowdown()));
    EXPECT_FALSE(start.outcome->first);
    ASSERT_TRUE(start.outcome->second);
    EXPECT_EQ(start.outcome->second->domain, platform::kZQErrorDomain);
    EXPECT_EQ(start.outcome->second->code, expected.code);
    EXPECT_EQ(start.serverStarts, expected.serverStarts);
    EXPECT_EQ(start.serverRunner->port(), start.runner->selfDrivenServerPorts[expected.serverStarts - 1]);
    EXPECT_EQ(start.runner->state(), 0);
    EXPECT_EQ(start.clientRunner->state(), 0);
  }
}
