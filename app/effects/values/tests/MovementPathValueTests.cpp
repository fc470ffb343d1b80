#include "app/effects/values/MovementPath.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace tarnovel;
using Identifier = MovementPath::Identifier;

TEST(MovementPathIdentifier, TextFormsParseAndWriteBack) {
  EXPECT_EQ(Identifier::fromString("builtin.7"), Identifier::builtin(7));
  EXPECT_EQ(Identifier::builtin(7).stringValue(), "builtin.007");
  EXPECT_EQ(Identifier::fromString("builtin.0010"), Identifier::builtin(10));
  EXPECT_EQ(Identifier::builtin(300).stringValue(), "builtin.300");
  const auto uuid = platform::UUID::random();
  std::string lower = uuid.uuidString();
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(Identifier::fromString("user." + lower), Identifier::user(uuid));
  EXPECT_EQ(Identifier::user(uuid).stringValue(), "user." + uuid.uuidString());
}

TEST(MovementPathIdentifier, AnythingElseIsNoIdentifier) {
  for (std::string_view text : {"builtin.", "builtin.-5", "builtin.1a", " builtin.010", "Builtin.010",
                                "builtin.99999999999999999999", "user.abc", "user.", ""})
    EXPECT_EQ(Identifier::fromString(text), std::nullopt) << text;
}

TEST(MovementPathIdentifier, EqualityAndHashingByKindAndValue) {
  const auto uuid = platform::UUID::random();
  std::unordered_set<Identifier> set{Identifier::builtin(10), Identifier::user(uuid)};
  EXPECT_TRUE(set.contains(Identifier::builtin(10)));
  EXPECT_TRUE(set.contains(Identifier::user(uuid)));
  EXPECT_FALSE(set.contains(Identifier::builtin(11)));
  EXPECT_NE(Identifier::builtin(0), Identifier::user(platform::UUID()));
}
