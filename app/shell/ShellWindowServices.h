#pragma once

// What the shell's windows (welcome screen, preferences, about, user guide)
// ask of subsystems that live above or beside the shell and may not exist
// yet: the app lock, the DMX output tab, the MIDI ports and their settings,
// the OSC server's status, the live triggers, the fade curves, the recent
// and demo projects and the document controller.
//
// Each is a narrow interface with a null implementation that answers
// "nothing there" (no ports, no lock, no projects, a DMX tab always ready to
// leave). The standard set uses the real pieces that exist: the user guide
// window and the MIDI layer's ports. A subsystem replaces its piece when
// it lands; a test installs its fakes for its own duration:
//
//   auto services = ShellWindowServices::nulls();
//   services.midi = std::make_shared<MyMIDI>();
//   ScopedShellWindowServices scoped(services);
//
// Main thread only.

#include "app/playback/PresetServices.h"

#include <QtGui/QIcon>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarnovel::platform {
struct Error;
}

namespace tarnovel {

class ZQPrefsTabController;

// Notifications the windows observe (posted on the UI services' centre).
inline constexpr const char* kBouncerDidLockNotification = "ZQBouncerDidLockNotification";
inline constexpr const char* kMIDICenterAvailableEndpointsDidChange = "midiCenterAvailableEndpointsDidChange";
inline constexpr const char* kMIDICenterEnabledEndpointsDidChange = "midiCenterEnabledEndpointsDidChange";
inline constexpr const char* kOSCServerStatusChangedNotification = "oscServerStatusChanged";

// The user's app lock. Its password digest and hint live in the user
// defaults under "PasswordHash" and "PasswordHint".
// The shell's wider view of the one application lock that the rest of the
// program knows as AppLock: the same object answers both.
class AppLockService : public AppLock {
 public:
  virtual bool prohibitsSettingsChanges() const = 0;
  // Asks the user to unlock; the handler runs after a successful unlock only.
  virtual void tryUnlockUsingSuccessHandler(std::function<void()> handler) = 0;
  void tryUnlock(std::function<void()> successHandler) override {
    tryUnlockUsingSuccessHandler(std::move(successHandler));
  }
  bool isLocked() const override { return false; }
  // Asks for the password and unlocks (no fingerprint or watch here).
  virtual void unlock() {}
  // The window in which the user sets a password.
  virtual void presentLockWindow() {}
  // Locks when a password digest is stored; otherwise does nothing.
  virtual void lock() {}
  // Asks the user to authenticate, then removes the password and unlocks.
  virtual void removeLock() {}
};

// The Hue output: its bridge searches and the reset of its patching.
class HueOutputService {
 public:
  virtual ~HueOutputService() = default;
  virtual std::size_t activeBridgeFinders() const { return 0; }
  virtual void updatePatchingErrors() {}
};

// The DMX monitor window, made on first use.
class DMXMonitorService {
 public:
  virtual ~DMXMonitorService() = default;
  virtual bool isWindowVisible() const { return false; }
  virtual void showWindow() {}
  virtual void performClose() {}
  // Switches the monitor to the selected fixtures (when its pop-up offers
  // them) and updates it.
  virtual void showSelectedFixtures() {}
};

// Windows and dumps of subsystems above the shell, reached from the menus.
class ShellToolsService {
 public:
  virtual ~ShellToolsService() = default;
  virtual void showExconLog() {}
  virtual void showDevPanel() {}
  virtual void showMixingTree() {}
  // The OLA patcher's plug-ins and patched ports, to the log.
  virtual void logPlugInInfo() {}
  virtual void logPatchedPorts() {}
  // The virtual beams renderer's parameters, when the stage has one.
  virtual void printBeamParameters() {}
  virtual void printMIDIEndpoints() {}
  // The DMX, MIDI and key control points, on the control points' queue.
  virtual void printExconControlPoints() {}
  // The process-wide external-control event-logging flag; the change
  // handler gets the previous value and reports the start or pause.
  virtual bool isExconEventLoggingActive() const { return false; }
  virtual void setExconEventLoggingActive(bool active) { (void)active; }
};

// The MIDI ports and their per-port settings.
struct MIDIPort {
  std::int64_t uniqueID = 0;
  std::string displayName;
  // The name a feedback destination is stored under.
  std::string referenceName;
  friend bool operator==(const MIDIPort&, const MIDIPort&) = default;
};

class MIDIPortsService {
 public:
  virtual ~MIDIPortsService() = default;
  virtual std::vector<MIDIPort> availableSources() const = 0;
  virtual std::vector<MIDIPort> availableDestinations() const = 0;
  virtual bool isEndpointEnabled(const MIDIPort& port) const = 0;
  virtual void setEnabled(bool enabled, const MIDIPort& port) = 0;
  // A feedback style value (the feedback style menu's tags).
  virtual std::int64_t feedbackStyleForEndpoint(const MIDIPort& destination) const = 0;
  virtual void setFeedbackStyle(std::int64_t style, const MIDIPort& destination) = 0;
  virtual std::optional<std::string> feedbackDestinationNameForEndpoint(const MIDIPort& source) const = 0;
  virtual void setFeedbackDestinationName(std::optional<std::string> name, const MIDIPort& source) = 0;
  // The source names several sources share; the handler runs on the main queue.
  virtual void getDuplicateMIDISourceNames(std::function<void(std::set<std::string>)> handler) = 0;
};

// The OSC server: 0 stopped, 1 running, 2 error.
class OSCStatusService {
 public:
  virtual ~OSCStatusService() = default;
  virtual std::int64_t serverStatus() const = 0;
};

// The triggers generated into Ableton Live's user library.
class LiveTriggersService {
 public:
  virtual ~LiveTriggersService() = default;
  // None without an installation (always on Linux: Live has no build here).
  virtual std::optional<std::string> abletonLiveVersion() const = 0;
  virtual std::filesystem::path abletonLiveUserLibraryURL() const = 0;
  virtual void updateLiveBindings() = 0;
  virtual void removeTarnovelData() = 0;
};

// The fade curves the default-curve menus offer, and their icons.
struct FadeCurveChoice {
  std::string identifier;
  std::string title;
};
class FadeCurvesService {
 public:
  virtual ~FadeCurvesService() = default;
  virtual std::vector<FadeCurveChoice> builtInCurves(bool fadeOut) const = 0;
  // The icon may arrive later; the handler runs on the main queue.
  virtual void requestIconForCurveIdentifier(const std::string& identifier,
                                             std::function<void(QIcon icon)> handler) = 0;
};

// Recent projects, demo projects and opening projects.
class ProjectsService {
 public:
  virtual ~ProjectsService() = default;
  // Drops recent entries whose files are gone.
  virtual void validateRecentURLs() = 0;
  virtual std::vector<std::filesystem::path> recentProjectURLs() const = 0;
  virtual void clearRecentProjects() = 0;
  virtual std::vector<std::filesystem::path> demoProjectURLs() const = 0;
  virtual void checkDemoProjects() = 0;
  virtual void resetDemoProjects() = 0;
  virtual bool hasCurrentProject() const = 0;
  // Opens and shows the project; the completion gets the error, if any.
  virtual void openProject(const std::filesystem::path& file,
                           std::function<void(std::optional<platform::Error>)> completion) = 0;
  virtual void newProject() = 0;
};

// Makes the DMX output tab (the DMX output subsystem's).
using DMXOutputPrefsFactory = std::function<std::unique_ptr<ZQPrefsTabController>()>;

struct ShellWindowServices {
  std::shared_ptr<AppLockService> appLock;
  std::shared_ptr<MIDIPortsService> midi;
  std::shared_ptr<OSCStatusService> osc;
  std::shared_ptr<LiveTriggersService> liveTriggers;
  std::shared_ptr<FadeCurvesService> fadeCurves;
  std::shared_ptr<ProjectsService> projects;
  std::shared_ptr<HueOutputService> hueOutput;
  std::shared_ptr<DMXMonitorService> dmxMonitor;
  std::shared_ptr<ShellToolsService> tools;
  DMXOutputPrefsFactory makeDMXOutputPrefsController;
  // Shows the user guide at a section; false when no section matches.
  std::function<bool(const std::string& sectionTitle)> jumpToUserGuideSection;
  std::function<void()> showUserGuide;

  // Every piece null-implemented.
  static ShellWindowServices nulls();
  // What the application uses until others are installed: the null pieces,
  // with the real user guide and the MIDI layer's ports (ShellMIDIPorts).
  static ShellWindowServices standard();
};

// The services in force: the standard ones until others are installed.
ShellWindowServices& shellWindowServices();

class ScopedShellWindowServices {
 public:
  explicit ScopedShellWindowServices(ShellWindowServices services);
  ~ScopedShellWindowServices();
  ScopedShellWindowServices(const ScopedShellWindowServices&) = delete;
  ScopedShellWindowServices& operator=(const ScopedShellWindowServices&) = delete;

 private:
  ShellWindowServices previous_;
};

}  // namespace tarnovel
