#include "TarnovelBase/WallClockTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace tarnovel {

std::string WallClockTime::text() const {
  static std::once_flag zoneLoaded;
  std::call_once(zoneLoaded, [] { ::tzset(); });

  // Beyond a few hundred million years localtime has no answer; stop well before.
  constexpr double kLimit = 1e15;
  const double unixTime = time + platform::kUnixTimeOfReferenceDate;
  if (!(std::abs(unixTime) < kLimit)) return "--:--:--.---";
  const double wholeSeconds = std::floor(unixTime);
  // Milliseconds are cut, not rounded; the fraction is first taken to whole
  // microseconds so that a time like x.999 that the addition above left a
  // hair below still reads .999.
  int milliseconds = static_cast<int>(std::round((unixTime - wholeSeconds) * 1e6)) / 1000;
  if (milliseconds > 999) milliseconds = 999;
  const std::time_t seconds = static_cast<std::time_t>(wholeSeconds);
  std::tm local{};
  if (::localtime_r(&seconds, &local) == nullptr) return "--:--:--.---";
  char buffer[32];
  std::size_t length = std::strftime(buffer, sizeof buffer, "%H:%M:%S", &local);
  std::snprintf(buffer + length, sizeof buffer - length, ".%03d", milliseconds);
  return buffer;
}

}  // namespace tarnovel
