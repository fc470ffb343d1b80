#pragma once

// The one place where the beat is set. Each source becomes the clock's grid:
// - taps, a typed tempo and beat sync (internal mode: the tick timer runs on
//   the grid);
// - MIDI clock messages (external-ticks mode: no timer, every clock message
//   is a tick);
// - a tempo and phase from an Ableton Link session (external-tempo mode: the
//   tick timer runs on the grid).
// Whoever sent last leads; the beat controls switch the other sources off.
//
//   BeatIntake& intake = clock->intake();
//   intake.setBeat(taps);                      // main thread: tap tempo
//   intake.setTempo(128);                      // main thread: typed tempo
//   intake.receiveClockTick(messageTime);      // MIDI input queue
//
// Threads: setBeat, setTempo, syncBeat and setExternalBaseTime run on the
// main thread; the MIDI clock entry points (startExternalTicks,
// receiveClockStop, receiveClockTick) may be called from any thread, hand
// their work to the tick queue, which hands the grid store to the main
// queue. `mode` is guarded by its own lock. The MIDI clock work allocates
// nothing of its own: its window of recent tick times has a fixed capacity.
//
// A tempo that is not a finite number above 0 (a typed or remote tempo, a
// Link tempo, a MIDI clock estimate) is refused with a logged warning and
// leaves the grid as it was.

#include "app/playback/BeatGrid.h"
#include "platform/dispatch/Locks.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tarnovel {

class BeatClock;

class BeatIntake {
 public:
  enum class Mode : std::uint8_t {
    // Taps, typed tempo and sync; the tick timer runs on the grid.
    internal = 0,
    // MIDI clock; every clock message is a tick.
    externalTicks = 1,
    // Ableton Link; the tick timer runs on the grid.
    externalTempo = 2,
  };

  // What syncBeat makes of the sync time.
  enum class SyncTarget : std::uint8_t {
    // The start of the current or next beat.
    beat,
    // The start of the current or next bar of four beats.
    downbeat,
  };

  // The MIDI clock window: up to 150 tick times, 6¼ beats.
  static constexpr std::size_t kRecentTickTimesCapacity = 150;

  explicit BeatIntake(BeatClock& clock);
  BeatIntake(const BeatIntake&) = delete;
  BeatIntake& operator=(const BeatIntake&) = delete;

  Mode mode() const;
  // Whether some source other than a bare MIDI clock start has set the beat.
  bool beatWasSetByUser() const { return beatWasSetByUser_.load(std::memory_order_relaxed); }

  // The latest time at or before `time` on the current grid's every
  // `step`-th tick (BeatGrid::latestGridTime).
  std::uint64_t latestGridTime(std::uint64_t time, std::uint64_t step) const;

  // Tap tempo from the tap times (at least two, in order): the last tap
  // becomes the beat that follows the old grid's last beat before it, the
  // tempo comes from the average spacing. A tap more than half a beat after
  // the latest grid beat fires that beat's tick at once.
  void setBeat(std::span<const std::uint64_t> tapTimes);
  // A typed tempo. In internal mode the phase within the running 12-beat
  // cycle is kept; otherwise the new grid starts now.
  void setTempo(double bpm);
  // Moves the grid so that `syncTime` starts the current beat or bar (or the
  // next one, when it lies more than half of one into the current), or is
  // tick 0 itself without a target; the tempo stays. Nothing happens without
  // a tempo.
  void syncBeat(std::uint64_t syncTime, std::optional<SyncTarget> target);

  // MIDI Start and Continue, and choosing a clock source: external ticks,
  // no tempo until the second clock tick.
  void startExternalTicks();
  // MIDI Stop at the message time: the clock stands at that time.
  void receiveClockStop(std::uint64_t messageTime);
  // MIDI Timing Clock at the message time: one tick; the tempo follows the
  // average of the window, the phase puts this tick at its message time.
  void receiveClockTick(std::uint64_t messageTime);

  // An Ableton Link update: tick 0 at `baseTime`, the given tempo. A break of
  // beat continuity when `changesTicksCounter` is set or the mode changes.
  void setExternalBaseTime(std::uint64_t baseTime, double tempo, bool changesTicksCounter);

  // Switches the mode; when it changed, queues a restart of the tick timer
  // for the new mode and returns true.
  bool setMode(Mode mode);

  // The window of recent MIDI clock tick times, oldest first, in storage of
  // a fixed size: appending never allocates.
  class RecentTickTimes {
   public:
    bool empty() const { return count_ == 0; }
    std::uint64_t last() const { return times_[count_ - 1]; }
    // Drops the oldest time when full.
    void append(std::uint64_t time);
    void clear() { count_ = 0; }
    std::span<const std::uint64_t> times() const { return {times_.data(), count_}; }

   private:
    std::array<std::uint64_t, kRecentTickTimesCapacity> times_{};
    std::size_t count_ = 0;
  };

 private:
  void markBeatSetByUser() { beatWasSetByUser_.store(true, std::memory_order_relaxed); }
  // Runs on the tick queue for each clock tick.
  void clockTickWork(std::uint64_t messageTime, bool modeChanged);
  // Runs on the tick queue for a clock start or stop: no tick yet, an empty
  // window, the given grid stored on the main queue, then a continuity break.
  void resetExternalTicks(BeatGrid grid);
  // Whether the tempo can become a grid; logs the refusal when not.
  static bool acceptsTempo(double bpm, const char* source);

  BeatClock& clock_;
  std::atomic<bool> beatWasSetByUser_{false};
  Mode mode_ = Mode::internal;
  mutable platform::UnfairLock modeLock_;
  RecentTickTimes recentTickTimes_;
};

}  // namespace tarnovel
