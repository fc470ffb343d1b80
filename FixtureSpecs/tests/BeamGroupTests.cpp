#include "FixtureSpecs/BeamGroup.h"
#include "FixtureSpecs/BeamSegmentsMap.h"
#include "FixtureSpecs/FastBeamIndexStorage.h"
#include "FixtureSpecs/FixtureInterface.h"
#include "FixtureSpecs/FixtureSpecError.h"
#include "FixtureSpecs/tests/support/DMXTestSupport.h"
#include "FixtureSpecs/tests/support/FrameworkTestSupport.h"
#include "profiles/ZQPersonality.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnovel {
namespace beam_group_tests {

using test::beamRange;

std::string storageError(const platform::IndexSet& set) {
  try {
    FastBeamIndexStorage storage(set, 0);
  } catch (const FixtureSpecError& error) {
    return error.description();
  }
  return "no error";
}

TEST(FastBeamIndexStorage, PicksTheCompactFormsAndWalksInOrder) {
  struct Row {
    platform::IndexSet set;
    FastBeamIndexStorage::Form form;
    const char* description;
  };
  for (const Row& row : {Row{{5}, FastBeamIndexStorage::Form::range, "[5]"},
                         Row{{3, 4, 5}, FastBeamIndexStorage::Form::range, "[3...5]"},
                         Row{{2, 9}, FastBeamIndexStorage::Form::pair, "[2, 9]"},
                         Row{{1, 3, 5}, FastBeamIndexStorage::Form::sharedTable, "[1, 3, 5]"},
                         Row{{0, 65535}, FastBeamIndexStorage::Form::pair, "[0, 65535]"}}) {
    SCOPED_TRACE(row.description);
    FastBeamIndexStorage storage(row.set, 4);
    EXPECT_EQ(storage.form(), row.form);
    EXPECT_EQ(storage.description(), row.description);
    EXPECT_EQ(storage.indexSet(), row.set);
    std::vector<std::uint64_t> expected = row.set.indexes();
    std::vector<std::uint16_t> walked = storage.indexes();
    EXPECT_EQ(std::vector<std::uint64_t>(walked.begin(), walked.end()), expected);
    FastBeamIndexStorage::Iterator iterator = storage.makeIterator();
    for (std::size_t i = 0; i < expected.size(); ++i) iterator.next();
    EXPECT_EQ(iterator.next(), std::nullopt);
    EXPECT_EQ(iterator.next(), std::nullopt);
    for (std::uint64_t probe : {0, 1, 2, 3, 4, 5, 6, 9, 10, 65535}) {
      EXPECT_EQ(storage.contains(static_cast<std::uint16_t>(probe)), row.set.contains(probe)) << probe;
      EXPECT_EQ(storage.intersects(platform::IndexSet{probe}), row.set.contains(probe)) << probe;
    }
  }
}

TEST(FastBeamIndexStorage, WordLayout) {
  EXPECT_EQ(FastBeamIndexStorage({3, 4, 5}, 2).word(), 0x0005'0003'0002'1111ULL);
  EXPECT_EQ(FastBeamIndexStorage({2, 9}, 0).word(), 0x0009'0002'0000'2222ULL);
  FastBeamIndexStorage table({1, 3, 5}, 7);
  EXPECT_EQ(table.word() & 0x0000'FFFF'FFFF'FFFFULL, 0x0000'0001'0007'3333ULL);
  // The same set interns once: equal words with the same tag, different with another.
  EXPECT_EQ(FastBeamIndexStorage({1, 3, 5}, 7), table);
  EXPECT_NE(FastBeamIndexStorage({1, 3, 5}, 1), FastBeamIndexStorage({1, 3, 5}, 2));
  EXPECT_EQ(FastBeamIndexStorage({1, 3, 5}, 1).word() >> 48, table.word() >> 48);
}

TEST(FastBeamIndexStorage, RefusesEmptyAndOutOfRangeSets) {
  EXPECT_EQ(storageError({}), "Empty beam groups are not allowed.");
  EXPECT_EQ(storageError({65536}), "Index beyond bounds.");
  EXPECT_EQ(storageError({1, 70000}), "Index beyond bounds.");
}

TEST(FastBeamIndexStorage, AFullTableRefusesNewSetsButKeepsItsOwn) {
  BeamIndexSetTable table(2);
  EXPECT_EQ(table.intern({1, 3, 5}), 0);
  EXPECT_EQ(table.intern({2, 4, 6}), 1);
  EXPECT_EQ(table.intern({1, 3, 5}), 0);
  try {
    table.intern({7, 9, 11});
    ADD_FAILURE() << "a full table took another set";
  } catch (const FixtureSpecError& error) {
    EXPECT_EQ(error.code(), FixtureSpecError::Code::internalInconsistency);
  }
  EXPECT_EQ(table.count(), 2u);
  EXPECT_EQ(table.at(1), (platform::IndexSet{2, 4, 6}));
}

TEST(FastBeamIndexStorageDeathTest, CorruptedWordsStopTheProgram) {
  FastBeamIndexStorage corrupted = FastBeamIndexStorage::fromWord(0x0005'0003'0000'4444ULL);
  EXPECT_DEATH(corrupted.contains(3), "Storage is corrupted.");
  EXPECT_DEATH(corrupted.makeIterator(), "Storage is corrupted.");
  EXPECT_DEATH(FastBeamIndexStorage::fromWord(0x0000'0000'0000'3333ULL | (0xFFF0ULL << 48)).indexSet(),
               "Storage is corrupted.");
}

// Eight beams: intensity in halves, colour as {0, 1} and {2 ... 7}.
PrecursorBeamGroupsByFeature halvesAndPairs() {
  auto group = [](platform::IndexSet beams, bool isMaster = false) {
    return PrecursorBeamGroup{std::move(beams), {}, std::nullopt, isMaster};
  };
  return {{Feature::intensity, {group(beamRange(0, 3)), group(beamRange(4, 7))}},
          {Feature::color, {group(beamRange(0, 1)), group(beamRange(2, 7))}}};
}

TEST(BeamGroup, BuildsItsSegmentsFromTheMap) {
  BeamSegmentsMap segments(halvesAndPairs(), 8);
  BeamGroup colour(1, beamRange(2, 7), segments);
  EXPECT_EQ(colour.segmentIndexes(), (platform::IndexSet{1, 2}));
  EXPECT_EQ(colour.firstBeamIndex(), 2);
  EXPECT_EQ(colour.firstSegmentIndex(), 1);
  EXPECT_TRUE(colour.containsBeamIndex(7));
  EXPECT_FALSE(colour.containsBeamIndex(1));
  EXPECT_TRUE(colour.beamIndexesIntersect({1, 2}));
  EXPECT_EQ(colour.description(), "[2...7]");
  BeamGroup::SegmentIndexesIterator iterator = colour.makeSegmentIndexesIterator();
  EXPECT_EQ(iterator.next(), 1);
  EXPECT_EQ(iterator.next(), 2);
  EXPECT_EQ(iterator.next(), std::nullopt);
  // A beam the map does not know lands in segment 0.
  EXPECT_EQ(BeamGroup(0, {20}, segments).segmentIndexes(), (platform::IndexSet{0}));
  EXPECT_EQ(BeamGroup::single(), BeamGroup(0, {0}, {0}));
}

TEST(BeamGroup, RefusesEmptySets) {
  auto message = [](auto make) {
    try {
      make();
    } catch (const FixtureSpecError& error) {
      return error.description();
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([] { BeamGroup(0, platform::IndexSet(), platform::IndexSet{0}); }),
            "BeamGroup requires at least one beam index.");
  EXPECT_EQ(message([] { BeamGroup(0, {0}, platform::IndexSet()); }),
            "BeamGroup requires at least one segment index.");
  EXPECT_EQ(message([] { BeamGroup(0, {}, BeamSegmentsMap()); }),
            "BeamGroup requires at least one beam index.");
}

TEST(BeamGroup, OrdersByIndexButEqualsOnlyWhenAllMatch) {
  BeamGroup a(1, {0, 1}, {0});
  BeamGroup b(1, {2, 3}, {1});
  BeamGroup c(2, {0, 1}, {0});
  EXPECT_FALSE(a < b);
  EXPECT_FALSE(b < a);
  EXPECT_NE(a, b);
  EXPECT_LT(a, c);
  EXPECT_EQ(a, BeamGroup(1, {0, 1}, {0}));
  EXPECT_EQ(std::hash<BeamGroup>()(a), std::hash<BeamGroup>()(BeamGroup(1, {0, 1}, {0})));
}

TEST(BeamSegmentsMap, SegmentsRefineTheSegmentCapableFeatures) {
  BeamSegmentsMap map(halvesAndPairs(), 8);
  EXPECT_EQ(map.allSegments(), (std::vector<BeamIndexSet>{{0, 1}, {2, 3}, {4, 5, 6, 7}}));
  EXPECT_EQ(map.description(), "[BeamSegmentsMap: 3 segments]");
  EXPECT_EQ(map.beamIndexesWidenedToSegments(BeamIndexSet{2}), (BeamIndexSet{2, 3}));
  EXPECT_EQ(map.beamIndexesWidenedToSegments(platform::IndexSet{5, 20}), beamRange(4, 7));
  EXPECT_EQ(map.segmentIndexesForBeamIndexes(platform::IndexSet{0, 5}), (platform::IndexSet{0, 2}));
  EXPECT_EQ(map.segmentIndexForBeamIndex(8), std::nullopt);
  EXPECT_EQ(map.segmentIndexForItemBeamIndex(-1), std::nullopt);
  EXPECT_EQ(map.segmentIndexForItemBeamIndex(70000), std::nullopt);
  EXPECT_EQ(map.segmentIndexForItemBeamIndex(3), 1);
  EXPECT_EQ(map.beamIndexesForSegmentIndexes({0, 2}), (BeamIndexSet{0, 1, 4, 5, 6, 7}));
  EXPECT_EQ(map.segment(1), (BeamIndexSet{2, 3}));
  EXPECT_EQ(map, BeamSegmentsMap(halvesAndPairs(), 8));
  EXPECT_EQ(std::hash<BeamSegmentsMap>()(map),
            std::hash<BeamSegmentsMap>()(BeamSegmentsMap(halvesAndPairs(), 8)));
}

TEST(BeamSegmentsMap, MastersOtherFeaturesAndSingleBeamsDoNotSplit) {
  auto group = [](platform::IndexSet beams, bool isMaster = false) {
    return PrecursorBeamGroup{std::move(beams), {}, std::nullopt, isMaster};
  };
  std::vector<PrecursorBeamGroup> perBeam;
  for (std::uint64_t beam = 0; beam < 8; ++beam) perBeam.push_back(group({beam}));
  std::vector<PrecursorBeamGroup> withMaster{group(beamRange(0, 7), true)};
  withMaster.insert(withMaster.end(), perBeam.begin(), perBeam.end());
  EXPECT_EQ(BeamSegmentsMap({{Feature::intensity, withMaster}}, 8),
            BeamSegmentsMap({{Feature::intensity, perBeam}}, 8));
  EXPECT_EQ(BeamSegmentsMap({{Feature::intensity, withMaster}}, 8).numberOfSegments(), 8u);

  // Gobo and custom groups are no segment-capable features.
  BeamSegmentsMap none({{Feature::goboWheel0, perBeam}, {Feature::custom("custom--x"), perBeam}}, 8);
  EXPECT_EQ(none.allSegments(), std::vector<BeamIndexSet>{BeamIndexSet::initWithRange({0, 8})});
  EXPECT_EQ(none.description(), "[BeamSegmentsMap: 1 segment]");
  EXPECT_EQ(BeamSegmentsMap({{Feature::intensity, perBeam}}, 1).allSegments(),
            std::vector<BeamIndexSet>{{0}});
  // Beams that no group names form one part: six per-beam groups of eight beams.
  std::vector<PrecursorBeamGroup> sixOfEight(perBeam.begin(), perBeam.begin() + 6);
  EXPECT_EQ(BeamSegmentsMap({{Feature::panTilt, sixOfEight}}, 8).allSegments().back(), (BeamIndexSet{6, 7}));
}

TEST(BeamGroupsMap, MapsSegmentsToTheFirstGroupSpanningThem) {
  BeamSegmentsMap oneSegment(4, {BeamIndexSet{0, 1, 2, 3}});
  BeamGroupsMap wholeFixture(std::nullopt, 4, oneSegment);
  ASSERT_EQ(wholeFixture.beamGroups().size(), 1u);
  EXPECT_EQ(wholeFixture.beamGroups()[0].beamIndexes(), beamRange(0, 3));
  EXPECT_FALSE(wholeFixture.supportsSegmentGranularity());
  EXPECT_EQ(wholeFixture.beamGroupIndexForSegment(0), 0);

  BeamSegmentsMap four(4, {BeamIndexSet{0}, BeamIndexSet{1}, BeamIndexSet{2}, BeamIndexSet{3}});
  BeamGroupsMap partial(std::vector<BeamGroup>{BeamGroup(0, beamRange(0, 2), four)}, 4, four);
  EXPECT_TRUE(partial.supportsSegmentGranularity());
  EXPECT_EQ(partial.beamGroupIndexForSegment(3), std::nullopt);

  BeamGroupsMap overlapping(std::vector<BeamGroup>{BeamGroup(0, {0, 2}, four), BeamGroup(1, {2, 3}, four)}, 4,
                            four);
  EXPECT_EQ(overlapping.beamGroupIndexForSegment(2), 0);
  EXPECT_EQ(overlapping.beamGroupIndexForSegment(3), 1);
  EXPECT_EQ(overlapping.beamGroupIndexForSegment(1), std::nullopt);

  // A fixture without beams has no default group.
  EXPECT_THROW(BeamGroupsMap(std::nullopt, 0, BeamSegmentsMap(0, {BeamIndexSet{}})), FixtureSpecError);
}

TEST(BeamGroupsMapDeathTest, ASegmentBeyondTheMapStopsTheProgram) {
  BeamGroupsMap map(std::nullopt, 2, BeamSegmentsMap(2, {BeamIndexSet{0, 1}}));
  EXPECT_DEATH(map.beamGroupIndexForSegment(1), "beyond");
}

}  // namespace beam_group_tests
}  // namespace tarnovel

namespace tarnovel {
namespace beam_group_tests {

TEST(BeamSegmentsMap, FromAFixtureWithoutPerBeamFeatures) {
  auto focusOnly = ZQMutablePersonality::personality();
  focusOnly->addCapability(test::capability<ZQFocusCapability>(0));
  for (const test::FakeDMXFixture& fixture :
       {test::FakeDMXFixture(nullptr, 6), test::FakeDMXFixture(focusOnly, 6)}) {
    BeamSegmentsMap map = BeamSegmentsMap::initFromFixture(fixture);
    EXPECT_EQ(map.numberOfBeams(), 6);
    EXPECT_EQ(map.allSegments(), std::vector<BeamIndexSet>{BeamIndexSet::initWithRange({0, 6})});
  }
}

}  // namespace beam_group_tests
}  // namespace tarnovel
