#pragma once

#include "platform/notify/PropertyValue.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace tarnovel::platform {

// The identity of an object as a notification's sender: the address of the
// whole object, so that a sender posted through a base-class pointer matches
// an observer filtering on a derived-class pointer and the other way round.
template <typename T>
const void* senderIdentity(const T* object) {
  if (object == nullptr) return nullptr;
  if constexpr (std::is_polymorphic_v<T>)
    return dynamic_cast<const void*>(object);
  else
    return object;
}

struct Notification {
  // A plain string ("documentFixturesDidChange").
  std::string name;
  // Identity of the sender (senderIdentity), or nullptr. Only compared,
  // never dereferenced: an observer filtering on a sender does not keep it alive.
  const void* sender = nullptr;
  // The sender itself when it was posted as a std::shared_ptr (held for the
  // time of the delivery only); read it back with senderAs.
  AnyValue senderObject;
  UserInfo userInfo;

  // The sender when it was posted as a std::shared_ptr<T> of exactly this T.
  template <typename T>
  std::shared_ptr<T> senderAs() const {
    if (const auto* held = senderObject.get<std::shared_ptr<T>>()) return *held;
    return nullptr;
  }
  template <typename T>
  std::optional<T> value(std::string_view key) const {
    return userInfoValue<T>(userInfo, key);
  }
};

using NotificationHandler = std::function<void(const Notification&)>;

// The registration of one observer. Removes it when destroyed (or on
// remove()); outlives its centre safely. Move-only.
class NotificationObserver {
 public:
  NotificationObserver() = default;
  NotificationObserver(NotificationObserver&&) noexcept = default;
  NotificationObserver& operator=(NotificationObserver&& other) noexcept;
  NotificationObserver(const NotificationObserver&) = delete;
  NotificationObserver& operator=(const NotificationObserver&) = delete;
  ~NotificationObserver() { remove(); }

  // After this returns, no delivery that starts later reaches the handler; a
  // delivery already running on another thread may still finish.
  void remove();
  bool isRegistered() const { return entry_ != nullptr; }

  struct Entry;
  struct State;

 private:
  friend class NotificationCenter;
  NotificationObserver(std::weak_ptr<State> state, std::shared_ptr<Entry> entry)
      : state_(std::move(state)), entry_(std::move(entry)) {}
  std::weak_ptr<State> state_;
  std::shared_ptr<Entry> entry_;
};

// Delivers notifications synchronously on the posting thread, to the matching
// observers in the order of their registration. Registration, removal and
// posting are thread-safe. Handlers may add and remove observers (themselves
// included) and post further notifications while being called: an observer
// removed during a delivery gets nothing more from it, one added during a
// delivery gets only later notifications.
class NotificationCenter {
 public:
  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // The process-wide centre.
  static NotificationCenter& defaultCenter();

  // Observes notifications of `name` (empty: every name) from `sender`
  // (nullptr: from any sender). Keep the returned observer as long as the
  // handler should run.
  [[nodiscard]] NotificationObserver addObserver(std::string name, const void* sender,
                                                 NotificationHandler handler);
  template <typename T>
  [[nodiscard]] NotificationObserver addObserver(std::string name, const T* sender,
                                                 NotificationHandler handler) {
    return addObserver(std::move(name), senderIdentity(sender), std::move(handler));
  }
  template <typename T>
  [[nodiscard]] NotificationObserver addObserver(std::string name, const std::shared_ptr<T>& sender,
                                                 NotificationHandler handler) {
    return addObserver(std::move(name), senderIdentity(sender.get()), std::move(handler));
  }

  void post(const Notification& notification);
  void post(std::string name, const void* sender = nullptr, UserInfo userInfo = {});
  template <typename T>
  void post(std::string name, const T* sender, UserInfo userInfo = {}) {
    post(std::move(name), senderIdentity(sender), std::move(userInfo));
  }
  template <typename T>
  void post(std::string name, const std::shared_ptr<T>& sender, UserInfo userInfo = {}) {
    post(Notification{std::move(name), senderIdentity(sender.get()), AnyValue(sender), std::move(userInfo)});
  }

  // The number of registered observers (for tests and diagnostics).
  std::size_t observerCount() const;

 private:
  std::shared_ptr<NotificationObserver::State> state_;
};

}  // namespace tarnovel::platform
