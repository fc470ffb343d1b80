#include "app/shell/ShellServices.h"

#include "app/shell/EmptyMainWindow.h"
#include "app/shell/SoftwareUpdater.h"

#include "platform/log/Log.h"

#include <mutex>

namespace tarnovel {

using platform::Logger;

std::string_view stringValue(DisplayMode mode) {
  switch (mode) {
    case DisplayMode::nothing:
      return "nothing";
    case DisplayMode::welcomeView:
      return "welcomeView";
    case DisplayMode::deviceFinder:
      return "deviceFinder";
    case DisplayMode::baseView:
      return "baseView";
    case DisplayMode::setupView:
      return "setupView";
  }
  return "nothing";
}

std::string_view stringValue(StartedService service) {
  switch (service) {
    case StartedService::hueOutputController:
      return "hueOutputController";
    case StartedService::midiCenter:
      return "midiCenter";
    case StartedService::oscController:
      return "oscController";
    case StartedService::linkController:
      return "linkController";
    case StartedService::bindingsAutoCreation:
      return "bindingsAutoCreation";
    case StartedService::liveTriggers:
      return "liveTriggers";
    case StartedService::joystickInput:
      return "joystickInput";
    case StartedService::userGuideSearch:
      return "userGuideSearch";
  }
  return "";
}

namespace {

// The null services: what a subsystem that has not landed yet would be asked
// is logged, so that a run shows which pieces are still missing.

class NullOLAController final : public OLAControllerService {
 public:
  OLAState state() const override { return OLAState::stopped; }
  void startUp() override { Logger::main().info("No OLA controller yet: OLA is not started."); }
  void terminate(std::function<void()> completion) override {
    if (completion) completion();
  }
};

class NullDocumentController final : public DocumentControllerService {
 public:
  bool hasCurrentProject() const override { return false; }
  std::optional<platform::Date> documentOpenDate() const override { return std::nullopt; }
  void openProject(const std::filesystem::path& file) override {
    Logger::main().info("No document controller yet: the project {} is not opened.", file.string());
  }
};

class NullOutputCoordinator final : public OutputCoordinatorService {
 public:
  void curtainDown() override {}
};

class NullBindingsTracker final : public BindingsTrackerService {
 public:
  void stopTracking() override {}
};

class NullFixtureDatabase final : public FixtureDatabaseService {
 public:
  void startCrawl() override {}
};

class NullCrashReporter final : public CrashReporterService {
 public:
  void checkForNewCrashReports() override {}
};

class NullShortcutsCoordinator final : public ShortcutsCoordinatorService {
 public:
  void pushProvider(const void*) override {}
  void pop() override {}
};

std::mutex gProviderLock;
std::shared_ptr<ShellServiceProvider>& providerSlot() {
  static std::shared_ptr<ShellServiceProvider> provider = std::make_shared<ShellServiceProvider>();
  return provider;
}

}  // namespace

std::shared_ptr<OLAControllerService> ShellServiceProvider::makeOLAController() {
  return std::make_shared<NullOLAController>();
}

std::shared_ptr<DocumentControllerService> ShellServiceProvider::makeDocumentController() {
  return std::make_shared<NullDocumentController>();
}

std::shared_ptr<MainWindowService> ShellServiceProvider::makeMainWindow() {
  return std::make_shared<EmptyMainWindow>();
}

std::shared_ptr<OutputCoordinatorService> ShellServiceProvider::makeOutputCoordinator() {
  return std::make_shared<NullOutputCoordinator>();
}

std::shared_ptr<BindingsTrackerService> ShellServiceProvider::makeBindingsTracker() {
  return std::make_shared<NullBindingsTracker>();
}

std::shared_ptr<FixtureDatabaseService> ShellServiceProvider::makeFixtureDatabase() {
  return std::make_shared<NullFixtureDatabase>();
}

std::shared_ptr<CrashReporterService> ShellServiceProvider::makeCrashReporter() {
  return std::make_shared<NullCrashReporter>();
}

std::shared_ptr<BindingsWindowService> ShellServiceProvider::makeBindingsWindow() {
  return nullptr;
}

class NullIntentHandlerLookup final : public IntentHandlerLookupService {
 public:
  std::shared_ptr<void> makeHandler(std::string_view) override { return nullptr; }
};

std::shared_ptr<IntentHandlerLookupService> ShellServiceProvider::makeIntentHandlerLookup() {
  return std::make_shared<NullIntentHandlerLookup>();
}

std::shared_ptr<ShortcutsCoordinatorService> ShellServiceProvider::makeShortcutsCoordinator() {
  return std::make_shared<NullShortcutsCoordinator>();
}

std::shared_ptr<void> ShellServiceProvider::startService(StartedService service) {
  Logger::main().debug("Not started yet: {}", stringValue(service));
  return nullptr;
}

std::optional<std::string> ShellServiceProvider::abletonLiveVersion() {
  return std::nullopt;
}

std::unique_ptr<SoftwareUpdater> ShellServiceProvider::makeUpdater(SoftwareUpdaterDelegate& delegate) {
  return std::make_unique<NullSoftwareUpdater>(delegate);
}

std::shared_ptr<ShellServiceProvider> ShellServiceProvider::installed() {
  std::lock_guard lock(gProviderLock);
  return providerSlot();
}

void ShellServiceProvider::install(std::shared_ptr<ShellServiceProvider> provider) {
  std::lock_guard lock(gProviderLock);
  providerSlot() = provider ? std::move(provider) : std::make_shared<ShellServiceProvider>();
}

}  // namespace tarnovel
