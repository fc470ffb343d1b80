#include "app/playback/CuelistRunner.h"

#include "app/document/ZQCuelistNode.h"
#include "app/playback/Cue.h"
#include "app/playback/CuelistRunState.h"
#include "app/playback/FadeConfiguration.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/log/Assert.h"
#include "platform/notify/ObservableObject.h"

#include <cmath>

namespace tarnovel {

namespace {

std::shared_ptr<FadeConfiguration> straightConfiguration(const Curve& curve) {
  return FadeConfiguration::makeDefault(curve);
}

}  // namespace

std::string CuelistStep::description() const {
  return cue ? cue->name() : std::string();
}

struct CuelistRunner::FadeChoice {
  double duration = 0;
  std::shared_ptr<FadeConfiguration> fadeIn;
  std::shared_ptr<FadeConfiguration> fadeOut;
};

std::shared_ptr<CuelistRunner> CuelistRunner::make(platform::Scheduler& scheduler) {
  return std::make_shared<CuelistRunner>(Private{}, scheduler);
}

CuelistRunner::CuelistRunner(Private, platform::Scheduler& scheduler)
    : scheduler_(scheduler), progressCalculator_(std::make_unique<CuelistProgressCalculator>(*this)) {}

CuelistRunner::~CuelistRunner() {
  cancelTimer();
  progressCalculator_.reset();
}

double CuelistRunner::now() const {
  return scheduler_.wallNow().timeIntervalSinceReferenceDate;
}

std::string CuelistRunner::description() const {
  auto controller = this->controller();
  std::string owner = "(null)";
  if (controller)
    owner = controller->designation() == OutputDesignation::preview ? "the cuelist's preview controller"
                                                                    : "the cuelist's output controller";
  return "<tarnovel::CuelistRunner on behalf of " + owner + ">";
}

// ---- Steps

bool CuelistRunner::loops() const {
  auto controller = this->controller();
  auto cuelist = controller ? controller->cuelist() : nullptr;
  auto* playback = dynamic_cast<CuelistPlaybackInterface*>(cuelist.get());
  return playback && playback->loops();
}

std::optional<CuelistStep> CuelistRunner::stepForNode(const std::shared_ptr<ZQCueNode>& node) const {
  auto controller = this->controller();
  if (!node || !controller) return std::nullopt;
  auto cue = std::dynamic_pointer_cast<Cue>(node->cue());
  if (!cue) return std::nullopt;
  auto cueController = std::dynamic_pointer_cast<CueOutputControllerInterface>(
      cue->controllerForDesignation(controller->designation()));
  if (!cueController) return std::nullopt;
  return CuelistStep{std::move(cueController), std::move(cue)};
}

std::optional<CuelistStep> CuelistRunner::firstStep() const {
  auto controller = this->controller();
  auto cuelist = controller ? controller->cuelist() : nullptr;
  auto root = cuelist ? cuelist->rootCueGroup() : nullptr;
  return root ? stepForNode(root->nextActivatableCueNode()) : std::nullopt;
}

std::optional<CuelistStep> CuelistRunner::lastStep() const {
  auto controller = this->controller();
  auto cuelist = controller ? controller->cuelist() : nullptr;
  std::shared_ptr<ZQTreeNode> node = cuelist ? cuelist->rootCueGroup() : nullptr;
  if (!node) return std::nullopt;
  while (!node->childNodes().empty()) node = node->childNodes().back();
  auto cueNode = std::dynamic_pointer_cast<ZQCueNode>(node);
  if (cueNode && cueNode->isTicked()) return stepForNode(cueNode);
  auto cuelistNode = std::dynamic_pointer_cast<ZQCuelistNode>(node);
  return cuelistNode ? stepForNode(cuelistNode->previousActivatableCueNode()) : std::nullopt;
}

std::optional<CuelistStep> CuelistRunner::stepAfter(const std::optional<CuelistStep>& step) const {
  if (!step) return firstStep();
  auto node = step->cue->node();
  if (!node) return std::nullopt;
  if (auto next = node->nextActivatableCueNode()) return stepForNode(next);
  return loops() ? firstStep() : std::nullopt;
}

std::optional<CuelistStep> CuelistRunner::stepBefore(const std::optional<CuelistStep>& step) const {
  if (!step) return lastStep();
  auto node = step->cue->node();
  if (!node) return std::nullopt;
  if (auto previous = node->previousActivatableCueNode()) return stepForNode(previous);
  return loops() ? lastStep() : std::nullopt;
}

bool CuelistRunner::cueBelongsToCuelist(const Cue& cue) const {
  auto controller = this->controller();
  auto node = cue.node();
  auto cuelist = node ? node->cuelist() : nullptr;
  return cuelist == (controller ? controller->cuelist() : nullptr);
}

// ---- Navigation and activation

void CuelistRunner::goForward(std::optional<double> fadeDuration, double time) {
  navigate(CuelistNavigationDirection::forward, fadeDuration, time);
}

void CuelistRunner::goBackward(std::optional<double> fadeDuration, double time) {
  navigate(CuelistNavigationDirection::backward, fadeDuration, time);
}

void CuelistRunner::navigate(CuelistNavigationDirection direction, std::optional<double> fadeDuration,
                             double time) {
  if (!controller()) return;
  // Keep this runner alive: the activation may replace the tree's controllers.
  auto self = shared_from_this();
  const auto step =
      direction == CuelistNavigationDirection::forward ? stepAfter(activeStep_) : stepBefore(activeStep_);
  navigationDirection_ = direction;
  if (step) {
    step->cueController->activate(time, fadeDuration, nullptr);
  } else if (activeStep_) {
    // At the end of a list that does not loop, Go switches the last cue off.
    auto active = *activeStep_;
    active.cueController->deactivate(time, fadeDuration, nullptr);
  }
  navigationDirection_ = CuelistNavigationDirection::none;
}

void CuelistRunner::activateCue(const std::shared_ptr<CueOutputControllerInterface>& controller,
                                const std::shared_ptr<Cue>& cue, std::optional<double> fadeDuration,
                                double time) {
  if (!controller || !cue) return;
  // Only a cue of this cuelist: cue controllers ask the runner of their own
  // cuelist, and a cue that moved away meanwhile is not this list's business.
  if (!platform::softAssert(cueBelongsToCuelist(*cue), "The cue", "\"" + cue->name() + "\"",
                            "does not belong to the cuelist of", description(), ". Ignored."))
    return;
  const CuelistStep step{controller, cue};
  if (activeStep_ == step) return;

  const bool goingForward = isStarted_ && navigationDirection_ == CuelistNavigationDirection::forward;
  const bool goingBackward = isStarted_ && navigationDirection_ == CuelistNavigationDirection::backward;

  const auto instant = [] {
    return FadeChoice{0, straightConfiguration(FadeConfiguration::risingLine()),
                      straightConfiguration(FadeConfiguration::fallingLine())};
  };
  const auto cueTiming = [&] {
    // The transition between two neighbours takes its timing from the one
    // that comes first in list order.
    const std::optional<CuelistStep> source = goingBackward ? std::optional<CuelistStep>(step) : activeStep_;
    FadeChoice choice;
    if (fadeDuration)
      choice.duration = *fadeDuration;
    else if (source)
      choice.duration =
          source->cue->fadeDuration() * source->cueController->effectiveModifierValue(Modifier::fadeTime);
    choice.fadeIn =
        source ? source->cue->fadeConfiguration() : straightConfiguration(FadeConfiguration::risingLine());
    choice.fadeOut = FadeConfiguration::make(choice.fadeIn->items());
    choice.fadeOut->mirrorCurves();
    return choice;
  };
  FadeChoice choice;
  if (phase_ == ZQCuelistPhase::manualFading) {
    choice = instant();
  } else {
    switch (fadeBehavior_) {
      case ZQCuelistFadeBehavior::automatic:
        choice = goingForward || goingBackward ? cueTiming() : instant();
        break;
      case ZQCuelistFadeBehavior::cueFade:
        choice = cueTiming();
        break;
      case ZQCuelistFadeBehavior::instant:
        choice = instant();
        break;
      default:
        platform::fatal("Unknown value for fadeBehavior!");
    }
  }
  if (phase_ == ZQCuelistPhase::manualFading && !isStartingManualFade_) finishManualFade();

  // Going back to the cue just left lets its fades run on.
  const bool cancelFades = !(previousStep_ == step);
  controller->setCueActive(true, time, choice.duration, choice.fadeIn, cancelFades, nullptr);
  const std::optional<CuelistStep> former = activeStep_;
  if (former) {
    former->cueController->setCueActive(false, time, choice.duration, choice.fadeOut, cancelFades, nullptr);
    controller->continueEffects(*former->cueController);
  }
  if (auto runState = this->runState()) {
    runState->setIsGoingForward(goingForward);
    runState->setIsGoingBackward(goingBackward);
  }
  setActiveStep(step);
  previousStep_ = former;
  currentFadeDuration_ = choice.duration;
  if (phase_ != ZQCuelistPhase::manualFading) {
    phase_ = ZQCuelistPhase::fading;
    restartPhase(time);
  }
  if (isStarted_) scheduleTimer();
  setWaitingForGo(false);
}

void CuelistRunner::setActiveStep(std::optional<CuelistStep> step) {
  if (activeStep_ == step) return;
  cueCuelistObservance_.reset();
  const auto former = activeStep_;
  activeStep_ = std::move(step);
  if (activeStep_) {
    std::weak_ptr<CuelistRunner> weakSelf = shared_from_this();
    std::weak_ptr<Cue> weakCue = activeStep_->cue;
    cueCuelistObservance_ = std::make_unique<platform::Observation>(
        activeStep_->cue->observe("node.cuelist", platform::ObservingOptions::none,
                                  [weakSelf, weakCue](const platform::KeyValueChange&) {
                                    auto self = weakSelf.lock();
                                    auto cue = weakCue.lock();
                                    // A cue moved to another cuelist, or out of any, stops the run.
                                    if (self && cue && !self->cueBelongsToCuelist(*cue))
                                      self->stop(true, self->now());
                                  }));
  }
  if (auto runState = this->runState()) runState->setActiveCue(activeStep_ ? activeStep_->cue : nullptr);
}

void CuelistRunner::restartPhase(double time) {
  lastPhaseChangeTime_ = time;
  pauseTimer_.reset(time);
}

// ---- The slider

void CuelistRunner::setXfadeSliderValue(double value, bool backward) {
  const double now = this->now();
  if (isStarted_ && activeStep_ && phase_ != ZQCuelistPhase::fading) {
    if (phase_ == ZQCuelistPhase::holding) {
      if ((xfadeSliderValue_ == 0 || xfadeSliderValue_ == 1) && value > 0 && value < 1) {
        const auto target = backward ? stepBefore(activeStep_) : stepAfter(activeStep_);
        const CuelistStep active = *activeStep_;
        if (target) {
          phase_ = ZQCuelistPhase::manualFading;
          restartPhase(now);
          manualXfadeStartValue_ = xfadeSliderValue_;
          const double progress = std::abs(xfadeSliderValue_ - value);
          active.cueController->setManualFadeProgress(progress);
          target->cueController->setManualFadeProgress(progress);
          isStartingManualFade_ = true;
          // The slider's crossfade counts as going forward, also when it crosses back.
          navigationDirection_ = CuelistNavigationDirection::forward;
          target->cueController->activate(std::nullopt, std::nullopt, nullptr);
          isStartingManualFade_ = false;
          navigationDirection_ = CuelistNavigationDirection::none;
        } else {
          active.cueController->deactivate(std::nullopt, std::nullopt, nullptr);
        }
      }
    } else {
      const double progress = std::abs(manualXfadeStartValue_ - value);
      const auto previous = previousStep_;
      const auto active = activeStep_;
      if (value > 0 && value < 1) {
        if (previous) previous->cueController->setManualFadeProgress(progress);
        if (active) active->cueController->setManualFadeProgress(progress);
      } else if (progress != 1) {
        // Back at its starting end: the cue being left returns at once.
        navigationDirection_ = CuelistNavigationDirection::backward;
        if (previous) previous->cueController->activate(std::nullopt, std::nullopt, nullptr);
        navigationDirection_ = CuelistNavigationDirection::none;
      } else {
        if (previous) previous->cueController->setManualFadeProgress(1);
        if (active) active->cueController->setManualFadeProgress(1);
        fadeDidEnd(now);
      }
    }
  }
  mirrorXfadeSliderValue(value);
}

void CuelistRunner::mirrorXfadeSliderValue(double value) {
  xfadeSliderValue_ = value;
  if (auto runState = this->runState()) runState->setXfadeSliderValue(value);
}

void CuelistRunner::finishManualFade() {
  if (phase_ != ZQCuelistPhase::manualFading) return;
  if (previousStep_) previousStep_->cueController->setManualFadeProgress(1);
  if (activeStep_) activeStep_->cueController->setManualFadeProgress(1);
  phase_ = ZQCuelistPhase::holding;
  restartPhase(now());
  mirrorXfadeSliderValue(0);
}

// ---- Start, pause, freeze, stop

void CuelistRunner::updateRunning() {
  const bool running = isStarted_ && !isPaused_ && !isFrozen_;
  if (running == isRunning_) return;
  isRunning_ = running;
  if (running) {
    scheduleTimer();
    progressCalculator_->start();
  } else {
    cancelTimer();
    progressCalculator_->stop();
  }
}

void CuelistRunner::setStarted(bool started) {
  if (started == isStarted_) return;
  finishManualFade();
  isStarted_ = started;
  updateRunning();
  progressCalculator_->reset();
  if (auto runState = this->runState()) runState->setIsStarted(started);
}

void CuelistRunner::setPaused(bool paused, double time) {
  if (paused == isPaused_) return;
  isPaused_ = paused;
  pauseTimer_.setPaused(isPaused_ || isFrozen_, time);
  if (auto controller = this->controller())
    controller->setMixerSourceClockPaused(isPaused_ || isFrozen_, time);
  updateRunning();
  if (auto runState = this->runState()) runState->setIsPaused(paused);
}

void CuelistRunner::setFrozen(bool frozen, double time) {
  if (frozen == isFrozen_) return;
  isFrozen_ = frozen;
  pauseTimer_.setPaused(isPaused_ || isFrozen_, time);
  if (auto controller = this->controller())
    controller->setMixerSourceClockPaused(isPaused_ || isFrozen_, time);
  updateRunning();
  if (auto runState = this->runState()) runState->setIsFrozen(frozen);
}

void CuelistRunner::setWaitingForGo(bool waiting) {
  if (waiting == isWaitingForGo_) return;
  isWaitingForGo_ = waiting;
  if (auto runState = this->runState()) runState->setIsWaitingForGo(waiting);
}

void CuelistRunner::stop(bool clear, double time) {
  if (clear) {
    setActiveStep(std::nullopt);
    previousStep_.reset();
  }
  setStarted(false);
  setPaused(false, time);
  setWaitingForGo(false);
}

void CuelistRunner::fadeDidEnd(double time) {
  phase_ = ZQCuelistPhase::holding;
  restartPhase(time);
  scheduleTimer();
  setWaitingForGo(activeStep_ && activeStep_->cue->holdDuration() < 0 && !isPaused_);
}

void CuelistRunner::checkActiveCue() {
  if (!activeStep_ || cueBelongsToCuelist(*activeStep_->cue)) return;
  // "WARNING: Active cue "<name>" has bad cuelist! Will deactivate it to
  // prevent further problems." (the trace channel is off)
  auto active = *activeStep_;
  active.cueController->deactivate(std::nullopt, std::nullopt, nullptr);
}

void CuelistRunner::takeOverState(const CuelistRunner& old) {
  auto controller = this->controller();
  if (!controller) platform::fatal("We should have a controller at this point.");
  auto runState = this->runState();
  if (runState) runState->setDisablesNotifications(true);
  const auto resolve = [&controller](const std::optional<CuelistStep>& step) -> std::optional<CuelistStep> {
    if (!step) return std::nullopt;
    auto cueController = std::dynamic_pointer_cast<CueOutputControllerInterface>(
        step->cue->controllerForDesignation(controller->designation()));
    if (!cueController) return std::nullopt;
    return CuelistStep{std::move(cueController), step->cue};
  };
  setActiveStep(resolve(old.activeStep_));
  previousStep_ = resolve(old.previousStep_);
  phase_ = old.phase_;
  manualXfadeStartValue_ = old.manualXfadeStartValue_;
  mirrorXfadeSliderValue(old.xfadeSliderValue_);
  isStartingManualFade_ = old.isStartingManualFade_;
  setWaitingForGo(old.isWaitingForGo_);
  lastPhaseChangeTime_ = old.lastPhaseChangeTime_;
  pauseTimer_ = old.pauseTimer_;
  // A crossfade under way when the session was rebuilt goes on for its
  // whole length instead of ending at the first scheduling.
  currentFadeDuration_ = old.currentFadeDuration_;
  setStarted(old.isStarted_);
  setPaused(old.isPaused_, now());
  if (runState) runState->setDisablesNotifications(false);
}

// ---- The timer

std::optional<double> CuelistRunner::nextFireTime() const {
  if (!timer_ || !timer_->isValid()) return std::nullopt;
  return timer_->fireDate().timeIntervalSinceReferenceDate;
}

void CuelistRunner::cancelTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void CuelistRunner::scheduleTimer() {
  cancelTimer();
  double duration = 0;
  switch (phase_) {
    case ZQCuelistPhase::fading:
      duration = currentFadeDuration_;
      break;
    case ZQCuelistPhase::holding:
      if (!activeStep_) return;
      duration = activeStep_->cue->holdDuration();
      if (duration < 0) return;
      break;
    case ZQCuelistPhase::manualFading:
      return;
  }
  const double fireTime = lastPhaseChangeTime_ + pauseTimer_.accumulatedPauseDuration + duration;
  // A duration that is no number (damaged data) never fires.
  if (!std::isfinite(fireTime)) return;
  std::weak_ptr<CuelistRunner> weakSelf = shared_from_this();
  timer_ = scheduler_.mainRunLoop().addTimer(
      platform::Date{fireTime}, 0, {platform::kDefaultRunLoopMode, platform::kEventTrackingRunLoopMode},
      [weakSelf](platform::RunLoopTimer& timer) {
        if (auto self = weakSelf.lock()) self->timerFired(timer.fireDate().timeIntervalSinceReferenceDate);
      });
}

void CuelistRunner::timerFired(double fireTime) {
  // Held until the callback returns; a new firing may be scheduled meanwhile.
  const auto firing = std::move(timer_);
  switch (phase_) {
    case ZQCuelistPhase::holding:
      goForward(std::nullopt, fireTime);
      break;
    case ZQCuelistPhase::fading:
      fadeDidEnd(fireTime);
      break;
    case ZQCuelistPhase::manualFading:
      break;
  }
}

}  // namespace tarnovel
