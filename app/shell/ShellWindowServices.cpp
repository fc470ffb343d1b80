#include "app/shell/ShellWindowServices.h"

#include "app/shell/ShellMIDIPorts.h"
#include "app/shell/ZQPrefsTabController.h"
#include "app/shell/ZQUserGuideWindowController.h"

#include "TarnovelBase/ApplicationFolders.h"
#include "platform/core/Error.h"
#include "platform/strings/LocalizedStrings.h"

namespace tarnovel {

namespace {

class NullAppLock final : public AppLockService {
 public:
  bool prohibitsSettingsChanges() const override { return false; }
  void tryUnlockUsingSuccessHandler(std::function<void()> handler) override { handler(); }
};

class NullMIDIPorts final : public MIDIPortsService {
 public:
  std::vector<MIDIPort> availableSources() const override { return {}; }
  std::vector<MIDIPort> availableDestinations() const override { return {}; }
  bool isEndpointEnabled(const MIDIPort&) const override { return false; }
  void setEnabled(bool, const MIDIPort&) override {}
  std::int64_t feedbackStyleForEndpoint(const MIDIPort&) const override { return 0; }
  void setFeedbackStyle(std::int64_t, const MIDIPort&) override {}
  std::optional<std::string> feedbackDestinationNameForEndpoint(const MIDIPort&) const override { return {}; }
  void setFeedbackDestinationName(std::optional<std::string>, const MIDIPort&) override {}
  void getDuplicateMIDISourceNames(std::function<void(std::set<std::string>)> handler) override {
    handler({});
  }
};

class NullOSCStatus final : public OSCStatusService {
 public:
  std::int64_t serverStatus() const override { return 0; }
};

class NullLiveTriggers final : public LiveTriggersService {
 public:
  std::optional<std::string> abletonLiveVersion() const override { return std::nullopt; }
  std::filesystem::path abletonLiveUserLibraryURL() const override { return {}; }
  void updateLiveBindings() override {}
  void removeTarnovelData() override {}
};

class NullFadeCurves final : public FadeCurvesService {
 public:
  std::vector<FadeCurveChoice> builtInCurves(bool) const override {
    return {{"linear", platform::localizedString("FadeCurve-Linear")}};
  }
  void requestIconForCurveIdentifier(const std::string&, std::function<void(QIcon)>) override {}
};

class NullProjects final : public ProjectsService {
 public:
  void validateRecentURLs() override {}
  std::vector<std::filesystem::path> recentProjectURLs() const override { return {}; }
  void clearRecentProjects() override {}
  std::vector<std::filesystem::path> demoProjectURLs() const override { return ZQDemoProjectURLs(); }
  void checkDemoProjects() override {}
  void resetDemoProjects() override {}
  bool hasCurrentProject() const override { return false; }
  void openProject(const std::filesystem::path&,
                   std::function<void(std::optional<platform::Error>)> completion) override {
    if (completion)
      completion(platform::Error("ZQErrorDomain", 1, platform::localizedString("Welcome-CannotOpenYet")));
  }
  void newProject() override {}
};

ShellWindowServices& current() {
  static ShellWindowServices services = ShellWindowServices::standard();
  return services;
}

}  // namespace

ShellWindowServices ShellWindowServices::nulls() {
  ShellWindowServices services;
  services.appLock = std::make_shared<NullAppLock>();
  services.midi = std::make_shared<NullMIDIPorts>();
  services.osc = std::make_shared<NullOSCStatus>();
  services.liveTriggers = std::make_shared<NullLiveTriggers>();
  services.fadeCurves = std::make_shared<NullFadeCurves>();
  services.projects = std::make_shared<NullProjects>();
  services.hueOutput = std::make_shared<HueOutputService>();
  services.dmxMonitor = std::make_shared<DMXMonitorService>();
  services.tools = std::make_shared<ShellToolsService>();
  return services;
}

ShellWindowServices ShellWindowServices::standard() {
  ShellWindowServices services = nulls();
  // The MIDI layer is made when the ports are first asked for.
  services.midi = std::make_shared<ShellMIDIPorts>();
  // The guide is ours: the real window.
  services.jumpToUserGuideSection = [](const std::string& title) {
    return ZQUserGuideWindowController::sharedWindowController().jumpToSection(title);
  };
  services.showUserGuide = [] { ZQUserGuideWindowController::sharedWindowController().showWindow(nullptr); };
  return services;
}

ShellWindowServices& shellWindowServices() {
  return current();
}

ScopedShellWindowServices::ScopedShellWindowServices(ShellWindowServices services) : previous_(current()) {
  current() = std::move(services);
}

ScopedShellWindowServices::~ScopedShellWindowServices() {
  current() = std::move(previous_);
}

}  // namespace tarnovel
