#pragma once

// Makes the ticks of the beat grid happen. While the tempo comes from taps, a
// typed tempo or Ableton Link, a repeating timer on the tick queue fires on
// every tick of the grid and sets the tick count to the number of the latest
// grid tick at or before the firing (a late firing skips counts rather than
// catching up). In MIDI clock mode no timer runs: every clock message raises
// the count by one. Each new count is handed to the observances.
//
// Threads: everything but `ticksCounter()` runs on the tick queue, where
// BeatIntake and BeatClock queue it. The timer's handler does integer
// arithmetic and starts one dispatch; it allocates nothing of its own.

#include "app/playback/BeatIntake.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tarnovel {

namespace platform {
class TimerSource;
}

class BeatClock;

class TickTimer {
 public:
  explicit TickTimer(BeatClock& clock);
  ~TickTimer();
  TickTimer(const TickTimer&) = delete;
  TickTimer& operator=(const TickTimer&) = delete;

  // The number of the latest tick; -1 when none since the last reset. Any thread.
  std::int64_t ticksCounter() const { return ticksCounter_.load(std::memory_order_relaxed); }

  // Replaces the timer for the mode and the current grid: none in MIDI clock
  // mode or without a tempo; otherwise the first firing at the next grid tick
  // after now, then one every tick.
  void restart(BeatIntake::Mode mode);
  // Sets the count, dispatches the observances for it, returns it.
  std::int64_t advance(std::int64_t tickCount);
  // Raises the count by one, dispatches, returns the new count.
  std::int64_t advanceByOne();
  // No tick since the last reset (a MIDI clock start or stop).
  void resetTicksCounter();
  // Whether a timer is running (tick queue).
  bool isRunning() const { return tickTimer_ != nullptr; }

 private:
  void timerFired(std::uint64_t baseTime, std::uint64_t tickInterval);
  std::int64_t store(std::int64_t tickCount);

  BeatClock& clock_;
  std::atomic<std::int64_t> ticksCounter_{-1};
  std::shared_ptr<platform::TimerSource> tickTimer_;
};

}  // namespace tarnovel
