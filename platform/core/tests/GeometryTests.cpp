#include "platform/core/Error.h"
#include "platform/core/Geometry.h"

#include <gtest/gtest.h>

using namespace tarnovel::platform;

TEST(Geometry, TextFormsRoundTrip) {
  EXPECT_EQ(stringFromPoint({1.5, -2}), "{1.5, -2}");
  EXPECT_EQ(stringFromRect({{1, 2}, {3, 4}}), "{{1, 2}, {3, 4}}");
  EXPECT_EQ(pointFromString("{1.5, -2}"), (Point{1.5, -2}));
  EXPECT_EQ(rectFromString(stringFromRect({{0.1, 2}, {3e10, 4}})), (Rect{{0.1, 2}, {3e10, 4}}));
  EXPECT_EQ(sizeFromString("{7}"), (Size{7, 0}));
  EXPECT_FALSE(pointFromString("garbage"));
}

TEST(Geometry, ComponentwiseArithmetic) {
  EXPECT_EQ((Point{1, 2} + Point{3, -4}), (Point{4, -2}));
  EXPECT_EQ((Size{5, 6} - Size{1, 8}), (Size{4, -2}));
  Point p{1, 1};
  p += {2, 3};
  p -= {1, 0};
  EXPECT_EQ(p, (Point{2, 4}));
  Size s{1, 1};
  s += {1, 2};
  EXPECT_EQ(s, (Size{2, 3}));
}

TEST(Error, DescriptionNamesDomainCodeAndCause) {
  Error error(kZQErrorDomain, 4005, "Could not read the file.");
  error.withUnderlying(Error("Inner", 3));
  EXPECT_EQ(error.debugDescription(), "ZQErrorDomain 4005: Could not read the file. (caused by Inner 3)");
  EXPECT_EQ(error, Error(kZQErrorDomain, 4005));
}
