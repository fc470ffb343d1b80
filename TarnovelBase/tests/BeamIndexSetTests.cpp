#include "TarnovelBase/BeamIndexSet.h"

#include "platform/coding/Coding.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

using namespace tarnovel;

namespace {

std::vector<BeamIndex> members(const BeamIndexSet& set) {
  return {set.begin(), set.end()};
}

std::string printed(const BeamIndexSet& set) {
  return BeamIndexSetFormatStyle().format(set);
}

// A set from a pattern of beams 0, 1, 2, ...: 'x' is a member.
BeamIndexSet fromPattern(std::string_view pattern) {
  BeamIndexSet set;
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] == 'x') set.insert(static_cast<BeamIndex>(i));
  return set;
}

}  // namespace

TEST(BeamIndexSet, RangesMergeAndSplit) {
  BeamIndexSet set{0, 1, 3};
  EXPECT_EQ(set.ranges().size(), 2u);
  set.insert(2);
  ASSERT_EQ(set.ranges().size(), 1u);
  EXPECT_EQ(set.ranges()[0], (BeamIndexRange{0, 4}));
  EXPECT_EQ(printed(set), "1\u20134");

  BeamIndexSet ten = BeamIndexSet::initWithRange({0, 10});
  ten.remove(5);
  EXPECT_EQ(ten.ranges(), (std::vector<BeamIndexRange>{{0, 5}, {6, 10}}));
  EXPECT_EQ(printed(ten), "1\u20135, 7\u201310");

  // A range that bridges several stored ones, touching the outer ones, becomes one range.
  BeamIndexSet bridged{1, 4, 8, 12};
  bridged.insertRange({2, 8});
  EXPECT_EQ(bridged.ranges(), (std::vector<BeamIndexRange>{{1, 9}, {12, 13}}));
  bridged.removeRange({0, 3});
  bridged.removeRange({12, 200});
  EXPECT_EQ(bridged.ranges(), (std::vector<BeamIndexRange>{{3, 9}}));
  bridged.insertRange({20, 20});  // empty: nothing changes
  bridged.removeRange({5, 5});
  EXPECT_EQ(bridged.ranges(), (std::vector<BeamIndexRange>{{3, 9}}));

  EXPECT_EQ(BeamIndexSet::initFromSequence(std::vector<int>{5, 3, 4, 3}),
            BeamIndexSet::initWithRange({3, 6}));
  EXPECT_EQ(BeamIndexSet::initFromSequence(std::vector<BeamIndex>{}), BeamIndexSet::initEmpty());
  EXPECT_EQ(BeamIndexSet::initWithRange({4, 4}), BeamIndexSet());
}

TEST(BeamIndexSet, Queries) {
  BeamIndexSet empty;
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.count(), 0u);
  EXPECT_EQ(empty.first(), std::nullopt);
  EXPECT_EQ(empty.last(), std::nullopt);
  EXPECT_FALSE(empty.contains(0));
  EXPECT_TRUE(members(empty).empty());
  EXPECT_EQ(empty.makeIterator().next(), std::nullopt);

  BeamIndexSet four = BeamIndexSet::initWithIndex(4);
  EXPECT_EQ(four.first(), 4);
  EXPECT_EQ(four.last(), 4);

  BeamIndexSet set{9, 0, 1, 2, 5, 65534};
  EXPECT_EQ(set.count(), 6u);
  EXPECT_EQ(set.first(), 0);
  EXPECT_EQ(set.last(), 65534);
  for (BeamIndex index : {0, 2, 5, 9, 65534}) EXPECT_TRUE(set.contains(index)) << index;
  for (BeamIndex index : {3, 4, 6, 10, 65533, 65535}) EXPECT_FALSE(set.contains(index)) << index;
  EXPECT_EQ(members(set), (std::vector<BeamIndex>{0, 1, 2, 5, 9, 65534}));

  BeamIndexSet::Iterator iterator = set.makeIterator();
  std::vector<BeamIndex> walked;
  while (std::optional<BeamIndex> index = iterator.next()) walked.push_back(*index);
  EXPECT_EQ(walked, members(set));
  EXPECT_EQ(iterator.next(), std::nullopt);

  EXPECT_EQ(set.indexSet(), (platform::IndexSet{0, 1, 2, 5, 9, 65534}));
  EXPECT_EQ(set.debugDescription(), "BeamIndexSet[0..<3, 5..<6, 9..<10, 65534..<65535]");

  // A large selection is one range, counted without walking it.
  BeamIndexSet all = BeamIndexSet::initWithRange({0, 65535});
  EXPECT_EQ(all.count(), 65535u);
  EXPECT_EQ(all.ranges().size(), 1u);
}

TEST(BeamIndexSet, IndexSetConversion) {
  platform::IndexSet indexes{0, 1, 2, 7};
  indexes.insert(platform::IndexRange{20, 5});
  BeamIndexSet set = BeamIndexSet::initFromIndexSet(indexes);
  EXPECT_EQ(set.ranges(), (std::vector<BeamIndexRange>{{0, 3}, {7, 8}, {20, 25}}));
  EXPECT_EQ(set.indexSet(), indexes);

  // Values that cannot be beam indexes are dropped and reported, never wrapped around.
  platform::LogCapture log;
  platform::IndexSet beyond{3};
  beyond.insert(platform::IndexRange{65530, 10});
  beyond.insert(70000);
  BeamIndexSet clipped = BeamIndexSet::initFromIndexSet(beyond);
  EXPECT_EQ(clipped.ranges(), (std::vector<BeamIndexRange>{{3, 4}, {65530, 65535}}));
  EXPECT_TRUE(log.contains("Assertion failed"));

  log.clear();
  BeamIndexSet set2{1};
  set2.insert(65535);
  EXPECT_EQ(set2, BeamIndexSet{1});
  EXPECT_TRUE(log.contains("65535"));
  set2.remove(65535);
  EXPECT_EQ(set2, BeamIndexSet{1});

  log.clear();
  EXPECT_EQ(BeamIndexSet::initFromSequence(std::vector<int>{-1, 2, 65535, 65536 + 3}), BeamIndexSet{2});
  EXPECT_TRUE(log.contains("-1"));
  EXPECT_TRUE(log.contains("65539"));
}

TEST(BeamIndexSet, SetAlgebraMatchesMembers) {
  // Each pair against the members computed one by one.
  const std::pair<const char*, const char*> pairs[] = {
      {"xxx..x...xxxx", ".xxxx..x..x.xx"}, {"", "xx.x"},     {"xxxxxxxx", "..xx..x"},
      {"x.x.x.x.x", ".x.x.x.x.x"},         {"xxxx", "xxxx"}, {"...xx", "xx"},
  };
  for (auto [patternA, patternB] : pairs) {
    BeamIndexSet a = fromPattern(patternA), b = fromPattern(patternB);
    std::string unionPattern, intersectionPattern, symmetricPattern, differencePattern;
    bool subset = true, disjoint = true;
    for (std::size_t i = 0; i < 16; ++i) {
      bool inA = a.contains(BeamIndex(i)), inB = b.contains(BeamIndex(i));
      unionPattern += inA || inB ? 'x' : '.';
      intersectionPattern += inA && inB ? 'x' : '.';
      symmetricPattern += inA != inB ? 'x' : '.';
      differencePattern += inA && !inB ? 'x' : '.';
      subset = subset && (!inA || inB);
      disjoint = disjoint && !(inA && inB);
    }
    SCOPED_TRACE(std::string(patternA) + " / " + patternB);
    EXPECT_EQ(a.unionWith(b), fromPattern(unionPattern));
    EXPECT_EQ(a.intersection(b), fromPattern(intersectionPattern));
    EXPECT_EQ(a.symmetricDifference(b), fromPattern(symmetricPattern));
    EXPECT_EQ(a.subtracting(b), fromPattern(differencePattern));
    EXPECT_EQ(a.isSubset(b), subset);
    EXPECT_EQ(b.isSuperset(a), subset);
    EXPECT_EQ(a.isStrictSubset(b), subset && a != b);
    EXPECT_EQ(b.isStrictSuperset(a), subset && a != b);
    EXPECT_EQ(a.isDisjoint(b), disjoint);

    BeamIndexSet inPlace = a;
    inPlace.formUnion(b);
    EXPECT_EQ(inPlace, a.unionWith(b));
    inPlace = a;
    inPlace.formIntersection(b);
    EXPECT_EQ(inPlace, a.intersection(b));
    inPlace = a;
    inPlace.formSymmetricDifference(b);
    EXPECT_EQ(inPlace, a.symmetricDifference(b));
    inPlace = a;
    inPlace.subtract(b);
    EXPECT_EQ(inPlace, a.subtracting(b));
  }
}

TEST(BeamIndexSet, FilterPassesOnTheFirstFailure) {
  BeamIndexSet set = BeamIndexSet::initWithRange({0, 10});
  EXPECT_EQ(set.filter([](BeamIndex index) { return index % 3 == 0; }), (BeamIndexSet{0, 3, 6, 9}));

  std::vector<BeamIndex> visited;
  auto failing = set.filter([&](BeamIndex index) -> std::expected<bool, std::string> {
    visited.push_back(index);
    if (index == 4) return std::unexpected("beam " + std::to_string(index));
    return true;
  });
  ASSERT_FALSE(failing);
  EXPECT_EQ(failing.error(), "beam 4");
  EXPECT_EQ(visited, (std::vector<BeamIndex>{0, 1, 2, 3, 4}));

  auto passing = set.filter([](BeamIndex index) -> std::expected<bool, int> { return index > 7; });
  ASSERT_TRUE(passing);
  EXPECT_EQ(*passing, (BeamIndexSet{8, 9}));
}

TEST(BeamIndexSet, EqualityAndHashing) {
  std::unordered_set<BeamIndexSet> sets{BeamIndexSet{1, 2, 3}, BeamIndexSet::initWithRange({1, 4}),
                                        BeamIndexSet{1, 3}, BeamIndexSet{}};
  EXPECT_EQ(sets.size(), 3u);

  BeamIndexSetFormatStyle style({0, 8});
  EXPECT_EQ(style.parseStrategy(), BeamIndexSetParser({0, 8}));
  EXPECT_NE(style, BeamIndexSetFormatStyle({0, 9}));
  EXPECT_EQ(std::hash<BeamIndexSetFormatStyle>{}(style),
            std::hash<BeamIndexSetParser>{}(style.parseStrategy()));
}

TEST(BeamIndexSetFormatStyle, Prints) {
  BeamIndexSetFormatStyle style({0, 4});
  EXPECT_EQ(style.format(BeamIndexSet{0, 1, 2, 5}), "1\u20133, 6");
  EXPECT_EQ(style.format(BeamIndexSet{7}), "8");
  EXPECT_EQ(style.format(BeamIndexSet{3, 4}), "4\u20135");
  EXPECT_EQ(style.format(BeamIndexSet{}), "");
  EXPECT_EQ(style.format(BeamIndexSet{9}), "10");  // the style's own range is not applied
  EXPECT_EQ(style.format(BeamIndexSet::initWithRange({0, 65535})), "1\u201365535");
}

TEST(BeamIndexSetParser, ReadsTexts) {
  struct Case {
    const char* text;
    std::optional<std::vector<BeamIndex>> expected;  // none: fails with badInput
  };
  using Members = std::vector<BeamIndex>;
  const Case cases[] = {
      {"1-3, 6", Members{0, 1, 2, 5}},
      {" 2 \u2013 4 ", Members{1, 2, 3}},
      {"3,1", Members{0, 2}},
      {"5-12", Members{4, 5, 6, 7}},
      {"9", Members{}},
      {"", Members{}},
      {",,,", Members{}},
      {"4-4", Members{3}},
      {"2--4", Members{1, 2, 3}},
      {"2\u2013-\u20134", Members{1, 2, 3}},
      {"2 -4", Members{1, 2, 3}},
      {"\n1,\t2\n", Members{0, 1}},
      {"1-3,2-5,3", Members{0, 1, 2, 3, 4}},
      {"8,1", Members{0, 7}},
      {"65535", Members{}},
      {"1-65535", Members{0, 1, 2, 3, 4, 5, 6, 7}},
      {"0", std::nullopt},
      {"-2", std::nullopt},
      {"3-1", std::nullopt},
      {"2-", std::nullopt},
      {"a", std::nullopt},
      {"1 2", std::nullopt},
      {"1;2", std::nullopt},
      {"65536", std::nullopt},
      {"1-65536", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"1, ,2", std::nullopt},
      {"1-3x", std::nullopt},
      {"1,x", std::nullopt},  // one bad piece fails the whole text
  };
  BeamIndexSetParser parser({0, 8});
  for (const Case& c : cases) {
    std::expected<BeamIndexSet, TarnovelError> result = parser.parse(c.text);
    if (c.expected) {
      ASSERT_TRUE(result) << "text \"" << c.text << "\"";
      EXPECT_EQ(members(*result), *c.expected) << "text \"" << c.text << "\"";
    } else {
      ASSERT_FALSE(result) << "text \"" << c.text << "\"";
      EXPECT_EQ(result.error(), TarnovelError::badInput()) << "text \"" << c.text << "\"";
    }
  }
}

TEST(BeamIndexSetParser, ElementsAndRoundTrip) {
  EXPECT_EQ(BeamIndexSetParser::parseElement("65535"), (BeamIndexRange{65534, 65535}));
  EXPECT_EQ(BeamIndexSetParser::parseElement("1-65535"), (BeamIndexRange{0, 65535}));
  EXPECT_EQ(BeamIndexSetParser::parseElement("0"), std::nullopt);

  BeamIndexSetFormatStyle style({0, 100});
  for (const BeamIndexSet& set : {BeamIndexSet{}, BeamIndexSet{0, 1, 2, 5, 40, 41, 99}, BeamIndexSet{99}}) {
    auto back = style.parseStrategy().parse(style.format(set));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, set);
  }
}

TEST(BeamIndexSetFormatStyle, KeyedSerialisedForm) {
  auto json = platform::encodeToJSON(BeamIndexSetFormatStyle({0, 12}));
  ASSERT_TRUE(json) << json.error().description();
  EXPECT_EQ(*json, R"({"allBeamsRange":[0,12]})");

  auto style = platform::decodeFromJSON<BeamIndexSetFormatStyle>(R"({"allBeamsRange":[2,40],"other":1})");
  ASSERT_TRUE(style) << style.error().description();
  EXPECT_EQ(style->allBeamsRange, (BeamIndexRange{2, 40}));

  auto parser = platform::decodeFromPropertyList<BeamIndexSetParser>(
      *platform::encodeToPropertyList(BeamIndexSetParser({3, 65535})));
  ASSERT_TRUE(parser);
  EXPECT_EQ(*parser, BeamIndexSetParser({3, 65535}));

  for (const char* damaged :
       {R"({})", R"({"allBeamsRange":[5,2]})", R"({"allBeamsRange":[0,65536]})",
        R"({"allBeamsRange":[-1,2]})", R"({"allBeamsRange":[1]})", R"({"allBeamsRange":"1-2"})"})
    EXPECT_FALSE(platform::decodeFromJSON<BeamIndexSetParser>(damaged)) << damaged;
}
