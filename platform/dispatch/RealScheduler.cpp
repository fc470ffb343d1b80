#include "platform/core/HostClock.h"
#include "platform/dispatch/SchedulerCore.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tarnovel::platform::detail {

namespace {

constexpr std::size_t kQoSCount = 5;
// Extra workers (made while others were blocked) end after this long idle.
constexpr auto kExtraWorkerIdleLimit = std::chrono::seconds(10);

// A host-time deadline as a point of std::chrono::steady_clock, which reads
// the same CLOCK_MONOTONIC; none for deadlines too far away to represent.
std::optional<std::chrono::steady_clock::time_point> steadyDeadline(HostTime deadline) {
  if (deadline > static_cast<HostTime>(std::numeric_limits<std::int64_t>::max() / 2)) return std::nullopt;
  return std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(deadline)));
}

class RealSchedulerCore;
thread_local RealSchedulerCore* currentWorkerOf = nullptr;

class RealSchedulerCore final : public SchedulerCore {
 public:
  RealSchedulerCore(Scheduler& owner, unsigned baseThreads) : SchedulerCore(owner) {
    if (baseThreads == 0) baseThreads = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    base_ = baseThreads;
    max_ = std::max(64u, base_ * 4);
    deadlineThread_ = std::thread([this] { deadlineBody(); });
  }

  ~RealSchedulerCore() override { shutdown(); }

  HostTime now() const override { return monotonicNanos(); }

  Date wallNow() const override {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return Date::fromUnixTime(static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9);
  }

  void submit(QoS qos, Work work) override {
    Work dropped;
    {
      std::lock_guard lock(poolMutex_);
      if (poolStopping_) {
        dropped = std::move(work);
      } else {
        jobs_[static_cast<std::size_t>(qos)].push_back(std::move(work));
        ++jobCount_;
        if (idle_ > 0) poolCondition_.notify_one();
        growIfStarvedLocked();
      }
    }
  }

  TimedToken scheduleAt(HostTime deadline, Work work) override {
    Work dropped;
    TimedToken token;
    {
      std::lock_guard lock(timedMutex_);
      if (timedStopping_) {
        dropped = std::move(work);
        return token;
      }
      token = TimedToken{deadline, nextSequence_++};
      auto [it, inserted] = timed_.emplace(token, std::move(work));
      if (it == timed_.begin()) timedCondition_.notify_one();
    }
    return token;
  }

  Work cancelTimed(TimedToken token) override {
    std::lock_guard lock(timedMutex_);
    auto node = timed_.extract(token);
    if (node.empty()) return nullptr;
    return std::move(node.mapped());
  }

  bool block(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
             FunctionRef<bool()> ready, HostTime deadline) override {
    if (ready()) return true;
    const bool isWorker = currentWorkerOf == this;
    if (isWorker) enterBlocking();
    bool result = true;
    const auto steady = steadyDeadline(deadline);
    if (deadline == kDistantFuture || !steady) {
      condition.wait(lock, [&] { return ready(); });
    } else {
      result = condition.wait_until(lock, *steady, [&] { return ready(); });
    }
    if (isWorker) leaveBlocking();
    return result;
  }

  std::size_t drainBatch() const override { return 32; }

  bool isMainThread() const override { return ::gettid() == ::getpid(); }

  void shutdown() override {
    // Deadlines first, so that nothing new reaches the pool from there.
    std::map<TimedToken, Work> timed;
    {
      std::lock_guard lock(timedMutex_);
      if (timedStopping_) return;
      timedStopping_ = true;
      timed.swap(timed_);
      timedCondition_.notify_all();
    }
    if (deadlineThread_.joinable()) deadlineThread_.join();
    timed.clear();

    std::deque<Work> jobs[kQoSCount];
    {
      std::lock_guard lock(poolMutex_);
      poolStopping_ = true;
      for (std::size_t i = 0; i < kQoSCount; ++i) jobs[i].swap(jobs_[i]);
      jobCount_ = 0;
      poolCondition_.notify_all();
    }
    for (auto& list : jobs) list.clear();
    // Workers finish the job in hand, then end.
    std::map<std::thread::id, std::thread> workers;
    {
      std::lock_guard lock(poolMutex_);
      workers.swap(workers_);
      exited_.clear();
    }
    for (auto& [id, thread] : workers) thread.join();
  }

 private:
  // With the pool lock held: adds a worker when queued jobs outnumber idle
  // workers and fewer than the base number of workers are free to run (not
  // blocked in one of our waits).
  void growIfStarvedLocked() {
    if (!poolStopping_ && jobCount_ > idle_ && threads_ - blocked_ < base_ && threads_ < max_) spawnLocked();
  }

  void spawnLocked() {
    for (auto id : exited_) {
      auto it = workers_.find(id);
      if (it != workers_.end()) {
        it->second.join();
        workers_.erase(it);
      }
    }
    exited_.clear();
    ++threads_;
    std::thread thread([this] { workerBody(); });
    auto id = thread.get_id();
    workers_.emplace(id, std::move(thread));
  }

  bool popJobLocked(Work& job) {
    if (jobCount_ == 0) return false;
    for (std::size_t i = kQoSCount; i-- > 0;) {
      if (!jobs_[i].empty()) {
        job = std::move(jobs_[i].front());
        jobs_[i].pop_front();
        --jobCount_;
        return true;
      }
    }
    return false;
  }

  void workerBody() {
    ::pthread_setname_np(::pthread_self(), "tarnovel-pool");
    currentWorkerOf = this;
    std::unique_lock lock(poolMutex_);
    for (;;) {
      Work job;
      if (popJobLocked(job)) {
        lock.unlock();
        runWork(job);
        job = nullptr;
        lock.lock();
        continue;
      }
      if (poolStopping_) break;
      ++idle_;
      if (threads_ > base_) {
        const bool timedOut = poolCondition_.wait_for(lock, kExtraWorkerIdleLimit) == std::cv_status::timeout;
        --idle_;
        if (timedOut && jobCount_ == 0 && threads_ > base_ && !poolStopping_) break;
      } else {
        poolCondition_.wait(lock);
        --idle_;
      }
    }
    --threads_;
    if (!poolStopping_) exited_.push_back(std::this_thread::get_id());
  }

  void enterBlocking() {
    std::lock_guard lock(poolMutex_);
    ++blocked_;
    growIfStarvedLocked();
  }

  void leaveBlocking() {
    std::lock_guard lock(poolMutex_);
    --blocked_;
  }

  void deadlineBody() {
    ::pthread_setname_np(::pthread_self(), "tarnovel-timer");
    std::unique_lock lock(timedMutex_);
    while (!timedStopping_) {
      if (timed_.empty()) {
        timedCondition_.wait(lock);
        continue;
      }
      auto first = timed_.begin();
      const HostTime deadline = first->first.deadline;
      if (deadline <= now()) {
        Work work = std::move(first->second);
        timed_.erase(first);
        lock.unlock();
        runWork(work);
        work = nullptr;
        lock.lock();
        continue;
      }
      if (auto steady = steadyDeadline(deadline))
        timedCondition_.wait_until(lock, *steady);
      else
        timedCondition_.wait(lock);
    }
  }

  // The pool.
  std::mutex poolMutex_;
  std::condition_variable poolCondition_;
  std::deque<Work> jobs_[kQoSCount];
  std::size_t jobCount_ = 0;
  unsigned base_ = 2;
  unsigned max_ = 64;
  unsigned threads_ = 0;
  unsigned idle_ = 0;
  unsigned blocked_ = 0;
  bool poolStopping_ = false;
  std::map<std::thread::id, std::thread> workers_;
  std::vector<std::thread::id> exited_;

  // Deadlines.
  std::mutex timedMutex_;
  std::condition_variable timedCondition_;
  std::map<TimedToken, Work> timed_;
  std::uint64_t nextSequence_ = 1;
  bool timedStopping_ = false;
  std::thread deadlineThread_;
};

}  // namespace

std::unique_ptr<SchedulerCore> makeRealSchedulerCore(Scheduler& owner, unsigned baseThreads) {
  return std::make_unique<RealSchedulerCore>(owner, baseThreads);
}

}  // namespace tarnovel::platform::detail
