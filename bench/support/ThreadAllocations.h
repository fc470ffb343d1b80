#pragma once

// Replaces the benchmark's global operator new and delete with ones that
// count the allocations of each thread, so a benchmark can prove its
// measured thread allocates nothing while other threads (a client loop)
// may. Include it in exactly one source file of the benchmark.
//
//   const std::uint64_t before = tarnovel::bench::allocationsOnThisThread();
//   ... the measured work ...
//   const std::uint64_t made = tarnovel::bench::allocationsOnThisThread() - before;

#include <cstdint>
#include <cstdlib>
#include <new>

namespace tarnovel::bench {

inline thread_local std::uint64_t threadAllocations = 0;

inline std::uint64_t allocationsOnThisThread() {
  return threadAllocations;
}

}  // namespace tarnovel::bench

void* operator new(std::size_t size) {
  ++tarnovel::bench::threadAllocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
