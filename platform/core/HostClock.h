#pragma once

#include <cstdint>
#include <ctime>

namespace tarnovel::platform {

// The machine's monotonic clock in nanoseconds (host time, timebase 1/1).
// Code that schedules work reads time through its scheduler instead, so that
// tests can run it on virtual time; this is the real clock underneath.
inline std::uint64_t monotonicNanos() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

}  // namespace tarnovel::platform
