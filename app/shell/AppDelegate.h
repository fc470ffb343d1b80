#pragma once

// The application delegate: the one object that brings the application up,
// answers files opened by type, and takes it down in order.
//
// Start-up runs in four stages on the main thread:
// 1. construction: the start-up user defaults (once per process), the
//    software updater, the single-instance check, the OLA controller (not yet
//    started), the Hue output and the document controller, and the observer
//    of the end of window restoration;
// 2. applicationWillFinishLaunching, before the loop runs: dual window mode,
//    OLA (at once, or "OLAStartDelay" seconds later), the user's fixture
//    profile folder, the developer menu;
// 3. applicationDidFinishLaunching, on the loop's first turn: the crash
//    marker is read, the input and tempo services start;
// 4. the end of window restoration: the main window shows, and the actions
//    deferred until then run (doAfterStateRestoration).
//
// Quitting is answered later (applicationShouldTerminate): a confirmation
// where the user may lose a running show, then the bindings stop, the output
// curtain comes down and OLA stops before the reply. "ApplicationTerminated-
// Peacefully" is false from stage 4 to the end of a normal quit, so that the
// next start knows whether this run crashed.
//
// When another instance runs on the same state folder, the delegate shows
// the already-running alert, quits when it ends, and runs none of the later
// stages: the other instance's settings, OLA server and crash marker stay
// untouched.
//
//   ShellServiceProvider::install(provider);   // before, when not the null one
//   AppDelegate delegate;                      // stage 1
//   application.setDelegate(&delegate);
//   application.run();                         // stages 2-4, the loop
//
// Main thread only.

#include "app/shell/ShellServices.h"
#include "app/shell/SoftwareUpdater.h"

#include "platform/notify/NotificationCenter.h"
#include "platform/ui/Application.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLockFile;

namespace tarnovel::platform::ui {
class MenuItem;
}

namespace tarnovel {

class AppDelegate;

class ZQAppDelegateBase : public platform::ui::ApplicationDelegate {
 public:
  // The one delegate, made on first use when none exists yet.
  static AppDelegate& sharedAppDelegate();
  // The one delegate when it exists, else null (never makes one).
  static AppDelegate* existingAppDelegate();
};

class AppDelegate final : public ZQAppDelegateBase, public SoftwareUpdaterDelegate {
 public:
  // The open-file types the delegate handles itself.
  static constexpr const char* kFixtureProfileExtension = "tarnovelfxt";
  static constexpr const char* kBindingsExtension = "tarnovelbindings";
  static constexpr const char* kPresetsExtension = "tarnovelpresets";
  static constexpr const char* kProjectExtension = "tarnovelproj";

  // Without an OLA reply after this long, quitting goes on without it.
  static constexpr double kOLATerminationTimeout = 10.0;

  // Stage 1. A second delegate while one exists is a programming error.
  AppDelegate();
  ~AppDelegate() override;
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  // -- start-up

  void applicationWillFinishLaunching() override;
  void openFiles(const std::vector<std::filesystem::path>& paths) override;
  void applicationDidFinishLaunching() override;
  void applicationDidFinishRestoringWindowsNotification();

  bool didFinishLaunching() const { return didFinishLaunching_; }
  bool didFinishRestoringWindows() const { return didFinishRestoringWindows_; }
  bool isInDualWindowMode() const { return isInDualWindowMode_; }
  // On a change: posts dualWindowModeWillChange, shows the preview pane,
  // stores "DualWindowMode", moves the live view (when loaded), then posts
  // dualWindowModeDidChange. The value already in force does nothing.
  void setInDualWindowMode(bool dual);
  // The menu action: the item tagged 211 selects dual window mode, any
  // other item single window mode; a sender that is no menu item beeps.
  void changeDualWindowMode(platform::ui::UserInterfaceItem* sender);
  // Whether another instance held the state folder when this one started.
  bool isSecondInstance() const { return isSecondInstance_; }

  // The developer menu, when "DevFeaturesEnabled" added it.
  const std::shared_ptr<platform::ui::Menu>& devMenu() const { return devMenu_; }

  // -- files and deferred actions

  // Runs the action at once after window restoration, else when it ends
  // (in the order of the calls). An empty action is ignored.
  void doAfterStateRestoration(std::function<void()> action);
  // True when the file is one of the delegate's own types and its action
  // was queued; the answer says nothing about the action's outcome.
  bool applicationOpenFile(const std::filesystem::path& path);
  // The intents service's question: a new handler for an intent of this
  // class, none for a class it does not handle.
  std::shared_ptr<void> handlerForIntent(std::string_view intentClassName);

  // -- termination

  TerminateReply applicationShouldTerminate() override;
  void applicationWillTerminate() override;
  // Applies the patching screen's pending edits when the setup view shows.
  void appMightTerminate();
  // The platform's quit request from outside (signals, the session).
  void handleQuitEvent();
  bool isTerminating() const { return isTerminating_; }
  bool isQuittingForUpdate() const { return isQuittingForUpdate_; }

  // -- software updates

  SoftwareUpdater& updater() const { return *updater_; }
  // The "checkForUpdates:" action.
  void checkForUpdates();
  std::optional<std::string> updateFeedAddress(SoftwareUpdater& updater) override;
  std::expected<void, platform::Error> mayCheckForUpdates(SoftwareUpdater& updater,
                                                          UpdateCheckKind kind) override;
  std::vector<FeedParameter> updateFeedParameters(SoftwareUpdater& updater,
                                                  bool sendingSystemProfile) override;
  void updaterWillRelaunch(SoftwareUpdater& updater) override;
  bool showsUpdateVersionHistory() const override { return false; }

  // The application-wide menu actions: enabled state, check marks and the
  // lock items' titles; the lock's toolbar item or button gets its picture.
  std::optional<bool> validateUserInterfaceItem(platform::ui::UserInterfaceItem& item) override;

  // -- the services it brought up

  // Null until the windows are restored (and in a second instance).
  MainWindowService* mainWindow() const { return mainWindow_.get(); }

 private:
  void registerUserDefaults();
  void registerMenuActions();
  bool hasProject() const;
  bool mayLockOrUnlock() const;
  std::optional<bool> validateMenuItem(platform::ui::MenuItem& item);
  void resetDMXOutput();
  void resetHueOutput();
  void lockOrUnlock();
  void removeLock();
  void toggleDMXOutput(platform::ui::UserInterfaceItem* sender);
  void printResponderChain();
  void openWebsite(const std::string& url);
  void checkForOtherRunningInstance();
  void startOLA();
  void installDevMenu();
  void placeLiveView();
  void finishTermination(bool shouldTerminate);
  void replyToTerminate(bool shouldTerminate);
  void showQuitConfirmation();
  void showNoOpenProjectAlert(const std::filesystem::path& file);
  void openFixtureProfile(const std::filesystem::path& file);
  void openBindings(const std::filesystem::path& file);
  void openPresets(const std::filesystem::path& file);
  MainWindowService* loadMainWindow();

  std::shared_ptr<ShellServiceProvider> provider_;
  std::unique_ptr<SoftwareUpdater> updater_;
  std::unique_ptr<QLockFile> instanceLock_;
  std::shared_ptr<OLAControllerService> olaController_;
  std::shared_ptr<DocumentControllerService> documentController_;
  std::shared_ptr<MainWindowService> mainWindow_;
  std::shared_ptr<OutputCoordinatorService> outputCoordinator_;
  std::shared_ptr<BindingsWindowService> bindingsWindow_;
  std::shared_ptr<ShortcutsCoordinatorService> shortcuts_;
  std::shared_ptr<IntentHandlerLookupService> intents_;
  std::vector<std::shared_ptr<void>> startedServices_;
  std::shared_ptr<platform::ui::Menu> devMenu_;
  platform::NotificationObserver restorationObserver_;
  std::vector<std::function<void()>> closuresToExecuteAfterStateRestoration_;
  // Shared with the OLA completion and its time-out: whichever comes first
  // replies, the other finds it done.
  std::shared_ptr<bool> pendingTerminationReply_;
  bool isInDualWindowMode_ = false;
  bool didFinishLaunching_ = false;
  bool didFinishRestoringWindows_ = false;
  bool isTerminating_ = false;
  bool isQuittingForUpdate_ = false;
  bool isSecondInstance_ = false;
};

// The notifications of dual window mode.
inline constexpr const char* kDualWindowModeWillChangeNotification = "dualWindowModeWillChange";
inline constexpr const char* kDualWindowModeDidChangeNotification = "dualWindowModeDidChange";

}  // namespace tarnovel
