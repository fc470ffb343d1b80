#pragma once

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Scheduler.h"

#include <memory>
#include <source_location>
#include <string>
#include <type_traits>
#include <utility>

namespace tarnovel::platform {

// The isolation domain of an object that owns mutable state and lets only
// one closure at a time touch it: a serial queue plus the calls that enter
// it. Closures run in the order they were handed over.
class SerialExecutor {
 public:
  explicit SerialExecutor(std::string label, Scheduler& scheduler = Scheduler::real(),
                          QoS qos = QoS::standard)
      : queue_(scheduler.makeSerialQueue(std::move(label), qos)) {}

  // Queues the closure and returns at once.
  void enqueue(Work work) const { queue_->async(std::move(work)); }
  // Runs the closure isolated and returns its result: directly when the
  // caller is already isolated here, otherwise through a synchronous
  // submission.
  template <typename F>
  std::invoke_result_t<F&> call(F&& f) const {
    if (isIsolated()) return f();
    return queue_->sync(std::forward<F>(f));
  }
  bool isIsolated() const { return queue_->isCurrent(); }
  // Stops the program when the caller is not isolated here.
  void assertIsolated(std::source_location location = std::source_location::current()) const {
    queue_->assertCurrent(location);
  }
  const std::shared_ptr<Queue>& queue() const { return queue_; }

 private:
  std::shared_ptr<Queue> queue_;
};

}  // namespace tarnovel::platform
