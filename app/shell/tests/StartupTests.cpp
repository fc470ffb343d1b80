#include "app/shell/tests/ShellFixture.h"

#include "platform/defaults/Defaults.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Menu.h"

#include <gmock/gmock.h>

#include <QtCore/QLockFile>

using namespace tarnovel;
using namespace tarnovel::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The shell's tests run on the shell's own application object.
const bool applicationRegistered = setTestApplicationFactory(
    [](int& argc, char** argv) { return std::make_unique<tarnovel::Application>(argc, argv); });

class StartupTests : public ShellTest {};

TEST_F(StartupTests, TheFourStagesCallTheServicesInOrder) {
  makeDelegate();
  EXPECT_THAT(calls(), ElementsAre("make updater", "make olaController", "start hueOutputController",
                                   "make documentController"));
  calls().clear();

  launch();
  EXPECT_THAT(calls(), ElementsAre(
                           // will finish launching
                           "updater.sendsNoSystemProfile", "updater.checksAutomatically",
                           "updater.clearFeedAddress", "ola.startUp",
                           // did finish launching
                           "start midiCenter", "start oscController", "start linkController",
                           "start bindingsAutoCreation", "start liveTriggers", "start joystickInput",
                           "start userGuideSearch",
                           // windows restored
                           "make mainWindow", "mainWindow.changeDisplayMode welcomeView",
                           "mainWindow.animateWelcomeThumbnails", "mainWindow.showWindow",
                           "mainWindow.placeLiveView", "crashReporter.checkForNewCrashReports"));
  EXPECT_TRUE(delegate().didFinishLaunching());
  EXPECT_TRUE(delegate().didFinishRestoringWindows());
  EXPECT_TRUE(provider().mainWindow->window()->isVisible());
  EXPECT_TRUE(std::filesystem::is_directory(platform::applicationSupportDirectory() / "Fixture Profiles"));
  // Until a normal quit, this run counts as one that may crash.
  EXPECT_FALSE(defaults().boolForKey("ApplicationTerminatedPeacefully"));
}

struct OLAStartCase {
  const char* name;
  double delay;
  bool startsElsewhereMeanwhile;
  bool startedAtOnce;
  bool startedAfterDelay;
};

void PrintTo(const OLAStartCase& c, std::ostream* stream) {
  *stream << c.name;
}

class OLAStartTests : public ShellTest, public ::testing::WithParamInterface<OLAStartCase> {};

TEST_P(OLAStartTests, OLAStartsAfterItsDelayAndOnlyWhenStillStopped) {
  const OLAStartCase& c = GetParam();
  defaults().setDouble("OLAStartDelay", c.delay);
  launch();
  auto started = [&] { return std::count(calls().begin(), calls().end(), "ola.startUp"); };
  EXPECT_EQ(started(), c.startedAtOnce ? 1 : 0);
  if (c.startsElsewhereMeanwhile) provider().ola->state_ = OLAState::starting;
  advance(2.4);
  EXPECT_EQ(started(), c.startedAtOnce ? 1 : 0);
  advance(0.1);
  EXPECT_EQ(started(), c.startedAtOnce || c.startedAfterDelay ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Delays, OLAStartTests,
                         ::testing::Values(OLAStartCase{"NoDelay", 0, false, true, false},
                                           OLAStartCase{"NegativeDelay", -1, false, true, false},
                                           OLAStartCase{"Delay", 2.5, false, false, true},
                                           OLAStartCase{"StartedElsewhereMeanwhile", 2.5, true, false,
                                                        false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTests, InDualWindowModeTheWindowsComeToTheFrontAFifthOfASecondLater) {
  int willChange = 0;
  auto observer = notifications().addObserver(kDualWindowModeWillChangeNotification, nullptr,
                                              [&](const platform::Notification&) { ++willChange; });
  defaults().setBool("DualWindowMode", true);
  launch();
  EXPECT_TRUE(delegate().isInDualWindowMode());
  EXPECT_EQ(willChange, 1);
  EXPECT_EQ(std::count(calls().begin(), calls().end(), "mainWindow.placeLiveView dual"), 1);
  EXPECT_EQ(std::count(calls().begin(), calls().end(), "mainWindow.bringWindowsToFront"), 0);
  advance(0.19);
  EXPECT_EQ(std::count(calls().begin(), calls().end(), "mainWindow.bringWindowsToFront"), 0);
  advance(0.01);
  EXPECT_EQ(std::count(calls().begin(), calls().end(), "mainWindow.bringWindowsToFront"), 1);
}

TEST_F(StartupTests, IntentsGetANewHandlerOfTheirClassOrNone) {
  // Without the intents service no intent gets a handler.
  EXPECT_EQ(ShellServiceProvider().makeIntentHandlerLookup()->makeHandler("ZQToggleBlindModeIntent"),
            nullptr);

  struct Table final : IntentHandlerLookupService {
    std::shared_ptr<void> makeHandler(std::string_view intentClassName) override {
      asked.emplace_back(intentClassName);
      if (intentClassName != "ZQToggleBlindModeIntent") return nullptr;
      return std::make_shared<int>(static_cast<int>(asked.size()));
    }
    std::vector<std::string> asked;
  };
  auto table = std::make_shared<Table>();
  provider().intents = table;
  AppDelegate& delegate = makeDelegate();
  auto first = delegate.handlerForIntent("ZQToggleBlindModeIntent");
  auto second = delegate.handlerForIntent("ZQToggleBlindModeIntent");
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second) << "a new handler for every question";
  EXPECT_EQ(delegate.handlerForIntent("INSendMessageIntent"), nullptr);
  EXPECT_THAT(table->asked,
              ElementsAre("ZQToggleBlindModeIntent", "ZQToggleBlindModeIntent", "INSendMessageIntent"));
}

TEST_F(StartupTests, TheDeveloperSettingAddsTheDeveloperMenuLast) {
  auto mainMenu = platform::ui::Menu::make();
  mainMenu->addItem(platform::ui::MenuItem::withSubmenu(platform::ui::Menu::make("Tarnovel")));
  application().setMainMenu(mainMenu);

  defaults().setBool("DevFeaturesEnabled", true);
  launch();
  ASSERT_EQ(mainMenu->items().size(), 2u);
  ASSERT_NE(delegate().devMenu(), nullptr);
  EXPECT_EQ(mainMenu->items().back()->submenu(), delegate().devMenu());
  EXPECT_FALSE(mainMenu->items().back()->image().isNull());
  EXPECT_EQ(delegate().devMenu()->title(), platform::localizedString("DevMenu-Title"));
}

TEST_F(StartupTests, WithoutTheDeveloperSettingTheMainMenuIsLeftAlone) {
  auto mainMenu = platform::ui::Menu::make();
  application().setMainMenu(mainMenu);
  launch();
  EXPECT_THAT(mainMenu->items(), IsEmpty());
  EXPECT_EQ(delegate().devMenu(), nullptr);
}

TEST_F(StartupTests, APreviousCrashIsLoggedOnceAtTheNextStart) {
  platform::LogCapture log;
  defaults().setBool("ApplicationTerminatedPeacefully", false);
  launch();
  const auto records = log.records();
  EXPECT_EQ(std::count_if(records.begin(), records.end(),
                          [](const auto& r) { return r.message == "Application previously crashed!"; }),
            1);
}

TEST_F(StartupTests, AfterANormalQuitNothingIsLogged) {
  platform::LogCapture log;
  launch();
  EXPECT_FALSE(log.contains("previously crashed"));
}

TEST_F(StartupTests, ASecondInstanceShowsTheAlertQuitsAndTouchesNothing) {
  // Another process of this state folder holds the lock (here: this one,
  // through a second lock object, which Qt refuses just the same).
  QLockFile other(QString::fromStdString((platform::logsDirectory() / "Tarnovel.lock").string()));
  other.setStaleLockTime(0);
  ASSERT_TRUE(other.tryLock(0));
  defaults().setBool("ApplicationTerminatedPeacefully", false);

  AppDelegate& delegate = makeDelegate();
  EXPECT_TRUE(delegate.isSecondInstance());
  ASSERT_EQ(presenter().alerts().size(), 1u);
  const auto& alert = *presenter().alerts().front().alert;
  EXPECT_EQ(presenter().alerts().front().window, nullptr);
  EXPECT_EQ(alert.messageText(), platform::localizedString("AppAlreadyRunningAlert-Message"));
  EXPECT_EQ(alert.informativeText(), platform::localizedString("AppAlreadyRunningAlert-Info"));
  EXPECT_THAT(alert.buttonTitles(),
              ElementsAre(platform::localizedString("AppAlreadyRunningAlert-QuitButton")));

  application().launch();
  processEvents();
  EXPECT_THAT(calls(), ElementsAre("make updater"));
  EXPECT_FALSE(delegate.didFinishRestoringWindows());

  ASSERT_TRUE(presenter().answerPendingAlert(platform::ui::kAlertFirstButtonReturn));
  processEvents();
  EXPECT_TRUE(application().isTerminating());
  // The running instance's crash marker is its own.
  EXPECT_EQ(defaults().storedObjectForKey("ApplicationTerminatedPeacefully"), platform::DefaultsValue(false));
  other.unlock();
}

// -- files and deferred actions

TEST_F(StartupTests, FilesOpenedAtLaunchWaitForTheCrashReportCheck) {
  provider().documents->hasProject = true;
  const auto folder = makeTestFolder("open");
  for (const char* name : {"Rig.TarnovelBindings", "Show.tarnovelpresets", "Notes.txt", "Club.tarnovelproj"})
    ASSERT_TRUE(platform::writeFileAtomically(folder / name, std::string_view("x")));
  platform::LogCapture log;
  launch({(folder / "Rig.TarnovelBindings").string(), (folder / "Show.tarnovelpresets").string(),
          (folder / "Notes.txt").string(), (folder / "Club.tarnovelproj").string()});

  const auto check = std::find(calls().begin(), calls().end(), "crashReporter.checkForNewCrashReports");
  ASSERT_NE(check, calls().end());
  EXPECT_THAT(
      std::vector<std::string>(check + 1, calls().end()),
      ElementsAre("bindingsWindow.showWindow", "bindingsWindow.readConfigurationFile Rig.TarnovelBindings",
                  "mainWindow.importPresets Show.tarnovelpresets",
                  "documentController.openProject Club.tarnovelproj"));
  EXPECT_TRUE(log.contains("Notes.txt"));
}

TEST_F(StartupTests, OnlyTheDelegatesOwnTypesAreTakenAndQueued) {
  AppDelegate& delegate = makeDelegate();
  struct Case {
    const char* path;
    bool taken;
  };
  for (const Case& c :
       {Case{"/x/a.tarnovelfxt", true}, Case{"/x/a.TARNOVELFXT", true}, Case{"/x/a.tarnovelBindings", true},
        Case{"/x/a.tarnovelpresets", true}, Case{"/x/a.tarnovelproj", false}, Case{"/x/a.txt", false},
        Case{"/x/tarnovelfxt", false}, Case{"/x/a.tarnovelfxt.bak", false}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(delegate.applicationOpenFile(c.path), c.taken);
  }
}

TEST_F(StartupTests, DeferredActionsRunInOrderAfterRestorationThenAtOnce) {
  AppDelegate& delegate = makeDelegate();
  std::vector<int> ran;
  delegate.doAfterStateRestoration([&] { ran.push_back(1); });
  delegate.doAfterStateRestoration(nullptr);
  delegate.doAfterStateRestoration([&] { ran.push_back(2); });
  EXPECT_THAT(ran, IsEmpty());
  launch();
  EXPECT_THAT(ran, ElementsAre(1, 2));
  delegate.doAfterStateRestoration([&] { ran.push_back(3); });
  EXPECT_THAT(ran, ElementsAre(1, 2, 3));
}

TEST_F(StartupTests, AFileThatNeedsAProjectShowsASheetNamingIt) {
  launch();
  for (const char* name : {"Festival.tarnovelpresets", "Rig.tarnovelbindings", "Spot.tarnovelfxt"}) {
    SCOPED_TRACE(name);
    const std::size_t before = presenter().alerts().size();
    ASSERT_TRUE(delegate().applicationOpenFile(std::filesystem::path("/shows") / name));
    ASSERT_EQ(presenter().alerts().size(), before + 1);
    const auto& request = presenter().alerts().back();
    EXPECT_EQ(request.window, provider().mainWindow->window());
    EXPECT_NE(request.alert->messageText().find(name), std::string::npos) << request.alert->messageText();
    EXPECT_EQ(request.alert->informativeText(), platform::localizedString("NoOpenProjectAlert-Info"));
    presenter().answerPendingAlert(platform::ui::kAlertFirstButtonReturn);
  }
  EXPECT_EQ(std::count_if(calls().begin(), calls().end(),
                          [](const std::string& call) { return call.starts_with("bindingsWindow"); }),
            0);
}

TEST_F(StartupTests, AFixtureProfileSwitchesToTheSetupScreenUnlessLockedOrBusy) {
  provider().documents->hasProject = true;
  launch();
  RecordingMainWindow& mainWindow = *provider().mainWindow;
  auto importCount = [&] {
    return std::count(calls().begin(), calls().end(), "mainWindow.importFixtureProfileFile Spot.tarnovelfxt");
  };

  // Locked: the switch waits for the password and the file is dropped.
  mainWindow.mode = DisplayMode::baseView;
  mainWindow.locked = true;
  delegate().applicationOpenFile("/p/Spot.tarnovelfxt");
  processEvents();
  EXPECT_EQ(importCount(), 0);

  // A sheet on the main window: only a beep.
  mainWindow.locked = false;
  auto* sheet = new QWidget();
  mainWindow.window()->beginSheet(sheet, [](int) {});
  delegate().applicationOpenFile("/p/Spot.tarnovelfxt");
  processEvents();
  EXPECT_EQ(beeper().count(), 1);
  EXPECT_EQ(importCount(), 0);
  EXPECT_EQ(mainWindow.mode, DisplayMode::baseView);
  mainWindow.window()->endSheet(sheet);

  // The live screen: to the setup screen, and imported there, later.
  delegate().applicationOpenFile("/p/Spot.tarnovelfxt");
  EXPECT_EQ(mainWindow.mode, DisplayMode::setupView);
  EXPECT_EQ(importCount(), 0);
  processEvents();
  EXPECT_EQ(importCount(), 1);
}

}  // namespace
