// The application-wide menu actions the delegate answers at the end of the
// responder chain, and their validation.

#include "app/shell/AppDelegate.h"
#include "app/shell/ShellWindowServices.h"

#include "TarnovelBase/ApplicationFolders.h"
#include "platform/core/Version.h"
#include "platform/defaults/Defaults.h"
#include "platform/dispatch/Queue.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <filesystem>
#include <string>

namespace tarnovel {

using platform::localizedString;
using platform::ui::MenuItem;
using platform::ui::uiServices;
using platform::ui::UserInterfaceItem;

namespace {

constexpr const char* kEllipsis = "…";
constexpr std::int64_t kDMXMonitorOfSelectionTag = 150;
constexpr std::int64_t kSingleWindowTag = 210;
constexpr std::int64_t kDualWindowTag = 211;

platform::Defaults& defaults() {
  return *uiServices().defaults;
}

bool hasPassword() {
  return defaults().objectForKey("PasswordHash").has_value();
}

void toggleBoolDefault(std::string_view key) {
  defaults().setBool(key, !defaults().boolForKey(key));
}

int checkMark(bool on) {
  return on ? platform::ui::kStateOn : platform::ui::kStateOff;
}

}  // namespace

void AppDelegate::registerMenuActions() {
  using Sender = UserInterfaceItem*;
  registerAction("resetDMXOutput:", [this](Sender) { resetDMXOutput(); });
  registerAction("resetHueOutput:", [this](Sender) { resetHueOutput(); });
  registerAction("lockOrUnlock:", [this](Sender) { lockOrUnlock(); });
  registerAction("removeLock:", [this](Sender) { removeLock(); });
  registerAction("changeDualWindowMode:", [this](Sender sender) { changeDualWindowMode(sender); });
  registerAction("toggleDMXOutput:", [this](Sender sender) { toggleDMXOutput(sender); });
  registerAction("openExconWindow:", [this](Sender) {
    if (!hasProject()) {
      uiServices().beep();
      return;
    }
    if (!bindingsWindow_) bindingsWindow_ = provider_->makeBindingsWindow();
    if (bindingsWindow_) bindingsWindow_->showWindow();
  });
  registerAction("openExconLog:", [](Sender) { shellWindowServices().tools->showExconLog(); });
  registerAction("openDevPanel:", [](Sender) { shellWindowServices().tools->showDevPanel(); });
  registerAction("showMixingTree:", [](Sender) { shellWindowServices().tools->showMixingTree(); });
  registerAction("printPlugInInfo:", [](Sender) { shellWindowServices().tools->logPlugInInfo(); });
  registerAction("printPatchedPorts:", [](Sender) { shellWindowServices().tools->logPatchedPorts(); });
  registerAction("printBeamParameters:", [](Sender) { shellWindowServices().tools->printBeamParameters(); });
  registerAction("printMIDIEndpoints:", [](Sender) { shellWindowServices().tools->printMIDIEndpoints(); });
  registerAction("printExconControlPoints:",
                 [](Sender) { shellWindowServices().tools->printExconControlPoints(); });
  registerAction("printResponderChain:", [this](Sender) { printResponderChain(); });
  registerAction("logHueRequests:", [](Sender) { toggleBoolDefault("LogHueRequests"); });
  registerAction("logExconEvents:", [](Sender) {
    ShellToolsService& tools = *shellWindowServices().tools;
    tools.setExconEventLoggingActive(!tools.isExconEventLoggingActive());
  });
  registerAction("toggleFEDMonoMode:", [](Sender) { toggleBoolDefault("FEDMonoModeEnabled"); });
  registerAction("createGoboArchive:", [](Sender) {});
  registerAction("openShortcutsWebsite:", [](Sender) {
    const auto& jump = shellWindowServices().jumpToUserGuideSection;
    if (!jump || !jump("Appendix 1")) uiServices().beep();
  });
  registerAction("openTarnovelWebsite:", [this](Sender) { openWebsite(tarnovelWebsiteURL()); });
  registerAction("openDownloadsWebsite:", [this](Sender) { openWebsite(downloadsWebsiteURL()); });
  registerAction("openHelpCenter:", [this](Sender) { openWebsite(helpWebsiteURL()); });
  // The console output is the log file the program writes.
  registerAction("showConsoleOutput:", [this](Sender) {
    const std::filesystem::path file =
        platform::logsDirectory() / (std::string(platform::kApplicationName) + ".log");
    openWebsite(QUrl::fromLocalFile(QString::fromStdString(file.string())).toString().toStdString());
  });
  registerAction("openOnlineFixtureLibrary:", [this](Sender) { openWebsite(fixtureLibraryWebsiteURL()); });
}

bool AppDelegate::hasProject() const {
  return documentController_ && documentController_->hasCurrentProject();
}

// A web page or file: beeps when nothing opened it.
void AppDelegate::openWebsite(const std::string& url) {
  const auto& opener = uiServices().urlOpener;
  if (!opener || url.empty() || !opener->openUrl(url)) uiServices().beep();
}

void AppDelegate::resetDMXOutput() {
  if (!olaController_) {
    uiServices().beep();
    return;
  }
  switch (olaController_->state()) {
    case OLAState::stopped:
      olaController_->startUp();
      break;
    case OLAState::running: {
      // Started again once it has stopped; the completion may come on any
      // thread, the start belongs on the main one.
      std::weak_ptr<OLAControllerService> ola = olaController_;
      platform::Scheduler& mainScheduler = uiServices().mainScheduler();
      olaController_->terminate([ola, &mainScheduler] {
        mainScheduler.mainQueue()->async([ola] {
          if (auto strong = ola.lock()) strong->startUp();
        });
      });
      break;
    }
    default:
      uiServices().beep();
  }
}

void AppDelegate::resetHueOutput() {
  if (!hasProject() || !mainWindow_) {
    uiServices().beep();
    return;
  }
  if (mainWindow_->displayMode() == DisplayMode::setupView && !mainWindow_->showsFixtureEditor())
    mainWindow_->findBridges();
  else
    shellWindowServices().hueOutput->updatePatchingErrors();
}

bool AppDelegate::mayLockOrUnlock() const {
  if (!mainWindow_) return true;
  if (mainWindow_->hasIntroStep()) return false;
  platform::ui::Window* window = mainWindow_->window();
  return window == nullptr || window->attachedSheet() == nullptr;
}

void AppDelegate::lockOrUnlock() {
  if (mainWindow_ && mainWindow_->hasIntroStep()) {
    uiServices().beep();
    return;
  }
  AppLockService& lock = *shellWindowServices().appLock;
  if (lock.isLocked()) {
    lock.unlock();
    return;
  }
  if (!hasPassword()) lock.presentLockWindow();
  lock.lock();
}

void AppDelegate::removeLock() {
  AppLockService& lock = *shellWindowServices().appLock;
  if (lock.isLocked()) {
    lock.removeLock();
    return;
  }
  defaults().removeObjectForKey("PasswordHash");
  defaults().removeObjectForKey("PasswordHint");
}

void AppDelegate::toggleDMXOutput(UserInterfaceItem* sender) {
  auto* item = dynamic_cast<MenuItem*>(sender);
  if (item == nullptr) {
    uiServices().beep();
    return;
  }
  DMXMonitorService& monitor = *shellWindowServices().dmxMonitor;
  if (item->tag() == kDMXMonitorOfSelectionTag) {
    monitor.showWindow();
    monitor.showSelectedFixtures();
  } else if (monitor.isWindowVisible()) {
    monitor.performClose();
  } else {
    monitor.showWindow();
  }
}

void AppDelegate::printResponderChain() {
  auto* application = platform::ui::Application::shared();
  platform::ui::Window* window = application != nullptr ? application->keyWindow() : nullptr;
  if (window == nullptr) {
    uiServices().beep();
    return;
  }
  const platform::Logger& log = platform::Logger::main();
  log.debug("Responder chain in {}:", window->responderDescription());
  platform::ui::Responder* first = window->firstResponder();
  for (platform::ui::Responder* responder : platform::ui::responderChain(first != nullptr ? first : window))
    log.debug("\t{}", responder->responderDescription());
}

std::optional<bool> AppDelegate::validateUserInterfaceItem(UserInterfaceItem& item) {
  if (auto* menuItem = dynamic_cast<MenuItem*>(&item)) return validateMenuItem(*menuItem);
  if (item.action() == "checkForUpdates:") return updater_->validatesCheckForUpdatesItem();
  if (item.action() != "lockOrUnlock:") return true;
  if (auto* toolbarItem = dynamic_cast<platform::ui::ToolbarItem*>(&item))
    toolbarItem->setImage(platform::ui::ImageCatalog::shared().symbol(
        shellWindowServices().appLock->isLocked() ? "lock" : "lock.open"));
  return mayLockOrUnlock();
}

std::optional<bool> AppDelegate::validateMenuItem(MenuItem& item) {
  const std::string action = item.action();
  if (action == "checkForUpdates:") return updater_->validatesCheckForUpdatesItem();
  if (action == "resetDMXOutput:") {
    const OLAState state = olaController_ ? olaController_->state() : OLAState::starting;
    return state == OLAState::stopped || state == OLAState::running;
  }
  if (action == "resetHueOutput:") {
    if (!hasProject()) return false;
    if (mainWindow_ && mainWindow_->displayMode() == DisplayMode::setupView &&
        !mainWindow_->showsFixtureEditor())
      return mainWindow_->patchingActiveBridgeFinders() == 0;
    return shellWindowServices().hueOutput->activeBridgeFinders() == 0;
  }
  if (action == "lockOrUnlock:") {
    if (shellWindowServices().appLock->isLocked())
      item.setTitle(localizedString("MenuItem-Unlock"));
    else
      item.setTitle(localizedString("MenuItem-Lock") + (hasPassword() ? "" : kEllipsis));
    return mayLockOrUnlock();
  }
  if (action == "removeLock:") {
    item.setTitle(localizedString("MenuItem-RemoveLock") +
                  (shellWindowServices().appLock->isLocked() ? kEllipsis : ""));
    if (!hasPassword()) return false;
    platform::ui::Window* window = mainWindow_ ? mainWindow_->window() : nullptr;
    return window == nullptr || window->attachedSheet() == nullptr;
  }
  if (action == "changeDualWindowMode:") {
    if (item.tag() == kSingleWindowTag) item.setState(checkMark(!isInDualWindowMode_));
    if (item.tag() == kDualWindowTag) item.setState(checkMark(isInDualWindowMode_));
    return hasProject();
  }
  if (action == "toggleDMXOutput:") {
    if (item.tag() != kDMXMonitorOfSelectionTag) return true;
    return mainWindow_ && mainWindow_->displayMode() == DisplayMode::baseView &&
           mainWindow_->selectionHasDMXFixture();
  }
  if (action == "openExconWindow:") return hasProject();
  if (action == "openExconLog:") {
    item.setTitle(localizedString("ExconLogWindowTitle", "ExconLog"));
    return true;
  }
  if (action == "logHueRequests:") item.setState(checkMark(defaults().boolForKey("LogHueRequests")));
  if (action == "toggleFEDMonoMode:") item.setState(checkMark(defaults().boolForKey("FEDMonoModeEnabled")));
  return true;
}

}  // namespace tarnovel
