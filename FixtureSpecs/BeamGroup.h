#pragma once

// A beam group: the beams that one channel drives for one feature, with the
// fixture segments it spans. Both sets live in one word each
// (FastBeamIndexStorage), so testing and walking a group on the frame path
// allocates nothing. A BeamGroupsMap is a feature spec's list of beam groups
// with the group of each segment precomputed.
//
//   BeamGroup group(0, beams, segmentsMap);           // throws FixtureSpecError
//   auto segments = group.makeSegmentIndexesIterator();
//   while (auto segment = segments.next()) { ... node(FPCNodeSelector::segment(*segment)) ... }
//
//   BeamGroupsMap map(std::nullopt, numberOfBeams, context.segments);   // one group over all beams

#include "FixtureSpecs/FastBeamIndexStorage.h"
#include "platform/core/IndexSet.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

class BeamSegmentsMap;

class BeamGroup {
 public:
  class SegmentIndexesIterator {
   public:
    std::optional<std::uint16_t> next() { return storageIterator_.next(); }

   private:
    friend class BeamGroup;
    explicit SegmentIndexesIterator(FastBeamIndexStorage::Iterator iterator) : storageIterator_(iterator) {}
    FastBeamIndexStorage::Iterator storageIterator_;
  };

  // Throws FixtureSpecError::internalInconsistency: "BeamGroup requires at
  // least one beam index.", "BeamGroup requires at least one segment
  // index.", or an error of the storage.
  BeamGroup(std::uint16_t index, const platform::IndexSet& beamIndexes,
            const platform::IndexSet& segmentIndexes);
  // The segments from the map (a beam the map lacks counts as segment 0).
  BeamGroup(std::uint16_t index, const platform::IndexSet& beamIndexes, const BeamSegmentsMap& segments);

  // Index 0, beam 0, segment 0; built once and shared (the Hue specs' group).
  static const BeamGroup& single();

  std::uint16_t index() const { return index_; }
  // These two build index sets (they allocate); on the frame path walk the
  // segments with makeSegmentIndexesIterator and test beams with
  // containsBeamIndex instead.
  platform::IndexSet beamIndexes() const { return beamIndexes_.indexSet(); }
  platform::IndexSet segmentIndexes() const { return segmentIndexes_.indexSet(); }
  const FastBeamIndexStorage& beamIndexStorage() const { return beamIndexes_; }
  const FastBeamIndexStorage& segmentIndexStorage() const { return segmentIndexes_; }
  std::uint16_t firstBeamIndex() const { return beamIndexes_.lowestIndex(); }
  std::uint16_t firstSegmentIndex() const { return segmentIndexes_.lowestIndex(); }
  bool containsBeamIndex(std::uint16_t beam) const { return beamIndexes_.contains(beam); }
  bool beamIndexesIntersect(const platform::IndexSet& beams) const { return beamIndexes_.intersects(beams); }
  SegmentIndexesIterator makeSegmentIndexesIterator() const {
    return SegmentIndexesIterator(segmentIndexes_.makeIterator());
  }
  // That of the beam indexes.
  std::string description() const { return beamIndexes_.description(); }

  // Ordered by index alone; equal only when index, beams and segments match.
  friend std::weak_ordering operator<=>(const BeamGroup& a, const BeamGroup& b) {
    return a.index_ <=> b.index_;
  }
  friend bool operator==(const BeamGroup& a, const BeamGroup& b) {
    return a.index_ == b.index_ && a.beamIndexes_ == b.beamIndexes_ && a.segmentIndexes_ == b.segmentIndexes_;
  }
  std::size_t hashValue() const;

 private:
  std::uint16_t index_;
  FastBeamIndexStorage beamIndexes_;
  FastBeamIndexStorage segmentIndexes_;
};

class BeamGroupsMap {
 public:
  // No groups: the state before a spec built its map.
  BeamGroupsMap() = default;
  // From the groups, or without them one group 0 over beams 0 ...
  // numberOfBeams - 1 (whose errors pass on: a fixture without beams has no
  // such group). Each segment of the map maps to the first group that spans
  // it.
  BeamGroupsMap(std::optional<std::vector<BeamGroup>> beamGroups, std::int64_t numberOfBeams,
                const BeamSegmentsMap& segments);

  const std::vector<BeamGroup>& beamGroups() const { return beamGroups_; }
  // More than one group, or one group that leaves beams out.
  bool supportsSegmentGranularity() const { return supportsSegmentGranularity_; }
  // The position in beamGroups() of the group spanning the segment, or none.
  // A segment at or beyond the fixture's segment count stops the program.
  std::optional<std::uint16_t> beamGroupIndexForSegment(std::uint16_t segment) const;
  std::size_t numberOfSegments() const { return beamGroupIndexesBySegmentIndex_.size(); }

 private:
  static constexpr std::uint32_t kNoGroup = 0x10000;
  std::vector<BeamGroup> beamGroups_;
  bool supportsSegmentGranularity_ = false;
  std::vector<std::uint32_t> beamGroupIndexesBySegmentIndex_;  // kNoGroup: none
};

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::BeamGroup> {
  std::size_t operator()(const tarnovel::BeamGroup& group) const noexcept { return group.hashValue(); }
};
