#include "platform/core/Base64.h"

#include <gtest/gtest.h>

using namespace tarnovel::platform;

namespace {

Data bytes(std::string_view text) {
  return Data(text.begin(), text.end());
}

}  // namespace

TEST(Base64, EncodesAndDecodesStandardText) {
  for (std::string_view text : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
    std::string encoded = base64Encode(bytes(text));
    EXPECT_EQ(base64Decode(encoded), bytes(text)) << encoded;
  }
  EXPECT_EQ(base64Encode(bytes("foobar")), "Zm9vYmFy");
  EXPECT_EQ(base64Encode(bytes("fo")), "Zm8=");
  EXPECT_EQ(base64Decode("Zm8"), bytes("fo"));  // padding may be left off
  for (std::string_view bad : {"Z", "Zm9=v", "Zm=8", "Zm8==", "Zm9vY===", "@@@@"})
    EXPECT_FALSE(base64Decode(bad)) << bad;
}
