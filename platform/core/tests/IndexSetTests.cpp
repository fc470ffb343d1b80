#include "platform/core/IndexSet.h"

#include <gtest/gtest.h>

using tarnovel::platform::IndexRange;
using tarnovel::platform::IndexSet;

TEST(IndexSet, InsertMergesAdjacentAndOverlappingRanges) {
  IndexSet set{5, 1, 2, 3, 9};
  EXPECT_EQ(set.ranges(), (std::vector<IndexRange>{{1, 3}, {5, 1}, {9, 1}}));
  set.insert(4);
  EXPECT_EQ(set.ranges(), (std::vector<IndexRange>{{1, 5}, {9, 1}}));
  set.insert(IndexRange{3, 10});
  EXPECT_EQ(set.ranges(), (std::vector<IndexRange>{{1, 12}}));
  EXPECT_EQ(set.count(), 12u);
  EXPECT_EQ(set.first(), 1u);
  EXPECT_EQ(set.last(), 12u);
}

TEST(IndexSet, RemoveSplitsRanges) {
  IndexSet set(IndexRange{0, 10});
  set.remove(IndexRange{3, 2});
  EXPECT_EQ(set.ranges(), (std::vector<IndexRange>{{0, 3}, {5, 5}}));
  EXPECT_FALSE(set.contains(3));
  EXPECT_TRUE(set.contains(5));
  set.remove(IndexRange{0, 100});
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.first());
}

TEST(IndexSet, Algebra) {
  IndexSet a{1, 2, 3, 7, 8};
  IndexSet b{3, 4, 8, 20};
  EXPECT_EQ(a.unionWith(b), (IndexSet{1, 2, 3, 4, 7, 8, 20}));
  EXPECT_EQ(a.intersection(b), (IndexSet{3, 8}));
  EXPECT_EQ(a.subtracting(b), (IndexSet{1, 2, 7}));
  EXPECT_TRUE(a.intersects(b));
  EXPECT_FALSE(a.intersects(IndexSet{0, 5}));
  EXPECT_TRUE(a.containsAll(IndexSet{1, 8}));
  EXPECT_FALSE(a.containsAll(IndexSet{1, 9}));
  EXPECT_EQ(a.indexGreaterThan(3), 7u);
  EXPECT_EQ(a.indexLessThan(7), 3u);
  EXPECT_FALSE(a.indexGreaterThan(8));
  EXPECT_FALSE(a.indexLessThan(1));
}

TEST(IndexSet, ShiftIndexesInsertsAndDeletes) {
  IndexSet set{1, 4, 5, 9};
  IndexSet up = set;
  up.shiftIndexes(4, 2);
  EXPECT_EQ(up, (IndexSet{1, 6, 7, 11}));
  IndexSet down = set;
  down.shiftIndexes(4, -2);  // deletes 4 and 5
  EXPECT_EQ(down, (IndexSet{1, 7}));
}

TEST(IndexSet, HugeRangesDoNotOverflow) {
  IndexSet set(IndexRange{~0ULL - 2, 100});
  EXPECT_EQ(set.count(), 2u);
  EXPECT_FALSE(set.indexGreaterThan(~0ULL));
}

TEST(IndexSet, FromRangesSortsAndMergesLikeInsert) {
  std::vector<IndexRange> ranges{{20, 5}, {0, 2}, {2, 3}, {22, 10}, {40, 0}, {10, 1}};
  IndexSet inserted;
  for (const auto& r : ranges) inserted.insert(r);
  auto built = IndexSet::fromRanges(ranges);
  EXPECT_EQ(built, inserted);
  EXPECT_EQ(built.ranges(), (std::vector<IndexRange>{{0, 5}, {10, 1}, {20, 12}}));
}
