#include "platform/notify/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace tarnovel::platform {

struct NotificationObserver::Entry {
  std::string name;
  const void* sender;
  NotificationHandler handler;
  std::atomic<bool> active{true};
};

struct NotificationObserver::State {
  mutable std::mutex mutex;
  std::vector<std::shared_ptr<Entry>> entries;  // in registration order
};

NotificationObserver& NotificationObserver::operator=(NotificationObserver&& other) noexcept {
  if (this != &other) {
    remove();
    state_ = std::move(other.state_);
    entry_ = std::move(other.entry_);
  }
  return *this;
}

void NotificationObserver::remove() {
  if (!entry_) return;
  entry_->active.store(false);
  if (auto state = state_.lock()) {
    std::lock_guard lock(state->mutex);
    std::erase(state->entries, entry_);
  }
  // The handler itself is released with the last reference to the entry,
  // which a running delivery may still hold.
  entry_.reset();
  state_.reset();
}

NotificationCenter::NotificationCenter() : state_(std::make_shared<NotificationObserver::State>()) {}

NotificationCenter::~NotificationCenter() {
  // Observers still registered become inert; their tokens see the centre gone.
  std::lock_guard lock(state_->mutex);
  for (auto& entry : state_->entries) entry->active.store(false);
}

NotificationCenter& NotificationCenter::defaultCenter() {
  // Never destroyed: objects torn down at exit may still post.
  static auto* center = new NotificationCenter;
  return *center;
}

NotificationObserver NotificationCenter::addObserver(std::string name, const void* sender,
                                                     NotificationHandler handler) {
  auto entry = std::make_shared<NotificationObserver::Entry>();
  entry->name = std::move(name);
  entry->sender = sender;
  entry->handler = std::move(handler);
  {
    std::lock_guard lock(state_->mutex);
    state_->entries.push_back(entry);
  }
  return NotificationObserver(state_, std::move(entry));
}

void NotificationCenter::post(const Notification& notification) {
  std::vector<std::shared_ptr<NotificationObserver::Entry>> receivers;
  {
    std::lock_guard lock(state_->mutex);
    for (const auto& entry : state_->entries) {
      if (!entry->name.empty() && entry->name != notification.name) continue;
      if (entry->sender != nullptr && entry->sender != notification.sender) continue;
      receivers.push_back(entry);
    }
  }
  // Delivered without the lock, so that handlers may register, remove and post.
  for (const auto& entry : receivers)
    if (entry->active.load() && entry->handler) entry->handler(notification);
}

void NotificationCenter::post(std::string name, const void* sender, UserInfo userInfo) {
  post(Notification{std::move(name), sender, AnyValue(), std::move(userInfo)});
}

std::size_t NotificationCenter::observerCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->entries.size();
}

}  // namespace tarnovel::platform
