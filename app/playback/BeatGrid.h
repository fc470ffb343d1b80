#pragma once

// The application tempo as a grid of ticks in host time, and the arithmetic
// on it that every beat-driven part of the program shares.
//
// Host time is the machine clock in units of its timebase
// (WallClock::timebase(): nanoseconds = units × numer ÷ denom, 1/1 here).
// Conversions multiply first and divide after, in 128 bits, and saturate
// instead of overflowing, so a test timebase such as 125/3 gives the exact
// integer results.
//
//   BeatGrid grid{base, tickIntervalFromBPM(120)};        // 20,833,333 ns a tick
//   std::uint64_t beat = grid.latestGridTime(now, kTicksPerBeat);
//   double bpm = bpmFromTickInterval(grid.tickInterval);   // 120.000...
//
// Everything here is a pure function: any thread, no allocation, no lock.

#include "TarnovelBase/TarnovelError.h"

#include <cstdint>
#include <expected>
#include <span>

namespace tarnovel {

inline constexpr std::uint64_t kTicksPerBeat = 24;
// Tempo estimates never go above this.
inline constexpr double kMaximumEstimatedBPM = 1000;

// Tick n lies at baseTime + n × tickInterval; beat b at tick 24 × b. A grid
// is never advanced as time passes: only the beat intake replaces it.
struct BeatGrid {
  // The host time of tick 0.
  std::uint64_t baseTime = 0;
  // One tick in host units; 0 means no tempo (the clock stands).
  std::uint64_t tickInterval = 0;

  // The latest time at or before `time` on the grid of every `step`-th tick
  // (24 gives beats, 1 ticks); the base time when `time` is before it or the
  // grid has no tempo. A step of 0 is a programming error.
  std::uint64_t latestGridTime(std::uint64_t time, std::uint64_t step) const;

  friend bool operator==(const BeatGrid&, const BeatGrid&) = default;
};

// Host units to nanoseconds and back, through the machine timebase.
std::uint64_t nanosFromHostTime(std::uint64_t units);
std::uint64_t hostTimeFromNanos(std::uint64_t nanos);
// The fewest nanoseconds whose host time is at least `units`: a timer aimed
// there never fires before the host time it stands for.
std::uint64_t nanosReachingHostTime(std::uint64_t units);

// A duration in seconds to host units, through whole nanoseconds truncated
// as a signed 64-bit count would be; NaN and durations not above 0 give 0.
std::uint64_t hostDurationFromSeconds(double seconds);

// A tempo to a tick interval in host units: the nanoseconds of 60 ÷ bpm ÷ 24
// seconds, truncated (90 BPM gives 27,777,777 ns). 0 for a tempo that is not
// above 0 (NaN included); an interval too long for 64 bits saturates.
std::uint64_t tickIntervalFromBPM(double bpm);
// A tick interval to a tempo; 0 for an interval of 0.
double bpmFromTickInterval(std::uint64_t tickInterval);

// The tempo of taps from their first and last time and their count: needs at
// least two times with the last not before the first (else badParameter).
// Equal first and last times give 0; the result is at most 1000.
std::expected<double, TarnovelError> tapTempo(std::span<const std::uint64_t> times);
// The tempo of MIDI clock ticks (24 to a beat) in the same way; the last time
// must be strictly after the first.
std::expected<double, TarnovelError> clockTempo(std::span<const std::uint64_t> times);

}  // namespace tarnovel
