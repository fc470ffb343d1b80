#include "app/shell/AppDelegate.h"

#include "app/shell/ZQAboutWindowController.h"
#include "app/shell/ZQPrefsWindowController.h"
#include "app/shell/ZQUserGuideWindowController.h"

#include "app/shell/DevMenu.h"
#include "app/shell/StartupUserDefaults.h"

#include "platform/defaults/Defaults.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/files/Files.h"
#include "platform/files/InfoDictionary.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/log/Signpost.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include <QtCore/QLockFile>
#include <QtCore/QString>

#include <algorithm>
#include <cctype>
#include <limits>
#include <mutex>
#include <system_error>

namespace tarnovel {

using platform::localizedString;
using platform::Logger;
using platform::ui::uiServices;

namespace {

std::mutex gSharedLock;
AppDelegate* gShared = nullptr;

platform::Defaults& defaults() {
  return *uiServices().defaults;
}

platform::Scheduler& scheduler() {
  return uiServices().mainScheduler();
}

platform::HostTime secondsFromNow(double seconds) {
  return scheduler().now() + static_cast<platform::HostTime>(seconds * platform::kNanosPerSecond);
}

std::string lowercaseExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

// -- the one delegate

AppDelegate& ZQAppDelegateBase::sharedAppDelegate() {
  static std::unique_ptr<AppDelegate> made;
  if (AppDelegate* existing = existingAppDelegate()) return *existing;
  made = std::make_unique<AppDelegate>();
  return *made;
}

AppDelegate* ZQAppDelegateBase::existingAppDelegate() {
  std::lock_guard lock(gSharedLock);
  return gShared;
}

AppDelegate::AppDelegate() {
  {
    std::lock_guard lock(gSharedLock);
    if (gShared != nullptr) platform::fatal("A second application delegate was made while the first exists.");
    gShared = this;
  }
  provider_ = ShellServiceProvider::installed();
  registerUserDefaults();
  updater_ = provider_->makeUpdater(*this);
  registerAction("checkForUpdates:", [this](platform::ui::UserInterfaceItem*) { checkForUpdates(); });
  registerAction("showAboutPanel:", [](platform::ui::UserInterfaceItem* sender) {
    ZQAboutWindowController::sharedAboutWindowController().showWindow(sender);
  });
  registerAction("openPreferencesWindow:", [](platform::ui::UserInterfaceItem* sender) {
    ZQPrefsWindowController::sharedPrefsWindowController().showWindow(sender);
  });
  registerAction("openUserGuide:", [](platform::ui::UserInterfaceItem* sender) {
    ZQUserGuideWindowController::sharedWindowController().showWindow(sender);
  });
  registerMenuActions();

  checkForOtherRunningInstance();
  if (isSecondInstance_) return;

  olaController_ = provider_->makeOLAController();
  startedServices_.push_back(provider_->startService(StartedService::hueOutputController));
  documentController_ = provider_->makeDocumentController();
  if (platform::NotificationCenter* center = uiServices().notifications)
    restorationObserver_ = center->addObserver(
        platform::ui::kApplicationDidFinishRestoringWindowsNotification, nullptr,
        [this](const platform::Notification&) { applicationDidFinishRestoringWindowsNotification(); });
}

AppDelegate::~AppDelegate() {
  restorationObserver_.remove();
  std::lock_guard lock(gSharedLock);
  if (gShared == this) gShared = nullptr;
}

void AppDelegate::registerUserDefaults() {
  registerStartupUserDefaults(defaults(), provider_->abletonLiveVersion().has_value());
  shortcuts_ = provider_->makeShortcutsCoordinator();
  // The hooks outlive any one delegate (tests make several in a row): they
  // find the delegate in force when they run.
  installStartupHooks({
      .shortcuts = []() -> ShortcutsCoordinatorService* {
        AppDelegate* delegate = existingAppDelegate();
        return delegate != nullptr ? delegate->shortcuts_.get() : nullptr;
      },
      .mainWindow = []() -> MainWindowService* {
        AppDelegate* delegate = existingAppDelegate();
        return delegate != nullptr ? delegate->mainWindow() : nullptr;
      },
  });
}

std::shared_ptr<void> AppDelegate::handlerForIntent(std::string_view intentClassName) {
  if (!intents_) intents_ = provider_->makeIntentHandlerLookup();
  return intents_->makeHandler(intentClassName);
}

void AppDelegate::checkForOtherRunningInstance() {
  // One lock per state folder, so that test instances with a TARNOVEL_HOME
  // of their own never see each other; the lock of an instance that died is
  // taken over.
  std::error_code error;
  const std::filesystem::path folder = platform::logsDirectory();
  std::filesystem::create_directories(folder, error);
  const std::filesystem::path path = folder / "Tarnovel.lock";
  instanceLock_ = std::make_unique<QLockFile>(QString::fromStdString(path.string()));
  // Only a dead holder makes a lock stale, never its age: a show runs for hours.
  instanceLock_->setStaleLockTime(0);
  if (instanceLock_->tryLock(0)) return;
  if (instanceLock_->error() != QLockFile::LockFailedError) {
    Logger::main().error("*** ERROR: Cannot take the instance lock {} (error {}); starting anyway.",
                         path.string(), static_cast<int>(instanceLock_->error()));
    return;
  }
  isSecondInstance_ = true;
  Logger::main().notice("Another instance of Tarnovel is running on this state folder; this one quits.");
  auto alert = platform::ui::Alert::make();
  alert->setMessageText(localizedString("AppAlreadyRunningAlert-Message"));
  alert->setInformativeText(localizedString("AppAlreadyRunningAlert-Info"));
  alert->addButton(localizedString("AppAlreadyRunningAlert-QuitButton"));
  alert->run(nullptr, [](int) {
    if (auto* application = platform::ui::Application::shared()) application->terminate(nullptr);
  });
}

// -- start-up stages

void AppDelegate::applicationWillFinishLaunching() {
  if (isSecondInstance_) return;
  platform::SignpostScope signpost(platform::Signposter::general(), "app_startup");

  updater_->setSendsSystemProfile(false);
  updater_->setAutomaticallyChecksForUpdates(true);
  updater_->clearFeedAddressFromUserDefaults();

  setInDualWindowMode(defaults().boolForKey("DualWindowMode"));
  startOLA();

  std::error_code error;
  std::filesystem::create_directories(platform::applicationSupportDirectory() / "Fixture Profiles", error);
  if (error)
    Logger::main().error("ERROR: Failed to create user fixture profiles directory: {} ({}).", error.message(),
                         error.value());

  installDevMenu();
}

void AppDelegate::startOLA() {
  auto start = [ola = olaController_] {
    if (ola->state() == OLAState::stopped) ola->startUp();
  };
  const double delay = defaults().doubleForKey("OLAStartDelay");
  if (delay > 0)
    scheduler().mainQueue()->asyncAfter(secondsFromNow(delay), std::move(start));
  else
    start();
}

void AppDelegate::installDevMenu() {
  if (!defaults().boolForKey("DevFeaturesEnabled")) return;
  auto* application = platform::ui::Application::shared();
  devMenu_ = makeDevMenu();
  if (application == nullptr || application->mainMenu() == nullptr || devMenu_ == nullptr) {
    devMenu_.reset();
    Logger::main().error("ERROR: Failed to load ZQDevMenu.nib!");
    return;
  }
  auto item = platform::ui::MenuItem::withSubmenu(devMenu_);
  item->setImage(platform::ui::ImageCatalog::shared().symbol("ant"));
  application->mainMenu()->addItem(item);
}

void AppDelegate::openFiles(const std::vector<std::filesystem::path>& paths) {
  for (const auto& path : paths) {
    if (applicationOpenFile(path)) continue;
    if (lowercaseExtension(path) == kProjectExtension) {
      doAfterStateRestoration([this, path] { documentController_->openProject(path); });
      continue;
    }
    Logger::main().notice("Not a file Tarnovel opens, ignored: {}", path.string());
  }
}

void AppDelegate::applicationDidFinishLaunching() {
  if (isSecondInstance_) return;
  platform::SignpostScope signpost(platform::Signposter::general(), "app_startup");
  if (!defaults().boolForKey("ApplicationTerminatedPeacefully"))
    Logger::main().debug("Application previously crashed!");
  didFinishLaunching_ = true;
  for (StartedService service :
       {StartedService::midiCenter, StartedService::oscController, StartedService::linkController,
        StartedService::bindingsAutoCreation, StartedService::liveTriggers, StartedService::joystickInput,
        StartedService::userGuideSearch})
    startedServices_.push_back(provider_->startService(service));
}

MainWindowService* AppDelegate::loadMainWindow() {
  if (!mainWindow_) mainWindow_ = provider_->makeMainWindow();
  if (mainWindow_) mainWindow_->window();
  return mainWindow_.get();
}

void AppDelegate::applicationDidFinishRestoringWindowsNotification() {
  if (isSecondInstance_ || didFinishRestoringWindows_) return;
  didFinishRestoringWindows_ = true;
  auto deferred = std::exchange(closuresToExecuteAfterStateRestoration_, {});
  defaults().setBool("ApplicationTerminatedPeacefully", false);
  // On disk now: a crash in the first moments must be seen by the next start.
  defaults().synchronize();

  MainWindowService* mainWindow = loadMainWindow();
  if (mainWindow != nullptr) {
    if (auto mode = mainWindow->displayMode()) {
      if (*mode == DisplayMode::nothing) mainWindow->changeDisplayMode(DisplayMode::welcomeView, false);
      if (mainWindow->displayMode() == DisplayMode::welcomeView) mainWindow->animateWelcomeThumbnails();
    }
    mainWindow->showWindow();
  }
  placeLiveView();
  if (isInDualWindowMode_)
    scheduler().mainQueue()->asyncAfter(secondsFromNow(0.2), [this] {
      if (mainWindow_) mainWindow_->bringWindowsToFront();
    });
  if (mainWindow != nullptr)
    if (platform::ui::Window* window = mainWindow->window()) window->makeFirstResponder(nullptr);
  if (auto reporter = provider_->makeCrashReporter()) reporter->checkForNewCrashReports();
  for (auto& action : deferred) action();
  Logger::main().info("Start-up finished.");
}

void AppDelegate::placeLiveView() {
  if (mainWindow_) mainWindow_->placeLiveView(isInDualWindowMode_);
}

void AppDelegate::setInDualWindowMode(bool dual) {
  if (isInDualWindowMode_ == dual) return;
  platform::NotificationCenter* center = uiServices().notifications;
  if (center != nullptr) center->post(kDualWindowModeWillChangeNotification, this);
  // Whichever way the mode goes, the preview pane is to be seen.
  if (mainWindow_) mainWindow_->setShowsPreview(true);
  isInDualWindowMode_ = dual;
  defaults().setBool("DualWindowMode", dual);
  if (mainWindow_ && mainWindow_->isLiveViewLoaded()) {
    placeLiveView();
    // The responder chains changed with the live view's place.
    if (shortcuts_) shortcuts_->updateCurrentProvider();
  }
  if (center != nullptr) center->post(kDualWindowModeDidChangeNotification, this);
}

void AppDelegate::changeDualWindowMode(platform::ui::UserInterfaceItem* sender) {
  auto* item = dynamic_cast<platform::ui::MenuItem*>(sender);
  if (item == nullptr) {
    uiServices().beep();
    return;
  }
  setInDualWindowMode(item->tag() == 211);
}

// -- files and deferred actions

void AppDelegate::doAfterStateRestoration(std::function<void()> action) {
  if (!action) return;
  if (didFinishRestoringWindows_)
    action();
  else
    closuresToExecuteAfterStateRestoration_.push_back(std::move(action));
}

bool AppDelegate::applicationOpenFile(const std::filesystem::path& path) {
  const std::string extension = lowercaseExtension(path);
  void (AppDelegate::*open)(const std::filesystem::path&) = nullptr;
  if (extension == kFixtureProfileExtension)
    open = &AppDelegate::openFixtureProfile;
  else if (extension == kBindingsExtension)
    open = &AppDelegate::openBindings;
  else if (extension == kPresetsExtension)
    open = &AppDelegate::openPresets;
  if (open == nullptr) return false;
  doAfterStateRestoration([this, open, path] { (this->*open)(path); });
  return true;
}

void AppDelegate::openFixtureProfile(const std::filesystem::path& file) {
  platform::ui::Window* window = mainWindow_ ? mainWindow_->window() : nullptr;
  if (window == nullptr || window->attachedSheet() != nullptr) {
    uiServices().beep();
    return;
  }
  if (!documentController_->hasCurrentProject()) {
    showNoOpenProjectAlert(file);
    return;
  }
  // The switch goes through the user's app lock: while it waits for the
  // password the mode stays, and the file is not imported.
  if (mainWindow_->displayMode() == DisplayMode::baseView)
    mainWindow_->changeDisplayMode(DisplayMode::setupView, true);
  if (mainWindow_->displayMode() != DisplayMode::setupView) return;
  scheduler().mainQueue()->async(
      [mainWindow = mainWindow_, file] { mainWindow->importFixtureProfileFile(file); });
}

void AppDelegate::openBindings(const std::filesystem::path& file) {
  if (!documentController_->hasCurrentProject()) {
    showNoOpenProjectAlert(file);
    return;
  }
  if (!bindingsWindow_) bindingsWindow_ = provider_->makeBindingsWindow();
  if (!bindingsWindow_) {
    Logger::main().notice("No bindings window yet: {} is not read.", file.string());
    return;
  }
  bindingsWindow_->showWindow();
  bindingsWindow_->readConfigurationFile(file);
}

void AppDelegate::openPresets(const std::filesystem::path& file) {
  if (!documentController_->hasCurrentProject()) {
    showNoOpenProjectAlert(file);
    return;
  }
  if (mainWindow_) mainWindow_->importPresets(file);
}

void AppDelegate::showNoOpenProjectAlert(const std::filesystem::path& file) {
  platform::ui::Window* window = mainWindow_ ? mainWindow_->window() : nullptr;
  if (window == nullptr) return;
  auto alert = platform::ui::Alert::make();
  alert->setMessageText(
      platform::formatString(localizedString("NoOpenProjectAlert-Message"), {file.filename().string()}));
  alert->setInformativeText(localizedString("NoOpenProjectAlert-Info"));
  alert->run(window, [](int) {});
}

// -- termination

platform::ui::ApplicationDelegate::TerminateReply AppDelegate::applicationShouldTerminate() {
  // A second instance started nothing and answers at once.
  if (isSecondInstance_) return TerminateReply::now;
  platform::Signposter::general().emitEvent("app_should_terminate");
  const platform::Date openDate = documentController_->documentOpenDate().value_or(
      platform::Date{-std::numeric_limits<double>::infinity()});
  const auto* application = platform::ui::Application::shared();
  const auto mode = mainWindow_ ? mainWindow_->displayMode() : std::nullopt;
  const double openFor =
      scheduler().wallNow().timeIntervalSinceReferenceDate - openDate.timeIntervalSinceReferenceDate;
  if (mode == DisplayMode::baseView && application != nullptr && application->isActive() && openFor > 30.0 &&
      !isQuittingForUpdate_) {
    showQuitConfirmation();
    return TerminateReply::later;
  }
  if (mode == DisplayMode::setupView) {
    if (mainWindow_->patchingHasPendingEdits()) mainWindow_->applyPatchingChanges();
    if (auto database = provider_->makeFixtureDatabase()) database->startCrawl();
  }
  scheduler().mainQueue()->async([this] { finishTermination(true); });
  return TerminateReply::later;
}

void AppDelegate::showQuitConfirmation() {
  platform::ui::Window* window = mainWindow_ ? mainWindow_->window() : nullptr;
  if (window == nullptr) {
    finishTermination(true);
    return;
  }
  auto alert = platform::ui::Alert::make();
  alert->setMessageText(localizedString("QuitConfirmationAlert-MessageText"));
  alert->addButton(localizedString("QuitConfirmationAlert-QuitButton"));
  alert->addButton(localizedString("Cancel"));
  alert->run(window,
             [this](int response) { finishTermination(response == platform::ui::kAlertFirstButtonReturn); });
}

void AppDelegate::finishTermination(bool shouldTerminate) {
  if (!shouldTerminate) {
    replyToTerminate(false);
    return;
  }
  isTerminating_ = true;
  if (auto tracker = provider_->makeBindingsTracker()) tracker->stopTracking();
  if (documentController_->hasCurrentProject()) {
    if (!outputCoordinator_) outputCoordinator_ = provider_->makeOutputCoordinator();
    if (outputCoordinator_) outputCoordinator_->curtainDown();
  }
  if (olaController_->state() != OLAState::running) {
    replyToTerminate(true);
    return;
  }
  // Whichever comes first replies: OLA's completion or the time-out. A
  // server that never answers must not keep the application from quitting.
  auto pending = std::make_shared<bool>(true);
  pendingTerminationReply_ = pending;
  auto queue = scheduler().mainQueue();
  olaController_->terminate([this, pending, queue] {
    queue->async([this, pending] {
      if (!std::exchange(*pending, false)) return;
      replyToTerminate(true);
    });
  });
  queue->asyncAfter(secondsFromNow(kOLATerminationTimeout), [this, pending] {
    if (!std::exchange(*pending, false)) return;
    Logger::main().error("*** ERROR: OLA did not stop within {} seconds; quitting without waiting for it.",
                         kOLATerminationTimeout);
    replyToTerminate(true);
  });
}

void AppDelegate::replyToTerminate(bool shouldTerminate) {
  if (auto* application = platform::ui::Application::shared())
    application->replyToApplicationShouldTerminate(shouldTerminate);
}

void AppDelegate::applicationWillTerminate() {
  if (isSecondInstance_) return;
  platform::Signposter::general().emitEvent("app_will_terminate");
  defaults().setBool("ApplicationTerminatedPeacefully", true);
  Logger::main().debug("Bye.");
}

void AppDelegate::appMightTerminate() {
  if (!mainWindow_ || mainWindow_->displayMode() != DisplayMode::setupView) return;
  if (mainWindow_->patchingHasPendingEdits()) mainWindow_->applyPatchingChanges();
}

void AppDelegate::handleQuitEvent() {
  appMightTerminate();
  // The framework's own terminate: the patch edits are applied already.
  if (auto* application = platform::ui::Application::shared())
    application->platform::ui::Application::terminate(nullptr);
}

// -- software updates

void AppDelegate::checkForUpdates() {
  updater_->checkForUpdates();
}

std::optional<std::string> AppDelegate::updateFeedAddress(SoftwareUpdater&) {
  return feedAddress(updateFeedHost(), localizedString("WebsiteLanguageCode"));
}

std::expected<void, platform::Error> AppDelegate::mayCheckForUpdates(SoftwareUpdater&, UpdateCheckKind) {
  if (didFinishLaunching_ && didFinishRestoringWindows_) return {};
  return std::unexpected(platform::Error(platform::kZQErrorDomain, 4, ""));
}

std::vector<FeedParameter> AppDelegate::updateFeedParameters(SoftwareUpdater&, bool) {
  return feedParameters(platform::infoDictionaryValue("ZQInstallationVersion"),
                        defaults().stringForKey("AppcastParam"));
}

void AppDelegate::updaterWillRelaunch(SoftwareUpdater&) {
  isQuittingForUpdate_ = true;
}

}  // namespace tarnovel
