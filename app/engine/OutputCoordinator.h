#pragma once

// The output's curtain. Raising it when a project's views are shown switches
// the lamps on and brings the system master to full; lowering it, at quit or
// when the current project closes, takes the rig down in order: the Hue
// lights' final requests and the system master dimmed to zero, the live
// page's shut-down cues, the lamp-off commands, and zero frames on every DMX
// universe, each optional and each given time to reach the fixtures while
// the main run loop turns in the event-tracking mode and the output queues
// keep sending.
//
//   auto curtain = OutputCoordinator::install(engine);   // start-up, after the engine
//   curtain->curtainUp();                                 // the main window, once it shows a project
//   curtain->curtainDown();                               // quit; closing the project does it too
//
// Settings: "DimToZeroAtShutdown" (on unless set), "SendLampOffAtShutdown",
// "LampOffDurationAtShutdown" (seconds), "OutputZeroesAtShutdown".
//
// Threads: main thread only. The waits run the main run loop in the
// event-tracking mode, so only what that mode handles runs meanwhile; the
// output engine works on its own queues and needs nothing from the main
// thread.

#include "app/document/Document.h"
#include "app/engine/OutputEngine.h"

#include <memory>

namespace tarnovel {

namespace platform {
class Defaults;
}

// The panel shown while the lamps are being switched off: a sheet on the
// main window whose progress runs over the duration it is told. The user
// interface installs it; headless runs show nothing.
class ShutdownPanelPresenter {
 public:
  virtual ~ShutdownPanelPresenter() = default;
  // Whether the main window exists and has its window.
  virtual bool mainWindowHasWindow() const = 0;
  virtual void beginSheet(double duration) = 0;
  virtual void endSheet() = 0;
};

class OutputCoordinator final : public OutputCurtainService {
 public:
  static constexpr double kDimWait = 0.4;  // the system master's 0.3 s fade and a frame's margin
  static constexpr double kShutdownCuesWait = 0.5;
  static constexpr double kZeroFramesWait = 0.1;

  // Reads its settings from `defaults`, which must outlive it.
  explicit OutputCoordinator(std::shared_ptr<OutputEngine> engine, platform::Defaults* defaults = nullptr);

  // Makes the coordinator and installs it as the project's curtain.
  static std::shared_ptr<OutputCoordinator> install(std::shared_ptr<OutputEngine> engine);
  // The installed coordinator; none before install().
  static std::shared_ptr<OutputCoordinator> shared();

  bool curtainIsUp() const { return curtainIsUp_; }
  // Nothing without a current project or when the curtain is up already.
  void curtainUp();
  // Nothing without a current project or when the curtain is down already.
  void curtainDown() override;
  // Keeps the main run loop turning in the event-tracking mode for the
  // duration, with the shutdown panel on the main window when asked and
  // there is one.
  void keepOutputRunning(bool showPanel, double duration);

 private:
  bool dimToZeroAtShutdown() const;
  void setSystemMasterIntensity(const Document& document, double intensity);
  // The lamp payload of every lamp fixture of the current session; whether
  // there was one.
  bool switchLamps(bool on);

  std::shared_ptr<OutputEngine> engine_;
  platform::Defaults& defaults_;
  bool curtainIsUp_ = false;
};

}  // namespace tarnovel
