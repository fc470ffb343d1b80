#include "FixtureSpecs/BeamSegmentsMap.h"

#include <gtest/gtest.h>

#include <optional>

namespace tarnovel {
namespace beam_segments_map_tests {

// Eight beams: intensity in halves, colour as {0, 1} and {2 ... 7}.
BeamSegmentsMap threeSegments() {
  return BeamSegmentsMap(8, {BeamIndexSet{0, 1}, BeamIndexSet{2, 3}, BeamIndexSet{4, 5, 6, 7}});
}

TEST(BeamSegmentsMap, LooksUpTheSegmentOfEachBeam) {
  BeamSegmentsMap map = threeSegments();
  EXPECT_EQ(map.numberOfBeams(), 8);
  EXPECT_EQ(map.numberOfSegments(), 3u);
  EXPECT_EQ(map.allSegments()[1], (BeamIndexSet{2, 3}));

  struct Row {
    BeamIndex beam;
    std::optional<std::uint16_t> segment;
  };
  for (Row row : {Row{0, 0}, Row{1, 0}, Row{2, 1}, Row{3, 1}, Row{4, 2}, Row{7, 2}, Row{8, std::nullopt},
                  Row{65534, std::nullopt}}) {
    SCOPED_TRACE(row.beam);
    EXPECT_EQ(map.segmentIndexForBeamIndex(row.beam), row.segment);
  }
}

TEST(BeamSegmentsMap, SegmentsOfBeamsSkipUnknownBeams) {
  BeamSegmentsMap map = threeSegments();
  struct Row {
    BeamIndexSet beams;
    platform::IndexSet segments;
  };
  for (const Row& row : {Row{{0, 5}, {0, 2}}, Row{{3, 100, 65534}, {1}}, Row{{8, 9, 100}, {}}, Row{{}, {}},
                         Row{BeamIndexSet::initWithRange({0, 8}), {0, 1, 2}}}) {
    SCOPED_TRACE(row.beams.debugDescription());
    EXPECT_EQ(map.segmentIndexesForBeamIndexes(row.beams), row.segments);
  }
}

TEST(BeamSegmentsMap, AMapWithoutSegmentsKnowsNoBeam) {
  for (const BeamSegmentsMap& map : {BeamSegmentsMap(), BeamSegmentsMap(0, {BeamIndexSet{}})}) {
    EXPECT_EQ(map.numberOfBeams(), 0);
    EXPECT_EQ(map.segmentIndexForBeamIndex(0), std::nullopt);
    EXPECT_TRUE(map.segmentIndexesForBeamIndexes(BeamIndexSet{0, 1, 2}).empty());
  }
  EXPECT_EQ(BeamSegmentsMap().numberOfSegments(), 0u);
  EXPECT_EQ(BeamSegmentsMap(0, {BeamIndexSet{}}).numberOfSegments(), 1u);
}

TEST(BeamSegmentsMap, SegmentsNeedNotCoverEveryBeam) {
  // Segments that leave beams out: those beams have no segment.
  BeamSegmentsMap map(6, {BeamIndexSet{1}, BeamIndexSet{4, 5}});
  EXPECT_EQ(map.segmentIndexForBeamIndex(0), std::nullopt);
  EXPECT_EQ(map.segmentIndexForBeamIndex(2), std::nullopt);
  EXPECT_EQ(map.segmentIndexForBeamIndex(5), 1);
  EXPECT_EQ(map.segmentIndexesForBeamIndexes(BeamIndexSet::initWithRange({0, 6})),
            (platform::IndexSet{0, 1}));
}

}  // namespace beam_segments_map_tests
}  // namespace tarnovel
