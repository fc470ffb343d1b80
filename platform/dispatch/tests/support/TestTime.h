#pragma once

// Durations in the schedulers' unit (nanoseconds), so that timer tests read
// as the times they mean: `5 * ms`.

#include <cstdint>

namespace tarnovel::test {

inline constexpr std::uint64_t ms = 1'000'000;
inline constexpr std::uint64_t kSecond = 1'000'000'000;

}  // namespace tarnovel::test
