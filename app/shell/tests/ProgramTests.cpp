// The program itself, started as a user starts it (offscreen, with a home of
// its own), quit by signals as the session would quit it.

#include "platform/defaults/Defaults.h"
#include "tests/ui/UiTest.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>

#include <csignal>
#include <filesystem>
#include <string>

using namespace tarnovel;

namespace {

constexpr int kTimeoutMilliseconds = 60'000;

class Instance {
 public:
  explicit Instance(const std::filesystem::path& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TARNOVEL_HOME", QString::fromStdString(home.string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TARNOVEL_LOG_LEVEL", "debug");
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(TARNOVEL_PROGRAM, {});
  }
  ~Instance() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(kTimeoutMilliseconds);
    }
  }

  // Reads the program's output until the text appears (false when the
  // program ends or the time runs out first).
  bool waitFor(const std::string& text) {
    QElapsedTimer timer;
    timer.start();
    while (output_.find(text) == std::string::npos) {
      if (process_.state() == QProcess::NotRunning || timer.elapsed() > kTimeoutMilliseconds) {
        output_ += process_.readAll().toStdString();
        return output_.find(text) != std::string::npos;
      }
      process_.waitForReadyRead(1000);
      output_ += process_.readAll().toStdString();
    }
    return true;
  }
  void signal(int number) { ::kill(static_cast<pid_t>(process_.processId()), number); }
  // The exit status, or -1 when it did not end normally in time.
  int waitForExit() {
    if (!process_.waitForFinished(kTimeoutMilliseconds) || process_.exitStatus() != QProcess::NormalExit)
      return -1;
    output_ += process_.readAll().toStdString();
    return process_.exitCode();
  }
  bool isRunning() const { return process_.state() == QProcess::Running; }
  const std::string& output() const { return output_; }

 private:
  QProcess process_;
  std::string output_;
};

bool terminatedPeacefully(const std::filesystem::path& home) {
  platform::Defaults defaults(home / "config" / "Tarnovel" / "org.tarnovel.Tarnovel.plist");
  return defaults.boolForKey("ApplicationTerminatedPeacefully");
}

TEST(ProgramTests, ASecondInstanceOnTheSameHomeShowsTheAlertAndEndsTheFirstRunsOn) {
  const auto home = test::makeTestFolder("two-instances");
  Instance first(home);
  ASSERT_TRUE(first.waitFor("Start-up finished.")) << first.output();

  Instance second(home);
  ASSERT_TRUE(second.waitFor("Another instance of Tarnovel is running")) << second.output();
  // The alert is up; the session's quit ends it as its button would.
  second.signal(SIGTERM);
  EXPECT_EQ(second.waitForExit(), 0) << second.output();
  EXPECT_EQ(second.output().find("Start-up finished."), std::string::npos);
  EXPECT_TRUE(first.isRunning());
  // Its run is still one that may crash: the second instance wrote nothing.
  EXPECT_FALSE(terminatedPeacefully(home));

  first.signal(SIGTERM);
  EXPECT_EQ(first.waitForExit(), 0) << first.output();
  EXPECT_NE(first.output().find("Bye."), std::string::npos);
  EXPECT_TRUE(terminatedPeacefully(home));
}

TEST(ProgramTests, AfterAKillTheNextStartKnowsAndTakesTheLockOver) {
  const auto home = test::makeTestFolder("killed");
  {
    Instance crashed(home);
    ASSERT_TRUE(crashed.waitFor("Start-up finished.")) << crashed.output();
    crashed.signal(SIGKILL);
    crashed.waitForExit();
  }
  Instance next(home);
  ASSERT_TRUE(next.waitFor("Start-up finished.")) << next.output();
  EXPECT_NE(next.output().find("Application previously crashed!"), std::string::npos) << next.output();
  next.signal(SIGINT);
  EXPECT_EQ(next.waitForExit(), 0) << next.output();

  Instance after(home);
  ASSERT_TRUE(after.waitFor("Start-up finished.")) << after.output();
  EXPECT_EQ(after.output().find("previously crashed"), std::string::npos) << after.output();
  after.signal(SIGTERM);
  EXPECT_EQ(after.waitForExit(), 0);
}

}  // namespace
