#pragma once

// Plays a cuelist (the cue tree of a cuelist widget) in time: decides which
// cue is active, computes the crossfade between the cue being left and the
// cue being entered, drives hold and fade times with a one-shot timer on the
// main run loop, lets the user cross between cues with the crossfade
// slider, and mirrors its state into the run state the user interface
// watches (CuelistRunState.h). It switches cue controllers only; the mixing
// engine does the fading.
//
//   auto runner = CuelistRunner::make(scheduler);
//   runner->setController(cuelistController);           // the owner, right after creation
//   runner->setRunState(runState);
//   runState->go(t);                                    // the first ticked cue, then started
//   runner->goForward(std::nullopt, t);                 // Go
//
// A cue of a cuelist is never switched on directly: its controller hands
// every activation to the runner (activateCue), the one place where a
// cuelist's crossfades are decided. A transition between neighbouring cues
// takes its duration and curves from the cue that comes first in list
// order; the fade-out curves are the fade-in curves mirrored.
//
// Timers fire at absolute wall-clock times and report their scheduled time,
// which becomes the time of the next phase: late firings, pauses and
// resumptions never accumulate drift.
//
// Threads: the main thread, with the run loop's timers. The controllers
// queue their mixer-source work onto the mixing queue themselves.

#include "TarnovelBase/Clock.h"
#include "app/playback/CueOutputController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarnovel {

namespace platform {
class Observation;
class RunLoopTimer;
class Scheduler;
}  // namespace platform

class Cue;
class CuelistProgressCalculator;
class CuelistRunState;
class ZQCueNode;

// How the next activation fades.
enum class ZQCuelistFadeBehavior : std::int64_t {
  automatic = 0,  // cue timing while started and navigating, else instant
  cueFade = 1,    // cue timing
  instant = 2,    // at once, straight curves
};

// The timing phase of the active cue.
enum class ZQCuelistPhase : std::int64_t { holding = 0, fading = 1, manualFading = 2 };

enum class CuelistNavigationDirection : std::int64_t { none = 0, forward = 1, backward = 2 };

// A cue of the cuelist with its controller of the runner's designation.
struct CuelistStep {
  std::shared_ptr<CueOutputControllerInterface> cueController;
  std::shared_ptr<Cue> cue;
  // The cue's name.
  std::string description() const;
  friend bool operator==(const CuelistStep& a, const CuelistStep& b) {
    return a.cueController == b.cueController && a.cue == b.cue;
  }
};

class CuelistRunner : public std::enable_shared_from_this<CuelistRunner> {
  struct Private {};

 public:
  static std::shared_ptr<CuelistRunner> make(platform::Scheduler& scheduler);
  CuelistRunner(Private, platform::Scheduler& scheduler);
  ~CuelistRunner();
  CuelistRunner(const CuelistRunner&) = delete;
  CuelistRunner& operator=(const CuelistRunner&) = delete;

  std::shared_ptr<CuelistOutputControllerInterface> controller() const { return controller_.lock(); }
  void setController(const std::shared_ptr<CuelistOutputControllerInterface>& controller) {
    controller_ = controller;
  }
  std::shared_ptr<CuelistRunState> runState() const { return runState_.lock(); }
  void setRunState(const std::shared_ptr<CuelistRunState>& runState) { runState_ = runState; }

  // ---- Navigation and activation

  // The next (previous) ticked cue, wrapping when the cuelist loops, is
  // asked to activate; at an end the active cue is asked to deactivate.
  void goForward(std::optional<double> fadeDuration, double time);
  void goBackward(std::optional<double> fadeDuration, double time);
  // The switch to a cue of this cuelist (its controller calls it).
  void activateCue(const std::shared_ptr<CueOutputControllerInterface>& controller,
                   const std::shared_ptr<Cue>& cue, std::optional<double> fadeDuration, double time);
  // The crossfade slider at `value` (0 ... 1); `backward` crosses to the
  // previous cue.
  void setXfadeSliderValue(double value, bool backward);

  // ---- State

  bool isStarted() const { return isStarted_; }
  void setStarted(bool started);
  bool isPaused() const { return isPaused_; }
  void setPaused(bool paused, double time);
  bool isFrozen() const { return isFrozen_; }
  void setFrozen(bool frozen, double time);
  // Started, not paused, not frozen.
  bool isRunning() const { return isRunning_; }
  bool isWaitingForGo() const { return isWaitingForGo_; }
  void setWaitingForGo(bool waiting);
  // With `clear` the active and previous cues are forgotten too.
  void stop(bool clear, double time);
  void finishManualFade();
  // Continues the run of the runner of the controller this one's replaces.
  void takeOverState(const CuelistRunner& old);
  // Switches off an active cue that no longer belongs to this cuelist.
  void checkActiveCue();
  // The fade is over: the hold begins.
  void fadeDidEnd(double time);

  const std::optional<CuelistStep>& activeStep() const { return activeStep_; }
  const std::optional<CuelistStep>& previousStep() const { return previousStep_; }
  double currentFadeDuration() const { return currentFadeDuration_; }
  ZQCuelistPhase phase() const { return phase_; }
  double xfadeSliderValue() const { return xfadeSliderValue_; }
  ZQCuelistFadeBehavior fadeBehavior() const { return fadeBehavior_; }
  // Callers set it around one activation and set `automatic` back.
  void setFadeBehavior(ZQCuelistFadeBehavior behavior) { fadeBehavior_ = behavior; }
  double lastPhaseChangeTime() const { return lastPhaseChangeTime_; }
  const PauseTimer& pauseTimer() const { return pauseTimer_; }
  // The wall-clock time the timer fires next; none when nothing is scheduled.
  std::optional<double> nextFireTime() const;
  CuelistProgressCalculator& progressCalculator() const { return *progressCalculator_; }
  platform::Scheduler& scheduler() const { return scheduler_; }
  // "<tarnovel::CuelistRunner on behalf of ...>".
  std::string description() const;

  // ---- Steps of the cue tree (none without a controller and its cuelist)

  std::optional<CuelistStep> firstStep() const;
  // The deepest last node, or the ticked cue before it.
  std::optional<CuelistStep> lastStep() const;
  // After (before) the step, wrapping when the cuelist loops; with no step
  // the first (last) step.
  std::optional<CuelistStep> stepAfter(const std::optional<CuelistStep>& step) const;
  std::optional<CuelistStep> stepBefore(const std::optional<CuelistStep>& step) const;
  // Whether the cuelist wraps around.
  bool loops() const;

 private:
  struct FadeChoice;

  double now() const;
  void navigate(CuelistNavigationDirection direction, std::optional<double> fadeDuration, double time);
  std::optional<CuelistStep> stepForNode(const std::shared_ptr<ZQCueNode>& node) const;
  bool cueBelongsToCuelist(const Cue& cue) const;
  void setActiveStep(std::optional<CuelistStep> step);
  void updateRunning();
  void restartPhase(double time);
  void scheduleTimer();
  void cancelTimer();
  void timerFired(double fireTime);
  void mirrorXfadeSliderValue(double value);

  platform::Scheduler& scheduler_;
  std::weak_ptr<CuelistOutputControllerInterface> controller_;
  std::weak_ptr<CuelistRunState> runState_;
  bool isStarted_ = false;
  bool isPaused_ = false;
  bool isFrozen_ = false;
  bool isRunning_ = false;
  std::optional<CuelistStep> activeStep_;
  std::optional<CuelistStep> previousStep_;
  double currentFadeDuration_ = 0;
  ZQCuelistPhase phase_ = ZQCuelistPhase::holding;
  double xfadeSliderValue_ = 0;
  bool isWaitingForGo_ = false;
  ZQCuelistFadeBehavior fadeBehavior_ = ZQCuelistFadeBehavior::automatic;
  std::shared_ptr<platform::RunLoopTimer> timer_;
  std::unique_ptr<CuelistProgressCalculator> progressCalculator_;
  double lastPhaseChangeTime_ = 0;
  PauseTimer pauseTimer_;
  CuelistNavigationDirection navigationDirection_ = CuelistNavigationDirection::none;
  double manualXfadeStartValue_ = 0;
  std::unique_ptr<platform::Observation> cueCuelistObservance_;
  bool isStartingManualFade_ = false;
};

}  // namespace tarnovel
