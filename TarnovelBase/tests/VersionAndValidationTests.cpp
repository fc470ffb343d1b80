#include "TarnovelBase/ZQCompareVersionStrings.h"
#include "TarnovelBase/ZQValidationError.h"

#include <gtest/gtest.h>

using namespace tarnovel;

TEST(ZQCompareVersionStrings, ComparesComponentByComponent) {
  struct Case {
    const char* first;
    const char* second;
    int expected;
  };
  const Case cases[] = {
      {"5.9", "5.10", -1}, {"5.9", "5.9.0", 0},
      {"5", "5.0.0", 0},   {"5.9b2", "5.9", 0},
      {"6", "5.99", 1},    {"", "", 0},
      {"", "0", 0},        {"", "0.1", -1},
      {"a.1", "0.1", 0},  // a component beginning with a letter counts as 0
      {"1.a", "1.1", -1},  {"1..2", "1.0.2", 0},
      {"-1", "0", -1},     {"+2", "2", 0},
      {"5.9.1", "5.9", 1}, {"99999999999999999999", "9223372036854775807", 0},  // held at the largest number
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " vs " + c.second);
    EXPECT_EQ(ZQCompareVersionStrings(c.first, c.second), c.expected);
    EXPECT_EQ(ZQCompareVersionStrings(c.second, c.first), -c.expected);
  }
}

TEST(ZQValidationError, HoldsCapabilityAndDescription) {
  auto error = ZQValidationError::errorWithCapability(nullptr, "Range overlaps");
  EXPECT_EQ(error->capability(), nullptr);
  EXPECT_EQ(error->description(), "Range overlaps");
  error->setDescription("Range is empty");
  EXPECT_EQ(error->description(), "Range is empty");
}
