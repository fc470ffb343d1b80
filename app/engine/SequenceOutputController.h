#pragma once

// The output controller of one sequence: while active it plays the
// sequence's presets as steps, each through a private preset controller
// whose source it mixes in its own composite source (weighted average,
// merge modes, local modifiers), steps through them with a runner (hold
// times and crossfades by the clock at the effective `sequenceSpeed`, or
// lengths on the beat grid), smooths pan and tilt between steps when the
// sequence asks for it, and reports progress for the sequence's own
// controllers.
//
//   auto controller = SequenceController::make(engine, sequence, OutputDesignation::output);
//   controller->activate(std::nullopt, 1.0, nullptr);   // fades in over 1 s; steps advance by themselves
//
// The sequence's `speed` meta modifier becomes the local `sequenceSpeed`
// modifier of the composite source; a change of the effective speed or beat
// multiplier from above, of the beat settings or of a step's hold or fade
// time re-times a running sequence at once. At the end of its repeats it
// either holds its last step (freeze at end) or switches itself off and
// tells a parent that listens (a cue).
//
// Threads: every operation on the main thread; the runner and the pan/tilt
// calculator live on the mixing queue, the progress calculator on the
// progress queue, and all work for them is queued there in call order.

#include "app/engine/OutputControllers.h"
#include "app/engine/PresetOutputController.h"
#include "app/playback/PresetServices.h"
#include "app/playback/Sequence.h"
#include "app/playback/SequenceTimingParameters.h"
#include "platform/notify/ObservableObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

class BeatClock;
class PanTiltCalculator;
class ProgressControllerInterface;
class ProgressStoreInterface;
class SequenceProgressCalculator;
class SequenceRunner;

namespace platform {
class Queue;
}

// What sequences need of the application around the engine: the beat
// clock, the progress frame clock with its queue, and the progress stores
// the user interface observes. Without one installed the sequences run on a
// beat clock of the engine's scheduler and report no progress.
class SequencePlaybackEnvironment {
 public:
  virtual ~SequencePlaybackEnvironment() = default;
  virtual std::shared_ptr<const BeatClock> beatClock() const = 0;
  virtual std::shared_ptr<platform::Queue> progressQueue() const = 0;
  virtual std::shared_ptr<ProgressControllerInterface> progressController() const = 0;
  virtual std::shared_ptr<ProgressStoreInterface> makeProgressStore() const = 0;
  // A new store holding the entries of `store`.
  virtual std::shared_ptr<ProgressStoreInterface> copyProgressStore(
      const ProgressStoreInterface& store) const = 0;
};

// A parent controller that wants to hear when a sequence below it has run
// through its repeats and switched itself off (the cue controller).
class SequenceFinishListener {
 public:
  virtual ~SequenceFinishListener() = default;
  virtual void sequenceDidFinish(double time) = 0;
};

class SequenceController final : public AbstractOutputControllerOf<SequenceOutputControllerInterface>,
                                 public ActivatingOutputController {
  struct PassKey {};

 public:
  // The outputable must be a Sequence: anything else stops the program.
  static std::shared_ptr<SequenceController> make(std::shared_ptr<OutputEngine> engine,
                                                  const std::shared_ptr<Outputable>& sequence,
                                                  OutputDesignation designation);
  SequenceController(PassKey, std::shared_ptr<OutputEngine> engine,
                     const std::shared_ptr<Outputable>& sequence, OutputDesignation designation);
  ~SequenceController() override;

  std::shared_ptr<Sequence> sequence() const;
  const std::shared_ptr<CompositeMixerSource>& compositeMixerSource() const { return composite_; }
  // None without a playback environment.
  const std::shared_ptr<ProgressStoreInterface>& progress() const { return progress_; }
  const std::vector<std::shared_ptr<PresetController>>& subcontrollers() const { return subcontrollers_; }
  // Made at the first start and kept; touch only on the mixing queue.
  const std::shared_ptr<SequenceRunner>& runner() const { return runner_; }
  const std::shared_ptr<PanTiltCalculator>& panTiltCalculator() const { return ptCalc_; }
  const std::shared_ptr<SequenceProgressCalculator>& progressCalculator() const {
    return progressCalculator_;
  }
  // The sequence's own controllers report progress, and those hanging
  // directly below the document's.
  bool tracksProgress() const;

  // "Sequence: <name>", "Sequence: ?" once the sequence has gone.
  std::string prettyDescription() const override;

  void setActive(bool active, std::optional<double> time, std::optional<FadeParameters> fade) override;
  // Starts or stops playback and switches the source. A sequence that has
  // gone or has no steps cannot be on: switching it on switches it off.
  // With `syncFrom` the controller takes over that controller's playback
  // (runner, pan/tilt, progress and source state) instead of starting anew.
  void setActiveWithFade(bool active, std::optional<double> time, std::optional<double> fadeDuration,
                         const FadeConfiguration* fadeConfiguration, bool cancelFades,
                         const SequenceController* syncFrom);
  // The user's switch; for the sequence's preview controller it goes
  // through the preset list, which switches the controller now.
  void activate(std::optional<double> time, std::optional<double> fadeDuration,
                std::shared_ptr<FadeConfiguration> fadeConfiguration) override;
  void deactivate(std::optional<double> time, std::optional<double> fadeDuration,
                  std::shared_ptr<FadeConfiguration> fadeConfiguration) override;

  // Pause and resume the runner, the pan/tilt movement, the progress and
  // the steps' effects.
  void freeze(double time) override;
  void unfreeze(double time) override;

  std::shared_ptr<OutputController> copyForDesignation(OutputDesignation designation) const override;
  void detachFromOutputable() override;

  // The sequence's settings changed.
  void sequenceBeatTimingDidChange() override;
  void sequenceStepsDidChange(const ZQTreeNode::Children& formerSteps,
                              const ZQTreeNode::Children& currentSteps) override;

 protected:
  std::string runtimeName() const override { return "ZQSequenceController"; }
  std::shared_ptr<AbstractOutputControllerOf> makeSameKind(OutputDesignation designation) const override;
  MixerSource::StateChangeParameters stateChangeParameters(double time) const override;

 private:
  struct Timing {
    bool beat = false;
    SequenceBeatTimingParameters beatParameters;
    SequenceTimingParameters parameters;
  };

  void setUp();
  void userSwitch(bool active, std::optional<double> time, std::optional<double> fadeDuration,
                  const FadeConfiguration* fadeConfiguration);
  void setFrozen(bool frozen, double time);
  Timing readTiming(const Sequence& sequence) const;
  void makeRunnerIfNeeded();
  void rebuildSubcontrollers();
  void tearDownSubcontrollers();
  static void releaseSubcontrollers(const std::vector<std::shared_ptr<PresetController>>& subcontrollers);
  void observeStepDurations(const ZQTreeNode::Children& steps);
  void applyMetaModifiers(std::optional<MetaModifierChangeEvent> event);
  void applyTiming(const Timing& timing, double time);
  void retimeNow();
  void runnerDidFinish(double time);

  std::shared_ptr<CompositeMixerSource> composite_;
  std::shared_ptr<SequencePlaybackEnvironment> environment_;
  std::shared_ptr<const BeatClock> beatClock_;
  std::shared_ptr<ProgressStoreInterface> progress_;
  std::uint64_t metaModifiersObservanceID_ = 0;
  std::weak_ptr<OutputableMetaModifiers> observedMetaModifiers_;
  std::shared_ptr<SequenceRunner> runner_;
  std::shared_ptr<PanTiltCalculator> ptCalc_;
  std::shared_ptr<SequenceProgressCalculator> progressCalculator_;
  std::vector<std::shared_ptr<PresetController>> subcontrollers_;
  std::vector<platform::Observation> stepObservations_;
};

std::shared_ptr<OutputController> makeSequenceOutputController(const std::shared_ptr<OutputEngine>& engine,
                                                               const std::shared_ptr<Outputable>& outputable,
                                                               OutputDesignation designation);

}  // namespace tarnovel
