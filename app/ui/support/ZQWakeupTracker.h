#pragma once

// How often the operating system wakes the application, a figure of energy
// use for the developer panel: the last 20 readings of the process's
// cumulative wakeup counters and their average increase per reading.
//
//   ZQWakeupTracker tracker;
//   tracker.update();                                   // on each tick of the panel's timer
//   double perSecond = tracker.averageTimerWakeupCount() * refreshRate;
//
// On Linux the counters are the process's context switches over all its
// threads, ended ones included: voluntary switches (a thread sleeping until
// a timer or an event wakes it) count as timer wakeups, involuntary ones (a
// thread preempted, interrupts among the causes) as interrupt wakeups; Linux
// counts no platform-idle wakeups, so that figure stays 0.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace tarnovel {

class ZQWakeupTracker {
 public:
  static constexpr std::size_t kReadings = 20;

  struct WakeupCounts {
    std::int64_t interrupt = 0;
    std::int64_t idle = 0;
    std::int64_t timer = 0;
  };
  using Reader = std::function<std::optional<WakeupCounts>()>;

  // The process's counters now; none when the system does not tell them.
  static std::optional<WakeupCounts> readWakeupCounts();

  // Reads with readWakeupCounts, or with the reader given.
  ZQWakeupTracker() : ZQWakeupTracker(&readWakeupCounts) {}
  explicit ZQWakeupTracker(Reader reader) : reader_(std::move(reader)) {}

  // Takes a reading (zeros when it fails) as the newest of the 20, dropping the oldest.
  void update();

  // (newest - oldest) / 19: before 20 readings the oldest are still 0.
  double averageInterruptWakeupCount() const { return average(interruptWakeupCounts_); }
  double averageIdleWakeupCount() const { return average(idleWakeupCounts_); }
  double averageTimerWakeupCount() const { return average(timerWakeupCounts_); }

 private:
  using Readings = std::array<std::int64_t, kReadings>;
  static double average(const Readings& readings);
  static void push(Readings& readings, std::int64_t value);

  Reader reader_;
  Readings interruptWakeupCounts_{};
  Readings idleWakeupCounts_{};
  Readings timerWakeupCounts_{};
};

}  // namespace tarnovel
