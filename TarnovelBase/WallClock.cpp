#include "TarnovelBase/WallClock.h"

#include "platform/core/HostClock.h"
#include "platform/log/Assert.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <limits>
#include <string>

namespace tarnovel {

namespace {

constexpr double kNanosecondsPerSecond = 1'000'000'000.0;
constexpr std::uint64_t kMaxTicks = std::numeric_limits<std::uint64_t>::max();
// 2^64 as a double; every double at or above it is out of the 64-bit range.
constexpr double kTwoToThe64 = 18446744073709551616.0;

std::uint64_t packTimebase(HostTimebase timebase) {
  return (std::uint64_t{timebase.numer} << 32) | timebase.denom;
}

HostTimebase unpackTimebase(std::uint64_t packed) {
  return HostTimebase{static_cast<std::uint32_t>(packed >> 32), static_cast<std::uint32_t>(packed)};
}

double realNow() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) - platform::kUnixTimeOfReferenceDate +
         static_cast<double>(ts.tv_nsec) / 1e9;
}

double monotonicSeconds() {
  return static_cast<double>(platform::monotonicNanos()) / kNanosecondsPerSecond;
}

// The process-wide values, made on first use. Tests may replace them; both
// live in atomics so that a replacement is seen whole by every thread.
struct ClockValues {
  HostTimebase realTimebase;
  double realBootReference;
  std::atomic<std::uint64_t> timebase;
  std::atomic<double> bootReference;

  ClockValues() {
    // The host clock's timebase is fixed at 1/1; what can fail is the
    // clock itself.
    timespec ts{};
    if (::clock_gettime(CLOCK_MONOTONIC, &ts) != 0)
      platform::fatal("clock_gettime(CLOCK_MONOTONIC) failed with errno " + std::to_string(errno) + ".");
    realTimebase = HostTimebase{1, 1};
    realBootReference = realNow() - monotonicSeconds();
    timebase.store(packTimebase(realTimebase));
    bootReference.store(realBootReference);
  }
};

ClockValues& clockValues() {
  static ClockValues values;
  return values;
}

// value × mul ÷ div, multiplied first, in 128 bits; clamped to 64 bits.
std::uint64_t scaleTicks(std::uint64_t value, std::uint32_t mul, std::uint32_t div) {
  unsigned __int128 product = static_cast<unsigned __int128>(value) * mul / div;
  return product > kMaxTicks ? kMaxTicks : static_cast<std::uint64_t>(product);
}

// Seconds to whole nanoseconds, truncated or rounded half away from zero.
// NaN, negative and zero give 0; values beyond the 64-bit range the largest.
std::uint64_t nanosecondsFromSeconds(double seconds, bool rounded) {
  if (!(seconds > 0)) return 0;
  double nanoseconds = seconds * kNanosecondsPerSecond;
  nanoseconds = rounded ? std::round(nanoseconds) : std::trunc(nanoseconds);
  if (nanoseconds >= kTwoToThe64) return kMaxTicks;
  return static_cast<std::uint64_t>(nanoseconds);
}

double secondsFromTicks(std::uint64_t ticks, HostTimebase timebase) {
  return static_cast<double>(scaleTicks(ticks, timebase.numer, timebase.denom)) / kNanosecondsPerSecond;
}

// A saturated nanosecond count stays saturated in ticks: the distant future
// must not come back as a nearer time.
std::uint64_t ticksFromSeconds(double seconds, bool rounded, HostTimebase timebase) {
  std::uint64_t nanoseconds = nanosecondsFromSeconds(seconds, rounded);
  if (nanoseconds == kMaxTicks) return kMaxTicks;
  return scaleTicks(nanoseconds, timebase.denom, timebase.numer);
}

}  // namespace

HostTimebase WallClock::timebase() {
  return unpackTimebase(clockValues().timebase.load(std::memory_order_relaxed));
}

double WallClock::bootReference() {
  return clockValues().bootReference.load(std::memory_order_relaxed);
}

double WallClock::timeIntervalFromMachTime(std::uint64_t ticks) {
  return secondsFromTicks(ticks, timebase()) + bootReference();
}

std::uint64_t WallClock::machTimeFromTimeInterval(double seconds) {
  return ticksFromSeconds(seconds - bootReference(), false, timebase());
}

double WallClock::secondsFromMachDuration(std::uint64_t ticks) {
  return secondsFromTicks(ticks, timebase());
}

std::uint64_t WallClock::machDurationFromSeconds(double seconds) {
  return ticksFromSeconds(seconds, true, timebase());
}

double WallClock::now() {
  return realNow();
}

std::uint64_t WallClock::machAbsoluteTime() {
  HostTimebase base = timebase();
  return scaleTicks(platform::monotonicNanos(), base.denom, base.numer);
}

void WallClock::setTimebaseForTesting(HostTimebase timebase) {
  if (timebase.numer == 0 || timebase.denom == 0)
    platform::fatal("A machine timebase needs a numerator and a denominator above 0");
  clockValues().timebase.store(packTimebase(timebase));
}

void WallClock::setBootReferenceForTesting(double bootReference) {
  clockValues().bootReference.store(bootReference);
}

void WallClock::resetForTesting() {
  ClockValues& values = clockValues();
  values.timebase.store(packTimebase(values.realTimebase));
  values.bootReference.store(values.realBootReference);
}

platform::Date systemBootDate() {
  return platform::Date{realNow() - monotonicSeconds()};
}

platform::Date dateWithMachTime(std::uint64_t ticks) {
  return platform::Date{systemBootDate().timeIntervalSinceReferenceDate +
                        secondsFromTicks(ticks, WallClock::timebase())};
}

std::uint64_t machTime(platform::Date date) {
  double sinceBoot = date.timeIntervalSinceReferenceDate - systemBootDate().timeIntervalSinceReferenceDate;
  return ticksFromSeconds(sinceBoot, false, WallClock::timebase());
}

}  // namespace tarnovel
