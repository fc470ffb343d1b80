#pragma once

// The machinery behind a scheduler, shared by the dispatch module's own
// objects. Not for use outside platform/dispatch.

#include "platform/dispatch/Scheduler.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarnovel::platform::detail {

// A non-owning reference to a callable, valid for the duration of one call.
template <typename Signature>
class FunctionRef;

template <typename R, typename... Args>
class FunctionRef<R(Args...)> {
 public:
  template <typename F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef>)
      FunctionRef(F&& f)  // NOLINT: implicit by design
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* object, Args... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(object))(std::forward<Args>(args)...);
        }) {}
  R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

 private:
  void* object_;
  R (*call_)(void*, Args...);
};

// A pending deadline: its time and a sequence number that orders equal times
// in the order they were set.
struct TimedToken {
  HostTime deadline = 0;
  std::uint64_t sequence = 0;  // 0: none
  explicit operator bool() const { return sequence != 0; }
  auto operator<=>(const TimedToken&) const = default;
};

class SchedulerCore {
 public:
  explicit SchedulerCore(Scheduler& owner) : owner_(owner) {}
  virtual ~SchedulerCore() = default;

  Scheduler& owner() const { return owner_; }

  virtual HostTime now() const = 0;
  virtual Date wallNow() const = 0;

  // Runs the work soon, on some thread; items may run concurrently. Work
  // submitted after shut-down is destroyed without running.
  virtual void submit(QoS qos, Work work) = 0;
  // Runs the work once the clock reaches the deadline. Timed work must be
  // short: it runs on the deadline thread (real) or the owner (virtual).
  virtual TimedToken scheduleAt(HostTime deadline, Work work) = 0;
  // Takes back timed work that has not fired; the caller destroys what it
  // gets back once it holds no locks of its own.
  virtual Work cancelTimed(TimedToken token) = 0;

  // Blocks until `ready` holds or the clock passes `deadline` (kDistantFuture:
  // no deadline). Called and returns with `lock` held; `ready` is evaluated
  // with it held. Whoever makes `ready` true notifies `condition` and then
  // calls noteProgress(). Returns the last value of `ready`.
  virtual bool block(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                     FunctionRef<bool()> ready, HostTime deadline) = 0;
  // Tells waiters that some condition may have changed (see block).
  virtual void noteProgress() {}

  // How many items a serial queue runs before it lets other queues in.
  virtual std::size_t drainBatch() const = 0;
  virtual bool isMainThread() const = 0;
  // Whether the main run loop is serviced by queued work of this scheduler
  // (virtual time) rather than by a driver or by whoever runs it.
  virtual bool servicesMainLoop() const { return false; }
  // Queues a pass of the main run loop. Unlike other work it runs only from
  // the top of the virtual pump, never inside a wait: a thread that waits is
  // not running its main loop.
  virtual void submitMainLoopService(Work work) { submit(QoS::userInteractive, std::move(work)); }

  // Stops every thread and destroys queued and timed work.
  virtual void shutdown() = 0;

  std::atomic<long> liveObjects{0};

  // The serial queues made on this scheduler, so that its destruction can
  // drop the work they still hold (see discardSerialQueueWork).
  std::mutex serialQueuesMutex;
  std::vector<std::weak_ptr<Queue>> serialQueues;

 private:
  Scheduler& owner_;
};

// Counts an object made on a scheduler for the life of the object.
class LiveObjectToken {
 public:
  explicit LiveObjectToken(SchedulerCore& core) : core_(core) { core_.liveObjects.fetch_add(1); }
  ~LiveObjectToken() { core_.liveObjects.fetch_sub(1); }
  LiveObjectToken(const LiveObjectToken&) = delete;
  LiveObjectToken& operator=(const LiveObjectToken&) = delete;
  SchedulerCore& core() const { return core_; }

 private:
  SchedulerCore& core_;
};

// The queues the calling thread is running work of, innermost first: a
// synchronous submission from queue A to queue B runs on A's thread with both
// on the stack.
struct QueueFrame {
  const Queue* queue;
  QueueFrame* outer;
};
QueueFrame*& currentQueueFrame();

class QueueFrameScope {
 public:
  explicit QueueFrameScope(const Queue* queue) : frame_{queue, currentQueueFrame()} {
    currentQueueFrame() = &frame_;
  }
  ~QueueFrameScope() { currentQueueFrame() = frame_.outer; }
  QueueFrameScope(const QueueFrameScope&) = delete;
  QueueFrameScope& operator=(const QueueFrameScope&) = delete;

 private:
  QueueFrame frame_;
};

bool isOnQueueStack(const Queue* queue);

// Runs work; an exception escaping it ends the program, as it would on any
// thread of the platform.
inline void runWork(Work& work) noexcept {
  work();
}

std::shared_ptr<Queue> makeSerialQueue(Scheduler& scheduler, std::string label, QoS qos);
std::shared_ptr<Queue> makeConcurrentQueue(Scheduler& scheduler, std::string label, QoS qos);
std::shared_ptr<Queue> makeMainQueue(Scheduler& scheduler, RunLoop& mainRunLoop);
// Destroys the performs, timers and main-queue work of a run loop whose
// scheduler is going away.
void discardRunLoopWork(RunLoop& runLoop);
// Destroys the work still queued on the serial queues of a scheduler that is
// going away; returns whether there was any. Work may hold its own queue (a
// timer's cancel handler holds the timer, which holds its queue), so without
// this neither would ever be released.
bool discardSerialQueueWork(SchedulerCore& core);

std::unique_ptr<SchedulerCore> makeRealSchedulerCore(Scheduler& owner, unsigned baseThreads);
std::unique_ptr<SchedulerCore> makeVirtualSchedulerCore(Scheduler& owner, HostTime start, Date wallAtStart);

}  // namespace tarnovel::platform::detail
