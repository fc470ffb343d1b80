// What the user sees of the shell: the empty main window it starts with
// (its main menu open), the already-running alert, the quit confirmation and
// the sheet for a file that needs a project. Written to ui-shots/.

#include "app/shell/MainMenu.h"
#include "app/shell/tests/ShellFixture.h"

#include "platform/files/Files.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "tests/ui/Screenshots.h"

#include <gtest/gtest.h>

#include <QtCore/QLockFile>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

using namespace tarnovel;
using namespace tarnovel::test;

namespace {

class ScreenshotTests : public ShellTest {
 public:
  ScreenshotTests() {
    ShellServiceProvider::install(nullptr);
    application().setMainMenu(makeMainMenu());
    useRealPresenter();
  }
  platform::ui::Window* mainWindow() { return delegate().mainWindow()->window(); }
};

TEST_F(ScreenshotTests, TheMainWindowAtStart) {
  launch();
  ASSERT_NE(delegate().mainWindow(), nullptr);
  EXPECT_EQ(delegate().mainWindow()->displayMode(), DisplayMode::welcomeView);
  platform::ui::Window* window = mainWindow();
  window->resize(960, 620);
  processEvents();
  EXPECT_TRUE(window->isVisible());
  // The welcome screen's launch animation, to its end.
  for (int frame = 0; frame < 30; ++frame) frameAfter(0.1);
  EXPECT_FALSE(writeScreenshot(window, "Shell-MainWindow").empty());
  // The application menu, open.
  QMenuBar* bar = window->windowMenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_FALSE(bar->actions().isEmpty());
  bar->setActiveAction(bar->actions().front());
  processEvents();
  EXPECT_FALSE(writeScreenshot(window, "Shell-MainWindow-ApplicationMenu").empty());
  bar->setActiveAction(nullptr);
}

TEST_F(ScreenshotTests, TheMainMenus) {
  auto menu = makeMainMenu();
  MainMenuController controller(*menu);
  application().setMainMenu(menu);
  launch();
  platform::ui::Window* window = mainWindow();
  window->resize(960, 620);
  processEvents();
  QMenuBar* bar = window->windowMenuBar();
  ASSERT_NE(bar, nullptr);
  for (const char* title : {"Edit", "View", "Fixture", "Live", "Help"}) {
    QAction* action = nullptr;
    for (QAction* candidate : bar->actions())
      if (candidate->text() == title) action = candidate;
    ASSERT_NE(action, nullptr) << title;
    // The console-output item shows while Option is held.
    keyboard().modifierFlags = std::string_view(title) == "Help" ? platform::ui::ModifierFlags::option : 0;
    bar->setActiveAction(action);
    processEvents();
    EXPECT_FALSE(writeScreenshot(window, std::string("Shell-MainMenu-") + title).empty());
    bar->setActiveAction(nullptr);
    processEvents();
  }
  EXPECT_FALSE(controller.consoleOutputMenuItem()->isHidden());
  keyboard().modifierFlags = 0;
  application().setMainMenu(makeMainMenu());
}

TEST_F(ScreenshotTests, TheAlreadyRunningAlert) {
  QLockFile other(QString::fromStdString((platform::logsDirectory() / "Tarnovel.lock").string()));
  other.setStaleLockTime(0);
  ASSERT_TRUE(other.tryLock(0));
  makeDelegate();
  processEvents();
  QWidget* panel = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->inherits("QDialog")) panel = widget;
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(writeScreenshot(panel, "Shell-AlreadyRunningAlert").empty());
  panel->close();
  other.unlock();
}

TEST_F(ScreenshotTests, TheQuitConfirmationAndTheNoProjectSheet) {
  launch();
  platform::ui::Window* window = mainWindow();
  window->resize(960, 620);
  delegate().mainWindow()->changeDisplayMode(DisplayMode::baseView, false);
  emit application().applicationStateChanged(Qt::ApplicationActive);
  application().terminate(nullptr);
  processEvents();
  ASSERT_NE(window->attachedSheet(), nullptr);
  EXPECT_FALSE(writeScreenshot(window, "Shell-QuitConfirmation").empty());
  window->endSheet(window->attachedSheet(), platform::ui::kAlertSecondButtonReturn);
  processEvents();
  EXPECT_FALSE(application().isTerminating());

  delegate().applicationOpenFile("/home/me/Shows/Festival Looks.tarnovelpresets");
  processEvents();
  ASSERT_NE(window->attachedSheet(), nullptr);
  EXPECT_FALSE(writeScreenshot(window, "Shell-NoOpenProjectSheet").empty());
  window->endSheet(window->attachedSheet(), platform::ui::kAlertFirstButtonReturn);
}

}  // namespace
