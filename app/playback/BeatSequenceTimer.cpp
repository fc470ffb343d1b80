#include "app/playback/BeatSequenceTimer.h"

#include "TarnovelBase/BaseFunctions.h"
#include "app/playback/BeatClock.h"
#include "app/playback/BeatGrid.h"
#include "app/playback/SequenceStep.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <cmath>

namespace tarnovel {

namespace {

constexpr std::int64_t kMaxTicks = std::numeric_limits<std::int64_t>::max();

// a × b for non-negative factors, saturated.
std::int64_t saturatedProduct(std::int64_t a, std::uint64_t b) {
  const __int128 product = static_cast<__int128>(a) * static_cast<__int128>(b);
  return product > kMaxTicks ? kMaxTicks : static_cast<std::int64_t>(product);
}

std::int64_t saturatedSum(std::int64_t a, std::int64_t b) {
  const __int128 sum = static_cast<__int128>(a) + b;
  return sum > kMaxTicks ? kMaxTicks : static_cast<std::int64_t>(sum);
}

// The offset's phase on a grid of `period` ticks, in [0, period): a
// negative offset shifts the grid the other way.
std::int64_t phase(std::int64_t offsetBeats, std::int64_t period) {
  const __int128 ticks = static_cast<__int128>(offsetBeats) * static_cast<__int128>(kTicksPerBeat);
  __int128 phase = ticks % period;
  if (phase < 0) phase += period;
  return static_cast<std::int64_t>(phase);
}

// The grid point at or before T (φ itself when T lies before φ): the
// division truncates toward zero.
// Ticks are far from the 64-bit limits and 0 <= φ < period, so nothing
// here overflows.
std::int64_t gridPointAtOrBefore(std::int64_t T, std::int64_t phi, std::int64_t period) {
  return phi + period * ((T - phi) / period);
}

}  // namespace

std::int64_t beatTicksAt(const BeatClock& clock, WallClockTime t) {
  const BeatGrid grid = clock.grid();
  const std::uint64_t host = hostTimeFromNanos(clock.scheduler().hostTime(platform::Date{t.time}));
  if (grid.tickInterval == 0 || host < grid.baseTime) return 0;
  return static_cast<std::int64_t>(
      std::min<std::uint64_t>((host - grid.baseTime) / grid.tickInterval, kMaxTicks));
}

WallClockTime clockTimeOfBeatTick(const BeatClock& clock, std::int64_t tick) {
  const BeatGrid grid = clock.grid();
  const unsigned __int128 host =
      static_cast<unsigned __int128>(std::max<std::int64_t>(tick, 0)) * grid.tickInterval + grid.baseTime;
  const std::uint64_t clamped = host > std::numeric_limits<std::uint64_t>::max()
                                    ? std::numeric_limits<std::uint64_t>::max()
                                    : static_cast<std::uint64_t>(host);
  return WallClockTime(clock.scheduler().wallTime(nanosFromHostTime(clamped)));
}

double secondsPerBeat(const BeatClock& clock) {
  const std::uint64_t nanos = nanosFromHostTime(clock.grid().tickInterval);
  return static_cast<double>(nanos) * kTicksPerBeat / static_cast<double>(platform::kNanosPerSecond);
}

std::int64_t quantizedStartTicks(std::int64_t T, std::uint64_t multiplier, std::uint64_t quantum,
                                 std::int64_t offset) {
  if (T == -1) return 0;
  if (quantum == 0 || multiplier == 0) return T;
  const std::int64_t period =
      saturatedProduct(static_cast<std::int64_t>(std::min<std::uint64_t>(multiplier, kMaxTicks)), quantum);
  const std::int64_t phi = phase(offset, period);
  const std::int64_t h = gridPointAtOrBefore(T, phi, period);
  const auto quarter = static_cast<std::int64_t>(static_cast<double>(period) * 0.25);
  if (T - h < quarter) return h > 0 ? h : 0;
  return saturatedSum(h, period);
}

std::int64_t stepEndTicks(std::int64_t T, std::int64_t length, std::uint64_t multiplier,
                          std::int64_t offset) {
  const auto m = static_cast<std::int64_t>(std::clamp<std::uint64_t>(multiplier, 1, kMaxTicks));
  const std::int64_t phi = phase(offset, m);
  const std::int64_t g = gridPointAtOrBefore(T, phi, m);
  return saturatedSum(g, saturatedProduct(std::max<std::int64_t>(length, 0), static_cast<std::uint64_t>(m)));
}

SequenceBeatTimingParameters effectiveBeatTimingParameters(const SequenceBeatTimingParameters& sequence,
                                                           double beatMultiplierModifier) {
  constexpr double kTwoToThe64 = 18446744073709551616.0;
  double factor = beatMultiplierModifier;
  if (!(std::isfinite(factor) && factor > -1 && factor < kTwoToThe64)) {
    platform::Logger::main().error("*** ERROR: Beat multiplier modifier value {} is out of range; using 24.",
                                   factor);
    factor = 24;
  }
  SequenceBeatTimingParameters effective = sequence;
  effective.multiplier =
      scaleBeatMultiplier(sequence.multiplier, factor < 0 ? 0 : static_cast<std::uint64_t>(factor));
  return effective;
}

void BeatSequenceTimer::start(std::int64_t T, const SequenceBeatTimingParameters& effective,
                              const BeatClock& clock) {
  timingParameters_ = effective;
  nextAdvancementTicks_ = quantizedStartTicks(T, effective.multiplier, effective.quantum, effective.offset);
  currentStepLength_ = 0;
  lastBeatContinuityCounter_ = clock.beatContinuityCounter();
}

void BeatSequenceTimer::scheduleStep(const SequenceStep& step, std::int64_t H,
                                     const SequenceBeatTimingParameters& effective, const BeatClock& clock) {
  timingParameters_ = effective;
  nextAdvancementTicks_ = stepEndTicks(H, step.effectiveLength, effective.multiplier, effective.offset);
  currentStepLength_ = step.effectiveLength;
  lastBeatContinuityCounter_ = clock.beatContinuityCounter();
}

void BeatSequenceTimer::rescheduleAfterDiscontinuity(std::int64_t T, const BeatClock& clock) {
  if (!isScheduled()) return;
  const SequenceBeatTimingParameters& p = timingParameters_;
  nextAdvancementTicks_ = currentStepLength_ != 0
                              ? stepEndTicks(T, currentStepLength_, p.multiplier, p.offset)
                              : quantizedStartTicks(T, p.multiplier, p.quantum, p.offset);
  lastBeatContinuityCounter_ = clock.beatContinuityCounter();
}

void BeatSequenceTimer::freeze() {
  nextAdvancementTicks_ = kNotScheduled;
  currentStepLength_ = 0;
  lastBeatContinuityCounter_ = 0;
}

void BeatSequenceTimer::unfreeze(std::int64_t T, const BeatClock& clock) {
  const SequenceBeatTimingParameters& p = timingParameters_;
  nextAdvancementTicks_ = quantizedStartTicks(T, p.multiplier, p.quantum, p.offset);
  currentStepLength_ = 0;
  lastBeatContinuityCounter_ = clock.beatContinuityCounter();
}

std::optional<std::int64_t> BeatSequenceTimer::takeDueAdvancement(WallClockTime now, const BeatClock& clock) {
  const std::int64_t T = beatTicksAt(clock, now);
  const std::uint64_t continuity = clock.beatContinuityCounter();
  if (continuity != lastBeatContinuityCounter_) {
    rescheduleAfterDiscontinuity(T, clock);
    lastBeatContinuityCounter_ = continuity;
  }
  if (T < nextAdvancementTicks_) return std::nullopt;
  const std::int64_t due = nextAdvancementTicks_;
  nextAdvancementTicks_ = kNotScheduled;
  currentStepLength_ = 0;
  lastBeatContinuityCounter_ = 0;
  return due;
}

}  // namespace tarnovel
