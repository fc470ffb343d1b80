#include "TarnovelBase/NumericUtilities.h"

#include <gtest/gtest.h>

using namespace tarnovel;

TEST(NumericUtilities, ClampNormaliseDenormalise) {
  EXPECT_EQ(clamped(5, 0, 3), 3);
  EXPECT_EQ(clamped(-5, 0, 3), 0);
  EXPECT_EQ(clamped(2, 0, 3), 2);
  EXPECT_EQ(clamped(std::string("m"), std::string("a"), std::string("k")), "k");
  EXPECT_DOUBLE_EQ(normalized(1.5, 1.0, 3.0), 0.25);
  EXPECT_DOUBLE_EQ(normalized(7.0, 1.0, 3.0), 1.0);
  EXPECT_DOUBLE_EQ(normalized(0.0, 1.0, 3.0), 0.0);
  // A one-value range gives 0, not NaN.
  EXPECT_EQ(normalized(4.0, 4.0, 4.0), 0.0);
  EXPECT_DOUBLE_EQ(denormalized(2.0, 0.0, 10.0), 20.0);
  EXPECT_DOUBLE_EQ(denormalized(0.5, -1.0, 1.0), 0.0);
}

TEST(NumericUtilities, SteppedOnGrid) {
  struct Case {
    double value, step, result;
  };
  const Case cases[] = {
      {0.94, 0.1, 1.0},  {1.0, 0.1, 1.1},    {0.99, 0.1, 1.09},   {1.0, -0.1, 0.9},
      {1.06, -0.1, 1.0}, {1.01, -0.1, 0.91}, {-0.94, 0.1, -0.84}, {3, 5, 8},
      {1, 5, 5},         {0, 5, 5},          {0, -5, -5},         {7, 0, 7},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(steppedOnGrid(c.value, c.step), c.result, 1e-12) << c.value << " by " << c.step;
}

TEST(NumericUtilities, KeyboardConstants) {
  EXPECT_EQ(kEnterKeyEquivalent, std::string(1, '\x03'));
  EXPECT_EQ(kBackTabKeyEquivalent, std::string(1, '\x19'));
  EXPECT_EQ(kStandardModifierFlags, 0x1E0000u);
}
