#pragma once

// What the application shell asks of the subsystems below and beside it,
// operation by operation, so that it can start before they exist and a test
// can watch the order in which it calls them.
//
// A ShellServiceProvider makes the services when the application delegate's
// start-up stages reach them; the default provider makes the null ones, which
// log what they were asked, answer "stopped" or none and do nothing else.
// Each subsystem replaces its null service by overriding the provider's maker
// (or by installing a provider of its own) when it lands:
//
//   class MyProvider : public ShellServiceProvider {
//     std::shared_ptr<OLAControllerService> makeOLAController() override {
//       return std::make_shared<RealOLAController>();
//     }
//   };
//   ShellServiceProvider::install(std::make_shared<MyProvider>());
//
// Main thread only, apart from the OLA controller's termination completion,
// which may come on any thread.

#include "platform/core/Date.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel::platform::ui {
struct Event;
class Menu;
class Responder;
class Window;
}  // namespace tarnovel::platform::ui

namespace tarnovel {

class SoftwareUpdater;
class SoftwareUpdaterDelegate;

// The main window's content (its display modes and their raw names).
enum class DisplayMode { nothing, welcomeView, deviceFinder, baseView, setupView };
std::string_view stringValue(DisplayMode mode);

// The menus the stage builds for the main menu's fixture items.
enum class StageMenu { fixtureFeatures, selectProperty, addEffect, beamSelection, fixtureCommands };

// The main window and the controllers reached through it. The shell treats
// a null service as "the main window controller does not exist".
class MainWindowService {
 public:
  virtual ~MainWindowService() = default;

  // The window, loaded on first use; null when it cannot be loaded.
  virtual platform::ui::Window* window() = 0;
  // None while the window has no content controller.
  virtual std::optional<DisplayMode> displayMode() const = 0;
  // The switch to the setup view goes through the user's app lock and may
  // therefore not have happened when this returns.
  virtual void changeDisplayMode(DisplayMode mode, bool animated) = 0;
  virtual void showWindow() = 0;
  // The welcome view's thumbnails slide in.
  virtual void animateWelcomeThumbnails() {}
  // The live view goes into the live window in dual window mode, else into
  // the main window.
  virtual void placeLiveView(bool dualWindowMode) { (void)dualWindowMode; }
  // Dual window mode: the live window comes to the front, then the main one.
  virtual void bringWindowsToFront() {}

  // Mouse-downs on the toolbar: true when the window handled the event.
  virtual bool isEventInToolbar(const platform::ui::Event& event) const {
    (void)event;
    return false;
  }
  virtual bool maybeHandleToolbarEvent(const platform::ui::Event& event) {
    (void)event;
    return false;
  }

  // The modifier keys pushed into the controllers that show them: the
  // toolbar and the stage's feature bubbles (option), the cuelist widget of
  // the live view (shift), the shortcuts overview (all flags).
  virtual void setOptionKeyPressed(bool pressed) { (void)pressed; }
  virtual void setShiftKeyPressed(bool pressed) { (void)pressed; }
  virtual void setHighlightedShortcutModifiers(std::uint64_t modifierFlags) { (void)modifierFlags; }

  // The patching screen of the setup view: whether its undo manager can
  // undo, and applying its pending edits to the document.
  virtual bool patchingHasPendingEdits() const { return false; }
  virtual void applyPatchingChanges() {}
  // The setup screen's fixture-profile import.
  virtual void importFixtureProfileFile(const std::filesystem::path& file) { (void)file; }
  // The stage as the main menu sees it: the selected fixtures (by
  // identifier), whether the stage view has focus, layout mode, the
  // fixtures whose beams are selected, and the menus it builds for them
  // (null while there is no stage).
  virtual std::vector<std::int64_t> selectedFixtureIDs() const { return {}; }
  virtual bool isStageViewFirstResponder() const { return false; }
  virtual bool isInLayoutMode() const { return false; }
  virtual bool fixtureHasSelectedBeams(std::int64_t fixture) const {
    (void)fixture;
    return false;
  }
  virtual std::shared_ptr<platform::ui::Menu> makeStageMenu(StageMenu kind,
                                                            const std::vector<std::int64_t>& fixtures) {
    (void)kind;
    (void)fixtures;
    return nullptr;
  }
  virtual void updateFixtureFeaturesMenu(platform::ui::Menu& menu, std::int64_t fixture) {
    (void)menu;
    (void)fixture;
  }
  // The intro tour shows a step.
  virtual bool hasIntroStep() const { return false; }
  // Among the stage's selected fixtures is a DMX one.
  virtual bool selectionHasDMXFixture() const { return false; }
  // The setup screen: whether it shows the fixture editor, the bridge
  // searches of its patching screen, and a new search.
  virtual bool showsFixtureEditor() const { return false; }
  virtual std::size_t patchingActiveBridgeFinders() const { return 0; }
  virtual void findBridges() {}
  // The base view's preview pane (made visible around a change of the
  // window mode), and whether the live view is loaded to be placed.
  virtual void setShowsPreview(bool shows) { (void)shows; }
  virtual bool isLiveViewLoaded() const { return false; }
  // The sidebar's preset list, the target of the new-preset key
  // equivalents; null when the sidebar is not set up.
  virtual platform::ui::Responder* presetListController() { return nullptr; }
  // The preset list's import; false when the sidebar does not exist.
  virtual bool importPresets(const std::filesystem::path& file) {
    (void)file;
    return false;
  }
};

// The document controller: one project at a time.
class DocumentControllerService {
 public:
  virtual ~DocumentControllerService() = default;
  virtual bool hasCurrentProject() const = 0;
  // When the current project was opened; none when no project has been.
  virtual std::optional<platform::Date> documentOpenDate() const = 0;
  // Opens a project file (a file named on the command line).
  virtual void openProject(const std::filesystem::path& file) = 0;
};

// The output coordinator's shut-down: synchronous from the shell's view.
class OutputCoordinatorService {
 public:
  virtual ~OutputCoordinatorService() = default;
  virtual void curtainDown() = 0;
};

// The OLA controller. Raw states are those of the OLA subsystem.
enum class OLAState : std::int64_t { stopped = 0, running = 1, starting = 2, stopping = 3 };

class OLAControllerService {
 public:
  virtual ~OLAControllerService() = default;
  virtual OLAState state() const = 0;
  virtual void startUp() = 0;
  // Unpatches the universes and stops the server; the completion runs once
  // it has stopped, on any thread.
  virtual void terminate(std::function<void()> completion) = 0;
};

// The external-control bindings tracker.
class BindingsTrackerService {
 public:
  virtual ~BindingsTrackerService() = default;
  // Stops tracking and starts again without a project.
  virtual void stopTracking() = 0;
};

// The fixture database.
class FixtureDatabaseService {
 public:
  virtual ~FixtureDatabaseService() = default;
  virtual void startCrawl() = 0;
};

// The crash reporter.
class CrashReporterService {
 public:
  virtual ~CrashReporterService() = default;
  virtual void checkForNewCrashReports() = 0;
};

// The bindings window.
class BindingsWindowService {
 public:
  virtual ~BindingsWindowService() = default;
  virtual void showWindow() = 0;
  virtual void readConfigurationFile(const std::filesystem::path& file) = 0;
};

// The shortcuts overview's provider stack (a slider being dragged shows its
// shortcuts there).
class ShortcutsCoordinatorService {
 public:
  virtual ~ShortcutsCoordinatorService() = default;
  virtual void pushProvider(const void* provider) = 0;
  virtual void pop() = 0;
  // Chooses the current provider again after the responder chains changed.
  virtual void updateCurrentProvider() {}
};

// The intents service's table of handlers (the voice and shortcut intents):
// a new, stateless handler for an intent of one of its classes, none for any
// other. The shell only passes the question on, with the intent's class name.
class IntentHandlerLookupService {
 public:
  virtual ~IntentHandlerLookupService() = default;
  virtual std::shared_ptr<void> makeHandler(std::string_view intentClassName) = 0;
};

// The services that start-up only brings into being: they run on their own
// from then on and the shell never calls them again.
enum class StartedService {
  hueOutputController,
  midiCenter,
  oscController,
  linkController,
  bindingsAutoCreation,
  liveTriggers,
  joystickInput,
  userGuideSearch,
};
std::string_view stringValue(StartedService service);

class ShellServiceProvider {
 public:
  virtual ~ShellServiceProvider() = default;

  virtual std::shared_ptr<OLAControllerService> makeOLAController();
  virtual std::shared_ptr<DocumentControllerService> makeDocumentController();
  virtual std::shared_ptr<MainWindowService> makeMainWindow();
  virtual std::shared_ptr<OutputCoordinatorService> makeOutputCoordinator();
  virtual std::shared_ptr<BindingsTrackerService> makeBindingsTracker();
  virtual std::shared_ptr<FixtureDatabaseService> makeFixtureDatabase();
  virtual std::shared_ptr<CrashReporterService> makeCrashReporter();
  virtual std::shared_ptr<BindingsWindowService> makeBindingsWindow();
  virtual std::shared_ptr<ShortcutsCoordinatorService> makeShortcutsCoordinator();
  // Answers no handler until the intents service exists.
  virtual std::shared_ptr<IntentHandlerLookupService> makeIntentHandlerLookup();
  // Null for a service that does not exist yet; held until the process ends.
  virtual std::shared_ptr<void> startService(StartedService service);
  // The installed Ableton Live version, none without an installation. Live
  // has no Linux build, so none here.
  virtual std::optional<std::string> abletonLiveVersion();
  // The software updater, with the delegate that answers its questions;
  // the null updater by default (SoftwareUpdater.h).
  virtual std::unique_ptr<SoftwareUpdater> makeUpdater(SoftwareUpdaterDelegate& delegate);

  // The provider the application delegate uses; the null one until another
  // is installed. Install before the delegate exists.
  static std::shared_ptr<ShellServiceProvider> installed();
  static void install(std::shared_ptr<ShellServiceProvider> provider);
};

}  // namespace tarnovel
