#include "TarnovelBase/NumberDescription.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace tarnovel {
namespace {

TEST(NumberDescription, ShortestRoundTripTexts) {
  const std::pair<double, std::string_view> cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.5, "0.5"},
      {1, "1.0"},
      {-2.25, "-2.25"},
      {1.0 / 3, "0.3333333333333333"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {1000000, "1000000.0"},
      {9007199254740992.0, "9007199254740992.0"},
      {1e17, "1e+17"},
      {123456789012345680.0, "1.2345678901234568e+17"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(shortestDescription(value), text) << text;
}

}  // namespace
}  // namespace tarnovel
