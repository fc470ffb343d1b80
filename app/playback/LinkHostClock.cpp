#include "app/playback/LinkHostClock.h"

#include "app/playback/BeatGrid.h"
#include "platform/core/HostClock.h"

#include <limits>

namespace tarnovel {

namespace {
constexpr std::int64_t kNanosPerMicro = 1000;
}  // namespace

std::chrono::microseconds LinkHostClock::micros() const {
  return std::chrono::microseconds(static_cast<std::int64_t>(platform::monotonicNanos() / kNanosPerMicro));
}

std::uint64_t hostTimeFromLinkMicros(std::chrono::microseconds micros) {
  const std::int64_t count = micros.count();
  if (count <= 0) return 0;
  if (count > std::numeric_limits<std::int64_t>::max() / kNanosPerMicro)
    return std::numeric_limits<std::uint64_t>::max();
  return hostTimeFromNanos(static_cast<std::uint64_t>(count * kNanosPerMicro));
}

}  // namespace tarnovel
