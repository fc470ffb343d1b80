#pragma once

#include "TarnovelBase/OptionSet.h"
#include "platform/dispatch/Locks.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace tarnovel {

// Boxes for model fields that the main thread writes while the output side
// reads them. Each read and each write of the value is whole. A box is shared
// by address (the model object that holds it is shared), so boxes are neither
// copied nor moved.
//
// In-place changes (`modify`) read, let the caller change a copy without any
// lock held, and write the copy back: two threads changing one box at the
// same time can lose one change. Code that needs a read-modify-write as one
// step takes a lock of its own (or uses AtomicChangeFlags). Because the lock
// is held only for the copy, a box's lock is never taken twice by one thread
// and imposes no lock order.

// Any copyable value, behind an unfair lock. Reads copy the value out and do
// not allocate unless copying T does.
template <typename T>
class Atomic {
  static_assert(std::is_copy_constructible_v<T> && std::is_copy_assignable_v<T>);

 public:
  explicit Atomic(T initial = T{})
      : value_(std::move(initial)), lock_(std::make_unique<platform::UnfairLock>()) {}
  Atomic(const Atomic&) = delete;
  Atomic& operator=(const Atomic&) = delete;

  T value() const {
    std::lock_guard guard(*lock_);
    return value_;
  }

  void setValue(T newValue) {
    {
      std::lock_guard guard(*lock_);
      std::swap(value_, newValue);
    }
    // The old value is destroyed here, outside the lock.
  }

  // change(T&) edits a copy; the copy is then stored.
  template <typename Change>
  void modify(Change&& change) {
    T copy = value();
    std::forward<Change>(change)(copy);
    setValue(std::move(copy));
  }

 private:
  T value_;
  // Its own heap cell, so that its address never moves.
  std::unique_ptr<platform::UnfairLock> lock_;
};

// A weak reference to a shared object, behind an unfair lock. Reads give a
// strong reference, or null once the object has gone.
template <typename T>
class AtomicWeak {
 public:
  explicit AtomicWeak(const std::shared_ptr<T>& initial = nullptr)
      : value_(initial), lock_(std::make_unique<platform::UnfairLock>()) {}
  AtomicWeak(const AtomicWeak&) = delete;
  AtomicWeak& operator=(const AtomicWeak&) = delete;

  std::shared_ptr<T> value() const {
    std::lock_guard guard(*lock_);
    return value_.lock();
  }

  void setValue(const std::shared_ptr<T>& object) {
    std::weak_ptr<T> newValue(object);
    {
      std::lock_guard guard(*lock_);
      std::swap(value_, newValue);
    }
  }

  // change(std::shared_ptr<T>&) may replace the reference; the result is stored weakly.
  template <typename Change>
  void modify(Change&& change) {
    std::shared_ptr<T> object = value();
    std::forward<Change>(change)(object);
    setValue(object);
  }

 private:
  std::weak_ptr<T> value_;
  std::unique_ptr<platform::UnfairLock> lock_;
};

// A boolean, integer, enumeration or option set read and written lock-free
// with relaxed ordering: the value itself is whole, but nothing is said about
// when other memory becomes visible. For independent flags and counters,
// never to publish other data.
template <typename T>
concept LockFreeAtomicValue = (std::is_integral_v<T> || std::is_enum_v<T> ||
                               OptionSet64<T>)&&std::atomic<T>::is_always_lock_free;

template <LockFreeAtomicValue T>
class AtomicWithAtomics {
 public:
  explicit AtomicWithAtomics(T initial = T{}) : value_(initial) {}
  AtomicWithAtomics(const AtomicWithAtomics&) = delete;
  AtomicWithAtomics& operator=(const AtomicWithAtomics&) = delete;

  T value() const { return value_.load(std::memory_order_relaxed); }
  void setValue(T newValue) { value_.store(newValue, std::memory_order_relaxed); }

  template <typename Change>
  void modify(Change&& change) {
    T copy = value();
    std::forward<Change>(change)(copy);
    setValue(copy);
  }

 private:
  std::atomic<T> value_;
};

}  // namespace tarnovel
