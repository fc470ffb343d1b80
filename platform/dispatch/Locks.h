#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>

namespace tarnovel::platform {

namespace detail {
// An address unique to the calling thread, cheap to read.
const void* currentThreadMarker();
[[noreturn]] void lockMisuse(std::string_view what, std::string_view name, std::source_location location);
}  // namespace detail

// Shared behaviour of the two locks: lock(), unlock(), tryLock() (and the
// lowercase names that std::lock_guard and std::unique_lock use), withLock()
// for a scoped section, and ownership checks. Neither lock is recursive:
// locking a lock the thread already holds, or unlocking one it does not hold,
// is a programming error that stops the program with the lock's name.
template <typename Derived>
class LockBase {
 public:
  void lock(std::source_location location = std::source_location::current()) {
    if (owner_.load(std::memory_order_relaxed) == detail::currentThreadMarker())
      detail::lockMisuse("locked twice by the same thread", self().name(), location);
    self().lockRaw();
    owner_.store(detail::currentThreadMarker(), std::memory_order_relaxed);
  }
  bool tryLock() {
    if (owner_.load(std::memory_order_relaxed) == detail::currentThreadMarker()) return false;
    if (!self().tryLockRaw()) return false;
    owner_.store(detail::currentThreadMarker(), std::memory_order_relaxed);
    return true;
  }
  void unlock(std::source_location location = std::source_location::current()) {
    if (owner_.load(std::memory_order_relaxed) != detail::currentThreadMarker())
      detail::lockMisuse("unlocked by a thread that does not hold it", self().name(), location);
    owner_.store(nullptr, std::memory_order_relaxed);
    self().unlockRaw();
  }
  bool try_lock() { return tryLock(); }

  // Runs f with the lock held and returns its result.
  template <typename F>
  std::invoke_result_t<F&> withLock(F&& f) {
    std::lock_guard guard(*this);
    return f();
  }

  bool isHeldByCurrentThread() const {
    return owner_.load(std::memory_order_relaxed) == detail::currentThreadMarker();
  }

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
  std::atomic<const void*> owner_{nullptr};
};

// A lock for very short critical sections (the "unfair lock" of the output
// path), such as copying a boxed value in or out. One word: 0 unlocked, 1
// locked, 2 locked with sleepers. An uncontended lock and unlock is one atomic
// operation each; a contended lock spins briefly (the holder is expected to
// leave within nanoseconds) and then sleeps on a futex, so a preempted holder
// costs no CPU. A releasing thread does not hand it to a waiter in turn (hence
// unfair). Not movable, so its address never changes; put it in a
// std::unique_ptr where a movable owner needs one.
class UnfairLock : public LockBase<UnfairLock> {
 public:
  UnfairLock() = default;
  UnfairLock(const UnfairLock&) = delete;
  UnfairLock& operator=(const UnfairLock&) = delete;

  std::string_view name() const { return "unfair lock"; }

 private:
  friend class LockBase<UnfairLock>;
  void lockRaw() {
    std::uint32_t expected = 0;
    if (state_.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
        [[likely]]
      return;
    lockContended();
  }
  bool tryLockRaw() {
    std::uint32_t expected = 0;
    return state_.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
  }
  void unlockRaw() {
    if (state_.exchange(0, std::memory_order_release) == 2) [[unlikely]]
      wakeOne();
  }
  void lockContended();
  void wakeOne();

  std::atomic<std::uint32_t> state_{0};
};

// A plain mutex with a name (for example "FixtureItemGoboImageCache
// _maskImagesCacheLock"), shown in messages about misuse.
class NamedLock : public LockBase<NamedLock> {
 public:
  explicit NamedLock(std::string name = {}) : name_(std::move(name)) {}
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;

  // Set once, before the lock is shared.
  void setName(std::string name) { name_ = std::move(name); }
  std::string_view name() const { return name_; }

 private:
  friend class LockBase<NamedLock>;
  void lockRaw() { mutex_.lock(); }
  bool tryLockRaw() { return mutex_.try_lock(); }
  void unlockRaw() { mutex_.unlock(); }
  std::mutex mutex_;
  std::string name_;
};

}  // namespace tarnovel::platform
