#pragma once

#include "platform/dispatch/Scheduler.h"

#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tarnovel::platform {

class Group;

// A key for queue-specific values. Keys are compared by address: make one key
// per queue ("mixingQueueKey") as an `inline const` variable in a header, or
// in one source file, so that every user sees the same object.
struct QueueSpecificKey {
  std::string_view name;  // for messages only
};

// A dispatch queue: serial (made with Scheduler::makeSerialQueue, or the
// main queue) or concurrent (the global queues). Shared through
// std::shared_ptr; queued work keeps its queue alive, so dropping the last
// reference to a queue with work still queued lets that work run first.
//
// Serial queues run their work one item at a time, strictly in the order it
// was queued, across all producing threads.
class Queue : public std::enable_shared_from_this<Queue> {
 public:
  virtual ~Queue();
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  const std::string& label() const { return label_; }
  QoS qos() const { return qos_; }
  Scheduler& scheduler() const;
  bool isSerial() const { return kind_ != Kind::concurrent; }
  bool isMain() const { return kind_ == Kind::main; }

  // Queues the work and returns at once.
  virtual void async(Work work) = 0;
  // Queues the work inside the group: enters it now, leaves it when the work
  // has run.
  void async(const Group& group, Work work);
  // Queues the work once the scheduler's clock reaches the host-time deadline.
  void asyncAfter(HostTime deadline, Work work);

  // Runs the function on the queue and returns its result once it has run.
  // On a serial queue it runs on the calling thread once everything queued
  // before it has run, with the queue counted as current. Calling it for a
  // queue the calling thread is already running work of (directly or through
  // nested synchronous calls) would never return: the program stops with a
  // message instead. So does a synchronous call onto the main queue from the
  // main thread.
  template <typename F>
  std::invoke_result_t<F&> sync(F&& f) {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
      // F is a reference type when the callable came as an lvalue.
      syncCall(&callVoid<std::remove_reference_t<F>>, &f);
    } else {
      std::optional<R> result;
      auto call = [&] { result.emplace(f()); };
      syncCall(&callVoid<decltype(call)>, &call);
      return std::move(*result);
    }
  }

  // Whether the calling thread runs work of this queue, also from inside a
  // synchronous call made from that work onto another queue.
  bool isCurrent() const;
  // Stops the program when the calling thread does not run work of this queue.
  void assertCurrent(std::source_location location = std::source_location::current()) const;

  // Tags the queue with a value under a key ("mixingQueueIdentifierValue").
  void setSpecific(const QueueSpecificKey& key, std::string value);
  std::optional<std::string> specific(const QueueSpecificKey& key) const;
  // The value under the key of the queue the calling thread runs work of:
  // the innermost such queue that has the key, looking through nested
  // synchronous calls. None outside any queue.
  static std::optional<std::string> currentSpecific(const QueueSpecificKey& key);
  // Same test without copying the value.
  static bool currentSpecificEquals(const QueueSpecificKey& key, std::string_view value);

 protected:
  enum class Kind { serial, concurrent, main };
  Queue(Scheduler& scheduler, std::string label, QoS qos, Kind kind);

  // Runs call(context) on the queue, synchronously.
  virtual void syncCall(void (*call)(void*), void* context) = 0;

 private:
  template <typename F>
  static void callVoid(void* f) {
    (*static_cast<F*>(f))();
  }
  const std::string* findSpecificLocked(const QueueSpecificKey& key) const;

  struct Shared;
  std::unique_ptr<Shared> shared_;
  std::string label_;
  QoS qos_;
  Kind kind_;
};

}  // namespace tarnovel::platform
