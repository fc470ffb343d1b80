#include "app/playback/SequenceProgressCalculator.h"

#include "app/document/ZQPresetListNode.h"
#include "app/playback/BeatClock.h"
#include "app/playback/BeatGrid.h"
#include "app/playback/BeatSequenceTimer.h"
#include "app/playback/ProgressControllerInterface.h"
#include "app/playback/ProgressStoreInterface.h"
#include "app/playback/SequenceStepPreset.h"
#include "platform/dispatch/Queue.h"
#include "platform/log/Assert.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tarnovel {

namespace {

constexpr double kLargestFiniteTime = std::numeric_limits<double>::max();

std::optional<platform::UUID> presetID(const SequenceStep& step) {
  return step.preset->node().uuid();
}

bool sameStep(const std::optional<SequenceStep>& a, const std::optional<SequenceStep>& b) {
  if (!a || !b) return !a && !b;
  return *a == *b;
}

// The step of the list with the index of the given one.
std::optional<SequenceStep> stepWithSameIndex(const std::vector<SequenceStep>& steps,
                                              const std::optional<SequenceStep>& step) {
  if (!step) return std::nullopt;
  const auto found = std::find_if(steps.begin(), steps.end(), [&](const SequenceStep& candidate) {
    return candidate.index == step->index;
  });
  return found == steps.end() ? std::nullopt : std::optional<SequenceStep>(*found);
}

}  // namespace

std::shared_ptr<SequenceProgressCalculator> SequenceProgressCalculator::make(
    std::shared_ptr<platform::Queue> mainQueue, std::shared_ptr<ProgressControllerInterface> controller,
    std::shared_ptr<const BeatClock> beatClock) {
  return std::make_shared<SequenceProgressCalculator>(Private{}, std::move(mainQueue), std::move(controller),
                                                      std::move(beatClock));
}

SequenceProgressCalculator::SequenceProgressCalculator(
    Private, std::shared_ptr<platform::Queue> mainQueue,
    std::shared_ptr<ProgressControllerInterface> controller, std::shared_ptr<const BeatClock> beatClock)
    : mainQueue_(std::move(mainQueue)),
      controller_(std::move(controller)),
      beatClock_(std::move(beatClock)) {}

SequenceProgressCalculator::~SequenceProgressCalculator() {
  unregister();
}

// ---- Registration with the frame clock

bool SequenceProgressCalculator::shouldAnimate() const {
  if (!core_ || core_->runnerHasFinished || core_->progressTracker.isFrozen) return false;
  const auto* clock = std::get_if<SequenceClockTiming>(&core_->timingParameters);
  return !(clock && clock->effectiveSpeed == 0);
}

void SequenceProgressCalculator::registerWithController() {
  if (progressClientID_ || !controller_) return;
  std::weak_ptr<SequenceProgressCalculator> weakSelf = weak_from_this();
  progressClientID_ = controller_->addClient([weakSelf](WallClockTime frameTime) {
    if (auto self = weakSelf.lock()) self->update(frameTime);
  });
}

void SequenceProgressCalculator::unregister() {
  if (!progressClientID_) return;
  if (controller_) controller_->removeClient(*progressClientID_);
  progressClientID_.reset();
}

void SequenceProgressCalculator::registerIfAnimating() {
  if (shouldAnimate()) {
    registerWithController();
  } else {
    unregister();
  }
}

// ---- Operations

void SequenceProgressCalculator::start(const SequenceTimingParameters& timing,
                                       SequenceStepsEnumerator stepsEnumerator) {
  core_.emplace(Core{.stepsEnumerator = std::move(stepsEnumerator), .timingParameters = timing});
  if (shouldAnimate()) registerWithController();
}

void SequenceProgressCalculator::adoptState(const SequenceProgressCalculator& old,
                                            SequenceStepsEnumerator stepsEnumerator) {
  if (core_ || progressClientID_)
    platform::fatal("A sequence progress calculator can only adopt the state of another while it has none");
  if (old.core_) {
    const Core& previous = *old.core_;
    if (!stepsEnumerator.adoptState(previous.stepsEnumerator)) {
      // The sequence changed since it started: its runner restarts it from
      // the first step, and the progress starts afresh with it.
      start(previous.timingParameters, std::move(stepsEnumerator));
      return;
    }
    Core core = previous;
    const std::vector<SequenceStep>& steps = stepsEnumerator.steps();
    // The same presets at the same positions: the new steps (with the new
    // mixer sources) stand for the old ones, so they compare equal to what
    // the new runner reports.
    core.currentRunnerStep = stepWithSameIndex(steps, previous.currentRunnerStep);
    core.previousRunnerStep = stepWithSameIndex(steps, previous.previousRunnerStep);
    core.progressingStep = stepWithSameIndex(steps, previous.progressingStep);
    core.firstStepInCurrentLoop = stepWithSameIndex(steps, previous.firstStepInCurrentLoop);
    if (previous.currentLoop) {
      std::vector<SequenceStep> loopSteps;
      for (const auto& step : previous.currentLoop->steps) {
        if (auto mapped = stepWithSameIndex(steps, step)) loopSteps.push_back(std::move(*mapped));
      }
      core.stepsEnumerator = std::move(stepsEnumerator);
      core.currentLoop = makeLoop(core, std::move(loopSteps), previous.currentLoop->startTime,
                                  previous.currentLoop->loopCount, previous.currentLoop->repeatCount);
    } else {
      core.stepsEnumerator = std::move(stepsEnumerator);
    }
    core_ = std::move(core);
  }
  if (shouldAnimate()) registerWithController();
}

void SequenceProgressCalculator::retime(const SequenceTimingParameters& timing, WallClockTime t) {
  if (core_) {
    Core& core = *core_;
    core.timingParameters = timing;
    core.progressTracker.changeSpeed(t, speed(core));
    if (core.currentLoop) {
      const Core::Loop& loop = *core.currentLoop;
      core.currentLoop = makeLoop(core, loop.steps, loop.startTime, loop.loopCount, loop.repeatCount);
    }
  }
  registerIfAnimating();
}

void SequenceProgressCalculator::runnerAdvanced(const std::optional<SequenceStep>& step,
                                                SequenceRunningDirection direction, bool completedLoop,
                                                bool finished, WallClockTime t) {
  if (!core_) return;
  Core& core = *core_;
  if (finished) {
    core.runnerHasFinished = true;
    return;
  }
  if (!step) return;
  core.previousRunnerStep = std::move(core.currentRunnerStep);
  core.currentRunnerStep = step;
  core.direction = direction;
  const double fadeIn = core.previousRunnerStep ? core.previousRunnerStep->effectiveFadeDuration : 0;
  core.progressTracker.start(t, fadeIn + step->effectiveHoldDuration, speed(core));
  if (completedLoop || !core.firstStepInCurrentLoop) {
    ++core.runnerLoopCount;
    core.firstStepInCurrentLoop = step;
  }
}

void SequenceProgressCalculator::update(WallClockTime t) {
  if (progressStore && core_) updateCore(*core_, t);
  if (!shouldAnimate()) unregister();
}

void SequenceProgressCalculator::freeze(WallClockTime t) {
  if (core_) {
    core_->progressTracker.setFrozen(true, t);
    core_->progressingStep.reset();
  }
  unregister();
}

void SequenceProgressCalculator::unfreeze(WallClockTime t) {
  if (core_) core_->progressTracker.setFrozen(false, t);
  if (shouldAnimate()) registerWithController();
}

void SequenceProgressCalculator::stop() {
  if (core_) pushPass(*core_, false);
  core_.reset();
  unregister();
}

// ---- The progress of the core

double SequenceProgressCalculator::speed(const Core& core) const {
  if (const auto* clock = std::get_if<SequenceClockTiming>(&core.timingParameters))
    return clock->effectiveSpeed;
  return 1.0;
}

double SequenceProgressCalculator::multiplierUnit(const Core& core) const {
  const auto* beat = std::get_if<SequenceBeatTiming>(&core.timingParameters);
  if (!beat || !beatClock_) return 0;
  return secondsPerBeat(*beatClock_) * static_cast<double>(beat->parameters.multiplier) / kTicksPerBeat;
}

void SequenceProgressCalculator::updateCore(Core& core, WallClockTime t) {
  const auto* beat = std::get_if<SequenceBeatTiming>(&core.timingParameters);
  const double s = speed(core);
  if (beat) {
    if (!beatClock_ || !(bpmFromTickInterval(beatClock_->grid().tickInterval) > 0)) return;
  } else if (!(s > 0)) {
    return;
  }

  const WallClockTime stepStart = core.progressTracker.effectiveStartTime();
  const std::optional<SequenceStep>& previous = core.previousRunnerStep;
  double hold = 0;
  double fade = 0;
  if (previous) {
    if (beat) {
      // The step being left spans its whole length on the grid, its fade
      // taking the end of it (at most one unit).
      const double unit = multiplierUnit(core);
      fade = std::min(previous->effectiveFadeDuration, unit);
      hold = unit * static_cast<double>(previous->effectiveLength) - fade;
    } else {
      hold = previous->effectiveHoldDuration / s;
      fade = previous->effectiveFadeDuration / s;
    }
  }
  const bool crossfadeRuns = stepStart + fade > t;
  const std::optional<SequenceStep>& progressing = crossfadeRuns ? previous : core.currentRunnerStep;
  if (!progressing) return;
  const WallClockTime spanStart = crossfadeRuns ? stepStart - hold : stepStart + fade;
  if (!core.progressingStep || !(*core.progressingStep == *progressing))
    progressingStepChanged(core, *progressing, spanStart);

  updateStepProgress(core, t - core.progressingStepStartTime);
  updatePassProgress(core, core.currentLoop ? t - core.currentLoop->startTime : 0);
}

void SequenceProgressCalculator::progressingStepChanged(Core& core, const SequenceStep& step,
                                                        WallClockTime spanStart) {
  if (core.progressingStep) {
    const SequenceStep completed = *core.progressingStep;
    const bool clock = std::holds_alternative<SequenceClockTiming>(core.timingParameters);
    if (const auto id = presetID(completed)) {
      writeStore([id = *id, completed, clock](ProgressStoreInterface& store) {
        store.setProgress(1, id);
        if (clock) {
          store.setElapsedHoldDuration(completed.holdDuration, id);
          store.setElapsedFadeDuration(completed.fadeDuration, id);
        }
      });
    }
  }
  core.progressingStep = step;
  core.progressingStepStartTime = spanStart;
  if (core.runnerLoopCount == core.lastRunnerLoopCount) return;
  if (sameStep(core.progressingStep, core.firstStepInCurrentLoop)) {
    core.lastRunnerLoopCount = core.runnerLoopCount;
    if (!core.runnerHasFinished) beginPass(core);
  }
}

void SequenceProgressCalculator::beginPass(Core& core) {
  const std::int64_t loopCount = core.currentLoop ? core.currentLoop->loopCount + 1 : 0;
  std::vector<SequenceStep> steps = core.stepsEnumerator.stepsOfCurrentLoop();
  core.currentLoop = makeLoop(core, std::move(steps), core.progressingStepStartTime, loopCount,
                              core.stepsEnumerator.repeatCount());
  pushPass(core, true);
}

SequenceProgressCalculatorCore::Loop SequenceProgressCalculator::makeLoop(const Core& core,
                                                                          std::vector<SequenceStep> steps,
                                                                          WallClockTime startTime,
                                                                          std::int64_t loopCount,
                                                                          std::int64_t repeatCount) const {
  Core::Loop loop;
  loop.startTime = startTime;
  loop.loopCount = loopCount;
  loop.repeatCount = repeatCount;
  loop.isFirst = loopCount == 0;
  loop.isLast = repeatCount > 0 && loopCount + 1 >= repeatCount;
  const auto* beat = std::get_if<SequenceBeatTiming>(&core.timingParameters);
  const double unit = multiplierUnit(core);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const SequenceStep& step = steps[i];
    double duration = 0;
    if (beat) {
      duration = unit * static_cast<double>(step.effectiveLength);
      if (loop.isFirst && i == 0 && beat->parameters.quantum == 0 && beatClock_) {
        // Started between grid points: the first step ends on the grid.
        const SequenceBeatTimingParameters& p = beat->parameters;
        const std::int64_t T0 = beatTicksAt(*beatClock_, startTime);
        const std::int64_t ticks = stepEndTicks(T0, step.effectiveLength, p.multiplier, p.offset) - T0;
        duration = secondsPerBeat(*beatClock_) * static_cast<double>(ticks) / kTicksPerBeat;
      }
    } else {
      const bool lastOfAll = loop.isLast && i + 1 == steps.size();
      duration = step.effectiveHoldDuration + (lastOfAll ? 0 : step.effectiveFadeDuration);
    }
    loop.stepDurations[step.index] = duration;
    loop.totalDuration += duration;
  }
  loop.steps = std::move(steps);
  return loop;
}

void SequenceProgressCalculator::pushPass(const Core& core, bool withPass) {
  struct Entry {
    platform::UUID id;
    bool turning;
    double hold;
    double fade;
  };
  const std::vector<SequenceStep>& steps = core.stepsEnumerator.steps();
  const bool marksTurn = withPass && core.stepsEnumerator.underlyingEnumerator().autoreverses() &&
                         core.currentLoop && !core.currentLoop->isFirst;
  const std::size_t turningPosition =
      core.direction == SequenceRunningDirection::forward ? 0 : steps.size() - 1;
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (const auto id = presetID(steps[i]))
      entries.push_back(
          {*id, marksTurn && i == turningPosition, steps[i].holdDuration, steps[i].fadeDuration});
  }
  writeStore([entries = std::move(entries)](ProgressStoreInterface& store) {
    store.reset();
    for (const Entry& entry : entries) {
      if (entry.turning) store.setProgress(1, entry.id);
      store.setElapsedHoldDuration(entry.hold, entry.id);
      store.setElapsedFadeDuration(entry.fade, entry.id);
    }
  });
}

void SequenceProgressCalculator::updateStepProgress(const Core& core, double elapsed) {
  if (!core.currentLoop || !core.progressingStep) return;
  const SequenceStep& step = *core.progressingStep;
  const auto id = presetID(step);
  if (!id) return;
  const bool finished = core.runnerHasFinished;
  const double e = finished ? kLargestFiniteTime : elapsed;
  const auto found = core.currentLoop->stepDurations.find(step.index);
  double duration = found == core.currentLoop->stepDurations.end() ? 0 : found->second;

  if (std::holds_alternative<SequenceBeatTiming>(core.timingParameters)) {
    const double progress = duration > 0 ? std::min(e / duration, 1.0) : 0;
    writeStore([id = *id, progress](ProgressStoreInterface& store) { store.setProgress(progress, id); });
    return;
  }
  const double s = speed(core);
  duration /= s;
  const double progress = duration > 0 ? std::min(e / duration, 1.0) : (finished ? 1.0 : 0.0);
  const double h = step.effectiveHoldDuration / s;
  const double f = step.effectiveFadeDuration / s;
  const double elapsedHold = std::min(e * s, step.effectiveHoldDuration);
  const double elapsedFade = e >= h ? s * std::min(f, e - h) : (f < 0 ? s * f : 0);
  writeStore([id = *id, progress, elapsedHold, elapsedFade](ProgressStoreInterface& store) {
    store.setProgress(progress, id);
    store.setElapsedHoldDuration(elapsedHold, id);
    store.setElapsedFadeDuration(elapsedFade, id);
  });
}

void SequenceProgressCalculator::updatePassProgress(const Core& core, double elapsed) {
  if (!core.currentLoop) return;
  const double s = speed(core);
  const double length = core.currentLoop->totalDuration / s;
  const double progress = length > 0 ? elapsed / length : 0;
  writeStore(
      [progress = std::min(progress, 1.0), elapsedDuration = elapsed * s](ProgressStoreInterface& store) {
        store.setOverallProgress(progress);
        store.setOverallElapsedDuration(elapsedDuration);
      });
}

template <class Write>
void SequenceProgressCalculator::writeStore(Write&& write) {
  if (!progressStore || !mainQueue_) return;
  mainQueue_->async([store = progressStore, write = std::forward<Write>(write)]() mutable { write(*store); });
}

}  // namespace tarnovel
