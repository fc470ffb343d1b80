#pragma once

// The lock of a payload storage, container or store. Its type also says
// whether what it guards may change at all:
//
//   OSAllocatedUnfairLock  the platform's unfair lock on the heap; copies
//                          share one lock. isMutable true: mutable stores and
//                          containers, legacy nodes read as mutable.
//   PconNoLock             does nothing. isMutable false: read-only stores
//                          and containers, temporary nodes (used by one
//                          thread at a time), read-only legacy nodes.
//
// Holders that do not fix the lock type at compile time keep an AnyPconLock
// and read their mutability from it (AnyPconLock::isMutable, the held
// type's flag; no lock is taken for that, the type never changes).
//
// Rules every holder keeps: lock and unlock are paired on every path,
// failure paths included (std::lock_guard works with all three types);
// the locks are not recursive (an unfair lock taken twice by one thread
// stops the program); sections are short (a payload read or write, a copy
// of payload bytes); with two storage locks the source's is taken before
// the target's.

#include "platform/dispatch/Locks.h"

#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

namespace tarnovel {

template <class L>
concept PconLock = std::default_initializable<L> && requires(L& lock) {
  lock.lock();
  lock.unlock();
  { L::isMutable } -> std::convertible_to<bool>;
};

struct PconNoLock {
  static constexpr bool isMutable = false;
  void lock() noexcept {}
  void unlock() noexcept {}
  friend constexpr bool operator==(PconNoLock, PconNoLock) = default;
};

class OSAllocatedUnfairLock {
 public:
  static constexpr bool isMutable = true;

  // A new, unlocked lock.
  OSAllocatedUnfairLock() : lock_(std::make_shared<platform::UnfairLock>()) {}
  // Copies share the lock. A move copies too, so that no value is ever
  // left without a lock.
  OSAllocatedUnfairLock(const OSAllocatedUnfairLock&) = default;
  OSAllocatedUnfairLock& operator=(const OSAllocatedUnfairLock&) = default;

  void lock() { lock_->lock(); }
  void unlock() { lock_->unlock(); }
  bool tryLock() { return lock_->tryLock(); }
  // Runs f with the lock held and returns its result.
  template <class F>
  decltype(auto) withLock(F&& f) {
    return lock_->withLock(std::forward<F>(f));
  }
  bool isHeldByCurrentThread() const { return lock_->isHeldByCurrentThread(); }

  // Two values are equal when they share one lock.
  friend bool operator==(const OSAllocatedUnfairLock& a, const OSAllocatedUnfairLock& b) {
    return a.lock_ == b.lock_;
  }

 private:
  std::shared_ptr<platform::UnfairLock> lock_;
};

static_assert(PconLock<PconNoLock>);
static_assert(PconLock<OSAllocatedUnfairLock>);

// Either lock, chosen by the holder when it is made. Copies share an unfair
// lock (the lock of a single-level storage is shared by all copies of the
// storage value).
class AnyPconLock {
 public:
  AnyPconLock(PconNoLock lock) : lock_(lock) {}
  AnyPconLock(OSAllocatedUnfairLock lock) : lock_(std::move(lock)) {}

  void lock() {
    if (auto* unfair = std::get_if<OSAllocatedUnfairLock>(&lock_)) unfair->lock();
  }
  void unlock() {
    if (auto* unfair = std::get_if<OSAllocatedUnfairLock>(&lock_)) unfair->unlock();
  }

  // isMutable of the held lock's type.
  bool isMutable() const {
    return std::holds_alternative<OSAllocatedUnfairLock>(lock_) ? OSAllocatedUnfairLock::isMutable
                                                                : PconNoLock::isMutable;
  }
  // The unfair lock, or null for the no-op lock.
  const OSAllocatedUnfairLock* unfairLock() const { return std::get_if<OSAllocatedUnfairLock>(&lock_); }

  // Equal when both are no-op locks or both share one unfair lock.
  friend bool operator==(const AnyPconLock&, const AnyPconLock&) = default;

 private:
  std::variant<PconNoLock, OSAllocatedUnfairLock> lock_;
};

}  // namespace tarnovel
