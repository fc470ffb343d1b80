#include "platform/dispatch/RunLoop.h"

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/SchedulerCore.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace tarnovel::platform {

namespace {

using ModeList = std::vector<std::string>;

ModeList toModeList(std::initializer_list<std::string_view> modes) {
  ModeList list;
  for (auto mode : modes) list.emplace_back(mode);
  return list;
}

bool isCommonMode(std::string_view mode) {
  return mode == kDefaultRunLoopMode || mode == kEventTrackingRunLoopMode;
}

bool matches(const ModeList& modes, std::string_view mode) {
  for (const auto& m : modes)
    if (m == mode || (m == kCommonRunLoopModes && isCommonMode(mode))) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Timers

struct RunLoopTimer::State {
  std::weak_ptr<RunLoop::State> loop;
  ModeList modes;
  HostTime start = 0;
  Date wallStart;
  std::uint64_t interval = 0;

  mutable std::mutex mutex;
  bool valid = true;
  std::uint64_t nextIndex = 0;  // the firing due next: start + nextIndex * interval
  bool firing = false;
  std::uint64_t firingIndex = 0;
  std::shared_ptr<std::function<void(RunLoopTimer&)>> callback;

  HostTime fireTimeOf(std::uint64_t index) const {
    if (interval == 0) return start;
    if (index > (kDistantFuture - start) / interval) return kDistantFuture;
    return start + index * interval;
  }
  HostTime nextFireLocked() const { return fireTimeOf(nextIndex); }
};

RunLoopTimer::RunLoopTimer(std::shared_ptr<State> state) : state_(std::move(state)) {}
RunLoopTimer::~RunLoopTimer() = default;

bool RunLoopTimer::isValid() const {
  std::lock_guard lock(state_->mutex);
  return state_->valid;
}

HostTime RunLoopTimer::fireTime() const {
  std::lock_guard lock(state_->mutex);
  return state_->fireTimeOf(state_->firing ? state_->firingIndex : state_->nextIndex);
}

Date RunLoopTimer::fireDate() const {
  std::lock_guard lock(state_->mutex);
  const std::uint64_t index = state_->firing ? state_->firingIndex : state_->nextIndex;
  return Date{state_->wallStart.timeIntervalSinceReferenceDate +
              static_cast<double>(index) * static_cast<double>(state_->interval) / kNanosPerSecond};
}

std::uint64_t RunLoopTimer::interval() const {
  return state_->interval;
}

// ---------------------------------------------------------------------------
// The loop

struct RunLoop::State : std::enable_shared_from_this<RunLoop::State> {
  explicit State(Scheduler& scheduler) : scheduler(scheduler), core(scheduler.core()), token(core) {}

  struct Perform {
    Work work;
    ModeList modes;
  };

  Scheduler& scheduler;
  detail::SchedulerCore& core;
  detail::LiveObjectToken token;

  mutable std::mutex mutex;
  std::condition_variable condition;
  std::deque<Perform> performs;
  std::vector<std::shared_ptr<RunLoopTimer>> timers;
  std::uint64_t timersChanged = 0;
  std::deque<Work> mainQueueWork;
  const Queue* mainQueue = nullptr;
  bool mainQueueBusy = false;
  bool stopRequested = false;
  std::vector<std::string> modeStack;
  std::shared_ptr<MainLoopDriver> driver;
  std::string driverMode{kDefaultRunLoopMode};
  bool servicePending = false;
  detail::TimedToken armed;
  std::atomic<int> depth{0};

  // -- waking

  void notifyLocked() { condition.notify_all(); }

  // After a change made under the lock (and released): wake a waiting run and
  // whoever drives the main loop.
  void changed() {
    core.noteProgress();
    requestService();
  }

  void requestService() {
    std::shared_ptr<MainLoopDriver> currentDriver;
    {
      std::lock_guard lock(mutex);
      if (!mainQueue) return;
      currentDriver = driver;
      if (!currentDriver) {
        if (!core.servicesMainLoop() || servicePending || depth.load() > 0) return;
        servicePending = true;
      }
    }
    if (currentDriver) {
      currentDriver->wakeUp();
      return;
    }
    core.submitMainLoopService([weak = weak_from_this()] {
      if (auto self = weak.lock()) {
        {
          std::lock_guard lock(self->mutex);
          self->servicePending = false;
        }
        self->service();
      }
    });
  }

  // -- the work of a pass

  bool hasWorkLocked(std::string_view mode, HostTime now) const {
    if (stopRequested) return true;
    for (const auto& perform : performs)
      if (matches(perform.modes, mode)) return true;
    if (mainQueue && isCommonMode(mode) && !mainQueueBusy && !mainQueueWork.empty()) return true;
    for (const auto& timer : timers) {
      const auto& s = *timer->state();
      if (!matches(s.modes, mode)) continue;
      std::lock_guard timerLock(s.mutex);
      if (s.valid && s.nextFireLocked() <= now) return true;
    }
    return false;
  }

  HostTime nextTimerLocked(std::string_view mode) const {
    HostTime next = kDistantFuture;
    for (const auto& timer : timers) {
      const auto& s = *timer->state();
      if (!mode.empty() && !matches(s.modes, mode)) continue;
      std::lock_guard timerLock(s.mutex);
      if (s.valid) next = std::min(next, s.nextFireLocked());
    }
    return next;
  }

  // Keeps one deadline set at the earliest timer while the loop may be idle
  // with nobody running it (a driver or virtual time services it then).
  void rearm() {
    // What is dropped here is destroyed after the lock is released.
    Work cancelled;
    std::vector<std::shared_ptr<RunLoopTimer>> finished;
    std::lock_guard lock(mutex);
    std::erase_if(timers, [&](const std::shared_ptr<RunLoopTimer>& timer) {
      std::lock_guard timerLock(timer->state()->mutex);
      if (timer->state()->valid) return false;
      finished.push_back(timer);
      return true;
    });
    const bool wanted = mainQueue && (driver || core.servicesMainLoop());
    const HostTime next = wanted ? nextTimerLocked({}) : kDistantFuture;
    if (armed && armed.deadline == next) return;
    if (armed) {
      cancelled = core.cancelTimed(armed);
      armed = {};
    }
    if (next == kDistantFuture) return;
    armed = core.scheduleAt(next, [weak = weak_from_this()] {
      if (auto self = weak.lock()) {
        {
          std::lock_guard lock(self->mutex);
          self->armed = {};
          self->notifyLocked();
        }
        self->changed();
      }
    });
  }

  bool fireTimer(const std::shared_ptr<RunLoopTimer>& timer, HostTime now) {
    auto& s = *timer->state();
    std::shared_ptr<std::function<void(RunLoopTimer&)>> callback;
    bool oneShot = false;
    {
      std::lock_guard lock(s.mutex);
      if (!s.valid || s.nextFireLocked() > now) return false;
      s.firing = true;
      s.firingIndex = s.nextIndex;
      if (s.interval == 0) {
        oneShot = true;
        s.valid = false;
      } else {
        // Firings missed while the loop was busy are skipped.
        s.nextIndex = (now - s.start) / s.interval + 1;
      }
      callback = s.callback;
    }
    if (callback && *callback) (*callback)(*timer);
    std::shared_ptr<std::function<void(RunLoopTimer&)>> released;
    {
      std::lock_guard lock(s.mutex);
      s.firing = false;
      if (oneShot || !s.valid) released = std::move(s.callback);
    }
    return true;
  }

  std::size_t pass(std::string_view mode) {
    std::size_t ran = 0;
    const HostTime now = core.now();

    std::vector<std::pair<HostTime, std::shared_ptr<RunLoopTimer>>> due;
    {
      std::lock_guard lock(mutex);
      for (const auto& timer : timers) {
        auto& s = *timer->state();
        if (!matches(s.modes, mode)) continue;
        std::lock_guard timerLock(s.mutex);
        if (s.valid && s.nextFireLocked() <= now) due.emplace_back(s.nextFireLocked(), timer);
      }
    }
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [time, timer] : due)
      if (fireTimer(timer, now)) ++ran;

    std::vector<Work> works;
    {
      std::lock_guard lock(mutex);
      std::deque<Perform> kept;
      for (auto& perform : performs) {
        if (matches(perform.modes, mode))
          works.push_back(std::move(perform.work));
        else
          kept.push_back(std::move(perform));
      }
      performs.swap(kept);
    }
    for (auto& work : works) {
      detail::runWork(work);
      work = nullptr;
      ++ran;
    }

    if (mainQueue && isCommonMode(mode)) {
      // The main queue is serial: a pass inside main-queue work leaves it be.
      std::size_t count = 0;
      bool owned = false;
      {
        std::lock_guard lock(mutex);
        if (!mainQueueBusy) {
          mainQueueBusy = owned = true;
          count = mainQueueWork.size();
        }
      }
      for (std::size_t i = 0; i < count; ++i) {
        Work work;
        {
          std::lock_guard lock(mutex);
          if (mainQueueWork.empty()) break;
          work = std::move(mainQueueWork.front());
          mainQueueWork.pop_front();
        }
        detail::QueueFrameScope frame(mainQueue);
        detail::runWork(work);
        work = nullptr;
        ++ran;
      }
      std::lock_guard lock(mutex);
      if (owned) mainQueueBusy = false;
    }

    if (!due.empty()) rearm();
    return ran;
  }

  // -- runs

  bool takeStop() {
    std::lock_guard lock(mutex);
    if (!stopRequested) return false;
    stopRequested = false;
    return true;
  }

  void enter(std::string_view mode) {
    depth.fetch_add(1);
    std::lock_guard lock(mutex);
    modeStack.emplace_back(mode);
  }

  void leave() {
    {
      std::lock_guard lock(mutex);
      modeStack.pop_back();
    }
    if (depth.fetch_sub(1) == 1) {
      bool pending;
      {
        std::lock_guard lock(mutex);
        pending = hasWorkLocked(driverMode, core.now());
      }
      if (pending) requestService();
    }
  }

  void waitForWork(std::string_view mode, HostTime deadline) {
    std::shared_ptr<MainLoopDriver> currentDriver;
    std::uint64_t changesSeen;
    HostTime until;
    {
      std::lock_guard lock(mutex);
      currentDriver = mainQueue ? driver : nullptr;
      changesSeen = timersChanged;
      until = std::min(deadline, nextTimerLocked(mode));
    }
    if (currentDriver && currentDriver->waitForEvents(mode, until)) return;
    std::unique_lock lock(mutex);
    core.block(
        lock, condition, [&] { return timersChanged != changesSeen || hasWorkLocked(mode, core.now()); },
        until);
  }

  RunResult run(std::string_view mode, HostTime deadline) {
    enter(mode);
    RunResult result = RunResult::timedOut;
    for (;;) {
      if (takeStop()) {
        result = RunResult::stopped;
        break;
      }
      const std::size_t ran = pass(mode);
      if (takeStop()) {
        result = RunResult::stopped;
        break;
      }
      if (core.now() >= deadline) break;
      if (ran == 0) waitForWork(mode, deadline);
    }
    leave();
    return result;
  }

  RunResult runOnce(std::string_view mode, HostTime deadline) {
    enter(mode);
    RunResult result = RunResult::handledSource;
    if (takeStop()) {
      result = RunResult::stopped;
    } else if (pass(mode) == 0) {
      if (core.now() < deadline) waitForWork(mode, deadline);
      if (takeStop())
        result = RunResult::stopped;
      else if (pass(mode) == 0)
        result = RunResult::timedOut;
    }
    leave();
    return result;
  }

  std::size_t runUntilIdle(std::string_view mode) {
    enter(mode);
    std::size_t total = 0;
    for (;;) {
      const std::size_t ran = pass(mode);
      total += ran;
      if (ran == 0) break;
    }
    leave();
    return total;
  }

  void service() {
    if (depth.load() > 0) return;
    std::string mode;
    {
      std::lock_guard lock(mutex);
      mode = driverMode;
    }
    enter(mode);
    pass(mode);
    leave();  // asks for another service when more is ready
  }

  void discardAll() {
    std::deque<Perform> droppedPerforms;
    std::vector<std::shared_ptr<RunLoopTimer>> droppedTimers;
    std::deque<Work> droppedWork;
    std::shared_ptr<MainLoopDriver> droppedDriver;
    Work cancelled;
    {
      std::lock_guard lock(mutex);
      droppedPerforms.swap(performs);
      droppedTimers.swap(timers);
      droppedWork.swap(mainQueueWork);
      droppedDriver = std::move(driver);
      if (armed) cancelled = core.cancelTimed(armed);
      armed = {};
    }
    for (auto& timer : droppedTimers) {
      std::shared_ptr<std::function<void(RunLoopTimer&)>> callback;
      std::lock_guard lock(timer->state()->mutex);
      timer->state()->valid = false;
      callback = std::move(timer->state()->callback);
    }
  }
};

RunLoop::RunLoop(Scheduler& scheduler) : state_(std::make_shared<State>(scheduler)) {}

RunLoop::~RunLoop() {
  state_->discardAll();
}

Scheduler& RunLoop::scheduler() const {
  return state_->scheduler;
}

void RunLoop::perform(Work work, std::initializer_list<std::string_view> modes) {
  {
    std::lock_guard lock(state_->mutex);
    state_->performs.push_back({std::move(work), toModeList(modes)});
    state_->notifyLocked();
  }
  state_->changed();
}

std::shared_ptr<RunLoopTimer> RunLoop::addTimer(HostTime fireTime, std::uint64_t interval,
                                                std::initializer_list<std::string_view> modes,
                                                std::function<void(RunLoopTimer&)> callback) {
  return addTimer(fireTime, scheduler().wallTime(fireTime), interval, modes, std::move(callback));
}

std::shared_ptr<RunLoopTimer> RunLoop::addTimer(Date fireDate, std::uint64_t interval,
                                                std::initializer_list<std::string_view> modes,
                                                std::function<void(RunLoopTimer&)> callback) {
  return addTimer(scheduler().hostTime(fireDate), fireDate, interval, modes, std::move(callback));
}

std::shared_ptr<RunLoopTimer> RunLoop::addTimer(HostTime fireTime, Date fireDate, std::uint64_t interval,
                                                std::initializer_list<std::string_view> modes,
                                                std::function<void(RunLoopTimer&)> callback) {
  auto timerState = std::make_shared<RunLoopTimer::State>();
  timerState->loop = state_;
  timerState->modes = toModeList(modes);
  timerState->start = fireTime;
  timerState->wallStart = fireDate;
  timerState->interval = interval;
  timerState->callback = std::make_shared<std::function<void(RunLoopTimer&)>>(std::move(callback));
  auto timer = std::make_shared<RunLoopTimer>(std::move(timerState));
  {
    std::lock_guard lock(state_->mutex);
    state_->timers.push_back(timer);
    ++state_->timersChanged;
    state_->notifyLocked();
  }
  state_->rearm();
  state_->changed();
  return timer;
}

void RunLoopTimer::invalidate() {
  std::shared_ptr<std::function<void(RunLoopTimer&)>> released;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->valid) return;
    state_->valid = false;
    if (!state_->firing) released = std::move(state_->callback);
  }
  if (auto loop = state_->loop.lock()) {
    {
      std::lock_guard lock(loop->mutex);
      ++loop->timersChanged;
      loop->notifyLocked();
    }
    loop->rearm();
    loop->core.noteProgress();
  }
}

RunLoop::RunResult RunLoop::run(std::string_view mode, HostTime deadline) {
  return state_->run(mode, deadline);
}

RunLoop::RunResult RunLoop::runOnce(std::string_view mode, HostTime deadline) {
  return state_->runOnce(mode, deadline);
}

std::size_t RunLoop::runUntilIdle(std::string_view mode) {
  return state_->runUntilIdle(mode);
}

void RunLoop::stop() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopRequested = true;
    state_->notifyLocked();
  }
  state_->core.noteProgress();
}

std::string RunLoop::currentMode() const {
  std::lock_guard lock(state_->mutex);
  return state_->modeStack.empty() ? state_->driverMode : state_->modeStack.back();
}

void RunLoop::setDriver(std::shared_ptr<MainLoopDriver> driver) {
  {
    std::lock_guard lock(state_->mutex);
    state_->driver = std::move(driver);
  }
  state_->rearm();
  bool pending;
  {
    std::lock_guard lock(state_->mutex);
    pending = state_->hasWorkLocked(state_->driverMode, state_->core.now());
  }
  if (pending) state_->requestService();
}

void RunLoop::setDriverMode(std::string_view mode) {
  {
    std::lock_guard lock(state_->mutex);
    state_->driverMode = mode;
  }
  state_->changed();
}

void RunLoop::serviceFromDriver() {
  state_->service();
}

void RunLoop::attachMainQueue(const Queue* mainQueue) {
  std::lock_guard lock(state_->mutex);
  state_->mainQueue = mainQueue;
}

void RunLoop::enqueueMainQueueWork(Work work) {
  {
    std::lock_guard lock(state_->mutex);
    state_->mainQueueWork.push_back(std::move(work));
    state_->notifyLocked();
  }
  state_->changed();
}

bool RunLoop::isMainLoop() const {
  std::lock_guard lock(state_->mutex);
  return state_->mainQueue != nullptr;
}

namespace detail {

void discardRunLoopWork(RunLoop& runLoop) {
  runLoop.state_->discardAll();
}

}  // namespace detail

}  // namespace tarnovel::platform
