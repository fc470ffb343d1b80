#include "platform/dispatch/Queue.h"

#include "platform/dispatch/Group.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/SchedulerCore.h"
#include "platform/log/Assert.h"

#include <fmt/core.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <variant>
#include <vector>

namespace tarnovel::platform {

namespace detail {

QueueFrame*& currentQueueFrame() {
  thread_local QueueFrame* top = nullptr;
  return top;
}

bool isOnQueueStack(const Queue* queue) {
  for (QueueFrame* frame = currentQueueFrame(); frame; frame = frame->outer)
    if (frame->queue == queue) return true;
  return false;
}

}  // namespace detail

struct Queue::Shared {
  explicit Shared(detail::SchedulerCore& core) : token(core) {}
  detail::LiveObjectToken token;
  mutable std::mutex specificsMutex;
  std::vector<std::pair<const QueueSpecificKey*, std::string>> specifics;
};

Queue::Queue(Scheduler& scheduler, std::string label, QoS qos, Kind kind)
    : shared_(std::make_unique<Shared>(scheduler.core())), label_(std::move(label)), qos_(qos), kind_(kind) {}

Queue::~Queue() = default;

Scheduler& Queue::scheduler() const {
  return shared_->token.core().owner();
}

void Queue::async(const Group& group, Work work) {
  group.enter();
  async([held = group, work = std::move(work)]() mutable {
    detail::runWork(work);
    // The work's captures go before the group is left, so that a waiter
    // woken by the leave sees everything the work held released.
    work = nullptr;
    held.leave();
  });
}

void Queue::asyncAfter(HostTime deadline, Work work) {
  shared_->token.core().scheduleAt(deadline, [self = shared_from_this(), work = std::move(work)]() mutable {
    self->async(std::move(work));
  });
}

bool Queue::isCurrent() const {
  return detail::isOnQueueStack(this);
}

void Queue::assertCurrent(std::source_location location) const {
  if (!isCurrent()) fatal(fmt::format("Not running on queue \"{}\"", label_), location);
}

void Queue::setSpecific(const QueueSpecificKey& key, std::string value) {
  std::lock_guard lock(shared_->specificsMutex);
  for (auto& [existing, stored] : shared_->specifics) {
    if (existing == &key) {
      stored = std::move(value);
      return;
    }
  }
  shared_->specifics.emplace_back(&key, std::move(value));
}

const std::string* Queue::findSpecificLocked(const QueueSpecificKey& key) const {
  for (const auto& [existing, stored] : shared_->specifics)
    if (existing == &key) return &stored;
  return nullptr;
}

std::optional<std::string> Queue::specific(const QueueSpecificKey& key) const {
  std::lock_guard lock(shared_->specificsMutex);
  if (const std::string* value = findSpecificLocked(key)) return *value;
  return std::nullopt;
}

std::optional<std::string> Queue::currentSpecific(const QueueSpecificKey& key) {
  for (detail::QueueFrame* frame = detail::currentQueueFrame(); frame; frame = frame->outer) {
    std::lock_guard lock(frame->queue->shared_->specificsMutex);
    if (const std::string* value = frame->queue->findSpecificLocked(key)) return *value;
  }
  return std::nullopt;
}

bool Queue::currentSpecificEquals(const QueueSpecificKey& key, std::string_view value) {
  for (detail::QueueFrame* frame = detail::currentQueueFrame(); frame; frame = frame->outer) {
    std::lock_guard lock(frame->queue->shared_->specificsMutex);
    if (const std::string* stored = frame->queue->findSpecificLocked(key)) return *stored == value;
  }
  return false;
}

namespace {

[[noreturn]] void syncOntoCurrentQueue(const std::string& label) {
  fatal(fmt::format("Synchronous call onto queue \"{}\" from work running on it would never return", label));
}

// A serial queue. Its work runs on pool threads, one item at a time: the
// queue is handed to the pool as one "drain" item while it has work, and
// that item runs a batch before it lets other queues in.
class SerialQueue final : public Queue {
 public:
  SerialQueue(Scheduler& scheduler, std::string label, QoS qos)
      : Queue(scheduler, std::move(label), qos, Kind::serial), core_(scheduler.core()) {}

  ~SerialQueue() override {
    // Work destroyed here may queue more work elsewhere; never under our lock.
    std::deque<Item> items;
    {
      std::lock_guard lock(mutex_);
      items.swap(items_);
    }
  }

  // Destroys the queued work (never a waiting synchronous caller's place);
  // returns whether there was any.
  bool discardWork() {
    std::deque<Item> discarded;
    {
      std::lock_guard lock(mutex_);
      for (auto it = items_.begin(); it != items_.end();) {
        if (std::holds_alternative<Work>(*it)) {
          discarded.push_back(std::move(*it));
          it = items_.erase(it);
        } else {
          ++it;
        }
      }
    }
    return !discarded.empty();
  }

  void async(Work work) override {
    bool submit = false;
    {
      std::lock_guard lock(mutex_);
      items_.emplace_back(std::move(work));
      if (state_ == State::idle) {
        state_ = State::scheduled;
        submit = true;
      }
    }
    if (submit) submitDrain();
  }

 protected:
  void syncCall(void (*call)(void*), void* context) override {
    if (isCurrent()) syncOntoCurrentQueue(label());
    std::unique_lock lock(mutex_);
    if (state_ == State::idle) {
      state_ = State::ownedBySync;
    } else {
      Barrier barrier;
      items_.emplace_back(&barrier);
      core_.block(
          lock, condition_, [&] { return barrier.reached; }, kDistantFuture);
    }
    lock.unlock();
    {
      detail::QueueFrameScope frame(this);
      runCall(call, context);
    }
    lock.lock();
    release(lock);
  }

 private:
  enum class State { idle, scheduled, running, ownedBySync };
  struct Barrier {
    bool reached = false;
  };
  using Item = std::variant<Work, Barrier*>;

  static void runCall(void (*call)(void*), void* context) noexcept { call(context); }

  void submitDrain() {
    core_.submit(qos(),
                 [self = std::static_pointer_cast<SerialQueue>(shared_from_this())] { self->drain(); });
  }

  // With the lock held, by the thread that owns the queue: lets it go idle or
  // hands it back to the pool.
  void release(std::unique_lock<std::mutex>& lock) {
    if (items_.empty()) {
      state_ = State::idle;
      return;
    }
    state_ = State::scheduled;
    lock.unlock();
    submitDrain();
  }

  void drain() {
    std::unique_lock lock(mutex_);
    state_ = State::running;
    const std::size_t batch = core_.drainBatch();
    for (std::size_t count = 0; count < batch; ++count) {
      if (items_.empty()) break;
      Item item = std::move(items_.front());
      items_.pop_front();
      if (Barrier** barrier = std::get_if<Barrier*>(&item)) {
        // The waiting synchronous caller takes the queue over from here.
        (*barrier)->reached = true;
        state_ = State::ownedBySync;
        condition_.notify_all();
        core_.noteProgress();
        return;
      }
      lock.unlock();
      {
        detail::QueueFrameScope frame(this);
        Work work = std::move(std::get<Work>(item));
        detail::runWork(work);
      }
      lock.lock();
    }
    release(lock);
  }

  detail::SchedulerCore& core_;
  std::mutex mutex_;
  std::condition_variable condition_;
  std::deque<Item> items_;
  State state_ = State::idle;
};

// A global queue: every item goes to the pool on its own.
class ConcurrentQueue final : public Queue {
 public:
  ConcurrentQueue(Scheduler& scheduler, std::string label, QoS qos)
      : Queue(scheduler, std::move(label), qos, Kind::concurrent), core_(scheduler.core()) {}

  void async(Work work) override {
    core_.submit(qos(), [self = shared_from_this(), work = std::move(work)]() mutable {
      detail::QueueFrameScope frame(self.get());
      detail::runWork(work);
    });
  }

 protected:
  void syncCall(void (*call)(void*), void* context) override {
    detail::QueueFrameScope frame(this);
    runCall(call, context);
  }

 private:
  static void runCall(void (*call)(void*), void* context) noexcept { call(context); }
  detail::SchedulerCore& core_;
};

// The main queue: its work is run by the main run loop.
class MainQueue final : public Queue {
 public:
  MainQueue(Scheduler& scheduler, RunLoop& runLoop)
      : Queue(scheduler, queueLabel(".main"), QoS::userInteractive, Kind::main),
        core_(scheduler.core()),
        runLoop_(runLoop) {}

  void async(Work work) override { runLoop_.enqueueMainQueueWork(std::move(work)); }

 protected:
  void syncCall(void (*call)(void*), void* context) override {
    if (isCurrent() || core_.isMainThread())
      fatal("Synchronous call onto the main queue from the main thread would never return");
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    detail::SchedulerCore& core = core_;
    async([&, call, context] {
      runCall(call, context);
      std::lock_guard lock(mutex);
      done = true;
      condition.notify_all();
      core.noteProgress();
    });
    std::unique_lock lock(mutex);
    core_.block(
        lock, condition, [&] { return done; }, kDistantFuture);
  }

 private:
  static void runCall(void (*call)(void*), void* context) noexcept { call(context); }
  detail::SchedulerCore& core_;
  RunLoop& runLoop_;
};

}  // namespace

namespace detail {

std::shared_ptr<Queue> makeSerialQueue(Scheduler& scheduler, std::string label, QoS qos) {
  auto queue = std::make_shared<SerialQueue>(scheduler, std::move(label), qos);
  SchedulerCore& core = scheduler.core();
  std::lock_guard lock(core.serialQueuesMutex);
  std::vector<std::weak_ptr<Queue>>& queues = core.serialQueues;
  if (queues.size() == queues.capacity())
    std::erase_if(queues, [](const std::weak_ptr<Queue>& entry) { return entry.expired(); });
  queues.push_back(queue);
  return queue;
}

bool discardSerialQueueWork(SchedulerCore& core) {
  std::vector<std::shared_ptr<Queue>> live;
  {
    std::lock_guard lock(core.serialQueuesMutex);
    for (const std::weak_ptr<Queue>& entry : core.serialQueues)
      if (std::shared_ptr<Queue> queue = entry.lock()) live.push_back(std::move(queue));
  }
  bool discarded = false;
  for (const std::shared_ptr<Queue>& queue : live)
    discarded |= static_cast<SerialQueue&>(*queue).discardWork();
  return discarded;
}

std::shared_ptr<Queue> makeConcurrentQueue(Scheduler& scheduler, std::string label, QoS qos) {
  return std::make_shared<ConcurrentQueue>(scheduler, std::move(label), qos);
}

std::shared_ptr<Queue> makeMainQueue(Scheduler& scheduler, RunLoop& mainRunLoop) {
  return std::make_shared<MainQueue>(scheduler, mainRunLoop);
}

}  // namespace detail

}  // namespace tarnovel::platform
