#include "app/playback/BeatGrid.h"

#include "TarnovelBase/WallClock.h"
#include "platform/log/Assert.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnovel {

namespace {

constexpr std::uint64_t kMaxUnits = std::numeric_limits<std::uint64_t>::max();
constexpr double kNanosPerSecond = 1e9;
// 2^63 as a double: the first value a signed 64-bit count cannot hold.
constexpr double kTwoToThe63 = 9223372036854775808.0;

std::uint64_t saturated(unsigned __int128 value) {
  return value > kMaxUnits ? kMaxUnits : static_cast<std::uint64_t>(value);
}

std::uint64_t scaled(std::uint64_t value, std::uint32_t mul, std::uint32_t div) {
  return saturated(static_cast<unsigned __int128>(value) * mul / div);
}

// Seconds to whole nanoseconds, truncated as a signed 64-bit count would be;
// NaN and values not above 0 give 0, values beyond the range the largest.
std::uint64_t truncatedNanos(double seconds) {
  if (!(seconds > 0)) return 0;
  const double nanos = std::trunc(seconds * kNanosPerSecond);
  if (nanos >= kTwoToThe63) return static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::uint64_t>(nanos);
}

// The spacing of the times in seconds, or badParameter for fewer than two
// times or a last time before the first (or not after it, when strictly).
std::expected<double, TarnovelError> averageSpacing(std::span<const std::uint64_t> times, bool strictly) {
  if (times.size() < 2) return std::unexpected(TarnovelError::badParameter());
  const std::uint64_t first = times.front();
  const std::uint64_t last = times.back();
  if (strictly ? last <= first : last < first) return std::unexpected(TarnovelError::badParameter());
  const double elapsed = static_cast<double>(nanosFromHostTime(last - first));
  return elapsed / kNanosPerSecond / static_cast<double>(times.size() - 1);
}

double bpmFromSecondsPerBeat(double secondsPerBeat) {
  const double bpm = secondsPerBeat > 0 ? 60 / secondsPerBeat : 0;
  return std::min(bpm, kMaximumEstimatedBPM);
}

}  // namespace

std::uint64_t BeatGrid::latestGridTime(std::uint64_t time, std::uint64_t step) const {
  if (step == 0) platform::fatal("BeatGrid::latestGridTime needs a tick step of at least 1");
  if (time < baseTime || tickInterval == 0) return baseTime;
  const auto period = static_cast<unsigned __int128>(step) * tickInterval;
  const unsigned __int128 elapsed = time - baseTime;
  // At most `time`, so it fits.
  return baseTime + static_cast<std::uint64_t>(elapsed / period * period);
}

std::uint64_t nanosFromHostTime(std::uint64_t units) {
  const auto timebase = WallClock::timebase();
  return scaled(units, timebase.numer, timebase.denom);
}

std::uint64_t hostTimeFromNanos(std::uint64_t nanos) {
  const auto timebase = WallClock::timebase();
  return scaled(nanos, timebase.denom, timebase.numer);
}

std::uint64_t nanosReachingHostTime(std::uint64_t units) {
  const auto timebase = WallClock::timebase();
  const unsigned __int128 product = static_cast<unsigned __int128>(units) * timebase.numer;
  return saturated((product + timebase.denom - 1) / timebase.denom);
}

std::uint64_t hostDurationFromSeconds(double seconds) {
  return hostTimeFromNanos(truncatedNanos(seconds));
}

std::uint64_t tickIntervalFromBPM(double bpm) {
  if (!(bpm > 0)) return 0;
  return hostDurationFromSeconds(60 / bpm / static_cast<double>(kTicksPerBeat));
}

double bpmFromTickInterval(std::uint64_t tickInterval) {
  if (tickInterval == 0) return 0;
  const double secondsPerBeat = static_cast<double>(nanosFromHostTime(tickInterval)) / kNanosPerSecond *
                                static_cast<double>(kTicksPerBeat);
  return secondsPerBeat > 0 ? 60 / secondsPerBeat : 0;
}

std::expected<double, TarnovelError> tapTempo(std::span<const std::uint64_t> times) {
  const auto secondsPerTap = averageSpacing(times, false);
  if (!secondsPerTap) return std::unexpected(secondsPerTap.error());
  return bpmFromSecondsPerBeat(*secondsPerTap);
}

std::expected<double, TarnovelError> clockTempo(std::span<const std::uint64_t> times) {
  const auto secondsPerTick = averageSpacing(times, true);
  if (!secondsPerTick) return std::unexpected(secondsPerTick.error());
  return bpmFromSecondsPerBeat(*secondsPerTick * kTicksPerBeat);
}

}  // namespace tarnovel
