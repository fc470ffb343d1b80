#include "platform/coding/IndexSetCoding.h"
#include "platform/coding/tests/support/CodingTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>

using namespace tarnovel::platform;

namespace {

using tarnovel::test::json;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

TEST(IndexSetCoding, WritesAscendingRangesAndReadsThemBackFromAPropertyList) {
  struct Case {
    IndexSet set;
    std::string_view form;
  };
  const Case cases[] = {
      {IndexSet{}, "[]"},
      {IndexSet{0, 1, 2, 7}, "[[0, 3], [7, 1]]"},
      {IndexSet{IndexRange{5, 1000000}}, "[[5, 1000000]]"},
  };
  for (const Case& c : cases) {
    auto tree = encodeToValue(c.set);
    ASSERT_TRUE(tree);
    EXPECT_EQ(*tree, json(c.form)) << c.form;
    auto data = encodeToPropertyList(c.set);
    ASSERT_TRUE(data);
    auto back = decodeFromPropertyList<IndexSet>(*data);
    ASSERT_TRUE(back) << back.error().description();
    EXPECT_EQ(*back, c.set) << c.form;
  }
  // The very last index survives the round trip.
  const IndexSet last{kMax - 1};
  auto back = decodeFromPropertyList<IndexSet>(*encodeToPropertyList(last));
  ASSERT_TRUE(back) << back.error().description();
  EXPECT_EQ(*back, last);
}

TEST(IndexSetCoding, MergesRangesGivenInAnyOrder) {
  auto read = decodeFromValue<IndexSet>(json("[[7, 1], [0, 2], [1, 2], [9, 0]]"));
  ASSERT_TRUE(read) << read.error().description();
  EXPECT_EQ(*read, (IndexSet{0, 1, 2, 7}));
}

TEST(IndexSetCoding, RefusesDamagedForms) {
  struct Case {
    CodingValue form;
    CodingErrorKind kind;
    CodingPath path;
  };
  const Case cases[] = {
      {json(R"({"indexes": []})"), CodingErrorKind::typeMismatch, {}},
      {json("[3]"), CodingErrorKind::typeMismatch, {CodingPathComponent::forIndex(0)}},
      {json("[[0, 1], [3]]"), CodingErrorKind::dataCorrupted, {CodingPathComponent::forIndex(1)}},
      {json("[[0, 1, 2]]"), CodingErrorKind::dataCorrupted, {CodingPathComponent::forIndex(0)}},
      {json("[[-1, 2]]"),
       CodingErrorKind::dataCorrupted,
       {CodingPathComponent::forIndex(0), CodingPathComponent::forIndex(0)}},
      {json(R"([[0, "2"]])"),
       CodingErrorKind::typeMismatch,
       {CodingPathComponent::forIndex(0), CodingPathComponent::forIndex(1)}},
      {CodingValue(
           CodingValue::Array{CodingValue(CodingValue::Array{CodingValue(kMax - 1), CodingValue(2)})}),
       CodingErrorKind::dataCorrupted,
       {CodingPathComponent::forIndex(0)}},
  };
  for (const Case& c : cases) {
    auto read = decodeFromValue<IndexSet>(c.form);
    ASSERT_FALSE(read) << c.form.description();
    EXPECT_EQ(read.error().kind, c.kind) << c.form.description() << ": " << read.error().description();
    EXPECT_EQ(read.error().codingPath, c.path) << c.form.description() << ": " << read.error().description();
  }
}

}  // namespace
