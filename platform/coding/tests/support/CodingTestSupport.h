#pragma once

// Helpers shared by the tests of everything that has a coded form.

#include "platform/coding/Coding.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tarnovel::test {

// The value tree of a JSON literal that a test writes by hand; a typo in the
// literal fails the test that wrote it rather than comparing against null.
inline platform::CodingValue json(std::string_view text) {
  auto value = platform::readJSON(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : platform::CodingValue();
}

}  // namespace tarnovel::test
