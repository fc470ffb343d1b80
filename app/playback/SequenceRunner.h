#pragma once

// Plays a running sequence: on each advancement it switches the preset
// mixer source of the step being left off and that of the next step on,
// with a crossfade whose duration and curves belong to the step being left.
// The first step of a run comes on without a fade.
//
//   SequenceRunner runner(controllerMixerSource, beatClock);
//   runner.onAdvance = [](WallClockTime t, auto& step, auto direction, bool loop, bool finished) { ... };
//   runner.onFinished = [](WallClockTime t) { ... };                 // switch the sequence off
//   runner.start(TimingMode::clock, {}, std::move(stepsEnumerator), t);
//   runner.advance(tick);                                             // every output tick
//   runner.retime(TimingMode::clock, {24, 0, 0}, t);                  // the speed changed
//
// Clock timing follows the effective `sequenceSpeed` of the owner's mixer
// source and pauses the source's clock while that speed is not above 0;
// beat timing places the steps on the beat grid (the `beatMultiplier`
// modifier scaling the sequence's multiplier). A frozen output freezes the
// runner. The runner advances only when asked, once per output tick, as of
// the deadline its timer reports (not the tick), so nothing drifts.
//
// A run ends after the last pass of a sequence with a repeat count: with
// freeze at end the last step stays on (`hasFinished`), otherwise it fades
// out with its own fade. Either way the runner then does nothing more until
// the next start, whatever happens to the output meanwhile.
//
// Threads: every operation on the serial mixing queue, so the runner needs
// no lock; the callbacks run there too. The beat grid is read as atomics.

#include "TarnovelBase/SharedEnumerations.h"
#include "TarnovelBase/WallClockTime.h"
#include "app/playback/BeatSequenceTimer.h"
#include "app/playback/ManualSequenceTimer.h"
#include "app/playback/SequenceStepsEnumerator.h"
#include "app/playback/SequenceTimingParameters.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarnovel {

class BeatClock;
class RunnerMixerSource;

class SequenceRunner {
 public:
  // (time of the advancement, the new step or none when the sequence
  // ended, the direction after it, whether the step begins a new pass,
  // whether there is no new step)
  using OnAdvance = std::function<void(WallClockTime, const std::optional<SequenceStep>&,
                                       SequenceRunningDirection, bool, bool)>;
  using OnFinished = std::function<void(WallClockTime)>;

  SequenceRunner(std::shared_ptr<RunnerMixerSource> mixerSource, std::shared_ptr<const BeatClock> beatClock);
  SequenceRunner(const SequenceRunner&) = delete;
  SequenceRunner& operator=(const SequenceRunner&) = delete;

  // Installed once by the owner.
  OnAdvance onAdvance;
  OnFinished onFinished;

  // A new run with the enumerator: in clock timing the first step comes on
  // at t; in beat timing at the quantised start on the grid.
  void start(TimingMode mode, const SequenceBeatTimingParameters& beatParameters,
             SequenceStepsEnumerator stepsEnumerator, WallClockTime t);
  // Continues the run of the runner of the previous output session with
  // this session's steps; a changed sequence starts afresh instead. As of
  // the clock's time now.
  void adoptState(const SequenceRunner& old, SequenceStepsEnumerator stepsEnumerator);
  // Advances when the timer of the current mode is due at t.
  void advance(WallClockTime t);
  // The timing settings, the speed or the beat multiplier changed at t. In
  // clock timing the beat parameters are not used.
  void retime(TimingMode mode, const SequenceBeatTimingParameters& beatParameters, WallClockTime t);
  void freeze(WallClockTime t);
  void unfreeze(WallClockTime t);

  const std::optional<SequenceStepsEnumerator>& stepsEnumerator() const { return stepsEnumerator_; }
  // The sequence ended and holds its last step (freeze at end).
  bool hasFinished() const { return hasFinished_; }
  // Clock timing at a speed that is not above 0.
  bool isPaused() const { return isPaused_; }
  bool isFrozen() const { return isFrozen_; }
  TimingMode timingMode() const { return timingMode_; }
  const ManualSequenceTimer& manualTimer() const { return manualTimer_; }
  const BeatSequenceTimer& beatTimer() const { return beatTimer_; }
  // "[SequenceRunner]".
  std::string description() const { return "[SequenceRunner]"; }

 private:
  struct TransitionFade;

  double effectiveSpeed() const;
  SequenceBeatTimingParameters effectiveBeatParameters() const;
  std::int64_t ticksAt(WallClockTime t) const;
  void updatePausedState(WallClockTime t);
  void advanceSequence(WallClockTime a);
  void scheduleCurrentStep(WallClockTime t);

  std::shared_ptr<RunnerMixerSource> mixerSource_;
  std::shared_ptr<const BeatClock> beatClock_;
  std::optional<SequenceStepsEnumerator> stepsEnumerator_;
  bool hasFinished_ = false;
  // The last advancement found no further step: the run is over.
  bool runEnded_ = false;
  bool isPaused_ = false;
  bool isFrozen_ = false;
  ManualSequenceTimer manualTimer_;
  BeatSequenceTimer beatTimer_;
  TimingMode timingMode_ = TimingMode::clock;
  SequenceBeatTimingParameters beatTimingParameters_{24, 1, 0};
};

}  // namespace tarnovel
