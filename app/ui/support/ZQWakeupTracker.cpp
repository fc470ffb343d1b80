#include "app/ui/support/ZQWakeupTracker.h"

#include <sys/resource.h>

#include <algorithm>

namespace tarnovel {

std::optional<ZQWakeupTracker::WakeupCounts> ZQWakeupTracker::readWakeupCounts() {
  // The process as a whole: the per-thread status files forget the threads
  // that have ended, which would make the cumulative counts fall.
  rusage usage{};
  if (::getrusage(RUSAGE_SELF, &usage) != 0) return std::nullopt;
  return WakeupCounts{.interrupt = usage.ru_nivcsw, .idle = 0, .timer = usage.ru_nvcsw};
}

void ZQWakeupTracker::update() {
  const WakeupCounts counts = (reader_ ? reader_() : std::nullopt).value_or(WakeupCounts{});
  push(interruptWakeupCounts_, counts.interrupt);
  push(idleWakeupCounts_, counts.idle);
  push(timerWakeupCounts_, counts.timer);
}

double ZQWakeupTracker::average(const Readings& readings) {
  return static_cast<double>(readings.back() - readings.front()) / static_cast<double>(kReadings - 1);
}

void ZQWakeupTracker::push(Readings& readings, std::int64_t value) {
  std::shift_left(readings.begin(), readings.end(), 1);
  readings.back() = value;
}

}  // namespace tarnovel
