#pragma once

// A small change publisher for view models and throttled pipelines: a
// subject sends values to its subscribers; operators shape the stream on the
// UI scheduler's time (so a test moves the virtual clock through it).
//
//   Subject<double> level;
//   auto shown = level.throttle(0.1)->sink([&](double v) { label->setText(...); });   // at most 10 a second
//   auto saved = level.debounce(0.5)->sink([&](double v) { save(v); });              // after 0.5 s of quiet
//   level.send(0.4);
//
// Subscriptions end when their token goes. Main thread only.

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/ui/UiServices.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tarnovel::platform::ui {

using Subscription = std::shared_ptr<void>;

template <typename T>
class Publisher : public std::enable_shared_from_this<Publisher<T>> {
 public:
  using Receiver = std::function<void(const T&)>;
  virtual ~Publisher() = default;

  [[nodiscard]] Subscription sink(Receiver receiver) {
    auto entry = std::make_shared<Receiver>(std::move(receiver));
    receivers_.push_back(entry);
    return entry;
  }

  // Values after `seconds` without a newer one (the last of a burst).
  std::shared_ptr<Publisher<T>> debounce(double seconds);
  // At most one value per `seconds`: the first of a period at once, then the
  // latest of the period at its end (with `latest`), else the first only.
  std::shared_ptr<Publisher<T>> throttle(double seconds, bool latest = true);
  // Drops a value equal to the one before.
  std::shared_ptr<Publisher<T>> removeDuplicates();
  template <typename U>
  std::shared_ptr<Publisher<U>> map(std::function<U(const T&)> transform);

 protected:
  void publish(const T& value) {
    std::erase_if(receivers_, [](const auto& weak) { return weak.expired(); });
    const auto receivers = receivers_;
    for (const auto& weak : receivers)
      if (auto receiver = weak.lock()) (*receiver)(value);
  }

 private:
  template <typename U>
  friend class Publisher;
  // Keeps operator publishers alive with their source.
  std::vector<std::shared_ptr<void>> downstream_;
  std::vector<std::weak_ptr<Receiver>> receivers_;
};

template <typename T>
class Subject final : public Publisher<T> {
 public:
  void send(const T& value) { this->publish(value); }
};

namespace detail {

template <typename T>
class Relay final : public Publisher<T> {
 public:
  void forward(const T& value) { this->publish(value); }
  Subscription upstream;
  std::optional<T> pending;
  std::optional<T> last;
  std::shared_ptr<RunLoopTimer> timer;
  HostTime windowEnd = 0;
};

}  // namespace detail

template <typename T>
std::shared_ptr<Publisher<T>> Publisher<T>::debounce(double seconds) {
  auto relay = std::make_shared<detail::Relay<T>>();
  std::weak_ptr<detail::Relay<T>> weak = relay;
  relay->upstream = sink([weak, seconds](const T& value) {
    auto self = weak.lock();
    if (!self) return;
    self->pending = value;
    if (self->timer) self->timer->invalidate();
    Scheduler& scheduler = uiServices().mainScheduler();
    self->timer = scheduler.mainRunLoop().addTimer(scheduler.now() + nanosFromSeconds(seconds), 0,
                                                   {kCommonRunLoopModes}, [weak](RunLoopTimer&) {
                                                     auto relay = weak.lock();
                                                     if (!relay || !relay->pending) return;
                                                     T value = std::move(*relay->pending);
                                                     relay->pending.reset();
                                                     relay->forward(value);
                                                   });
  });
  downstream_.push_back(relay);
  return relay;
}

template <typename T>
std::shared_ptr<Publisher<T>> Publisher<T>::throttle(double seconds, bool latest) {
  auto relay = std::make_shared<detail::Relay<T>>();
  std::weak_ptr<detail::Relay<T>> weak = relay;
  relay->upstream = sink([weak, seconds, latest](const T& value) {
    auto self = weak.lock();
    if (!self) return;
    Scheduler& scheduler = uiServices().mainScheduler();
    const HostTime now = scheduler.now();
    if (now >= self->windowEnd) {
      // A new period: this value at once.
      self->windowEnd = now + nanosFromSeconds(seconds);
      self->pending.reset();
      self->forward(value);
      if (latest)
        self->timer = scheduler.mainRunLoop().addTimer(self->windowEnd, 0, {kCommonRunLoopModes},
                                                       [weak](RunLoopTimer&) {
                                                         auto relay = weak.lock();
                                                         if (!relay || !relay->pending) return;
                                                         T last = std::move(*relay->pending);
                                                         relay->pending.reset();
                                                         relay->forward(last);
                                                       });
      return;
    }
    if (latest) self->pending = value;
  });
  downstream_.push_back(relay);
  return relay;
}

template <typename T>
std::shared_ptr<Publisher<T>> Publisher<T>::removeDuplicates() {
  auto relay = std::make_shared<detail::Relay<T>>();
  std::weak_ptr<detail::Relay<T>> weak = relay;
  relay->upstream = sink([weak](const T& value) {
    auto self = weak.lock();
    if (!self || (self->last && *self->last == value)) return;
    self->last = value;
    self->forward(value);
  });
  downstream_.push_back(relay);
  return relay;
}

template <typename T>
template <typename U>
std::shared_ptr<Publisher<U>> Publisher<T>::map(std::function<U(const T&)> transform) {
  auto relay = std::make_shared<detail::Relay<U>>();
  std::weak_ptr<detail::Relay<U>> weak = relay;
  relay->upstream = sink([weak, transform = std::move(transform)](const T& value) {
    if (auto self = weak.lock()) self->forward(transform(value));
  });
  downstream_.push_back(relay);
  return relay;
}

}  // namespace tarnovel::platform::ui
