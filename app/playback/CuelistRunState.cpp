#include "app/playback/CuelistRunState.h"

#include "app/document/ZQCuelistNode.h"
#include "app/playback/Cue.h"
#include "app/playback/ProgressStoreInterface.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/log/Assert.h"
#include "platform/notify/NotificationCenter.h"

#include <algorithm>

namespace tarnovel {

std::shared_ptr<CuelistRunState> CuelistRunState::make(std::shared_ptr<CuelistRunner> runner) {
  if (!runner) platform::fatal("A cuelist run state needs its runner");
  return std::make_shared<CuelistRunState>(Private{}, std::move(runner));
}

CuelistRunState::CuelistRunState(Private, std::shared_ptr<CuelistRunner> runner)
    : runner_(std::move(runner)) {}

void CuelistRunState::post(std::string_view name, platform::UserInfo userInfo) {
  if (disablesNotifications_) return;
  platform::NotificationCenter::defaultCenter().post(std::string(name), this, std::move(userInfo));
}

void CuelistRunState::setIsStarted(bool started) {
  changeProperty("isStarted", isStarted_, started);
  post(kCuelistRunStateStartedStateDidChangeNotification);
}

void CuelistRunState::setIsPaused(bool paused) {
  changeProperty("isPaused", isPaused_, paused);
  post(kCuelistRunStatePausedStateDidChangeNotification);
}

void CuelistRunState::setIsWaitingForGo(bool waiting) {
  changeProperty("isWaitingForGo", isWaitingForGo_, waiting);
  post(kCuelistRunStateWaitingStateDidChangeNotification);
}

void CuelistRunState::setActiveCue(std::shared_ptr<Cue> cue) {
  auto former = activeCue_;
  changeProperty("activeCue", activeCue_, std::move(cue));
  platform::UserInfo userInfo;
  if (former) userInfo.emplace(std::string(kCuelistRunStatePreviousCueKey), platform::PropertyValue(former));
  post(kCuelistRunStateActiveCueDidChangeNotification, std::move(userInfo));
}

void CuelistRunState::setXfadeSliderValue(double value) {
  changeProperty("xfadeSliderValue", xfadeSliderValue_, value);
  post(kCuelistRunStateXfadeSliderValueDidChangeNotification);
}

std::shared_ptr<CueOutputControllerInterface> CuelistRunState::controllerOf(const Cue& cue) const {
  auto controller = runner_->controller();
  if (!controller) return nullptr;
  return std::dynamic_pointer_cast<CueOutputControllerInterface>(
      cue.controllerForDesignation(controller->designation()));
}

void CuelistRunState::go(double time) {
  if (runner_->isFrozen()) return;
  runner_->checkActiveCue();
  if (!runner_->activeStep()) {
    if (auto first = runner_->firstStep()) first->cueController->activate(time, std::nullopt, nullptr);
    if (!runner_->activeStep()) return;
  }
  runner_->setPaused(false, time);
  runner_->setStarted(true);
}

void CuelistRunState::goToCue(const std::shared_ptr<Cue>& cue, ZQCuelistFadeBehavior behavior, double time) {
  if (!cue || !runner_->controller()) return;
  auto controller = controllerOf(*cue);
  if (!controller) return;
  runner_->setFadeBehavior(behavior);
  controller->activate(time, std::nullopt, nullptr);
  runner_->setFadeBehavior(ZQCuelistFadeBehavior::automatic);
}

void CuelistRunState::toggleCue(const std::shared_ptr<Cue>& cue, ZQCuelistFadeBehavior behavior,
                                double time) {
  if (!cue || !runner_->controller()) return;
  auto controller = controllerOf(*cue);
  if (!controller) return;
  if (controller->isActive() && cue->intensity() > 0) {
    controller->deactivate(time, std::nullopt, nullptr);
    return;
  }
  goToCue(cue, behavior, time);
}

void CuelistRunState::jumpToCue(const std::shared_ptr<Cue>& cue) {
  if (!cue) return;
  auto& scheduler = runner_->scheduler();
  const double stopTime = scheduler.wallNow().timeIntervalSinceReferenceDate;
  runner_->setStarted(false);
  runner_->setPaused(false, stopTime);
  runner_->setWaitingForGo(false);
  const double time = scheduler.wallNow().timeIntervalSinceReferenceDate;
  goToCue(cue, ZQCuelistFadeBehavior::instant, time);
  auto node = cue->node();
  auto next = node ? node->nextActivatableCueNode() : nullptr;
  auto nextCue = next ? std::dynamic_pointer_cast<Cue>(next->cue()) : nullptr;
  if (nextCue)
    goToCue(nextCue, ZQCuelistFadeBehavior::cueFade, time);
  else
    toggleCue(cue, ZQCuelistFadeBehavior::cueFade, time);
}

const platform::ObservableClass& CuelistRunState::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<CuelistRunState>("ZQCuelistRunState")
          .property("isStarted", &CuelistRunState::isStarted, &CuelistRunState::setIsStarted)
          .property("isPaused", &CuelistRunState::isPaused, &CuelistRunState::setIsPaused)
          .property("isFrozen", &CuelistRunState::isFrozen, &CuelistRunState::setIsFrozen)
          .property("isWaitingForGo", &CuelistRunState::isWaitingForGo, &CuelistRunState::setIsWaitingForGo)
          .property<std::shared_ptr<Cue>>(
              "activeCue", [](const CuelistRunState& state) { return state.activeCue(); },
              [](CuelistRunState& state, std::shared_ptr<Cue> cue) { state.setActiveCue(std::move(cue)); })
          .property("xfadeSliderValue", &CuelistRunState::xfadeSliderValue,
                    &CuelistRunState::setXfadeSliderValue)
          .property("isGoingForward", &CuelistRunState::isGoingForward, &CuelistRunState::setIsGoingForward)
          .property("isGoingBackward", &CuelistRunState::isGoingBackward,
                    &CuelistRunState::setIsGoingBackward);
  return description;
}

// ---- Progress

CuelistProgressCalculator::~CuelistProgressCalculator() {
  stop();
}

void CuelistProgressCalculator::start() {
  if (timer_) return;
  constexpr std::uint64_t kRefreshInterval = platform::kNanosPerSecond / 30;
  auto& scheduler = runner_->scheduler();
  const platform::HostTime first = scheduler.now() + kRefreshInterval;
  timer_ = scheduler.mainRunLoop().addTimer(
      first, kRefreshInterval, {platform::kDefaultRunLoopMode, platform::kEventTrackingRunLoopMode},
      [this](platform::RunLoopTimer& timer) { refresh(timer.fireDate().timeIntervalSinceReferenceDate); });
}

void CuelistProgressCalculator::stop() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void CuelistProgressCalculator::reset() {
  if (auto controller = runner_->controller())
    if (auto store = controller->progressStore()) store->reset();
  progressingStep_.reset();
}

void CuelistProgressCalculator::refresh(double time) {
  auto controller = runner_->controller();
  auto store = controller ? controller->progressStore() : nullptr;
  if (!store) return;
  const auto& active = runner_->activeStep();
  if (!active) return;

  const double phaseStart = runner_->lastPhaseChangeTime() + runner_->pauseTimer().accumulatedPauseDuration;
  std::optional<CuelistStep> step;
  double stepStart = 0, elapsedHold = 0, elapsedFade = 0;
  switch (runner_->phase()) {
    case ZQCuelistPhase::holding:
      step = active;
      stepStart = phaseStart;
      elapsedHold = step->cue->holdDuration() >= 0 ? time - phaseStart : -1;
      elapsedFade = step->cue->fadeDuration();
      break;
    case ZQCuelistPhase::fading: {
      // The fade belongs to the step that comes first in list order.
      auto runState = runner_->runState();
      step = runState && runState->isGoingBackward() ? active : runner_->previousStep();
      if (step) {
        elapsedHold = step->cue->holdDuration();
        elapsedFade = time - phaseStart;
        stepStart = phaseStart - step->cue->holdDuration();
      }
      break;
    }
    case ZQCuelistPhase::manualFading:
      break;
  }

  if (!(step == progressingStep_)) {
    // "Progressing step: <name>" (the trace channel is off)
    if (progressingStep_) {
      const auto& cue = *progressingStep_->cue;
      store->setProgress(0, cue.uuid());
      store->setElapsedHoldDuration(cue.holdDuration(), cue.uuid());
      store->setElapsedFadeDuration(cue.fadeDuration(), cue.uuid());
    }
    progressingStep_ = step;
  }
  if (!step) return;

  const Cue& cue = *step->cue;
  double progress = 0;
  const double hold = cue.holdDuration();
  if (hold >= 0) {
    double total =
        hold + step->cueController->effectiveModifierValue(Modifier::fadeTime) * cue.fadeDuration();
    // No fade follows the last cue of a list that does not loop.
    if (!runner_->loops() && runner_->lastStep() == step) total = hold;
    progress = total > 0 ? std::min((time - stepStart) / total, 1.0) : 0;
  }
  store->setProgress(progress, cue.uuid());
  store->setElapsedHoldDuration(elapsedHold, cue.uuid());
  store->setElapsedFadeDuration(elapsedFade, cue.uuid());
}

}  // namespace tarnovel
