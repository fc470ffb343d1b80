#pragma once

#include <atomic>
#include <cstdint>

namespace tarnovel {

// The cheapest lock we have, for sections that only copy a value in or out.
// One word: 0 unlocked, 1 locked, 2 locked with sleepers. An uncontended lock
// and unlock is one atomic operation each; a contended lock spins briefly
// (the holder is expected to leave within nanoseconds) and then sleeps on a
// futex, so a preempted holder costs no CPU. It is unfair: a thread arriving
// while sleepers wait may take the lock before them. Not recursive.
// Meets the Lockable requirements, so std::lock_guard and std::unique_lock work.
class UnfairLock {
 public:
  UnfairLock() = default;
  UnfairLock(const UnfairLock&) = delete;
  UnfairLock& operator=(const UnfairLock&) = delete;

  void lock() {
    std::uint32_t expected = 0;
    if (state_.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
      [[likely]] return;
    lockContended();
  }

  bool try_lock() {
    std::uint32_t expected = 0;
    return state_.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
  }

  void unlock() {
    if (state_.exchange(0, std::memory_order_release) == 2) [[unlikely]]
      wakeOne();
  }

 private:
  void lockContended();
  void wakeOne();

  std::atomic<std::uint32_t> state_{0};
};

}  // namespace tarnovel
