#pragma once

// The ground of the shell's tests: recording services behind every interface
// the delegate calls, a real window standing in for the main window, and a
// launch of the real application object on the test's virtual scheduler.

#include "app/shell/AppDelegate.h"
#include "app/shell/Application.h"
#include "app/shell/ShellServices.h"
#include "app/shell/SoftwareUpdater.h"

#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiTest.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel::test {

// Every call of every recording service, in order.
using CallLog = std::vector<std::string>;

class RecordingOLA final : public OLAControllerService {
 public:
  explicit RecordingOLA(CallLog& log) : log_(log) {}
  OLAState state() const override { return state_; }
  void startUp() override {
    log_.push_back("ola.startUp");
    state_ = OLAState::starting;
  }
  void terminate(std::function<void()> completion) override {
    log_.push_back("ola.terminate");
    completion_ = std::move(completion);
  }
  OLAState state_ = OLAState::stopped;
  std::function<void()> completion_;

 private:
  CallLog& log_;
};

class RecordingDocumentController final : public DocumentControllerService {
 public:
  explicit RecordingDocumentController(CallLog& log) : log_(log) {}
  bool hasCurrentProject() const override { return hasProject; }
  std::optional<platform::Date> documentOpenDate() const override { return openDate; }
  void openProject(const std::filesystem::path& file) override {
    log_.push_back("documentController.openProject " + file.filename().string());
  }
  bool hasProject = false;
  std::optional<platform::Date> openDate;

 private:
  CallLog& log_;
};

class RecordingMainWindow final : public MainWindowService {
 public:
  explicit RecordingMainWindow(CallLog& log) : log_(log) {}
  ~RecordingMainWindow() override {
    if (window_) delete window_.data();
  }
  platform::ui::Window* window() override {
    if (!window_) {
      window_ = new platform::ui::Window();
      window_->setTitle("Main");
      auto* content = new QWidget();
      content->setMinimumSize(480, 300);
      window_->setContentView(content);
    }
    return window_;
  }
  std::optional<DisplayMode> displayMode() const override { return mode; }
  void changeDisplayMode(DisplayMode newMode, bool animated) override {
    log_.push_back(std::string("mainWindow.changeDisplayMode ") + std::string(stringValue(newMode)) +
                   (animated ? " animated" : ""));
    // The app lock keeps a locked application out of the setup screen.
    if (newMode == DisplayMode::setupView && locked) return;
    mode = newMode;
  }
  void showWindow() override {
    log_.push_back("mainWindow.showWindow");
    window()->makeKeyAndOrderFront();
  }
  void animateWelcomeThumbnails() override { log_.push_back("mainWindow.animateWelcomeThumbnails"); }
  void placeLiveView(bool dual) override {
    log_.push_back(dual ? "mainWindow.placeLiveView dual" : "mainWindow.placeLiveView");
  }
  void bringWindowsToFront() override { log_.push_back("mainWindow.bringWindowsToFront"); }
  bool isEventInToolbar(const platform::ui::Event&) const override { return eventsInToolbar; }
  bool maybeHandleToolbarEvent(const platform::ui::Event&) override {
    log_.push_back("mainWindow.maybeHandleToolbarEvent");
    return handlesToolbarEvents;
  }
  void setOptionKeyPressed(bool pressed) override { optionPressed = pressed; }
  void setShiftKeyPressed(bool pressed) override { shiftPressed = pressed; }
  void setHighlightedShortcutModifiers(std::uint64_t flags) override { highlightedModifiers = flags; }
  bool patchingHasPendingEdits() const override { return pendingPatchEdits; }
  void applyPatchingChanges() override {
    log_.push_back("mainWindow.applyPatchingChanges");
    pendingPatchEdits = false;
  }
  void importFixtureProfileFile(const std::filesystem::path& file) override {
    log_.push_back("mainWindow.importFixtureProfileFile " + file.filename().string());
  }
  bool importPresets(const std::filesystem::path& file) override {
    log_.push_back("mainWindow.importPresets " + file.filename().string());
    return true;
  }

  std::vector<std::int64_t> selectedFixtureIDs() const override { return selectedFixtures; }
  bool isStageViewFirstResponder() const override { return stageFocused; }
  bool isInLayoutMode() const override { return layoutMode; }
  bool fixtureHasSelectedBeams(std::int64_t fixture) const override {
    return std::find(fixturesWithSelectedBeams.begin(), fixturesWithSelectedBeams.end(), fixture) !=
           fixturesWithSelectedBeams.end();
  }
  std::shared_ptr<platform::ui::Menu> makeStageMenu(StageMenu kind,
                                                    const std::vector<std::int64_t>& fixtures) override {
    auto menu = platform::ui::Menu::make();
    for (std::int64_t fixture : fixtures)
      menu->addItem(platform::ui::MenuItem::make(
          std::to_string(static_cast<int>(kind)) + "/" + std::to_string(fixture),
          kind == StageMenu::beamSelection ? "showBeamSelectionPanel:" : "stageMenuAction:"));
    return menu;
  }
  void updateFixtureFeaturesMenu(platform::ui::Menu&, std::int64_t fixture) override {
    log_.push_back("mainWindow.updateFixtureFeaturesMenu " + std::to_string(fixture));
  }
  platform::ui::Responder* presetListController() override { return presetList; }
  bool hasIntroStep() const override { return introStep; }
  bool selectionHasDMXFixture() const override { return dmxSelected; }
  bool showsFixtureEditor() const override { return fixtureEditor; }
  std::size_t patchingActiveBridgeFinders() const override { return patchingBridgeFinders; }
  void findBridges() override { log_.push_back("mainWindow.findBridges"); }
  void setShowsPreview(bool shows) override {
    log_.push_back(shows ? "mainWindow.showPreview" : "mainWindow.hidePreview");
  }
  bool isLiveViewLoaded() const override { return liveViewLoaded; }

  std::optional<DisplayMode> mode = DisplayMode::nothing;
  std::vector<std::int64_t> selectedFixtures;
  std::vector<std::int64_t> fixturesWithSelectedBeams;
  bool stageFocused = false;
  bool layoutMode = false;
  platform::ui::Responder* presetList = nullptr;
  bool introStep = false;
  bool dmxSelected = false;
  bool fixtureEditor = false;
  std::size_t patchingBridgeFinders = 0;
  bool liveViewLoaded = false;
  bool locked = false;
  bool eventsInToolbar = false;
  bool handlesToolbarEvents = false;
  std::optional<bool> optionPressed;
  std::optional<bool> shiftPressed;
  std::optional<std::uint64_t> highlightedModifiers;
  bool pendingPatchEdits = false;

 private:
  CallLog& log_;
  QPointer<platform::ui::Window> window_;
};

class RecordingUpdater final : public SoftwareUpdater {
 public:
  RecordingUpdater(SoftwareUpdaterDelegate& delegate, CallLog& log) : SoftwareUpdater(delegate), log_(log) {}
  void setSendsSystemProfile(bool sends) override {
    log_.push_back(sends ? "updater.sendsSystemProfile" : "updater.sendsNoSystemProfile");
  }
  void setAutomaticallyChecksForUpdates(bool checks) override {
    log_.push_back(checks ? "updater.checksAutomatically" : "updater.checksOnRequest");
  }
  bool clearFeedAddressFromUserDefaults() override {
    log_.push_back("updater.clearFeedAddress");
    return false;
  }
  void checkForUpdates() override { log_.push_back("updater.checkForUpdates"); }
  bool validatesCheckForUpdatesItem() const override { return true; }

 private:
  CallLog& log_;
};

class RecordingProvider final : public ShellServiceProvider {
 public:
  struct Simple final : OutputCoordinatorService,
                        BindingsTrackerService,
                        FixtureDatabaseService,
                        CrashReporterService,
                        BindingsWindowService {
    explicit Simple(CallLog& log) : log_(log) {}
    void curtainDown() override { log_.push_back("outputCoordinator.curtainDown"); }
    void stopTracking() override { log_.push_back("bindingsTracker.stopTracking"); }
    void startCrawl() override { log_.push_back("fixtureDatabase.startCrawl"); }
    void checkForNewCrashReports() override { log_.push_back("crashReporter.checkForNewCrashReports"); }
    void showWindow() override { log_.push_back("bindingsWindow.showWindow"); }
    void readConfigurationFile(const std::filesystem::path& file) override {
      log_.push_back("bindingsWindow.readConfigurationFile " + file.filename().string());
    }
    CallLog& log_;
  };

  RecordingProvider()
      : ola(std::make_shared<RecordingOLA>(log)),
        documents(std::make_shared<RecordingDocumentController>(log)),
        mainWindow(std::make_shared<RecordingMainWindow>(log)),
        simple(std::make_shared<Simple>(log)) {}

  std::shared_ptr<OLAControllerService> makeOLAController() override {
    log.push_back("make olaController");
    return ola;
  }
  std::shared_ptr<DocumentControllerService> makeDocumentController() override {
    log.push_back("make documentController");
    return documents;
  }
  std::shared_ptr<MainWindowService> makeMainWindow() override {
    log.push_back("make mainWindow");
    return mainWindow;
  }
  std::shared_ptr<OutputCoordinatorService> makeOutputCoordinator() override { return simple; }
  std::shared_ptr<BindingsTrackerService> makeBindingsTracker() override { return simple; }
  std::shared_ptr<FixtureDatabaseService> makeFixtureDatabase() override { return simple; }
  std::shared_ptr<CrashReporterService> makeCrashReporter() override { return simple; }
  std::shared_ptr<BindingsWindowService> makeBindingsWindow() override { return simple; }
  std::shared_ptr<void> startService(StartedService service) override {
    log.push_back("start " + std::string(stringValue(service)));
    return nullptr;
  }
  std::optional<std::string> abletonLiveVersion() override { return abletonVersion; }
  std::shared_ptr<IntentHandlerLookupService> makeIntentHandlerLookup() override {
    return intents ? intents : ShellServiceProvider::makeIntentHandlerLookup();
  }
  std::unique_ptr<SoftwareUpdater> makeUpdater(SoftwareUpdaterDelegate& delegate) override {
    log.push_back("make updater");
    return std::make_unique<RecordingUpdater>(delegate, log);
  }

  CallLog log;
  std::optional<std::string> abletonVersion;
  std::shared_ptr<RecordingOLA> ola;
  std::shared_ptr<RecordingDocumentController> documents;
  std::shared_ptr<RecordingMainWindow> mainWindow;
  std::shared_ptr<Simple> simple;
  std::shared_ptr<IntentHandlerLookupService> intents;
};

class ShellTest : public UiTest {
 public:
  ShellTest() : provider_(std::make_shared<RecordingProvider>()) {
    ShellServiceProvider::install(provider_);
    application().resetLaunch();
    application().resetTermination();
  }
  ~ShellTest() override {
    application().setDelegate(nullptr);
    delegate_.reset();
    ShellServiceProvider::install(nullptr);
    application().resetLaunch();
    application().resetTermination();
  }

  static tarnovel::Application& application() {
    return static_cast<tarnovel::Application&>(*platform::ui::Application::shared());
  }
  RecordingProvider& provider() { return *provider_; }
  CallLog& calls() { return provider_->log; }

  // Stage 1 alone.
  AppDelegate& makeDelegate() {
    delegate_ = std::make_unique<AppDelegate>();
    application().setDelegate(delegate_.get());
    return *delegate_;
  }
  // Every stage, with the files named on the command line.
  AppDelegate& launch(const std::vector<std::string>& arguments = {}) {
    if (!delegate_) makeDelegate();
    application().launch(arguments);
    processEvents();
    return *delegate_;
  }
  AppDelegate& delegate() { return *delegate_; }

 private:
  std::shared_ptr<RecordingProvider> provider_;
  std::unique_ptr<AppDelegate> delegate_;
};

}  // namespace tarnovel::test
