#pragma once

// The application's beat clock: one tempo and one beat grid for everything
// that runs in time with the music, the tick timer that makes the grid's
// ticks happen, and the observances that hear about them.
//
// The application makes one at start and hands it to whoever needs the beat;
// a test makes its own on a VirtualScheduler and a NotificationCenter of its
// own, so the whole clock runs on virtual time:
//
//   platform::VirtualScheduler time;
//   platform::NotificationCenter center;
//   auto clock = BeatClock::make(time, center);     // 90 BPM, tick 0 now
//   clock->intake().setTempo(120);                  // main thread
//   time.advanceBy(platform::kNanosPerSecond);      // a second of ticks, two beats
//   BeatGrid grid = clock->grid();                  // any thread
//
// What it holds:
// - the grid (`grid()`), read whole from any thread; only the operations of
//   `intake()` replace it, on the main thread, and every replacement restarts
//   the tick timer and posts "beatClockDidChange" (sender: the clock);
// - the beat continuity counter, which grows whenever the beat jumps (a
//   change of source, a clock start or stop, a Link update); beat-driven
//   runners compare it with the value they saw last;
// - the tick queue, one serial queue labelled "org.tarnovel.Tarnovel.tick"
//   and tagged "tickQueueIdentifierValue" under `tickQueueKey`, on which the
//   tick timer and the MIDI clock work run;
// - `tickTimer()` and `observances()`.
//
// Queued work holds the clock, so it lives until the last of it has run; the
// tick timer holds it weakly.

#include "TarnovelBase/Atomic.h"
#include "app/playback/BeatGrid.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

namespace tarnovel {

namespace platform {
class NotificationCenter;
class Queue;
class Scheduler;
struct QueueSpecificKey;
}  // namespace platform

class BeatIntake;
class BeatObservanceManager;
class TickTimer;

inline constexpr std::string_view kBeatClockDidChangeNotification = "beatClockDidChange";
inline constexpr std::string_view kTickQueueIdentifierValue = "tickQueueIdentifierValue";
// The key under which the tick queue carries kTickQueueIdentifierValue.
extern const platform::QueueSpecificKey tickQueueKey;

class BeatClock : public std::enable_shared_from_this<BeatClock> {
  struct Token {};

 public:
  // On the real scheduler and the process's notification centre.
  static std::shared_ptr<BeatClock> make();
  static std::shared_ptr<BeatClock> make(platform::Scheduler& scheduler,
                                         platform::NotificationCenter& center);

  BeatClock(Token, platform::Scheduler& scheduler, platform::NotificationCenter& center);
  ~BeatClock();
  BeatClock(const BeatClock&) = delete;
  BeatClock& operator=(const BeatClock&) = delete;

  // The current grid, as one pair.
  BeatGrid grid() const;
  // The application tempo: bpmFromTickInterval of the grid's interval.
  double tempo() const;
  std::uint64_t beatContinuityCounter() const {
    return beatContinuityCounter_.load(std::memory_order_relaxed);
  }

  // The scheduler's clock now, in host units.
  std::uint64_t now() const;

  BeatIntake& intake() { return *intake_; }
  TickTimer& tickTimer() { return *tickTimer_; }
  BeatObservanceManager& observances() { return *observances_; }
  const std::shared_ptr<platform::Queue>& tickQueue() const { return tickQueue_; }
  platform::Scheduler& scheduler() const { return scheduler_; }
  platform::NotificationCenter& notificationCenter() const { return center_; }

 private:
  friend class BeatIntake;

  // Stores the grid, queues a restart of the tick timer for the current mode
  // and posts "beatClockDidChange" on the calling thread.
  void setGrid(BeatGrid grid);
  // Counts a jump of the beat and cancels the pending once observances.
  void breakContinuity();
  // Queues a restart of the tick timer for the mode it finds when it runs.
  void restartTickTimerForCurrentMode();

  platform::Scheduler& scheduler_;
  platform::NotificationCenter& center_;
  std::shared_ptr<platform::Queue> tickQueue_;
  Atomic<BeatGrid> grid_;
  std::atomic<std::uint64_t> beatContinuityCounter_{0};
  std::unique_ptr<BeatObservanceManager> observances_;
  std::unique_ptr<TickTimer> tickTimer_;
  std::unique_ptr<BeatIntake> intake_;
};

}  // namespace tarnovel
