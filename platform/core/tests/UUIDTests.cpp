#include "platform/core/UUID.h"

#include <gtest/gtest.h>

#include <unordered_set>

using tarnovel::platform::UUID;

TEST(UUID, RandomIdentifiersAreVersion4AndDistinct) {
  std::unordered_set<UUID> seen;
  for (int i = 0; i < 1000; ++i) {
    UUID uuid = UUID::random();
    EXPECT_EQ(uuid.bytes()[6] >> 4, 4);
    EXPECT_EQ(uuid.bytes()[8] & 0xC0, 0x80);
    EXPECT_TRUE(seen.insert(uuid).second);
  }
}

TEST(UUID, TextFormIsUpperCaseAndParsesInAnyCase) {
  auto uuid = UUID::fromString("0f8fad5b-d9cb-469f-a165-70867728950e");
  ASSERT_TRUE(uuid);
  EXPECT_EQ(uuid->uuidString(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
  EXPECT_EQ(UUID::fromString(uuid->uuidString()), uuid);
  EXPECT_EQ(uuid->bytes()[0], 0x0F);
  EXPECT_EQ(uuid->bytes()[15], 0x0E);
}

TEST(UUID, MalformedTextIsRefused) {
  for (const char* text : {"", "0F8FAD5B-D9CB-469F-A165-70867728950", "0F8FAD5BD-9CB-469F-A165-70867728950E",
                           "0F8FAD5B-D9CB-469F-A165-70867728950G", "../../../etc/passwd-aaaaaaaaaaaaaaaaaa",
                           "0F8FAD5B-D9CB-469F-A165-70867728950E0"}) {
    EXPECT_FALSE(UUID::fromString(text)) << text;
  }
}

TEST(UUID, NullAndOrdering) {
  EXPECT_TRUE(UUID().isNull());
  EXPECT_FALSE(UUID::random().isNull());
  auto a = *UUID::fromString("00000000-0000-0000-0000-000000000001");
  auto b = *UUID::fromString("00000000-0000-0000-0000-000000000002");
  EXPECT_LT(a, b);
  EXPECT_NE(std::hash<UUID>{}(a), std::hash<UUID>{}(b));
}
