#pragma once

#include "TarnovelBase/WallClock.h"
#include "platform/core/Date.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace tarnovel {

// A moment in seconds since the reference date, as the output pulses log and
// schedule it. NaN marks an invalid time and the largest finite double the
// distant future. Equality and order are those of the seconds (so an invalid
// time equals nothing, not even itself).
struct WallClockTime {
  double time = 0;

  WallClockTime() = default;
  explicit WallClockTime(double time) : time(time) {}
  explicit WallClockTime(platform::Date date) : time(date.timeIntervalSinceReferenceDate) {}

  static WallClockTime withMachTime(std::uint64_t ticks) {
    return WallClockTime(WallClock::timeIntervalFromMachTime(ticks));
  }
  std::uint64_t machTime() const { return WallClock::machTimeFromTimeInterval(time); }

  static WallClockTime invalid() { return WallClockTime(std::numeric_limits<double>::quiet_NaN()); }
  bool isInvalid() const { return time != time; }
  static WallClockTime distantFuture() { return WallClockTime(std::numeric_limits<double>::max()); }

  friend bool operator==(WallClockTime a, WallClockTime b) { return a.time == b.time; }
  friend std::partial_ordering operator<=>(WallClockTime a, WallClockTime b) { return a.time <=> b.time; }

  // The difference in seconds.
  friend double operator-(WallClockTime a, WallClockTime b) { return a.time - b.time; }
  WallClockTime& operator+=(double seconds) {
    time += seconds;
    return *this;
  }
  WallClockTime& operator-=(double seconds) {
    time -= seconds;
    return *this;
  }
  friend WallClockTime operator+(WallClockTime a, double seconds) { return a += seconds; }
  friend WallClockTime operator-(WallClockTime a, double seconds) { return a -= seconds; }

  // "HH:mm:ss.SSS", the time of day in the local time zone, for log lines.
  // A time that names no calendar day (invalid, the distant future) reads
  // "--:--:--.---".
  std::string text() const;
};

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::WallClockTime> {
  std::size_t operator()(tarnovel::WallClockTime value) const noexcept {
    // 0 and -0 are equal, so they hash alike.
    return std::hash<double>{}(value.time == 0 ? 0.0 : value.time);
  }
};
