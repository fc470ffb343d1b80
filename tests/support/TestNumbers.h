#pragma once

// The special reals that tests of every module feed to readers and values.

#include <limits>

namespace tarnovel::test {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace tarnovel::test
