#pragma once

// The clock an Ableton Link instance reads: the machine's monotonic clock in
// microseconds (host nanoseconds ÷ 1000). Link measures its peers against it
// in real time, so it is always the real clock, in tests too; a beat clock on
// virtual time never meets it.

#include <chrono>
#include <cstdint>

namespace tarnovel {

struct LinkHostClock {
  std::chrono::microseconds micros() const;
};

// A Link time in microseconds to host units; times before 0 give 0.
std::uint64_t hostTimeFromLinkMicros(std::chrono::microseconds micros);

}  // namespace tarnovel
