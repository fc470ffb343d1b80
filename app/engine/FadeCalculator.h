#pragma once

// The state machine behind every fade of the mixing engine: each mixer source
// owns one for its own fade in and out, the master intensity manager one for
// the system master. It holds the phase, a pausable clock, the duration and
// the manual progress; once per frame `update` reports the opacity (0 ... 1),
// the phase after the update and what changed since the previous frame.
//
//   FadeCalculator calculator;
//   if (calculator.startFade(MixerSourceFadePhase::fadingIn, false, t, 2.0, t)) calculator.noteFadeStarted();
//   auto result = calculator.update(t + 1.0);   // opacity 0.5, fadingIn, both flags once
//
// A plain value owned by one source; it belongs to the mixing queue and
// allocates nothing.

#include "TarnovelBase/Clock.h"
#include "app/playback/MixerSourceSwitching.h"

#include <cstdint>
#include <optional>

namespace tarnovel {

// What changed at a mixer source since the previous frame.
enum class MixerSourceChange : std::uint8_t {
  orderingChanged = 1,
  phaseChanged = 2,
  opacityChanged = 4,
};
using MixerSourceChangeFlags = std::uint8_t;
constexpr bool hasChange(MixerSourceChangeFlags flags, MixerSourceChange change) {
  return (flags & static_cast<std::uint8_t>(change)) != 0;
}
constexpr void addChange(MixerSourceChangeFlags& flags, MixerSourceChange change) {
  flags |= static_cast<std::uint8_t>(change);
}

struct FadeState {
  MixerSourceFadePhase phase = MixerSourceFadePhase::inactive;
  Clock clock;
  double duration = 0;
  double manualProgress = 0;

  struct Opacity {
    double value = 0;
    bool finished = false;
  };
  // The opacity of the phase at `now` (the pause time while paused).
  Opacity opacity(double now) const;

  friend bool operator==(const FadeState&, const FadeState&) = default;
};

class FadeCalculator {
 public:
  struct Update {
    MixerSourceChangeFlags flags = 0;
    MixerSourceFadePhase phase = MixerSourceFadePhase::inactive;
    // None while the clock is paused.
    std::optional<double> opacity;
  };

  // Whether the state changed. Callers pass the same time for `time` and
  // `now` and call noteFadeStarted() when the answer is true.
  bool startFade(MixerSourceFadePhase target, bool cancel, double time, double duration, double now);
  Update update(double now);
  // Keeps the fraction of the fade already done.
  void changeDuration(double duration, double now);

  void noteFadeStarted() { flags_ |= kFadeStarted; }
  void setManualProgress(double progress) {
    state_.manualProgress = progress;
    flags_ |= kManualProgressChanged;
  }
  void setClockPaused(bool paused, double time) { state_.clock.setPaused(paused, time); }
  bool isClockPaused() const { return state_.clock.isPaused(); }

  const FadeState& state() const { return state_; }
  MixerSourceFadePhase phase() const { return state_.phase; }

  friend bool operator==(const FadeCalculator&, const FadeCalculator&) = default;

 private:
  static constexpr std::uint8_t kFadeStarted = 1;
  static constexpr std::uint8_t kManualProgressChanged = 2;

  void apply(MixerSourceFadePhase target, double time, double duration);

  FadeState state_;
  std::uint8_t flags_ = 0;
};

}  // namespace tarnovel
