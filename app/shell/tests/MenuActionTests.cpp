// The application-wide menu actions and their validation, and the switch
// between single and dual window mode, against recording services.

#include "app/shell/MainMenu.h"
#include "app/shell/ShellWindowServices.h"
#include "app/shell/tests/ShellFixture.h"

#include "platform/defaults/Defaults.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "tests/ui/Screenshots.h"

#include <gtest/gtest.h>

#include <QtWidgets/QLabel>
#include <QtWidgets/QMenuBar>

using namespace tarnovel;
using namespace tarnovel::test;
using platform::ui::MenuItem;

namespace menu_action_tests {

class RecordingLock final : public AppLockService {
 public:
  explicit RecordingLock(CallLog& log) : log_(log) {}
  bool prohibitsSettingsChanges() const override { return locked; }
  void tryUnlockUsingSuccessHandler(std::function<void()> handler) override { handler(); }
  bool isLocked() const override { return locked; }
  void unlock() override { log_.push_back("lock.unlock"); }
  void presentLockWindow() override { log_.push_back("lock.presentLockWindow"); }
  void lock() override { log_.push_back("lock.lock"); }
  void removeLock() override { log_.push_back("lock.removeLock"); }
  bool locked = false;

 private:
  CallLog& log_;
};

class RecordingMonitor final : public DMXMonitorService {
 public:
  explicit RecordingMonitor(CallLog& log) : log_(log) {}
  bool isWindowVisible() const override { return visible; }
  void showWindow() override {
    log_.push_back("monitor.showWindow");
    visible = true;
  }
  void performClose() override {
    log_.push_back("monitor.performClose");
    visible = false;
  }
  void showSelectedFixtures() override { log_.push_back("monitor.showSelectedFixtures"); }
  bool visible = false;

 private:
  CallLog& log_;
};

class RecordingHue final : public HueOutputService {
 public:
  explicit RecordingHue(CallLog& log) : log_(log) {}
  std::size_t activeBridgeFinders() const override { return finders; }
  void updatePatchingErrors() override { log_.push_back("hue.updatePatchingErrors"); }
  std::size_t finders = 0;

 private:
  CallLog& log_;
};

class RecordingTools final : public ShellToolsService {
 public:
  explicit RecordingTools(CallLog& log) : log_(log) {}
  bool isExconEventLoggingActive() const override { return logging; }
  void setExconEventLoggingActive(bool active) override {
    log_.push_back(active ? "tools.exconLogging on" : "tools.exconLogging off");
    logging = active;
  }
  bool logging = false;

 private:
  CallLog& log_;
};

class FailingOpener final : public platform::ui::UrlOpener {
 public:
  bool openUrl(const std::string&) override { return false; }
  void revealFiles(const std::vector<std::string>&) override {}
};

std::shared_ptr<MenuItem> findItem(const platform::ui::Menu& menu, std::string_view action,
                                   std::int64_t tag = -1) {
  for (const auto& item : menu.items()) {
    if (item->submenu())
      if (auto found = findItem(*item->submenu(), action, tag)) return found;
    if (item->action() == action && (tag < 0 || item->tag() == tag)) return item;
  }
  return nullptr;
}

class MenuActionTests : public ShellTest {
 public:
  MenuActionTests()
      : lock(std::make_shared<RecordingLock>(calls())),
        monitor(std::make_shared<RecordingMonitor>(calls())),
        hue(std::make_shared<RecordingHue>(calls())),
        tools(std::make_shared<RecordingTools>(calls())),
        scoped(services()) {
    menu = makeMainMenu();
    application().setMainMenu(menu);
    launch();
    calls().clear();
  }
  ~MenuActionTests() override { application().setMainMenu(nullptr); }

  ShellWindowServices services() {
    auto result = ShellWindowServices::nulls();
    result.appLock = lock;
    result.dmxMonitor = monitor;
    result.hueOutput = hue;
    result.tools = tools;
    return result;
  }
  std::shared_ptr<MenuItem> item(std::string_view action, std::int64_t tag = -1) {
    auto found = findItem(*menu, action, tag);
    EXPECT_NE(found, nullptr) << action;
    return found;
  }
  // Validates the item as a menu does before it shows.
  bool enabled(const std::shared_ptr<MenuItem>& menuItem) {
    return platform::ui::validateMenuItem(*menuItem);
  }
  void choose(const std::shared_ptr<MenuItem>& menuItem) {
    application().sendAction(menuItem->action(), nullptr, menuItem.get());
  }
  RecordingMainWindow& window() { return *provider().mainWindow; }

  std::shared_ptr<RecordingLock> lock;
  std::shared_ptr<RecordingMonitor> monitor;
  std::shared_ptr<RecordingHue> hue;
  std::shared_ptr<RecordingTools> tools;
  ScopedShellWindowServices scoped;
  std::shared_ptr<platform::ui::Menu> menu;
};

TEST_F(MenuActionTests, LockItemsTitleThemselvesByPasswordAndLockState) {
  auto lockItem = item("lockOrUnlock:");
  auto removeItem = item("removeLock:");

  EXPECT_TRUE(enabled(lockItem));
  EXPECT_EQ(lockItem->title(), "Lock Tarnovel…");
  EXPECT_FALSE(enabled(removeItem)) << "nothing to remove without a password";
  choose(lockItem);
  EXPECT_EQ(calls(), (CallLog{"lock.presentLockWindow", "lock.lock"}));

  defaults().setObject("PasswordHash", platform::DefaultsValue(std::string("digest")));
  defaults().setObject("PasswordHint", platform::DefaultsValue(std::string("hint")));
  EXPECT_TRUE(enabled(lockItem));
  EXPECT_EQ(lockItem->title(), "Lock Tarnovel");
  EXPECT_TRUE(enabled(removeItem));
  EXPECT_EQ(removeItem->title(), "Remove Lock");
  calls().clear();
  choose(lockItem);
  EXPECT_EQ(calls(), (CallLog{"lock.lock"})) << "with a password it locks at once";

  lock->locked = true;
  EXPECT_TRUE(enabled(lockItem));
  EXPECT_EQ(lockItem->title(), "Unlock Tarnovel");
  EXPECT_TRUE(enabled(removeItem));
  EXPECT_EQ(removeItem->title(), "Remove Lock…");
  calls().clear();
  choose(lockItem);
  choose(removeItem);
  EXPECT_EQ(calls(), (CallLog{"lock.unlock", "lock.removeLock"}));
  EXPECT_TRUE(defaults().objectForKey("PasswordHash").has_value())
      << "the lock removes it after authentication";

  lock->locked = false;
  choose(removeItem);
  EXPECT_FALSE(defaults().objectForKey("PasswordHash").has_value());
  EXPECT_FALSE(defaults().objectForKey("PasswordHint").has_value());
}

TEST_F(MenuActionTests, LockItemsAreDisabledWhileASheetIsAttachedOrTheIntroTourRuns) {
  defaults().setObject("PasswordHash", platform::DefaultsValue(std::string("digest")));
  auto lockItem = item("lockOrUnlock:");
  auto removeItem = item("removeLock:");
  window().window()->beginSheet(new QLabel("sheet"), [](int) {});
  processEvents();
  EXPECT_FALSE(enabled(lockItem));
  EXPECT_FALSE(enabled(removeItem));
  window().window()->endSheet(window().window()->attachedSheet(), 0);
  processEvents();
  EXPECT_TRUE(enabled(lockItem));
  EXPECT_TRUE(enabled(removeItem));

  window().introStep = true;
  EXPECT_FALSE(enabled(lockItem));
  const int beeps = beeper().count();
  delegate().performAction("lockOrUnlock:", nullptr);
  EXPECT_EQ(beeper().count(), beeps + 1);
  EXPECT_TRUE(calls().empty());
}

TEST_F(MenuActionTests, DMXMonitorOfTheSelectionNeedsDMXFixturesOnTheStage) {
  auto selection = item("toggleDMXOutput:", MainMenuTag::dmxMonitorOfSelection);
  struct Case {
    DisplayMode mode;
    bool dmxSelected;
    bool enabled;
  };
  for (const Case& c :
       {Case{DisplayMode::welcomeView, true, false}, Case{DisplayMode::setupView, true, false},
        Case{DisplayMode::baseView, false, false}, Case{DisplayMode::baseView, true, true}}) {
    window().mode = c.mode;
    window().dmxSelected = c.dmxSelected;
    EXPECT_EQ(enabled(selection), c.enabled) << stringValue(c.mode) << " dmx " << c.dmxSelected;
  }
  choose(selection);
  EXPECT_EQ(calls(), (CallLog{"monitor.showWindow", "monitor.showSelectedFixtures"}));
}

TEST_F(MenuActionTests, ThePlainDMXMonitorItemOpensThenClosesAndNeedsAMenuItem) {
  auto plain = item("toggleDMXOutput:", 0);
  EXPECT_TRUE(enabled(plain));
  choose(plain);
  choose(plain);
  EXPECT_EQ(calls(), (CallLog{"monitor.showWindow", "monitor.performClose"}));
  const int beeps = beeper().count();
  delegate().performAction("toggleDMXOutput:", nullptr);
  EXPECT_EQ(beeper().count(), beeps + 1);
  EXPECT_EQ(calls().size(), 2u);
}

TEST_F(MenuActionTests, ResetDMXOutputOnlyFromAStableState) {
  auto reset = item("resetDMXOutput:");
  for (auto [state, expected] :
       {std::pair{OLAState::stopped, true}, std::pair{OLAState::running, true},
        std::pair{OLAState::starting, false}, std::pair{OLAState::stopping, false}}) {
    provider().ola->state_ = state;
    EXPECT_EQ(enabled(reset), expected) << static_cast<int>(state);
  }
  provider().ola->state_ = OLAState::running;
  choose(reset);
  EXPECT_EQ(calls(), (CallLog{"ola.terminate"}));
  provider().ola->completion_();
  processEvents();
  EXPECT_EQ(calls(), (CallLog{"ola.terminate", "ola.startUp"})) << "started again once stopped";
}

TEST_F(MenuActionTests, ResetHueOutputNeedsAProjectAndNoBridgeSearch) {
  auto reset = item("resetHueOutput:");
  EXPECT_FALSE(enabled(reset));
  const int beeps = beeper().count();
  choose(reset);
  EXPECT_EQ(beeper().count(), beeps + 1);

  provider().documents->hasProject = true;
  window().mode = DisplayMode::baseView;
  EXPECT_TRUE(enabled(reset));
  hue->finders = 1;
  EXPECT_FALSE(enabled(reset));
  hue->finders = 0;
  choose(reset);

  window().mode = DisplayMode::setupView;
  window().patchingBridgeFinders = 2;
  EXPECT_FALSE(enabled(reset)) << "the patching screen's search counts in the setup screen";
  window().patchingBridgeFinders = 0;
  EXPECT_TRUE(enabled(reset));
  choose(reset);
  EXPECT_EQ(calls(), (CallLog{"hue.updatePatchingErrors", "mainWindow.findBridges"}));
}

TEST_F(MenuActionTests, LoggingTogglesFlipTheirSettingAndCheckMark) {
  auto hueRequests = MenuItem::make("Log Hue Requests", "logHueRequests:");
  auto exconEvents = MenuItem::make("Log Events", "logExconEvents:");
  EXPECT_TRUE(enabled(hueRequests));
  EXPECT_EQ(hueRequests->state(), platform::ui::kStateOff);
  choose(hueRequests);
  EXPECT_TRUE(defaults().boolForKey("LogHueRequests"));
  EXPECT_TRUE(enabled(hueRequests));
  EXPECT_EQ(hueRequests->state(), platform::ui::kStateOn);

  choose(exconEvents);
  choose(exconEvents);
  EXPECT_EQ(calls(), (CallLog{"tools.exconLogging on", "tools.exconLogging off"}));
}

TEST_F(MenuActionTests, WebActionsOpenOurAddressesAndBeepWhenNothingOpensThem) {
  choose(item("openHelpCenter:"));
  ASSERT_EQ(urlOpener().opened.size(), 1u);
  EXPECT_EQ(urlOpener().opened.front().rfind("https://", 0), 0u);
  choose(item("showConsoleOutput:"));
  ASSERT_EQ(urlOpener().opened.size(), 2u);
  EXPECT_EQ(urlOpener().opened.back().rfind("file:///", 0), 0u);
  EXPECT_TRUE(urlOpener().opened.back().ends_with("/Tarnovel.log"));

  platform::ui::UiServices failing = platform::ui::uiServices();
  failing.urlOpener = std::make_shared<FailingOpener>();
  platform::ui::ScopedUiServices scopedFailing(failing);
  const int beeps = beeper().count();
  choose(item("openTarnovelWebsite:"));
  EXPECT_EQ(beeper().count(), beeps + 1);
}

TEST_F(MenuActionTests, ExconItemsFollowTheProjectAndTheLogItemKeepsItsWindowTitle) {
  auto excon = item("openExconWindow:");
  auto log = item("openExconLog:");
  log->setTitle("Something else");
  EXPECT_FALSE(enabled(excon));
  EXPECT_TRUE(enabled(log));
  EXPECT_EQ(log->title(), "External Control Log");
  provider().documents->hasProject = true;
  EXPECT_TRUE(enabled(excon));
  choose(excon);
  EXPECT_EQ(calls(), (CallLog{"bindingsWindow.showWindow"}));
}

// -- dual window mode

TEST_F(MenuActionTests, DualWindowModeSwitchesInOrderAndOnlyOnAChange) {
  provider().documents->hasProject = true;
  window().liveViewLoaded = true;
  auto single = item("changeDualWindowMode:", MainMenuTag::singleWindow);
  auto dual = item("changeDualWindowMode:", MainMenuTag::dualWindow);
  EXPECT_TRUE(enabled(single));
  EXPECT_EQ(single->state(), platform::ui::kStateOn);
  EXPECT_TRUE(enabled(dual));
  EXPECT_EQ(dual->state(), platform::ui::kStateOff);

  auto willChange =
      notifications().addObserver(kDualWindowModeWillChangeNotification, nullptr,
                                  [&](const platform::Notification&) { calls().push_back("willChange"); });
  auto didChange = notifications().addObserver(
      kDualWindowModeDidChangeNotification, nullptr, [&](const platform::Notification&) {
        calls().push_back(std::string("didChange stored ") +
                          (defaults().boolForKey("DualWindowMode") ? "1" : "0"));
      });
  choose(dual);
  EXPECT_EQ(calls(), (CallLog{"willChange", "mainWindow.showPreview", "mainWindow.placeLiveView dual",
                              "didChange stored 1"}));
  EXPECT_TRUE(delegate().isInDualWindowMode());
  EXPECT_TRUE(enabled(dual));
  EXPECT_TRUE(enabled(single));
  EXPECT_EQ(dual->state(), platform::ui::kStateOn);
  EXPECT_EQ(single->state(), platform::ui::kStateOff);

  calls().clear();
  choose(dual);
  EXPECT_TRUE(calls().empty()) << "the mode in force again changes nothing";

  const int beeps = beeper().count();
  delegate().changeDualWindowMode(nullptr);
  delegate().changeDualWindowMode(nullptr);
  EXPECT_EQ(beeper().count(), beeps + 2);
  EXPECT_TRUE(delegate().isInDualWindowMode());

  choose(single);
  EXPECT_EQ(calls(), (CallLog{"willChange", "mainWindow.showPreview", "mainWindow.placeLiveView",
                              "didChange stored 0"}));
  willChange.remove();
  didChange.remove();

  provider().documents->hasProject = false;
  EXPECT_FALSE(enabled(single));
  EXPECT_FALSE(enabled(dual));
}

TEST_F(MenuActionTests, TheViewMenuShowsTheModeInForce) {
  provider().documents->hasProject = true;
  window().liveViewLoaded = true;
  platform::ui::Window* mainWindow = window().window();
  mainWindow->resize(720, 360);
  mainWindow->makeKeyAndOrderFront();
  processEvents();
  QMenuBar* bar = mainWindow->windowMenuBar();
  ASSERT_NE(bar, nullptr);
  QAction* view = nullptr;
  for (QAction* candidate : bar->actions())
    if (candidate->text() == "View") view = candidate;
  ASSERT_NE(view, nullptr);
  for (bool dual : {false, true}) {
    choose(item("changeDualWindowMode:", dual ? MainMenuTag::dualWindow : MainMenuTag::singleWindow));
    bar->setActiveAction(view);
    processEvents();
    EXPECT_FALSE(
        writeScreenshot(mainWindow, dual ? "Shell-ViewMenu-DualWindow" : "Shell-ViewMenu-SingleWindow")
            .empty());
    bar->setActiveAction(nullptr);
    processEvents();
  }
  EXPECT_EQ(item("changeDualWindowMode:", MainMenuTag::dualWindow)->state(), platform::ui::kStateOn);
}

}  // namespace menu_action_tests
