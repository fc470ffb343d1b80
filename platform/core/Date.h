#pragma once

#include <compare>

namespace tarnovel::platform {

// Seconds between the Unix epoch and the reference date (2001-01-01 00:00 UTC).
inline constexpr double kUnixTimeOfReferenceDate = 978307200.0;

// A point in calendar time: seconds since 2001-01-01 00:00:00 UTC.
struct Date {
  double timeIntervalSinceReferenceDate = 0;

  static Date fromUnixTime(double seconds) { return Date{seconds - kUnixTimeOfReferenceDate}; }
  double unixTime() const { return timeIntervalSinceReferenceDate + kUnixTimeOfReferenceDate; }

  friend bool operator==(const Date&, const Date&) = default;
  friend auto operator<=>(const Date&, const Date&) = default;
};

}  // namespace tarnovel::platform
