#include "app/dmx/ZQOLAServerRunner.h"
#include "app/dmx/tests/OLATestSupport.h"
#include "platform/notify/NotificationCenter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace tarnovel;
using namespace tarnovel::test;

namespace {

std::string readLogText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ServerFixture {
  TestFolder folder;
  ZQOLALog log{folder.path() / "Tarnovel OLA.log"};
  platform::Defaults defaults{folder.path() / "settings.plist"};

  std::shared_ptr<ZQOLAServerRunner> make(ZQOLAServerEnvironment environment) {
    return ZQOLAServerRunner::make(platform::Scheduler::real(), log, defaults, std::move(environment));
  }
  std::shared_ptr<ZQOLAServerRunner> make() { return make(testServerEnvironment(folder.path())); }

  // A stand-in "olad" at <folder>/fake/bin/olad running the script.
  ZQOLAServerEnvironment fakeOlad(const std::string& script) {
    const auto bin = folder.path() / "fake" / "bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "olad") << "#!/bin/sh\n" << script << "\n";
    std::filesystem::permissions(bin / "olad", std::filesystem::perms::all);
    ZQOLAServerEnvironment environment = testServerEnvironment(folder.path());
    environment.installationPrefix = folder.path() / "fake";
    return environment;
  }
};

struct Notifications {
  int started = 0;
  int stopped = 0;
  std::vector<platform::NotificationObserver> observers;
  explicit Notifications(const ZQOLAServerRunner* runner) {
    auto& center = platform::NotificationCenter::defaultCenter();
    observers.push_back(center.addObserver(kZQOLAServerRunnerDidStartNotification, runner,
                                           [this](const platform::Notification&) { ++started; }));
    observers.push_back(center.addObserver(kZQOLAServerRunnerDidStopNotification, runner,
                                           [this](const platform::Notification&) { ++stopped; }));
  }
};

}  // namespace

TEST(ZQOLAServerRunner, BuildsOladsCommandLineFromTheSettings) {
  ServerFixture fixture;
  auto runner = fixture.make();
  const std::string dir = runner->environment().configDirectory.string();
  using Arguments = std::vector<std::string>;
  EXPECT_EQ(runner->serverLaunchPath(), std::filesystem::path("/usr/bin/olad"));
  EXPECT_EQ(runner->serverLaunchArguments(),
            (Arguments{"--config-dir", dir, "--log-level", "3", "--no-http", "--no-http-quit"}));

  fixture.defaults.setInteger("ZQOladLogLevel", 0);
  fixture.defaults.setBool("ZQEnableHTTPServer", false);
  EXPECT_EQ(runner->serverLaunchArguments(),
            (Arguments{"--config-dir", dir, "--log-level", "0", "--no-http", "--no-http-quit"}));

  // The web server, when wanted, answers this machine only.
  fixture.defaults.setInteger("ZQOladLogLevel", 4);
  fixture.defaults.setBool("ZQEnableHTTPServer", true);
  EXPECT_EQ(runner->serverLaunchArguments(), (Arguments{"--config-dir", dir, "--log-level", "4",
                                                        "--interface", "127.0.0.1", "--no-http-quit"}));
}

TEST(ZQOLAServerRunner, MapsExitStatusesToErrors) {
  struct Case {
    int status;
    bool asRoot;
    std::int64_t code;
  };
  for (const Case& c : {Case{69, false, 20}, Case{70, false, 21}, Case{71, false, 22}, Case{5, false, 23},
                        Case{1, false, 29}, Case{9, false, 29}, Case{69, true, 24}}) {
    auto error = ZQOLAServerRunner::errorForExitStatus(c.status, c.asRoot);
    ASSERT_TRUE(error) << c.status;
    EXPECT_EQ(error->domain, platform::kZQErrorDomain);
    EXPECT_EQ(error->code, c.code) << c.status;
    EXPECT_EQ(error->userInfo.at(kTerminationStatusKey), std::to_string(c.status));
  }
  EXPECT_FALSE(ZQOLAServerRunner::errorForExitStatus(0, false));
}

TEST(ZQOLAServerRunner, AMissingProgramFailsAtOnceWithCode10) {
  ServerFixture fixture;
  ZQOLAServerEnvironment environment = testServerEnvironment(fixture.folder.path());
  environment.installationPrefix = fixture.folder.path() / "nowhere";
  auto runner = fixture.make(environment);
  EXPECT_FALSE(runner->terminate()) << "nothing runs";
  EXPECT_FALSE(runner->runOnPort(9011));
  ASSERT_TRUE(runner->error());
  EXPECT_EQ(runner->error()->code, 10);
  EXPECT_EQ(runner->state(), 0);
}

// An olad that ends within its first second reports only a stop, with the
// error of its status; its standard error reaches the log line by line, a
// line written in two pieces as one entry.
TEST(ZQOLAServerRunner, AnEarlyExitReportsOnlyAStopAndItsOutputReachesTheLog) {
  ServerFixture fixture;
  auto runner = fixture.make(
      fixture.fakeOlad("printf 'Could not listen' >&2; printf ' on the RPC port\\n' >&2; exit 69"));
  Notifications heard(runner.get());
  ASSERT_TRUE(runner->runOnPort(9011));
  EXPECT_EQ(runner->state(), 2);
  ASSERT_TRUE(runMainUntil([&] { return heard.stopped == 1; }, 10));
  EXPECT_EQ(heard.started, 0);
  EXPECT_EQ(runner->state(), 0);
  ASSERT_TRUE(runner->error());
  EXPECT_EQ(runner->error()->code, 20);
  ASSERT_TRUE(runMainUntil(
      [&] { return readLogText(fixture.log.path()).find("RPC port\n") != std::string::npos; }, 5));
  const std::string text = readLogText(fixture.log.path());
  EXPECT_NE(text.find(" Could not listen on the RPC port\n"), std::string::npos) << text;
  EXPECT_NE(text.find("OLA server terminated with status 69."), std::string::npos);
}

// Our own server is interrupted; one that ignores the interrupt gets
// SIGTERM, and one that ignores that too gets SIGKILL.
TEST(ZQOLAServerRunner, AServerThatIgnoresTheInterruptIsTerminatedAndThenKilled) {
  ServerFixture fixture;
  ZQOLAServerEnvironment environment =
      fixture.fakeOlad("trap '' INT TERM; echo up >&2; while :; do sleep 1; done");
  environment.interruptGraceSeconds = 0.2;
  auto runner = fixture.make(environment);
  Notifications heard(runner.get());
  ASSERT_TRUE(runner->runOnPort(9011));
  ASSERT_TRUE(runMainUntil([&] { return heard.started == 1; }, 5));
  EXPECT_EQ(runner->state(), 1);
  ASSERT_TRUE(runner->terminate());
  EXPECT_EQ(runner->state(), 3);
  ASSERT_TRUE(runMainUntil([&] { return heard.stopped == 1; }, 10));
  EXPECT_EQ(runner->state(), 0);
  const std::string text = readLogText(fixture.log.path());
  EXPECT_NE(text.find("sending signal 15"), std::string::npos) << text;
  EXPECT_NE(text.find("sending signal 9"), std::string::npos) << text;
}

TEST(ZQOLAServerRunner, ACleanStopLeavesNoError) {
  ServerFixture fixture;
  auto runner = fixture.make(fixture.fakeOlad("trap 'exit 0' INT; while :; do sleep 1; done"));
  Notifications heard(runner.get());
  ASSERT_TRUE(runner->runOnPort(9011));
  ASSERT_TRUE(runMainUntil([&] { return heard.started == 1; }, 5));
  EXPECT_FALSE(runner->runOnPort(9012)) << "a second launch while one runs";
  ASSERT_TRUE(runner->terminate());
  ASSERT_TRUE(runMainUntil([&] { return heard.stopped == 1; }, 10));
  EXPECT_FALSE(runner->error());
}
