#include "app/engine/FadeCalculator.h"

#include <algorithm>

namespace tarnovel {

using Phase = MixerSourceFadePhase;

FadeState::Opacity FadeState::opacity(double now) const {
  double elapsed = clock.time(now);
  switch (phase) {
    case Phase::inactive:
      return {0, false};
    case Phase::active:
      return {1, false};
    case Phase::fadingIn:
      if (elapsed < 0) return {0, false};
      if (elapsed < duration) return {elapsed / duration, false};
      return {1, true};
    case Phase::fadingOut:
      if (elapsed < 0) return {1, false};
      if (elapsed < duration) return {1 - elapsed / duration, false};
      return {0, true};
    case Phase::fadingInManually:
      return {manualProgress, manualProgress == 0.0 || manualProgress == 1.0};
    case Phase::fadingOutManually:
      return {1 - manualProgress, manualProgress == 0.0 || manualProgress == 1.0};
  }
  return {0, false};
}

void FadeCalculator::apply(Phase target, double time, double duration) {
  state_.phase = target;
  state_.clock.baseTime = time;
  state_.duration = duration;
  // A fade started while paused must not progress until the clock resumes.
  state_.clock.movePauseTime(time);
}

bool FadeCalculator::startFade(Phase target, bool cancel, double time, double duration, double now) {
  if (cancel) {
    if (duration <= 0) {
      if (target == Phase::fadingOut) target = Phase::inactive;
      if (target == Phase::fadingIn) target = Phase::active;
    }
    apply(target, time, duration);
    return true;
  }
  if (static_cast<std::uint8_t>(target) > 5) return false;
  Phase current = state_.phase;
  bool fromManual = current == Phase::fadingInManually || current == Phase::fadingOutManually;
  switch (target) {
    case Phase::inactive:
      if (current == Phase::active || current == Phase::fadingIn || fromManual) {
        apply(target, time, duration);
        return true;
      }
      return false;
    case Phase::active:
      if (current == Phase::inactive || current == Phase::fadingOut || fromManual) {
        apply(target, time, duration);
        return true;
      }
      return false;
    case Phase::fadingIn:
    case Phase::fadingOut: {
      bool in = target == Phase::fadingIn;
      Phase settled = in ? Phase::active : Phase::inactive;
      Phase reversed = in ? Phase::fadingOut : Phase::fadingIn;
      Phase plainFrom = in ? Phase::inactive : Phase::active;
      if (current == plainFrom || fromManual) {
        apply(duration <= 0 ? settled : target, time, duration);
        return true;
      }
      if (current != reversed) return false;
      if (duration <= 0) {
        apply(settled, time, duration);
        return true;
      }
      // Start the reversed fade at the opacity the old one had reached.
      double end = state_.clock.isPaused() ? state_.clock.time(now) + state_.clock.baseTime : now;
      double done = (end - state_.clock.baseTime) / state_.duration;
      double remaining = done <= 0 ? 1 : 1 - std::min(1.0, done);
      state_.clock.baseTime = now - remaining * duration;
      state_.phase = target;
      state_.duration = duration;
      state_.clock.movePauseTime(state_.clock.baseTime);
      return true;
    }
    case Phase::fadingInManually:
    case Phase::fadingOutManually:
      apply(target, time, duration);
      return true;
  }
  return false;
}

FadeCalculator::Update FadeCalculator::update(double now) {
  Update result;
  bool started = (flags_ & kFadeStarted) != 0;
  if (started) {
    flags_ &= ~kFadeStarted;
    addChange(result.flags, MixerSourceChange::phaseChanged);
    addChange(result.flags, MixerSourceChange::opacityChanged);
  }
  result.phase = state_.phase;
  if (state_.clock.isPaused()) return result;

  bool progressChanged = (flags_ & kManualProgressChanged) != 0;
  flags_ &= ~kManualProgressChanged;
  auto opacity = state_.opacity(now);
  switch (state_.phase) {
    case Phase::fadingIn:
    case Phase::fadingOut:
      if (!started) addChange(result.flags, MixerSourceChange::opacityChanged);
      break;
    case Phase::fadingInManually:
    case Phase::fadingOutManually:
      if (progressChanged && !started) addChange(result.flags, MixerSourceChange::opacityChanged);
      break;
    default:
      break;
  }
  if (opacity.finished) {
    bool in = state_.phase == Phase::fadingIn || state_.phase == Phase::fadingInManually;
    state_.phase = in ? Phase::active : Phase::inactive;
    addChange(result.flags, MixerSourceChange::phaseChanged);
    addChange(result.flags, MixerSourceChange::opacityChanged);
  }
  result.phase = state_.phase;
  result.opacity = opacity.value;
  return result;
}

void FadeCalculator::changeDuration(double duration, double now) {
  double end = state_.clock.isPaused() ? state_.clock.time(now) + state_.clock.baseTime : now;
  state_.clock.baseTime = now - ((end - state_.clock.baseTime) / state_.duration) * duration;
  state_.duration = duration;
  state_.clock.movePauseTime(now);
}

}  // namespace tarnovel
