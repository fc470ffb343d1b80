#include "platform/dispatch/SchedulerCore.h"
#include "platform/log/Assert.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace tarnovel::platform {

namespace detail {

namespace {

class VirtualSchedulerCore final : public SchedulerCore {
 public:
  VirtualSchedulerCore(Scheduler& owner, HostTime start, Date wallAtStart)
      : SchedulerCore(owner),
        clock_(start),
        hostStart_(start),
        wallStart_(wallAtStart),
        ownerThread_(std::this_thread::get_id()) {}

  ~VirtualSchedulerCore() override { shutdown(); }

  HostTime now() const override { return clock_.load(std::memory_order_acquire); }

  Date wallNow() const override {
    return Date{wallStart_.timeIntervalSinceReferenceDate +
                static_cast<double>(now() - hostStart_) / static_cast<double>(kNanosPerSecond)};
  }

  void submit(QoS, Work work) override {
    Work dropped;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) {
        dropped = std::move(work);
      } else {
        ready_.push_back({std::move(work), false});
        changedLocked();
      }
    }
  }

  void submitMainLoopService(Work work) override {
    Work dropped;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) {
        dropped = std::move(work);
      } else {
        ready_.push_back({std::move(work), true});
        changedLocked();
      }
    }
  }

  TimedToken scheduleAt(HostTime deadline, Work work) override {
    Work dropped;
    std::lock_guard lock(mutex_);
    if (stopping_) {
      dropped = std::move(work);
      return {};
    }
    TimedToken token{deadline, nextSequence_++};
    timed_.emplace(token, std::move(work));
    changedLocked();
    return token;
  }

  Work cancelTimed(TimedToken token) override {
    std::lock_guard lock(mutex_);
    auto node = timed_.extract(token);
    if (node.empty()) return nullptr;
    return std::move(node.mapped());
  }

  bool block(std::unique_lock<std::mutex>& lock, std::condition_variable&, FunctionRef<bool()> ready,
             HostTime deadline) override {
    const bool isOwner = std::this_thread::get_id() == ownerThread_;
    for (;;) {
      const std::uint64_t seen = epoch();
      if (ready()) return true;
      if (deadline != kDistantFuture && now() >= deadline) return false;
      lock.unlock();
      bool progressed = false;
      if (isOwner) {
        progressed = runOneReady(false);
        if (!progressed && deadline != kDistantFuture) {
          progressed = fireNext(deadline, 0);
          if (!progressed) {
            setClockAtLeast(deadline);
            progressed = true;
          }
        }
      }
      if (!progressed) waitForChange(seen);
      lock.lock();
    }
  }

  void noteProgress() override {
    std::lock_guard lock(mutex_);
    changedLocked();
  }

  std::size_t drainBatch() const override { return 1; }
  bool isMainThread() const override { return std::this_thread::get_id() == ownerThread_; }
  bool servicesMainLoop() const override { return true; }

  void shutdown() override {
    for (;;) {
      std::deque<ReadyItem> ready;
      std::map<TimedToken, Work> timed;
      {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        ready.swap(ready_);
        timed.swap(timed_);
        changedLocked();
        if (ready.empty() && timed.empty()) return;
      }
    }
  }

  std::size_t runUntilIdle() {
    requireOwner("run");
    std::size_t count = 0;
    for (;;) {
      while (runOneReady(true)) ++count;
      if (!fireNext(now(), 0)) return count;
    }
  }

  void advanceTo(HostTime time, std::uint64_t lateness) {
    requireOwner("advance");
    for (;;) {
      while (runOneReady(true)) {
      }
      if (!fireNext(time, lateness)) break;
    }
    setClockAtLeast(time);
    while (runOneReady(true)) {
    }
  }

  HostTime nextDeadline() const {
    std::lock_guard lock(mutex_);
    return timed_.empty() ? kDistantFuture : timed_.begin()->first.deadline;
  }

 private:
  void requireOwner(const char* what) const {
    if (std::this_thread::get_id() != ownerThread_)
      fatal(std::string("Only the thread that made a virtual scheduler may ") + what + " it");
  }

  void changedLocked() {
    ++epoch_;
    changed_.notify_all();
  }

  std::uint64_t epoch() const {
    std::lock_guard lock(mutex_);
    return epoch_;
  }

  void waitForChange(std::uint64_t seen) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return epoch_ != seen; });
  }

  // Runs the first queued item; inside a wait (allowMainLoop false) the
  // first one that is not a pass of the main run loop.
  bool runOneReady(bool allowMainLoop) {
    Work work;
    {
      std::lock_guard lock(mutex_);
      auto it = ready_.begin();
      if (!allowMainLoop)
        while (it != ready_.end() && it->mainLoop) ++it;
      if (it == ready_.end()) return false;
      work = std::move(it->work);
      ready_.erase(it);
    }
    runWork(work);
    return true;
  }

  // Fires the earliest deadline at or before `limit`, with the clock at the
  // deadline plus the lateness (never moving back).
  bool fireNext(HostTime limit, std::uint64_t lateness) {
    Work work;
    {
      std::lock_guard lock(mutex_);
      if (timed_.empty() || timed_.begin()->first.deadline > limit) return false;
      auto node = timed_.extract(timed_.begin());
      const HostTime deadline = node.key().deadline;
      const HostTime late = lateness > kDistantFuture - deadline ? kDistantFuture : deadline + lateness;
      if (late > clock_.load(std::memory_order_relaxed)) clock_.store(late, std::memory_order_release);
      work = std::move(node.mapped());
      changedLocked();
    }
    runWork(work);
    return true;
  }

  void setClockAtLeast(HostTime time) {
    std::lock_guard lock(mutex_);
    if (time > clock_.load(std::memory_order_relaxed)) clock_.store(time, std::memory_order_release);
    changedLocked();
  }

  std::atomic<HostTime> clock_;
  const HostTime hostStart_;
  const Date wallStart_;
  const std::thread::id ownerThread_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t epoch_ = 0;
  struct ReadyItem {
    Work work;
    bool mainLoop;
  };
  std::deque<ReadyItem> ready_;
  std::map<TimedToken, Work> timed_;
  std::uint64_t nextSequence_ = 1;
  bool stopping_ = false;
};

VirtualSchedulerCore& virtualCore(const Scheduler& scheduler) {
  return static_cast<VirtualSchedulerCore&>(scheduler.core());
}

}  // namespace

std::unique_ptr<SchedulerCore> makeVirtualSchedulerCore(Scheduler& owner, HostTime start, Date wallAtStart) {
  return std::make_unique<VirtualSchedulerCore>(owner, start, wallAtStart);
}

}  // namespace detail

VirtualScheduler::VirtualScheduler(HostTime start, Date wallAtStart)
    : Scheduler(detail::makeVirtualSchedulerCore(*this, start, wallAtStart)) {
  setUp();
}

VirtualScheduler::~VirtualScheduler() = default;

std::size_t VirtualScheduler::runUntilIdle() {
  return detail::virtualCore(*this).runUntilIdle();
}

void VirtualScheduler::advanceTo(HostTime time, std::uint64_t lateness) {
  detail::virtualCore(*this).advanceTo(time, lateness);
}

void VirtualScheduler::advanceBy(std::uint64_t nanos, std::uint64_t lateness) {
  const HostTime current = now();
  advanceTo(nanos > kDistantFuture - current ? kDistantFuture : current + nanos, lateness);
}

HostTime VirtualScheduler::nextDeadline() const {
  return detail::virtualCore(*this).nextDeadline();
}

}  // namespace tarnovel::platform
