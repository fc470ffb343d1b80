#include "app/playback/SequenceRunner.h"

#include "TarnovelBase/TarnovelError.h"
#include "app/playback/BeatClock.h"
#include "app/playback/RunnerMixerSource.h"
#include "app/playback/SequenceStepMixerSource.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <fmt/core.h>

#include <expected>
#include <utility>

namespace tarnovel {

namespace {

MixerSourceStateChangeParameters switchParameters(double duration, FadeCurves curves) {
  MixerSourceStateChangeParameters parameters;
  parameters.fadeParameters.isManual = false;
  parameters.fadeParameters.cancelFades = true;
  parameters.fadeParameters.duration = duration;
  parameters.fadeParameters.curves = std::move(curves);
  return parameters;
}

bool isFading(MixerSourceFadePhase phase) {
  return phase == MixerSourceFadePhase::fadingIn || phase == MixerSourceFadePhase::fadingOut;
}

}  // namespace

struct SequenceRunner::TransitionFade {
  double duration = 0;
  FadeCurves fadeIn;
  FadeCurves fadeOut;
};

SequenceRunner::SequenceRunner(std::shared_ptr<RunnerMixerSource> mixerSource,
                               std::shared_ptr<const BeatClock> beatClock)
    : mixerSource_(std::move(mixerSource)), beatClock_(std::move(beatClock)) {
  if (!mixerSource_) platform::fatal("A sequence runner needs its controller's mixer source");
  if (!beatClock_) platform::fatal("A sequence runner needs the beat clock");
}

double SequenceRunner::effectiveSpeed() const {
  if (timingMode_ == TimingMode::beat) return 1.0;
  return sanitizedSequenceSpeed(mixerSource_->effectiveModifierValue(Modifier::sequenceSpeed));
}

SequenceBeatTimingParameters SequenceRunner::effectiveBeatParameters() const {
  return effectiveBeatTimingParameters(beatTimingParameters_,
                                       mixerSource_->effectiveModifierValue(Modifier::beatMultiplier));
}

std::int64_t SequenceRunner::ticksAt(WallClockTime t) const {
  return beatTicksAt(*beatClock_, t);
}

void SequenceRunner::updatePausedState(WallClockTime t) {
  if (timingMode_ == TimingMode::clock) {
    const bool paused = effectiveSpeed() == 0;
    if (paused != isPaused_) {
      isPaused_ = paused;
      mixerSource_->setClockPaused(paused || isFrozen_, t);
    }
  } else if (isPaused_) {
    isPaused_ = false;
    mixerSource_->setClockPaused(isFrozen_, t);
  }
}

void SequenceRunner::scheduleCurrentStep(WallClockTime t) {
  const auto& current = stepsEnumerator_->currentStep();
  const auto& previous = stepsEnumerator_->previousStep();
  manualTimer_.scheduleStep(*current, previous ? &*previous : nullptr, t, effectiveSpeed());
}

void SequenceRunner::start(TimingMode mode, const SequenceBeatTimingParameters& beatParameters,
                           SequenceStepsEnumerator stepsEnumerator, WallClockTime t) {
  timingMode_ = mode;
  beatTimingParameters_ = beatParameters;
  stepsEnumerator_ = std::move(stepsEnumerator);
  hasFinished_ = false;
  runEnded_ = false;
  updatePausedState(t);

  if (mode == TimingMode::beat) {
    beatTimer_.start(ticksAt(t), effectiveBeatParameters(), *beatClock_);
    return;
  }
  advanceSequence(t);
  // Without a step there is nothing to time: the run stands without a
  // deadline ("Sequence failed to start because there's no currentStep.").
  if (stepsEnumerator_->currentStep()) scheduleCurrentStep(t);
}

void SequenceRunner::advance(WallClockTime t) {
  if (timingMode_ == TimingMode::beat) {
    const auto due = beatTimer_.takeDueAdvancement(t, *beatClock_);
    // Unfreezing puts the beat timer back on its start grid even after the
    // run ended; an ended run stays ended.
    if (!due || runEnded_) return;
    advanceSequence(clockTimeOfBeatTick(*beatClock_, *due));
    if (runEnded_) return;
    if (const auto& current = stepsEnumerator_->currentStep())
      beatTimer_.scheduleStep(*current, *due, effectiveBeatParameters(), *beatClock_);
    return;
  }
  const auto due = manualTimer_.takeDueAdvancement(t);
  if (!due || runEnded_) return;
  advanceSequence(*due);
  if (runEnded_) return;
  if (stepsEnumerator_->currentStep()) scheduleCurrentStep(*due);
}

void SequenceRunner::advanceSequence(WallClockTime a) {
  if (!stepsEnumerator_) return;
  SequenceStepsEnumerator& steps = *stepsEnumerator_;
  const std::optional<SequenceStep> old = steps.currentStep();
  const SequenceStepsEnumerator::Next next = steps.next();

  // The crossfade belongs to the step being left; the first step of a run
  // comes on at once.
  auto transition = [&]() -> std::expected<TransitionFade, TarnovelError> {
    if (!old) return TransitionFade{0, FadeCurves::defaultFadeIn(), FadeCurves::defaultFadeOut()};
    const double speed = effectiveSpeed();
    if (speed == 0) {
      return std::unexpected(TarnovelError::internalInconsistency(fmt::format(
          "_advanceSequence() was called but the effectiveSpeed is {}. The sequence runner should be paused "
          "in this case. Perhaps the effectiveSpeed changed without triggering a retime() call?",
          speed)));
    }
    return TransitionFade{old->effectiveFadeDuration / speed, old->effectiveFadeCurves,
                          old->effectiveFadeCurves.makeFadeOut()};
  }();
  if (!transition) {
    platform::Logger::main().debug("*** Caught error while advancing sequence: {}",
                                   transition.error().debugDescription());
    return;
  }

  const bool holdsLastStep = steps.freezesAtEnd() && !next.step;
  if (old && !holdsLastStep) {
    old->mixerSource->setActive(false, switchParameters(transition->duration, transition->fadeOut), a);
    old->logHueActivation(transition->duration);
  }
  if (next.step) {
    next.step->mixerSource->setActive(true, switchParameters(transition->duration, transition->fadeIn), a);
    next.step->logHueActivation(transition->duration);
  }
  if (onAdvance) {
    onAdvance(a, next.step, steps.underlyingEnumerator().direction(), next.completedLoop, !next.step);
  }
  if (!next.step) {
    runEnded_ = true;
    if (steps.freezesAtEnd()) hasFinished_ = true;
    if (onFinished) onFinished(a);
  }
}

void SequenceRunner::retime(TimingMode mode, const SequenceBeatTimingParameters& beatParameters,
                            WallClockTime t) {
  const TimingMode previousMode = timingMode_;
  timingMode_ = mode;
  beatTimingParameters_ = beatParameters;
  updatePausedState(t);

  if (mode == TimingMode::clock && !isPaused_ && stepsEnumerator_ && stepsEnumerator_->previousStep()) {
    const SequenceStep& previous = *stepsEnumerator_->previousStep();
    const double duration = previous.effectiveFadeDuration / effectiveSpeed();
    if (isFading(previous.mixerSource->fadePhase())) previous.mixerSource->changeFadeDuration(duration, t);
    if (const auto& current = stepsEnumerator_->currentStep()) {
      if (isFading(current->mixerSource->fadePhase())) current->mixerSource->changeFadeDuration(duration, t);
    }
  }

  if (mode != previousMode) {
    if (mode == TimingMode::beat) {
      beatTimer_.start(ticksAt(t), effectiveBeatParameters(), *beatClock_);
    } else if (stepsEnumerator_ && stepsEnumerator_->currentStep()) {
      scheduleCurrentStep(t);
    }
  } else if (mode == TimingMode::clock) {
    manualTimer_.changeSpeed(t, effectiveSpeed());
  } else {
    beatTimer_.setTimingParameters(effectiveBeatParameters());
  }
}

void SequenceRunner::freeze(WallClockTime t) {
  if (!isFrozen_) {
    isFrozen_ = true;
    mixerSource_->setClockPaused(true, t);
  }
  beatTimer_.freeze();
  manualTimer_.freeze(t);
}

void SequenceRunner::unfreeze(WallClockTime t) {
  beatTimer_.unfreeze(ticksAt(t), *beatClock_);
  manualTimer_.unfreeze(t);
  if (isFrozen_) {
    isFrozen_ = false;
    mixerSource_->setClockPaused(isPaused_, t);
  }
}

void SequenceRunner::adoptState(const SequenceRunner& old, SequenceStepsEnumerator stepsEnumerator) {
  const WallClockTime now(beatClock_->scheduler().wallNow());
  manualTimer_ = old.manualTimer_;
  beatTimer_ = old.beatTimer_;
  timingMode_ = old.timingMode_;
  beatTimingParameters_ = old.beatTimingParameters_;

  if (old.stepsEnumerator_) {
    if (!stepsEnumerator.adoptState(*old.stepsEnumerator_)) {
      platform::Logger::main().debug(
          "WARNING: SequenceStepsEnumerator failed to adopt state. Maybe the sequence was modified?");
      start(timingMode_, beatTimingParameters_, std::move(stepsEnumerator), now);
      return;
    }
    const auto adopt = [](const std::optional<SequenceStep>& mine,
                          const std::optional<SequenceStep>& theirs) {
      if (mine && theirs) mine->mixerSource->adoptState(*theirs->mixerSource);
    };
    adopt(stepsEnumerator.previousStep(), old.stepsEnumerator_->previousStep());
    adopt(stepsEnumerator.currentStep(), old.stepsEnumerator_->currentStep());
    stepsEnumerator_ = std::move(stepsEnumerator);
  }
  hasFinished_ = old.hasFinished_;
  runEnded_ = old.runEnded_;
  updatePausedState(now);
}

}  // namespace tarnovel
