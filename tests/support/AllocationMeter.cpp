#include "tests/support/AllocationMeter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARNOVEL_METERS_ALLOCATIONS 0
#else
#define TARNOVEL_METERS_ALLOCATIONS 1
#endif

namespace {

// Bytes in use (as malloc sizes them) and the most in use since the last reset.
std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> highWater{0};

[[maybe_unused]] void* allocate(std::size_t size) noexcept {
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (!memory) return nullptr;
  const std::size_t now =
      inUse.fetch_add(malloc_usable_size(memory), std::memory_order_relaxed) + malloc_usable_size(memory);
  std::size_t seen = highWater.load(std::memory_order_relaxed);
  while (now > seen && !highWater.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
  return memory;
}

[[maybe_unused]] void release(void* memory) noexcept {
  if (!memory) return;
  inUse.fetch_sub(malloc_usable_size(memory), std::memory_order_relaxed);
  std::free(memory);
}

}  // namespace

#if TARNOVEL_METERS_ALLOCATIONS
void* operator new(std::size_t size) {
  if (void* memory = allocate(size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* memory = allocate(size)) return memory;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void operator delete(void* memory) noexcept {
  release(memory);
}
void operator delete[](void* memory) noexcept {
  release(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  release(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  release(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  release(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  release(memory);
}
#endif

namespace tarnovel::test {

bool allocationsAreMetered() {
  return TARNOVEL_METERS_ALLOCATIONS != 0;
}

PeakAllocation::PeakAllocation() : start_(inUse.load(std::memory_order_relaxed)) {
  highWater.store(start_, std::memory_order_relaxed);
}

std::size_t PeakAllocation::bytes() const {
  const std::size_t peak = highWater.load(std::memory_order_relaxed);
  return peak > start_ ? peak - start_ : 0;
}

}  // namespace tarnovel::test
