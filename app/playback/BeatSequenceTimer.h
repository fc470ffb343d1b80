#pragma once

// When a beat-timed sequence advances to its next step, on the
// application's beat grid (24 ticks to a beat). A step lasts its length in
// beat-multiplier units and ends on the multiplier grid; the first step may
// wait for a coarser start grid (the quantum). The timer never fires by
// itself: the runner asks it on every output tick, advances as of the
// tick it gets back (not as of the output tick) and times the next step
// from that tick, so nothing drifts.
//
//   timer.start(beatTicksAt(clock, t), effective, clock);
//   if (auto due = timer.takeDueAdvancement(now, clock)) {
//     advance at clockTimeOfBeatTick(clock, *due);
//     timer.scheduleStep(nextStep, *due, effective, clock);
//   }
//
// When the beat clock re-bases its grid (its continuity counter moves), the
// step being played counts its full length again from the grid point at or
// before the re-base.
//
// A plain value inside the runner, on the mixing queue. Its checks read the
// beat grid and the continuity counter (atomics) and allocate nothing.

#include "TarnovelBase/WallClockTime.h"
#include "app/playback/SequenceTimingParameters.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace tarnovel {

class BeatClock;
struct SequenceStep;

// The tick of the beat grid at a clock time: 0 before the grid's base and
// while the grid has no tempo.
std::int64_t beatTicksAt(const BeatClock& clock, WallClockTime t);
// The clock time of a tick of the current grid.
WallClockTime clockTimeOfBeatTick(const BeatClock& clock, std::int64_t tick);
// The seconds of one beat of the current grid; 0 without a tempo.
double secondsPerBeat(const BeatClock& clock);

// The tick at which a sequence requested at tick T starts: at once without
// a quantum, else on the start grid of multiplier × quantum ticks shifted by
// the offset (in beats). A start less than a quarter period late takes the
// grid point just passed, so the sequence catches up; otherwise the next.
// T = -1 gives 0.
std::int64_t quantizedStartTicks(std::int64_t T, std::uint64_t multiplier, std::uint64_t quantum,
                                 std::int64_t offset);
// The tick at which a step of `length` units that begins at tick T ends: on
// the multiplier grid (shifted by the offset), length × multiplier ticks
// after the grid point at or before T.
std::int64_t stepEndTicks(std::int64_t T, std::int64_t length, std::uint64_t multiplier, std::int64_t offset);

// The sequence's beat settings scaled by the `beatMultiplier` modifier (24
// keeps them): multiplier × the modifier's whole part / 24, within 2...288.
// A modifier value that is no finite number in (-1, 2^64) is logged as an
// error and counts as 24.
SequenceBeatTimingParameters effectiveBeatTimingParameters(const SequenceBeatTimingParameters& sequence,
                                                           double beatMultiplierModifier);

class BeatSequenceTimer {
 public:
  static constexpr std::int64_t kNotScheduled = std::numeric_limits<std::int64_t>::max();

  // Waits for the quantised start of the sequence requested at tick T.
  void start(std::int64_t T, const SequenceBeatTimingParameters& effective, const BeatClock& clock);
  // Times one step that begins at tick H.
  void scheduleStep(const SequenceStep& step, std::int64_t H, const SequenceBeatTimingParameters& effective,
                    const BeatClock& clock);
  // New parameters; the deadline already computed stays.
  void setTimingParameters(const SequenceBeatTimingParameters& effective) { timingParameters_ = effective; }
  void rescheduleAfterDiscontinuity(std::int64_t T, const BeatClock& clock);
  void freeze();
  // Resumes on the start grid (with the step that was playing).
  void unfreeze(std::int64_t T, const BeatClock& clock);
  // The due tick, or none while the grid has not reached the deadline.
  std::optional<std::int64_t> takeDueAdvancement(WallClockTime now, const BeatClock& clock);

  bool isScheduled() const { return nextAdvancementTicks_ != kNotScheduled; }
  std::int64_t nextAdvancementTicks() const { return nextAdvancementTicks_; }
  const SequenceBeatTimingParameters& timingParameters() const { return timingParameters_; }
  std::int64_t currentStepLength() const { return currentStepLength_; }

 private:
  SequenceBeatTimingParameters timingParameters_{24, 0, 0};
  std::int64_t nextAdvancementTicks_ = kNotScheduled;
  // Multiplier units of the step being timed; 0 while waiting for the start.
  std::int64_t currentStepLength_ = 0;
  std::uint64_t lastBeatContinuityCounter_ = 0;
};

}  // namespace tarnovel
