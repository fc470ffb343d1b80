#pragma once

// The heap a piece of code allocates, for tests that prove a reader's memory
// stays bounded on hostile input. Linking this library replaces the global
// operator new and delete of the test executable with counting ones; the
// counts are process-wide, so other threads' allocations add to them.
//
//   tarnovel::test::PeakAllocation peak;
//   auto result = reader.read(hostileBytes);
//   if (tarnovel::test::allocationsAreMetered()) EXPECT_LT(peak.bytes(), 16u << 20);
//
// Under AddressSanitizer and ThreadSanitizer the sanitizer owns operator new,
// nothing is counted and allocationsAreMetered() is false.

#include <cstddef>

namespace tarnovel::test {

bool allocationsAreMetered();

// The most heap memory in use at once, above what was in use when the
// object was made, while it lives.
class PeakAllocation {
 public:
  PeakAllocation();
  PeakAllocation(const PeakAllocation&) = delete;
  PeakAllocation& operator=(const PeakAllocation&) = delete;

  std::size_t bytes() const;

 private:
  std::size_t start_;
};

}  // namespace tarnovel::test
