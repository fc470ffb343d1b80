#include "app/engine/SequenceOutputController.h"

#include "app/engine/MetaModifiersApplication.h"
#include "app/engine/MixerSourceLocalModifiers.h"
#include "app/engine/OutputSession.h"
#include "app/playback/BeatClock.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/FadeCurves.h"
#include "app/playback/PanTiltCalculator.h"
#include "app/playback/Preset.h"
#include "app/playback/ProgressStoreInterface.h"
#include "app/playback/SequenceProgressCalculator.h"
#include "app/playback/SequenceRunner.h"
#include "app/playback/SequenceStepsEnumerator.h"
#include "platform/dispatch/Queue.h"
#include "platform/log/Assert.h"
#include "platform/notify/NotificationCenter.h"

#include <mutex>
#include <unordered_map>

namespace tarnovel {

namespace {

// The beat clock of an engine's scheduler, for a run without a playback
// environment: shared by the controllers of that scheduler while any of them
// holds it (they all go before their scheduler), made again after.
std::shared_ptr<const BeatClock> fallbackBeatClock(platform::Scheduler& scheduler) {
  static std::mutex mutex;
  static std::unordered_map<platform::Scheduler*, std::weak_ptr<BeatClock>> clocks;
  std::lock_guard guard(mutex);
  auto clock = clocks[&scheduler].lock();
  if (!clock) {
    clock = BeatClock::make(scheduler, platform::NotificationCenter::defaultCenter());
    clocks[&scheduler] = clock;
  }
  return clock;
}

}  // namespace

std::shared_ptr<SequenceController> SequenceController::make(std::shared_ptr<OutputEngine> engine,
                                                             const std::shared_ptr<Outputable>& sequence,
                                                             OutputDesignation designation) {
  if (!std::dynamic_pointer_cast<Sequence>(sequence))
    platform::fatal("A sequence controller was made for an object that is no sequence.");
  auto controller = std::make_shared<SequenceController>(PassKey{}, std::move(engine), sequence, designation);
  controller->setUp();
  return controller;
}

SequenceController::SequenceController(PassKey, std::shared_ptr<OutputEngine> engine,
                                       const std::shared_ptr<Outputable>& sequence,
                                       OutputDesignation designation)
    : AbstractOutputControllerOf(std::move(engine), sequence, designation,
                                 CompositeMixerSource::make(true, MixingMode::weightedAverage, true, {0, 0})),
      composite_(std::static_pointer_cast<CompositeMixerSource>(mixerSource())),
      environment_(ServiceSlot<SequencePlaybackEnvironment>::current()) {
  if (environment_) {
    progress_ = environment_->makeProgressStore();
    beatClock_ = environment_->beatClock();
  }
  if (!beatClock_) beatClock_ = fallbackBeatClock(this->engine()->scheduler());
  ptCalc_ = std::make_shared<PanTiltCalculator>(this->engine()->mixingQueue(), beatClock_);
}

void SequenceController::setUp() {
  auto sequence = this->sequence();
  std::weak_ptr<SequenceController> weakSelf =
      std::static_pointer_cast<SequenceController>(shared_from_this());
  if (sequence) {
    observeStepDurations(sequence->childNodes());
    const auto& metaModifiers = sequence->metaModifiers();
    observedMetaModifiers_ = metaModifiers;
    metaModifiersObservanceID_ = metaModifiers->addObserver([weakSelf](const MetaModifierChangeEvent& event) {
      if (auto self = weakSelf.lock()) self->applyMetaModifiers(event);
    });
  }
  auto mainQueue = engine()->scheduler().mainQueue();
  // The change is re-timed as of the engine's clock when it reaches the main
  // queue: the local modifiers stamp their events with the host's wall clock,
  // which is not the engine's under a virtual scheduler.
  composite_->onEffectiveModifiersChanged = [weakSelf, mainQueue](Modifier modifier, WallClockTime) {
    if (modifier != Modifier::sequenceSpeed && modifier != Modifier::beatMultiplier) return;
    mainQueue->async([weakSelf] {
      auto self = weakSelf.lock();
      auto sequence = self ? self->sequence() : nullptr;
      if (!sequence || !self->isActive()) return;
      self->applyTiming(self->readTiming(*sequence), self->engine()->wallNow());
    });
  };
  composite_->onAdvanceSequences = [weakSelf](const MixingSession&, WallClockTime t) {
    auto self = weakSelf.lock();
    if (self && self->runner_) self->runner_->advance(t);
  };
  applyMetaModifiers(std::nullopt);
}

SequenceController::~SequenceController() {
  // Queued work holds the controller, so nothing of it is pending now; what
  // is left to do goes to the mixing queue by the objects themselves.
  if (isActive() && progressCalculator_ && environment_)
    environment_->progressQueue()->async([calculator = progressCalculator_] { calculator->stop(); });
  if (isActive()) {
    MixerSource::StateChangeParameters parameters;
    double now = engine()->wallNow();
    engine()->mixingQueue()->async(
        [source = composite_, parameters, now] { source->setActive(false, parameters, now); });
  }
  engine()->mixingQueue()->async([source = composite_] {
    source->onEffectiveModifiersChanged = nullptr;
    source->onAdvanceSequences = nullptr;
  });
  // The steps, the observations and the meta-modifier observer belong to the
  // main thread; the last reference may go on the mixing queue.
  auto release = [subcontrollers = std::move(subcontrollers_), observations = std::move(stepObservations_),
                  metaModifiers = observedMetaModifiers_, id = metaModifiersObservanceID_]() mutable {
    releaseSubcontrollers(subcontrollers);
    observations.clear();
    if (auto observed = metaModifiers.lock(); observed && id != 0) observed->removeObserver(id);
  };
  if (isOnMixingQueue())
    engine()->scheduler().mainQueue()->async(std::move(release));
  else
    release();
}

std::shared_ptr<Sequence> SequenceController::sequence() const {
  return std::dynamic_pointer_cast<Sequence>(outputable());
}

bool SequenceController::tracksProgress() const {
  auto sequence = this->sequence();
  auto self = static_cast<const OutputController*>(this);
  if (sequence &&
      (sequence->controllerForPreview().get() == self || sequence->controllerForOutput().get() == self))
    return true;
  return std::dynamic_pointer_cast<DocumentOutputController>(parentController()) != nullptr;
}

std::string SequenceController::prettyDescription() const {
  auto sequence = this->sequence();
  return "Sequence: " + (sequence ? sequence->name() : std::string("?"));
}

SequenceController::Timing SequenceController::readTiming(const Sequence& sequence) const {
  Timing timing;
  timing.beat = sequence.isBeatControlled();
  if (timing.beat) {
    timing.beatParameters = {sequence.beatMultiplier(), sequence.beatQuantum(), sequence.beatOffset()};
    timing.parameters = SequenceBeatTiming{timing.beatParameters};
  } else {
    timing.parameters = SequenceClockTiming{composite_->effectiveModifierValue(Modifier::sequenceSpeed)};
  }
  return timing;
}

MixerSource::StateChangeParameters SequenceController::stateChangeParameters(double time) const {
  MixerSource::StateChangeParameters parameters;
  if (isActive()) {
    parameters.priority = MixerSourcePriority{50, time};
    auto sequence = this->sequence();
    if (sequence && sequence->smoothesFixtureMovements()) parameters.panTiltCalculator = ptCalc_;
  }
  return parameters;
}

// ---- Subcontrollers

void SequenceController::makeRunnerIfNeeded() {
  if (runner_) return;
  auto runner = std::make_shared<SequenceRunner>(composite_, beatClock_);
  if (tracksProgress() && environment_ && environment_->progressController()) {
    progressCalculator_ = SequenceProgressCalculator::make(engine()->scheduler().mainQueue(),
                                                           environment_->progressController(), beatClock_);
    runner->onAdvance = [calculator = progressCalculator_, queue = environment_->progressQueue()](
                            WallClockTime t, const std::optional<SequenceStep>& step,
                            SequenceRunningDirection direction, bool completedLoop, bool finished) {
      queue->async([calculator, t, step, direction, completedLoop, finished] {
        if (calculator->core()) calculator->runnerAdvanced(step, direction, completedLoop, finished, t);
      });
    };
  }
  std::weak_ptr<SequenceController> weakSelf =
      std::static_pointer_cast<SequenceController>(shared_from_this());
  runner->onFinished = [weakSelf](WallClockTime t) {
    if (auto self = weakSelf.lock()) self->runnerDidFinish(t.time);
  };
  runner_ = std::move(runner);
}

void SequenceController::tearDownSubcontrollers() {
  releaseSubcontrollers(subcontrollers_);
}

void SequenceController::releaseSubcontrollers(
    const std::vector<std::shared_ptr<PresetController>>& subcontrollers) {
  for (const auto& subcontroller : subcontrollers) {
    subcontroller->setParentController(nullptr);
    subcontroller->setActiveWithFade(false, std::nullopt, std::nullopt, nullptr, false);
    // Takes the source out of its composite and lets go of the preset.
    subcontroller->detachFromOutputable();
  }
}

void SequenceController::rebuildSubcontrollers() {
  tearDownSubcontrollers();
  std::vector<std::shared_ptr<PresetController>> made;
  if (auto sequence = this->sequence()) {
    auto self = std::static_pointer_cast<SequenceController>(shared_from_this());
    for (const auto& preset : sequence->steps()) {
      auto subcontroller = PresetController::make(engine(), preset, designation());
      subcontroller->setParentController(self);
      subcontroller->attachMixerSourceToParent();
      made.push_back(std::move(subcontroller));
    }
  }
  subcontrollers_ = std::move(made);
  std::vector<std::shared_ptr<MixerSource>> sources;
  for (const auto& subcontroller : subcontrollers_) sources.push_back(subcontroller->mixerSource());
  engine()->mixingQueue()->async(
      [composite = composite_, sources = std::move(sources)] { composite->setSubsources(sources); });
}

// ---- Switching

void SequenceController::setActive(bool active, std::optional<double> time,
                                   std::optional<FadeParameters> fade) {
  std::optional<double> duration;
  std::shared_ptr<FadeConfiguration> configuration;
  if (fade) {
    duration = fade->duration;
    configuration = FadeConfiguration::make({FadeConfiguration::Item::make(fade->item.curve)});
  }
  setActiveWithFade(active, time, duration, configuration.get(), false, nullptr);
}

void SequenceController::setActiveWithFade(bool active, std::optional<double> time,
                                           std::optional<double> fadeDuration,
                                           const FadeConfiguration* fadeConfiguration, bool cancelFades,
                                           const SequenceController* syncFrom) {
  auto sequence = this->sequence();
  bool on = active && sequence && !sequence->childNodes().empty();
  double t = time.value_or(engine()->wallNow());
  bool wasActive = isActive();

  if (on && !wasActive) {
    rebuildSubcontrollers();
    makeRunnerIfNeeded();
    std::vector<SequenceStep> steps;
    for (std::size_t i = 0; i < subcontrollers_.size(); ++i)
      steps.push_back(SequenceStep::make(static_cast<std::int64_t>(i), subcontrollers_[i]->preset(),
                                         subcontrollers_[i]->stepMixerSource()));
    SequenceStepsEnumerator enumerator(*sequence, std::move(steps));
    auto timing = readTiming(*sequence);
    bool smoothes = sequence->smoothesFixtureMovements();
    bool constantVelocity = sequence->usesConstantFixtureMovementVelocity();
    std::shared_ptr<SequenceRunner> otherRunner = syncFrom ? syncFrom->runner_ : nullptr;
    std::shared_ptr<PanTiltCalculator> otherCalculator = syncFrom ? syncFrom->ptCalc_ : nullptr;
    engine()->mixingQueue()->async([runner = runner_, calculator = ptCalc_, otherRunner, otherCalculator,
                                    timing, enumerator, smoothes, constantVelocity, t]() mutable {
      auto forCalculator = enumerator;
      if (otherRunner)
        runner->adoptState(*otherRunner, std::move(enumerator));
      else
        runner->start(timing.beat ? TimingMode::beat : TimingMode::clock, timing.beatParameters,
                      std::move(enumerator), WallClockTime(t));
      if (OutputSession::isOutputFrozen()) runner->freeze(WallClockTime(t));
      if (!smoothes) return;
      if (otherCalculator)
        calculator->adoptState(*otherCalculator);
      else
        calculator->start(timing.parameters, constantVelocity, forCalculator, WallClockTime(t));
    });
    if (progressCalculator_) {
      auto other = syncFrom ? syncFrom->progressCalculator_ : nullptr;
      environment_->progressQueue()->async(
          [calculator = progressCalculator_, store = progress_, other, timing, enumerator]() mutable {
            calculator->progressStore = store;
            if (other)
              calculator->adoptState(*other, std::move(enumerator));
            else
              calculator->start(timing.parameters, std::move(enumerator));
          });
    }
  } else if (!on && wasActive && progressCalculator_) {
    environment_->progressQueue()->async([calculator = progressCalculator_] { calculator->stop(); });
  }

  if (syncFrom) {
    setActiveSyncingFrom(on, *syncFrom, t);
    return;
  }
  std::optional<FadeCurves> curves;
  if (fadeConfiguration) curves = FadeCurves::make(*fadeConfiguration);
  switchActive(on, t, fadeDuration, std::move(curves), cancelFades);
}

void SequenceController::activate(std::optional<double> time, std::optional<double> fadeDuration,
                                  std::shared_ptr<FadeConfiguration> fadeConfiguration) {
  userSwitch(true, time, fadeDuration, fadeConfiguration.get());
}

void SequenceController::deactivate(std::optional<double> time, std::optional<double> fadeDuration,
                                    std::shared_ptr<FadeConfiguration> fadeConfiguration) {
  userSwitch(false, time, fadeDuration, fadeConfiguration.get());
}

void SequenceController::userSwitch(bool active, std::optional<double> time,
                                    std::optional<double> fadeDuration,
                                    const FadeConfiguration* fadeConfiguration) {
  auto sequence = this->sequence();
  if (!sequence) return;
  // The preview controller goes through the preset list, which switches it
  // now with the default fade.
  if (sequence->controllerForPreview().get() == static_cast<const OutputController*>(this)) {
    auto reporter = ServiceSlot<PresetListSelectionReporter>::current();
    if (reporter && active)
      reporter->sequenceWasActivated({sequence});
    else if (reporter)
      reporter->sequenceWasDeactivated({sequence});
    else
      setActiveWithFade(active, std::nullopt, std::nullopt, nullptr, false, nullptr);
    return;
  }
  setActiveWithFade(active, time, fadeDuration, fadeConfiguration, false, nullptr);
}

// ---- Freezing

void SequenceController::freeze(double time) {
  setFrozen(true, time);
}

void SequenceController::unfreeze(double time) {
  setFrozen(false, time);
}

void SequenceController::setFrozen(bool frozen, double time) {
  WallClockTime t(time);
  if (runner_)
    engine()->mixingQueue()->async([runner = runner_, calculator = ptCalc_, frozen, t] {
      if (frozen) {
        runner->freeze(t);
        calculator->freeze(t);
      } else {
        runner->unfreeze(t);
        calculator->unfreeze(t);
      }
    });
  if (progressCalculator_)
    environment_->progressQueue()->async([calculator = progressCalculator_, frozen, t] {
      if (frozen)
        calculator->freeze(t);
      else
        calculator->unfreeze(t);
    });
  for (const auto& subcontroller : subcontrollers_) {
    if (frozen)
      subcontroller->freeze(time);
    else
      subcontroller->unfreeze(time);
  }
}

// ---- Copies and detaching

std::shared_ptr<AbstractOutputControllerOf<SequenceOutputControllerInterface>>
SequenceController::makeSameKind(OutputDesignation designation) const {
  return make(engine(), outputable(), designation);
}

std::shared_ptr<OutputController> SequenceController::copyForDesignation(
    OutputDesignation designation) const {
  auto copy = std::static_pointer_cast<SequenceController>(
      AbstractOutputControllerOf::copyForDesignation(designation));
  if (environment_ && progress_) copy->progress_ = environment_->copyProgressStore(*progress_);
  copy->setActiveWithFade(isActive(), activationTime(), 0.0, nullptr, false, this);
  return copy;
}

void SequenceController::detachFromOutputable() {
  if (auto metaModifiers = observedMetaModifiers_.lock(); metaModifiers && metaModifiersObservanceID_ != 0)
    metaModifiers->removeObserver(metaModifiersObservanceID_);
  metaModifiersObservanceID_ = 0;
  AbstractOutputControllerOf::detachFromOutputable();
  for (const auto& subcontroller : subcontrollers_) subcontroller->detachFromOutputable();
}

// ---- Timing

void SequenceController::observeStepDurations(const ZQTreeNode::Children& steps) {
  stepObservations_.clear();
  std::weak_ptr<SequenceController> weakSelf;
  if (auto self = weak_from_this().lock()) weakSelf = std::static_pointer_cast<SequenceController>(self);
  for (const auto& node : steps) {
    auto preset = std::dynamic_pointer_cast<Preset>(node);
    if (!preset) continue;
    for (const char* key : {"holdDuration", "fadeDuration"})
      stepObservations_.push_back(
          preset->observe(key, platform::ObservingOptions::none, [weakSelf](const platform::KeyValueChange&) {
            if (auto self = weakSelf.lock()) self->retimeNow();
          }));
  }
}

void SequenceController::sequenceStepsDidChange(const ZQTreeNode::Children&,
                                                const ZQTreeNode::Children& currentSteps) {
  observeStepDurations(currentSteps);
}

void SequenceController::sequenceBeatTimingDidChange() {
  retimeNow();
}

void SequenceController::retimeNow() {
  auto sequence = this->sequence();
  if (!sequence || !isActive()) return;
  applyTiming(readTiming(*sequence), engine()->wallNow());
}

void SequenceController::applyTiming(const Timing& timing, double time) {
  if (!isActive()) return;
  auto sequence = this->sequence();
  bool smoothes = sequence && sequence->smoothesFixtureMovements();
  if (runner_)
    engine()->mixingQueue()->async([runner = runner_, calculator = ptCalc_, timing, smoothes, time] {
      runner->retime(timing.beat ? TimingMode::beat : TimingMode::clock, timing.beatParameters,
                     WallClockTime(time));
      // An idle calculator has no path to rebuild.
      if (smoothes) calculator->updateTimingParameters(timing.parameters);
    });
  if (progressCalculator_)
    environment_->progressQueue()->async([calculator = progressCalculator_, timing, time] {
      calculator->retime(timing.parameters, WallClockTime(time));
    });
}

void SequenceController::applyMetaModifiers(std::optional<MetaModifierChangeEvent> event) {
  if (event &&
      (event->kind != MetaModifierChangeEvent::Kind::didChange || event->metaModifier != MetaModifier::speed))
    return;
  auto sequence = this->sequence();
  if (!sequence || !composite_->localModifiers()) return;
  engine()->mixingQueue()->async([metaModifiers = sequence->metaModifiers(), composite = composite_] {
    tarnovel::applyMetaModifiers(*metaModifiers, std::nullopt, std::set<Modifier>{Modifier::sequenceSpeed},
                                 *composite->localModifiers());
  });
}

void SequenceController::runnerDidFinish(double time) {
  const auto& enumerator = runner_->stepsEnumerator();
  if (!enumerator) platform::fatal("A finished sequence runner has no steps.");
  if (enumerator->freezesAtEnd()) {
    ptCalc_->stopAtEnd();
    return;
  }
  std::weak_ptr<SequenceController> weakSelf =
      std::static_pointer_cast<SequenceController>(shared_from_this());
  engine()->scheduler().mainQueue()->async([weakSelf, time] {
    auto self = weakSelf.lock();
    if (!self) return;
    self->setActiveWithFade(false, std::nullopt, std::nullopt, nullptr, false, nullptr);
    if (auto listener = std::dynamic_pointer_cast<SequenceFinishListener>(self->parentController()))
      listener->sequenceDidFinish(time);
  });
}

std::shared_ptr<OutputController> makeSequenceOutputController(const std::shared_ptr<OutputEngine>& engine,
                                                               const std::shared_ptr<Outputable>& outputable,
                                                               OutputDesignation designation) {
  if (!std::dynamic_pointer_cast<Sequence>(outputable)) return nullptr;
  return SequenceController::make(engine, outputable, designation);
}

}  // namespace tarnovel
