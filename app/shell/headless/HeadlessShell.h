#pragma once

// The application without a window: the start-up of the application shell
// and of the main window controller, with the real services in place of the
// window, playing a project into an OLA server.
//
//   auto shell = HeadlessShell::start(platform::Defaults::standard(), {});
//   shell->waitForOLA(15);
//   auto project = shell->openProject("Show.tarnovelproj");   // current, output running, curtain up
//   ...
//   shell->stop(15);                                          // curtain down, project closed, OLA stopped
//
// Start-up, in this order: the start-up settings (once per process), the
// model's services, the OLA controller with its DMX output coordinator and
// the Hue output coordinator joined to the document controller, the output
// engine sending its frames to OLA, the engine's output controllers and
// output sessions, its Hue pulses and curtain, the shell itself as the document controller's main
// window, then OLA is started and the windows count as restored (there are
// none), so projects may be made. A project made current is taken up as the
// main window takes it up: its state after launch is restored and the output
// curtain goes up.
//
// One shell at a time per process: it installs process-wide services (which
// hold it) and takes them out again when stopped, so every start() is paired
// with a stop(). Main thread only, apart from the frame
// observer, which is called on the output's thread.

#include "app/dmx/ZQOLAServerRunner.h"
#include "app/document/Document.h"
#include "app/document/DocumentControllerServices.h"
#include "app/outputlink/OutputLink.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarnovel {

namespace platform {
class Defaults;
}  // namespace platform

class BeatClock;
class CurrentProjectOutputSource;
class DMXOutputCoordinator;
class HueOutputCoordinator;
class OutputEngine;
class ZQOLAConfigurator;
class ZQOLAController;
class ZQOLALog;

struct HeadlessShellOptions {
  // Where olad runs (its configuration folder, its user); none: the
  // application's own.
  std::optional<ZQOLAServerEnvironment> serverEnvironment;
  // The ports olad is started on when none runs; empty: OLA's own.
  std::vector<std::uint16_t> serverPorts;
  // Changes to olad's plug-in configuration before it starts.
  std::function<void(ZQOLAConfigurator&)> configureOLA;
  // OLA's log; empty: "Tarnovel OLA.log" in the logs folder.
  std::filesystem::path olaLogPath;
};

class HeadlessShell final : public MainWindowControllerService,
                            public DocumentShellServices,
                            public std::enable_shared_from_this<HeadlessShell> {
  struct PassKey {};

 public:
  // Takes every frame the engine hands to OLA: its bytes, its length and its
  // universe. Called on the output's thread, before OLA gets the frame.
  using FrameObserver = std::function<void(const std::uint8_t*, std::uint32_t, std::int64_t)>;

  static std::shared_ptr<HeadlessShell> start(platform::Defaults& defaults,
                                              HeadlessShellOptions options = {});
  HeadlessShell(PassKey, platform::Defaults& defaults, HeadlessShellOptions options);
  ~HeadlessShell() override;
  HeadlessShell(const HeadlessShell&) = delete;
  HeadlessShell& operator=(const HeadlessShell&) = delete;

  // Runs the main run loop until the condition holds or the seconds pass;
  // whether it holds.
  bool runUntil(const std::function<bool()>& condition, double seconds);
  // Whether OLA runs, waiting for it at most that long.
  bool waitForOLA(double seconds);
  // Opens the project file and makes it current (the output session is
  // reset for it and the curtain raised); the document controller's error
  // when it cannot be opened.
  std::expected<std::shared_ptr<Document>, platform::Error> openProject(const std::filesystem::path& file);
  // Brings the curtain down and closes the current project (none: nothing).
  void closeProject();
  // Closes the project, stops OLA (waiting for it at most that long) and
  // takes the shell's services out again; false when OLA did not stop in time.
  bool stop(double seconds);

  void setFrameObserver(FrameObserver observer);
  ZQOLAController& olaController() const { return *olaController_; }
  const std::shared_ptr<OutputEngine>& engine() const { return engine_; }
  const std::shared_ptr<OutputCoordinator>& curtain() const;
  // True from the end of start().
  bool didFinishRestoringWindows() const override { return didFinishRestoringWindows_; }

  // ---- The main window, as the document controller sees it

  bool hasWindow() const override { return false; }
  void prepareForDocumentChange() override;
  void adoptCurrentDocument() override;
  void updatePatchingStatus() override {}
  void presentError(const platform::Error& error) override;

  // ---- What the document asks of the shell

  void synchronizeWindowTitleWithDocumentName() override {}

 private:
  class ObservedFrameSink;

  void installServices();
  void removeServices();

  platform::Defaults& defaults_;
  HeadlessShellOptions options_;
  std::unique_ptr<ZQOLALog> olaLog_;
  std::shared_ptr<ZQOLAController> olaController_;
  std::shared_ptr<DMXOutputCoordinator> dmxCoordinator_;
  std::shared_ptr<HueOutputCoordinator> hueCoordinator_;
  std::shared_ptr<CurrentProjectOutputSource> outputSource_;
  std::shared_ptr<ObservedFrameSink> sink_;
  std::shared_ptr<OutputEngine> engine_;
  EngineOutputServices engineServices_;
  std::shared_ptr<BeatClock> beatClock_;
  bool didFinishRestoringWindows_ = false;
  bool stopped_ = false;
};

}  // namespace tarnovel
