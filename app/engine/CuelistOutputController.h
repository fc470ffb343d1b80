#pragma once

// The controller of a cuelist widget: besides the composite under which the
// cuelist's cues mix, it owns the runner that plays the cuelist for its
// designation, the runner's observable run state and the progress store the
// widget shows. In blind mode the preview copy runs the cuelist on the
// preview side while the output's runner keeps playing. It goes on when one
// of its cues goes on, with the cuelist's priority, and every switch off
// stops its runner.
//
//   auto controller = std::dynamic_pointer_cast<CpanCuelistController>(widget->controllerForOutput());
//   controller->runState()->go(t);
//
// Threads: the main thread; mixer-source work is queued on the mixing queue.

#include "app/engine/OutputControllers.h"
#include "app/playback/CueOutputController.h"

#include <memory>
#include <string>

namespace tarnovel {

class Cue;

class CpanCuelistController final : public AbstractOutputControllerOf<CuelistOutputControllerInterface> {
  struct PassKey {};

 public:
  static std::shared_ptr<CpanCuelistController> make(std::shared_ptr<OutputEngine> engine,
                                                     const std::shared_ptr<Outputable>& cuelist,
                                                     OutputDesignation designation);
  CpanCuelistController(PassKey, std::shared_ptr<OutputEngine> engine,
                        const std::shared_ptr<Outputable>& cuelist, OutputDesignation designation);
  ~CpanCuelistController() override;

  std::shared_ptr<CuelistWidgetInterface> cuelist() const override;
  std::shared_ptr<ProgressStoreInterface> progressStore() const override { return progressStore_; }
  void setProgressStore(std::shared_ptr<ProgressStoreInterface> store);
  std::shared_ptr<CuelistRunner> runner() const override { return runner_; }
  std::shared_ptr<CuelistRunState> runState() const override { return runState_; }
  void setMixerSourceClockPaused(bool paused, double time) override;

  std::string prettyDescription() const override;
  // The copy mirrors this controller's state.
  std::shared_ptr<OutputController> copyForDesignation(OutputDesignation designation) const override;
  // From the other designation's cuelist controller: its progress and its
  // runner's run.
  void adoptState(const OutputController& other) override;
  void freeze(double time) override;
  void unfreeze(double time) override;
  void detachFromOutputable() override;

  // Queued: the cuelist's priority with the activation time, when on.
  void updatePriority();
  // The first cue of the cuelist, in tree order, whose controller of this
  // designation is on.
  std::shared_ptr<Cue> firstActiveCue() const;
  // A cue of the cuelist went on: on at that time, when off.
  void cueDidBecomeActive(double time);

 protected:
  std::string runtimeName() const override { return "ZQCpanCuelistController"; }
  std::shared_ptr<AbstractOutputControllerOf> makeSameKind(OutputDesignation designation) const override;
  MixerSource::StateChangeParameters stateChangeParameters(double time) const override;
  void activeStateDidChange(double time) override;

 private:
  void stopRunner(double time);

  std::shared_ptr<CuelistRunner> runner_;
  std::shared_ptr<CuelistRunState> runState_;
  std::shared_ptr<ProgressStoreInterface> progressStore_;
};

}  // namespace tarnovel
