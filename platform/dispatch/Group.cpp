#include "platform/dispatch/Group.h"

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/SchedulerCore.h"
#include "platform/log/Assert.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace tarnovel::platform {

namespace {

HostTime deadlineAfter(const detail::SchedulerCore& core, std::uint64_t nanos) {
  const HostTime now = core.now();
  return nanos > kDistantFuture - now ? kDistantFuture : now + nanos;
}

}  // namespace

struct Group::State {
  explicit State(detail::SchedulerCore& core) : token(core) {}
  detail::LiveObjectToken token;
  std::mutex mutex;
  std::condition_variable condition;
  long count = 0;
  std::vector<std::pair<std::shared_ptr<Queue>, Work>> notifications;
};

Group::Group(Scheduler& scheduler) : state_(std::make_shared<State>(scheduler.core())) {}

void Group::enter() const {
  std::lock_guard lock(state_->mutex);
  ++state_->count;
}

void Group::leave() const {
  std::vector<std::pair<std::shared_ptr<Queue>, Work>> notifications;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->count <= 0) fatal("A dispatch group was left more often than entered");
    if (--state_->count > 0) return;
    notifications.swap(state_->notifications);
    state_->condition.notify_all();
    state_->token.core().noteProgress();
  }
  for (auto& [queue, work] : notifications) queue->async(std::move(work));
}

void Group::notify(std::shared_ptr<Queue> queue, Work work) const {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->count > 0) {
      state_->notifications.emplace_back(std::move(queue), std::move(work));
      return;
    }
  }
  queue->async(std::move(work));
}

void Group::wait() const {
  waitUntil(kDistantFuture);
}

bool Group::waitUntil(HostTime deadline) const {
  std::unique_lock lock(state_->mutex);
  return state_->token.core().block(
      lock, state_->condition, [&] { return state_->count == 0; }, deadline);
}

bool Group::waitFor(std::uint64_t nanos) const {
  return waitUntil(deadlineAfter(state_->token.core(), nanos));
}

struct Semaphore::State {
  State(detail::SchedulerCore& core, long value) : token(core), value(value) {}
  detail::LiveObjectToken token;
  std::mutex mutex;
  std::condition_variable condition;
  long value;
};

Semaphore::Semaphore(long value, Scheduler& scheduler)
    : state_(std::make_shared<State>(scheduler.core(), value)) {
  if (value < 0) fatal("A semaphore cannot start below zero");
}

void Semaphore::signal() const {
  std::lock_guard lock(state_->mutex);
  ++state_->value;
  state_->condition.notify_one();
  state_->token.core().noteProgress();
}

void Semaphore::wait() const {
  waitUntil(kDistantFuture);
}

bool Semaphore::waitUntil(HostTime deadline) const {
  std::unique_lock lock(state_->mutex);
  if (!state_->token.core().block(
          lock, state_->condition, [&] { return state_->value > 0; }, deadline))
    return false;
  --state_->value;
  return true;
}

bool Semaphore::waitFor(std::uint64_t nanos) const {
  return waitUntil(deadlineAfter(state_->token.core(), nanos));
}

}  // namespace tarnovel::platform
