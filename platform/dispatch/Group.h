#pragma once

#include "platform/dispatch/Scheduler.h"

#include <memory>

namespace tarnovel::platform {

// A dispatch group: counts work in flight. Copies share one count, so a
// closure can capture a group by value (the operations are const for that
// reason: they act on the shared count, not on the handle).
class Group {
 public:
  explicit Group(Scheduler& scheduler = Scheduler::real());

  void enter() const;
  // Leaving more often than entered is a programming error.
  void leave() const;
  // Queues the work on the queue once the count is zero (at once when it
  // already is). Each notification runs once.
  void notify(std::shared_ptr<Queue> queue, Work work) const;
  // Waits until the count is zero.
  void wait() const;
  // Waits until the count is zero or the scheduler's clock reaches the
  // deadline; true when the count reached zero.
  bool waitUntil(HostTime deadline) const;
  bool waitFor(std::uint64_t nanos) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// A counting semaphore. Copies share one count.
class Semaphore {
 public:
  explicit Semaphore(long value = 0, Scheduler& scheduler = Scheduler::real());

  void signal() const;
  void wait() const;
  // True when a signal was taken before the deadline.
  bool waitUntil(HostTime deadline) const;
  bool waitFor(std::uint64_t nanos) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tarnovel::platform
