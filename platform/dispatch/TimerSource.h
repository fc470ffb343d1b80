#pragma once

#include "platform/dispatch/Scheduler.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace tarnovel::platform {

namespace detail {
class LiveObjectToken;
}

// A timer source: fires its event handler on a queue at a deadline and, when
// repeating, every interval after it, on the queue's scheduler clock.
//
// - Made inactive; activate() starts it. The schedule and both handlers may
//   be set or replaced at any time, also while it runs.
// - Runs of the event handler never overlap, even on a concurrent queue.
//   Ticks that fall due while a run is queued or in progress merge into one
//   further run instead of arriving as a burst; data() tells how many ticks a
//   run stands for. Different timers run independently.
// - cancel() stops it for good. The cancel handler then runs exactly once on
//   the queue, after any run of the event handler in progress has returned;
//   afterwards both handlers are released (so handlers may hold the timer).
//   isCancelled() can be read from any thread.
// - An active timer keeps itself alive until it is cancelled or, for a
//   one-shot timer, until it has fired.
// - Leeway is accepted for the record only: every firing aims at its deadline.
class TimerSource : public std::enable_shared_from_this<TimerSource> {
 public:
  static std::shared_ptr<TimerSource> make(std::shared_ptr<Queue> queue);
  ~TimerSource();
  TimerSource(const TimerSource&) = delete;
  TimerSource& operator=(const TimerSource&) = delete;

  const std::shared_ptr<Queue>& queue() const { return queue_; }
  Scheduler& scheduler() const;
  // The scheduler's clock now, for deadlines ("now + 10 s").
  HostTime now() const;

  // One firing at the deadline (host time). Replaces the previous schedule;
  // ticks of the previous schedule that have not reached the handler are
  // dropped.
  void scheduleOneShot(HostTime deadline, std::uint64_t leeway = 0);
  // Firings at deadline, deadline + interval, ...; interval 0 is a
  // programming error.
  void scheduleRepeating(HostTime deadline, std::uint64_t interval, std::uint64_t leeway = 0);
  void setEventHandler(std::function<void()> handler);
  void setCancelHandler(std::function<void()> handler);

  void activate();
  // Suspensions nest; a suspended timer delivers nothing. On the last
  // resume() the ticks it missed arrive as one run. resume() of a timer that
  // was never activated activates it; resuming more often than suspended is
  // a programming error.
  void suspend();
  void resume();
  void cancel();
  bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }

  // Inside the event handler: the number of ticks this run stands for (1
  // unless ticks were merged).
  std::uint64_t data() const { return data_.load(std::memory_order_relaxed); }

 private:
  explicit TimerSource(std::shared_ptr<Queue> queue);
  void schedule(HostTime deadline, std::uint64_t interval);
  void armLocked();
  void disarmLocked(Work& taken);
  bool takeCancelLocked();
  void fired(std::uint64_t generation);
  void runHandler();
  void submitHandlerRun();
  void submitCancelHandler();

  std::shared_ptr<Queue> queue_;
  std::unique_ptr<detail::LiveObjectToken> liveToken_;
  mutable std::mutex mutex_;
  std::shared_ptr<std::function<void()>> handler_;
  std::shared_ptr<std::function<void()>> cancelHandler_;
  bool activated_ = false;
  int suspendCount_ = 0;
  bool scheduled_ = false;
  HostTime nextDeadline_ = 0;
  std::uint64_t interval_ = 0;
  std::uint64_t generation_ = 0;
  struct Token {
    HostTime deadline = 0;
    std::uint64_t sequence = 0;
  } armed_;
  std::uint64_t pendingTicks_ = 0;
  bool handlerSubmitted_ = false;  // a run is queued or in progress
  bool cancelHandlerSubmitted_ = false;
  std::atomic<bool> cancelled_{false};
  std::atomic<std::uint64_t> data_{0};
};

}  // namespace tarnovel::platform
