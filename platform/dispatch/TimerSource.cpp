#include "platform/dispatch/TimerSource.h"

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/SchedulerCore.h"
#include "platform/log/Assert.h"

namespace tarnovel::platform {

std::shared_ptr<TimerSource> TimerSource::make(std::shared_ptr<Queue> queue) {
  if (!queue) fatal("A timer source needs a queue");
  return std::shared_ptr<TimerSource>(new TimerSource(std::move(queue)));
}

TimerSource::TimerSource(std::shared_ptr<Queue> queue)
    : queue_(std::move(queue)),
      liveToken_(std::make_unique<detail::LiveObjectToken>(queue_->scheduler().core())) {}

TimerSource::~TimerSource() = default;

Scheduler& TimerSource::scheduler() const {
  return queue_->scheduler();
}

HostTime TimerSource::now() const {
  return liveToken_->core().now();
}

void TimerSource::scheduleOneShot(HostTime deadline, std::uint64_t) {
  schedule(deadline, 0);
}

void TimerSource::scheduleRepeating(HostTime deadline, std::uint64_t interval, std::uint64_t) {
  if (interval == 0) fatal("A repeating timer needs an interval above zero");
  schedule(deadline, interval);
}

void TimerSource::schedule(HostTime deadline, std::uint64_t interval) {
  Work taken;
  std::lock_guard lock(mutex_);
  if (isCancelled()) return;
  nextDeadline_ = deadline;
  interval_ = interval;
  scheduled_ = true;
  pendingTicks_ = 0;
  disarmLocked(taken);
  armLocked();
}

void TimerSource::setEventHandler(std::function<void()> handler) {
  auto replacement = std::make_shared<std::function<void()>>(std::move(handler));
  std::lock_guard lock(mutex_);
  if (isCancelled()) return;
  handler_.swap(replacement);
}

void TimerSource::setCancelHandler(std::function<void()> handler) {
  auto replacement = std::make_shared<std::function<void()>>(std::move(handler));
  std::lock_guard lock(mutex_);
  if (cancelHandlerSubmitted_) return;
  cancelHandler_.swap(replacement);
}

void TimerSource::armLocked() {
  if (!activated_ || suspendCount_ > 0 || isCancelled() || !scheduled_ || armed_.sequence != 0) return;
  const std::uint64_t generation = ++generation_;
  const auto token = liveToken_->core().scheduleAt(
      nextDeadline_, [self = shared_from_this(), generation] { self->fired(generation); });
  armed_ = {token.deadline, token.sequence};
}

void TimerSource::disarmLocked(Work& taken) {
  ++generation_;  // a firing already under way finds itself outdated
  if (armed_.sequence == 0) return;
  taken = liveToken_->core().cancelTimed(detail::TimedToken{armed_.deadline, armed_.sequence});
  armed_ = {};
}

bool TimerSource::takeCancelLocked() {
  if (cancelHandlerSubmitted_) return false;
  cancelHandlerSubmitted_ = true;
  return true;
}

void TimerSource::fired(std::uint64_t generation) {
  bool submit = false;
  {
    std::lock_guard lock(mutex_);
    if (generation != generation_ || isCancelled()) return;
    armed_ = {};
    const HostTime now = liveToken_->core().now();
    if (interval_ == 0) {
      pendingTicks_ += 1;
      scheduled_ = false;
    } else {
      // Every tick up to now counts; the next deadline stays on the grid.
      const std::uint64_t ticks = now >= nextDeadline_ ? (now - nextDeadline_) / interval_ + 1 : 1;
      pendingTicks_ += ticks;
      if (ticks > (kDistantFuture - nextDeadline_) / interval_) {
        scheduled_ = false;
      } else {
        nextDeadline_ += ticks * interval_;
        armLocked();
      }
    }
    if (!handlerSubmitted_ && suspendCount_ == 0) {
      handlerSubmitted_ = true;
      submit = true;
    }
  }
  if (submit) submitHandlerRun();
}

void TimerSource::submitHandlerRun() {
  queue_->async([self = shared_from_this()] { self->runHandler(); });
}

void TimerSource::runHandler() {
  std::shared_ptr<std::function<void()>> handler;
  std::uint64_t ticks = 0;
  {
    std::lock_guard lock(mutex_);
    if (isCancelled()) {
      handlerSubmitted_ = false;
      const bool submitCancel = takeCancelLocked();
      if (!submitCancel) return;
    } else if (suspendCount_ > 0) {
      handlerSubmitted_ = false;  // the last resume() queues the run again
      return;
    } else {
      ticks = pendingTicks_;
      pendingTicks_ = 0;
      handler = handler_;
    }
  }
  if (isCancelled()) {
    submitCancelHandler();
    return;
  }
  if (ticks > 0 && handler && *handler) {
    data_.store(ticks, std::memory_order_relaxed);
    (*handler)();
  }
  bool again = false;
  bool cancelNow = false;
  {
    std::lock_guard lock(mutex_);
    handlerSubmitted_ = false;
    if (isCancelled()) {
      cancelNow = takeCancelLocked();
    } else if (pendingTicks_ > 0 && suspendCount_ == 0) {
      handlerSubmitted_ = true;
      again = true;
    }
  }
  if (again) submitHandlerRun();
  if (cancelNow) submitCancelHandler();
}

void TimerSource::submitCancelHandler() {
  queue_->async([self = shared_from_this()] {
    std::shared_ptr<std::function<void()>> cancelHandler;
    std::shared_ptr<std::function<void()>> handler;
    {
      std::lock_guard lock(self->mutex_);
      cancelHandler = std::move(self->cancelHandler_);
      handler = std::move(self->handler_);
    }
    if (cancelHandler && *cancelHandler) (*cancelHandler)();
  });
}

void TimerSource::activate() {
  std::lock_guard lock(mutex_);
  if (activated_) return;
  activated_ = true;
  armLocked();
}

void TimerSource::suspend() {
  Work taken;
  std::lock_guard lock(mutex_);
  if (++suspendCount_ == 1) disarmLocked(taken);
}

void TimerSource::resume() {
  bool submit = false;
  {
    std::lock_guard lock(mutex_);
    if (!activated_) {
      activated_ = true;
      armLocked();
      return;
    }
    if (suspendCount_ == 0) fatal("A timer source was resumed more often than suspended");
    if (--suspendCount_ > 0) return;
    armLocked();
    if (pendingTicks_ > 0 && !handlerSubmitted_ && !isCancelled()) {
      handlerSubmitted_ = true;
      submit = true;
    }
  }
  if (submit) submitHandlerRun();
}

void TimerSource::cancel() {
  Work taken;
  bool submitCancel = false;
  {
    std::lock_guard lock(mutex_);
    if (isCancelled()) return;
    cancelled_.store(true, std::memory_order_release);
    disarmLocked(taken);
    if (!handlerSubmitted_) submitCancel = takeCancelLocked();
  }
  if (submitCancel) submitCancelHandler();
}

}  // namespace tarnovel::platform
