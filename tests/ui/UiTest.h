#pragma once

// The ground of the user-interface tests. Each test executable that links
// TarnovelTestUi gets a main (UiTestMain.cpp) that points TARNOVEL_HOME at a
// temporary folder, uses Qt's offscreen platform unless told otherwise, and
// makes the one Application before the tests run.
//
// A test derives its fixture from UiTest: fakes of the services on a virtual
// scheduler whose main run loop Qt drives, user defaults in a file of the
// test's own, and helpers to drive Qt and time:
//
//   class MenuTests : public test::UiTest {};
//   TEST_F(MenuTests, DisabledItemBeeps) {
//     auto* window = makeWindow();
//     keyClick(window, Qt::Key_S, Qt::ControlModifier);   // Command-S
//     EXPECT_EQ(beeper().count(), 1);
//   }
//
// Windows and other top-level widgets left at the end of a test are closed
// and deleted; the application's delegate and main menu are cleared.

#include "platform/defaults/Defaults.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/pasteboard/Pasteboard.h"
#include "platform/ui/MainLoop.h"
#include "platform/ui/UiServices.h"

#include <gtest/gtest.h>

#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QString>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace tarnovel::platform::ui {
class Application;
class ManualDisplayLink;
class Alert;
class FilePanel;
class Window;
}  // namespace tarnovel::platform::ui

namespace tarnovel::test {

class FakeBeeper final : public platform::ui::Beeper {
 public:
  void beep() override { ++count_; }
  int count() const { return count_; }
  void reset() { count_ = 0; }

 private:
  int count_ = 0;
};

class FakeUrlOpener final : public platform::ui::UrlOpener {
 public:
  bool openUrl(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  void revealFiles(const std::vector<std::string>& paths) override {
    revealed.insert(revealed.end(), paths.begin(), paths.end());
  }
  std::vector<std::string> opened;
  std::vector<std::string> revealed;
};

class FakeKeyboardState final : public platform::ui::KeyboardState {
 public:
  std::uint64_t currentModifierFlags() const override { return modifierFlags; }
  std::uint32_t pressedMouseButtons() const override { return mouseButtons; }
  std::uint64_t modifierFlags = 0;
  std::uint32_t mouseButtons = 0;
};

class FakeHaptics final : public platform::ui::HapticFeedback {
 public:
  void perform(Pattern pattern) override { performed.push_back(pattern); }
  std::vector<Pattern> performed;
};

// Answers alerts, file panels and errors from a script instead of showing
// them. A request with no scripted answer waits until answerPending; every
// answer reaches its completion through the main queue.
class ScriptedPresenter final : public platform::ui::Presenter {
 public:
  explicit ScriptedPresenter(platform::Scheduler& scheduler) : scheduler_(scheduler) {}

  void scriptAlertResponse(int response) { alertResponses_.push_back(response); }
  void scriptFilePanelPaths(std::vector<std::string> paths) { panelAnswers_.push_back(std::move(paths)); }

  void runAlert(std::shared_ptr<platform::ui::Alert> alert, platform::ui::Window* window,
                std::function<void(int)> completion) override;
  void runFilePanel(std::shared_ptr<platform::ui::FilePanel> panel, platform::ui::Window* window,
                    std::function<void(std::vector<std::string>)> completion) override;
  void presentError(const platform::Error& error, platform::ui::Window* window,
                    std::function<void()> completion) override;

  // Answers the oldest waiting alert.
  bool answerPendingAlert(int response);

  struct AlertRequest {
    std::shared_ptr<platform::ui::Alert> alert;
    platform::ui::Window* window;
  };
  const std::vector<AlertRequest>& alerts() const { return alerts_; }
  const std::vector<std::shared_ptr<platform::ui::FilePanel>>& filePanels() const { return panels_; }
  const std::vector<platform::Error>& errors() const { return errors_; }

 private:
  platform::Scheduler& scheduler_;
  std::deque<int> alertResponses_;
  std::deque<std::vector<std::string>> panelAnswers_;
  std::vector<AlertRequest> alerts_;
  std::vector<std::shared_ptr<platform::ui::FilePanel>> panels_;
  std::vector<platform::Error> errors_;
  std::deque<std::function<void(int)>> pendingAlerts_;
};

class UiTest : public ::testing::Test {
 public:
  UiTest();
  ~UiTest() override;

  platform::VirtualScheduler& scheduler() { return scheduler_; }
  platform::NotificationCenter& notifications() { return center_; }
  platform::Defaults& defaults() { return *defaults_; }
  FakeBeeper& beeper() { return *beeper_; }
  FakeUrlOpener& urlOpener() { return *urlOpener_; }
  FakeKeyboardState& keyboard() { return *keyboard_; }
  FakeHaptics& haptics() { return *haptics_; }
  ScriptedPresenter& presenter() { return *presenter_; }
  // Shows real alerts and panels instead of answering from the script.
  void useRealPresenter();
  const platform::ui::MainLoopAttachment& mainLoop() const { return *mainLoop_; }
  // The animation engine's link: frames come only when the test ticks it.
  platform::ui::ManualDisplayLink& displayLink() { return *displayLink_; }
  // Moves the virtual clock by the seconds and shows a frame for that instant.
  void frameAfter(double seconds);

  // Lets Qt deliver everything posted (main-queue wake-ups included), then
  // ends the turn.
  void processEvents();
  // Moves the virtual clock (firing timers and main-queue work due), then
  // lets Qt deliver what that posted.
  void advance(double seconds);

  // A shown window of the size, made key. The test owns it through Qt
  // (deleted at the end of the test).
  platform::ui::Window* makeWindow(QSize size = QSize(640, 400), const std::string& title = "Test");
  // Key and mouse events as a user would make them: to the window's focused
  // widget (or the widget), through the application object.
  void keyClick(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void keyPress(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void keyRelease(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void typeText(QWidget* target, const QString& text);
  void click(QWidget* widget, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier);

 private:
  platform::VirtualScheduler scheduler_;
  platform::NotificationCenter center_;
  std::unique_ptr<platform::Defaults> defaults_;
  std::shared_ptr<FakeBeeper> beeper_;
  std::shared_ptr<FakeUrlOpener> urlOpener_;
  std::shared_ptr<FakeKeyboardState> keyboard_;
  std::shared_ptr<FakeHaptics> haptics_;
  std::shared_ptr<ScriptedPresenter> presenter_;
  std::unique_ptr<platform::ui::ScopedUiServices> services_;
  std::unique_ptr<platform::ui::MainLoopAttachment> mainLoop_;
  std::shared_ptr<platform::ui::ManualDisplayLink> displayLink_;
};

// A drag made in code: the items enter the target at the point, move there
// and are dropped, as Qt's drag events (no real drag starts).
struct SyntheticDrop {
  // The operation the target accepted while the drag moved (DragOperation bits).
  unsigned acceptedOperation = 0;
  bool dropped = false;
};
SyntheticDrop dropItems(QWidget* target, const std::vector<platform::PasteboardItem>& items, QPoint at,
                        unsigned allowedOperations = ~0u);

// A folder of its own under the temporary home, new for each call.
std::filesystem::path makeTestFolder(std::string_view name);

// The application object the test main makes: the framework's own unless a
// test executable asks for a subclass, from a static initialiser of one of
// its files:
//
//   const bool registered = test::setTestApplicationFactory(
//       [](int& argc, char** argv) { return std::make_unique<MyApplication>(argc, argv); });
using TestApplicationFactory =
    std::function<std::unique_ptr<platform::ui::Application>(int& argc, char** argv)>;
bool setTestApplicationFactory(TestApplicationFactory factory);
const TestApplicationFactory& testApplicationFactory();

}  // namespace tarnovel::test
