#pragma once

#include "platform/dispatch/Scheduler.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel::platform {

class Queue;
class RunLoop;
namespace detail {
void discardRunLoopWork(RunLoop& runLoop);
}

// Run-loop modes are named by strings. A timer or a perform registered for
// "common" runs in every common mode (default and event tracking).
inline constexpr std::string_view kDefaultRunLoopMode = "default";
inline constexpr std::string_view kEventTrackingRunLoopMode = "eventTracking";
inline constexpr std::string_view kCommonRunLoopModes = "common";

// A timer of a run loop, made by RunLoop::addTimer. Shared through
// std::shared_ptr; the run loop keeps a valid timer alive until it is
// invalidated or, for a one-shot timer, until it has fired.
class RunLoopTimer {
 public:
  ~RunLoopTimer();
  RunLoopTimer(const RunLoopTimer&) = delete;
  RunLoopTimer& operator=(const RunLoopTimer&) = delete;

  // Stops the timer for good; it never fires afterwards. Any thread.
  void invalidate();
  bool isValid() const;
  // While the callback runs: the scheduled time of this firing, in host time
  // and in wall time (not the moment of firing, so late firings do not shift
  // what the callback computes). Outside: the next scheduled firing.
  HostTime fireTime() const;
  Date fireDate() const;
  // 0 for a one-shot timer.
  std::uint64_t interval() const;

  struct State;
  explicit RunLoopTimer(std::shared_ptr<State> state);
  const std::shared_ptr<State>& state() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

// Lets a user-interface event loop drive the main run loop. The Qt shell
// installs one on the main run loop of the real scheduler: wakeUp() posts an
// event to the Qt loop whose handler calls RunLoop::serviceFromDriver() on
// the main thread; while Qt tracks a menu or a drag in a nested loop, the
// shell sets the driver mode to the event-tracking mode.
class MainLoopDriver {
 public:
  virtual ~MainLoopDriver() = default;
  // The run loop has work ready (queued work, a timer due). Called from any
  // thread, possibly many times; coalescing is up to the driver.
  virtual void wakeUp() = 0;
  // Called on the main thread during RunLoop::run/runOnce when the run loop
  // has nothing to do: handle user-interface events of the mode until
  // wakeUp() is called or the deadline (host time) passes, then return true.
  // Returning false lets the run loop wait by itself (no UI events handled).
  virtual bool waitForEvents(std::string_view mode, HostTime deadline) {
    (void)mode;
    (void)deadline;
    return false;
  }
};

// A run loop: performs and timers registered for named modes, and, for the
// main run loop, the main queue. The main queue's work runs in every common
// mode, so running the loop in the event-tracking mode still drains it. The
// main queue is serial: a run started from inside main-queue work does not
// run further main-queue work until that work has returned.
//
// A run loop is run by one thread at a time (the main thread for the main run
// loop, the thread of a RunLoopThread otherwise). Performs, timers and main
// queue work may be added from any thread.
class RunLoop {
 public:
  enum class RunResult { handledSource, timedOut, stopped };

  explicit RunLoop(Scheduler& scheduler);
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  Scheduler& scheduler() const;

  // Runs the work on the next pass in one of the modes, in the order given.
  void perform(Work work, std::initializer_list<std::string_view> modes = {kCommonRunLoopModes});
  // A timer that first fires at the host time `fireTime` and then every
  // `interval` nanoseconds (0: once), in the given modes. Missed firings are
  // skipped, not made up. The callback gets the timer, whose fireTime() and
  // fireDate() give the scheduled time of the firing.
  std::shared_ptr<RunLoopTimer> addTimer(HostTime fireTime, std::uint64_t interval,
                                         std::initializer_list<std::string_view> modes,
                                         std::function<void(RunLoopTimer&)> callback);
  // The same at a wall-clock time; fireDate() then reports exactly that date
  // (plus whole intervals).
  std::shared_ptr<RunLoopTimer> addTimer(Date fireDate, std::uint64_t interval,
                                         std::initializer_list<std::string_view> modes,
                                         std::function<void(RunLoopTimer&)> callback);

  // Runs passes in the mode until the deadline (host time) passes or stop()
  // is called. Re-entrant.
  RunResult run(std::string_view mode, HostTime deadline);
  // One pass; when it finds nothing to do, waits until something is ready in
  // the mode or the deadline passes and then makes one more pass.
  RunResult runOnce(std::string_view mode, HostTime deadline);
  // Passes in the mode until nothing is ready; never waits. Returns the number
  // of items run (performs, timer firings, main queue work).
  std::size_t runUntilIdle(std::string_view mode = kDefaultRunLoopMode);
  // Ends the innermost run in progress (or the next run to start). Any thread.
  void stop();
  // The mode of the innermost run in progress, or the driver mode when the
  // loop is not running.
  std::string currentMode() const;

  // Driving by a user-interface loop (main run loop only). The driver is kept
  // until replaced; installing one wakes it when work is pending.
  void setDriver(std::shared_ptr<MainLoopDriver> driver);
  void setDriverMode(std::string_view mode);
  // Called by the driver on the main thread: one pass in the driver mode
  // unless a run is in progress (that run does the work). Wakes the driver
  // again when more work is ready.
  void serviceFromDriver();

  // Used by the scheduler to attach its main queue.
  void attachMainQueue(const Queue* mainQueue);
  void enqueueMainQueueWork(Work work);
  bool isMainLoop() const;

  struct State;

 private:
  friend void detail::discardRunLoopWork(RunLoop& runLoop);
  std::shared_ptr<RunLoopTimer> addTimer(HostTime fireTime, Date fireDate, std::uint64_t interval,
                                         std::initializer_list<std::string_view> modes,
                                         std::function<void(RunLoopTimer&)> callback);

  std::shared_ptr<State> state_;
};

}  // namespace tarnovel::platform
