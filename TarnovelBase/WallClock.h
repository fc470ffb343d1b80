#pragma once

#include "platform/core/Date.h"

#include <cstdint>

namespace tarnovel {

// Turns host clock ticks into nanoseconds: ns = ticks × numer ÷ denom. The
// host clock (the "machine clock" below) is CLOCK_MONOTONIC in nanoseconds,
// so its timebase is 1/1; tests set others to prove the scaling.
struct HostTimebase {
  std::uint32_t numer = 1;
  std::uint32_t denom = 1;
  friend bool operator==(const HostTimebase&, const HostTimebase&) = default;
};

// Conversions between the machine clock and calendar time (seconds since the
// reference date, 2001-01-01 UTC). The timebase and the boot reference are
// computed once, by the first thread that needs them; afterwards every
// conversion is a pure function that any thread may call.
//
// Conversions saturate instead of overflowing: tick products are taken in 128
// bits and clamped to the 64-bit range, and seconds that are NaN or negative
// convert to 0 ticks, seconds beyond the 64-bit range to the largest count.
class WallClock {
 public:
  WallClock() = delete;

  static HostTimebase timebase();
  // The calendar time at which the machine clock read 0: "now" minus the
  // machine clock's reading, taken once.
  static double bootReference();

  // Machine clock ticks to seconds since the reference date.
  static double timeIntervalFromMachTime(std::uint64_t ticks);
  // Seconds since the reference date to machine clock ticks; 0 before the
  // boot reference.
  static std::uint64_t machTimeFromTimeInterval(double seconds);
  // A duration in ticks to seconds.
  static double secondsFromMachDuration(std::uint64_t ticks);
  // A duration in seconds (meant to be ≥ 0; negative and NaN give 0) to
  // ticks, the nanoseconds rounded half away from zero.
  static std::uint64_t machDurationFromSeconds(double seconds);

  // The current calendar time, in seconds since the reference date.
  static double now();
  // The machine clock's current reading, in ticks of the timebase.
  static std::uint64_t machAbsoluteTime();

  // For tests: use another timebase (numerator and denominator above 0) or
  // boot reference until reset. A program never calls these.
  static void setTimebaseForTesting(HostTimebase timebase);
  static void setBootReferenceForTesting(double bootReference);
  static void resetForTesting();
};

// The date now minus the machine clock's reading, computed afresh at each call.
platform::Date systemBootDate();
// The date of a machine clock reading.
platform::Date dateWithMachTime(std::uint64_t ticks);
// The machine clock reading of a date; 0 for dates before the system boot date.
std::uint64_t machTime(platform::Date date);

}  // namespace tarnovel
