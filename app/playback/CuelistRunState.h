#pragma once

// The observable face of a cuelist runner, and the progress its cues show.
//
// CuelistRunState: the flags and the active cue of the runner, for the
// cuelist widget, the stage, the toolbar and external-control feedback, with
// a notification for each change, and the high-level commands of the user
// interface (start, go to a cue, preview a cue's transition).
//
//   auto runState = CuelistRunState::make(runner);
//   runState->go(t);                                        // Start
//   runState->goToCue(cue, ZQCuelistFadeBehavior::instant, t);
//
// CuelistProgressCalculator: while the runner runs, thirty times a second,
// the progress of the one cue whose hold or fade is under way goes into the
// cuelist controller's progress store.
//
// Threads: the main thread; notifications are posted on it, the refresh
// timer fires on the main run loop (also while the user drags a control).

#include "app/playback/CuelistRunner.h"
#include "platform/notify/ObservableObject.h"

#include <memory>
#include <optional>
#include <string_view>

namespace tarnovel {

inline constexpr std::string_view kCuelistRunStateStartedStateDidChangeNotification =
    "ZQCuelistRunStateStartedStateDidChange";
inline constexpr std::string_view kCuelistRunStatePausedStateDidChangeNotification =
    "ZQCuelistRunStatePausedStateDidChange";
inline constexpr std::string_view kCuelistRunStateWaitingStateDidChangeNotification =
    "ZQCuelistRunStateWaitingStateDidChange";
inline constexpr std::string_view kCuelistRunStateActiveCueDidChangeNotification =
    "ZQCuelistRunStateActiveCueDidChange";
inline constexpr std::string_view kCuelistRunStateXfadeSliderValueDidChangeNotification =
    "ZQCuelistRunStateXfadeSliderValueDidChange";
// The user-info key of the cue that was active before.
inline constexpr std::string_view kCuelistRunStatePreviousCueKey = "ZQPreviousCue";

class CuelistRunState final : public platform::ObservableObject {
  struct Private {};

 public:
  // A run state exists only for a runner: none is a programming error.
  static std::shared_ptr<CuelistRunState> make(std::shared_ptr<CuelistRunner> runner);
  CuelistRunState(Private, std::shared_ptr<CuelistRunner> runner);

  // Every set posts its notification (unless notifications are disabled),
  // also of an equal value.
  bool isStarted() const { return isStarted_; }
  void setIsStarted(bool started);
  bool isPaused() const { return isPaused_; }
  void setIsPaused(bool paused);
  bool isFrozen() const { return isFrozen_; }
  void setIsFrozen(bool frozen) { changeProperty("isFrozen", isFrozen_, frozen); }
  bool isWaitingForGo() const { return isWaitingForGo_; }
  void setIsWaitingForGo(bool waiting);
  const std::shared_ptr<Cue>& activeCue() const { return activeCue_; }
  // The former cue travels under "ZQPreviousCue" when there was one.
  void setActiveCue(std::shared_ptr<Cue> cue);
  double xfadeSliderValue() const { return xfadeSliderValue_; }
  void setXfadeSliderValue(double value);
  // The direction of the latest activation (no notification).
  bool isGoingForward() const { return isGoingForward_; }
  void setIsGoingForward(bool forward) { changeProperty("isGoingForward", isGoingForward_, forward); }
  bool isGoingBackward() const { return isGoingBackward_; }
  void setIsGoingBackward(bool backward) { changeProperty("isGoingBackward", isGoingBackward_, backward); }
  // Set while a runner takes over another's state.
  bool disablesNotifications() const { return disablesNotifications_; }
  void setDisablesNotifications(bool disables) { disablesNotifications_ = disables; }
  const std::shared_ptr<CuelistRunner>& runner() const { return runner_; }

  // Starts the cuelist: the first cue when none is active, then resumed and
  // started; nothing while frozen. An active cue stays: go does not advance.
  void go(double time);
  // The cue's controller of the runner's designation activates with the
  // fade behaviour.
  void goToCue(const std::shared_ptr<Cue>& cue, ZQCuelistFadeBehavior behavior, double time);
  // The same, but an active cue with an intensity above 0 deactivates.
  void toggleCue(const std::shared_ptr<Cue>& cue, ZQCuelistFadeBehavior behavior, double time);
  // The preview of a cue's transition: the runner stops, the cue comes on at
  // once and crosses to the next cue with its own fade (or, as the last
  // cue, goes off through its controller).
  void jumpToCue(const std::shared_ptr<Cue>& cue);

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  void post(std::string_view name, platform::UserInfo userInfo = {});
  std::shared_ptr<CueOutputControllerInterface> controllerOf(const Cue& cue) const;

  bool isStarted_ = false;
  bool isPaused_ = false;
  bool isFrozen_ = false;
  bool isWaitingForGo_ = false;
  std::shared_ptr<Cue> activeCue_;
  double xfadeSliderValue_ = 0;
  bool isGoingForward_ = false;
  bool isGoingBackward_ = false;
  bool disablesNotifications_ = false;
  std::shared_ptr<CuelistRunner> runner_;
};

class CuelistProgressCalculator {
 public:
  explicit CuelistProgressCalculator(CuelistRunner& runner) : runner_(&runner) {}
  ~CuelistProgressCalculator();
  CuelistProgressCalculator(const CuelistProgressCalculator&) = delete;
  CuelistProgressCalculator& operator=(const CuelistProgressCalculator&) = delete;

  // Starts the refresh timer (1/30 s) unless it runs.
  void start();
  void stop();
  // Clears the controller's progress store and the progressing step.
  void reset();
  // One refresh as of the time (the timer's fire date).
  void refresh(double time);

  bool isRefreshing() const { return timer_ != nullptr; }
  const std::optional<CuelistStep>& progressingStep() const { return progressingStep_; }

 private:
  CuelistRunner* runner_;
  std::shared_ptr<platform::RunLoopTimer> timer_;
  std::optional<CuelistStep> progressingStep_;
};

}  // namespace tarnovel
