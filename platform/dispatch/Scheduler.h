#pragma once

#include "platform/core/Date.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace tarnovel::platform {

class Queue;
class RunLoop;
namespace detail {
class SchedulerCore;
}

// A unit of work handed to a queue or a run loop. Move-only closures are fine.
using Work = std::move_only_function<void()>;

// Host time in nanoseconds (CLOCK_MONOTONIC on the real scheduler).
using HostTime = std::uint64_t;

// A deadline that never comes: "wait forever", "run until the distant future".
inline constexpr HostTime kDistantFuture = std::numeric_limits<HostTime>::max();

inline constexpr std::uint64_t kNanosPerSecond = 1'000'000'000;

// Quality-of-service classes. All queues share one pool of threads; when
// several queues have work waiting, the higher class is served first.
// `standard` is the platform's default class.
enum class QoS : std::uint8_t { background, utility, standard, userInitiated, userInteractive };

// Where time comes from and where queued work runs. Every queue, timer, run
// loop, group and semaphore belongs to one scheduler, given when it is made,
// and reads the clock only through it. See Dispatch.h for the overview.
//
// A scheduler outlives everything made on it: destroying it while a queue,
// timer, run loop, group or semaphore made on it is still referenced stops
// the program with a message instead of leaving a dangling reference. Work
// that is queued but has not started when a scheduler is destroyed is
// destroyed without running; work that is running is waited for.
class Scheduler {
 public:
  // The process-wide real scheduler (monotonic clock, shared thread pool,
  // the application's main queue). Never destroyed: queued work simply ends
  // with the process.
  static Scheduler& real();

  virtual ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Host time now, in nanoseconds.
  HostTime now() const;
  // Wall time now (seconds since 2001-01-01 UTC).
  Date wallNow() const;
  // Conversions between the two clocks, through the offset between them at
  // the moment of the call (exact and fixed on a virtual scheduler).
  HostTime hostTime(Date wall) const;
  Date wallTime(HostTime host) const;

  // A new serial queue. Labels are the bundle identifier followed by a
  // suffix; see queueLabel().
  std::shared_ptr<Queue> makeSerialQueue(std::string label, QoS qos = QoS::standard);
  // The concurrent global queue of a class.
  const std::shared_ptr<Queue>& globalQueue(QoS qos = QoS::standard);
  // The main queue: serial, run by the main run loop in its common modes.
  const std::shared_ptr<Queue>& mainQueue();
  // The main thread's run loop (see RunLoop.h).
  RunLoop& mainRunLoop();
  // Whether the calling thread is the one that runs the main run loop: the
  // process's initial thread on a real scheduler, the owning thread of a
  // virtual scheduler.
  bool isMainThread() const;

  detail::SchedulerCore& core() const { return *core_; }

 protected:
  explicit Scheduler(std::unique_ptr<detail::SchedulerCore> core);
  // Makes the main run loop and the main and global queues; called by the
  // concrete schedulers once their core exists.
  void setUp();

 private:
  std::unique_ptr<detail::SchedulerCore> core_;
  std::shared_ptr<Queue> mainQueue_;
  std::unique_ptr<RunLoop> mainRunLoop_;
  std::shared_ptr<Queue> globalQueues_[5];
};

// The real scheduler: the monotonic clock, a small pool of worker threads that
// grows past its base size only while workers are blocked in our own waits
// (groups, semaphores, synchronous submissions), and one thread that fires
// deadlines. Destroying one ends every thread it started.
class RealScheduler final : public Scheduler {
 public:
  // `baseThreads` 0 picks the number of processors, between 2 and 8.
  explicit RealScheduler(unsigned baseThreads = 0);
  ~RealScheduler() override;
};

// A scheduler on virtual time, for tests. Nothing runs by itself: the thread
// that created it (its owner) runs the queued work and moves the clock, and
// everything runs on that thread, in a fixed order, so that a test sees the
// same sequence every time.
//
// - runUntilIdle() runs queued work, including the main queue and the main
//   run loop's ready timers, and fires deadlines already reached, until
//   nothing is left; the clock stays.
// - advanceTo(t) runs queued work, then each deadline up to t in deadline order
//   (ties in the order they were set), with the clock set to that deadline
//   before it fires and the work it queued run before the next deadline; the
//   clock ends at t.
// - A lateness delivers every deadline that much late: the clock reads
//   deadline + lateness while it fires (never moving back), as when a busy
//   machine wakes a timer late, so a repeating timer finds the ticks it
//   missed and merges them. The clock then ends at t or at the last late
//   delivery, whichever is later.
//
// Waits (groups, semaphores, synchronous submissions, run loops) on the owner
// thread run queued work while they wait. A wait with a deadline also moves
// the clock up to that deadline, firing what falls due on the way; a wait
// without one never moves the clock and, once nothing is left to run, blocks
// until another thread changes its condition. Waits on other threads block
// until their condition holds or the owner has moved the clock past their
// deadline.
class VirtualScheduler final : public Scheduler {
 public:
  explicit VirtualScheduler(HostTime start = 1'000 * kNanosPerSecond, Date wallAtStart = Date{700'000'000});
  ~VirtualScheduler() override;

  // Returns the number of work items run (deadlines fired not counted).
  std::size_t runUntilIdle();
  void advanceTo(HostTime time, std::uint64_t lateness = 0);
  void advanceBy(std::uint64_t nanos, std::uint64_t lateness = 0);
  // The earliest pending deadline, kDistantFuture when none.
  HostTime nextDeadline() const;
};

// "org.tarnovel.Tarnovel" followed by the suffix (".dmx-output").
std::string queueLabel(std::string_view suffix);

// Seconds as nanoseconds, rounded to the nearest nanosecond; negative values
// give 0.
std::uint64_t nanosFromSeconds(double seconds);

}  // namespace tarnovel::platform
