#include "platform/dispatch/Locks.h"

#include "platform/log/Assert.h"

#include <fmt/core.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tarnovel::platform {

namespace detail {

const void* currentThreadMarker() {
  thread_local const char marker = 0;
  return &marker;
}

void lockMisuse(std::string_view what, std::string_view name, std::source_location location) {
  fatal(fmt::format("Lock \"{}\" {}", name, what), location);
}

}  // namespace detail

namespace {

constexpr int kSpinCount = 100;

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

std::uint32_t* futexWord(std::atomic<std::uint32_t>& state) {
  static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
  return reinterpret_cast<std::uint32_t*>(&state);
}

}  // namespace

void UnfairLock::lockContended() {
  // Spin while the holder is likely still running; only loads, so the cache
  // line is not bounced between the spinners.
  for (int i = 0; i < kSpinCount; ++i) {
    cpuRelax();
    std::uint32_t expected = 0;
    if (state_.load(std::memory_order_relaxed) == 0 &&
        state_.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
      return;
  }
  // Announce a sleeper (2) and sleep until the word changes. Whoever takes the
  // lock from here on keeps it at 2, so the holder's unlock always wakes
  // someone while sleepers may remain; an extra wake-up is harmless.
  while (state_.exchange(2, std::memory_order_acquire) != 0) {
    ::syscall(SYS_futex, futexWord(state_), FUTEX_WAIT_PRIVATE, 2u, nullptr, nullptr, 0);
  }
}

void UnfairLock::wakeOne() {
  ::syscall(SYS_futex, futexWord(state_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace tarnovel::platform
