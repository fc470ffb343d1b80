#pragma once

// The segments of a fixture: the largest sets of beams that no feature able
// to differ per segment (intensity, colour, pan/tilt, shutter) drives apart.
// A fixture's payload container has one segment level per segment, so every
// per-beam question of the mixing, the stage and the stores becomes a
// question about segment indexes. Built once per fixture spec and then only
// read, from any thread, without locks.
//
//   BeamSegmentsMap segments(precursorBeamGroupsByFeature, numberOfBeams);
//   std::optional<std::uint16_t> segment = segments.segmentIndexForBeamIndex(5);

#include "FixtureSpecs/PrecursorBeamGroup.h"
#include "TarnovelBase/BeamIndexSet.h"
#include "TarnovelBase/Feature.h"
#include "platform/core/IndexSet.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarnovel {

class DMXFixtureInterface;

// The precursor beam groups of each feature that has them.
using PrecursorBeamGroupsByFeature = std::unordered_map<Feature, std::vector<PrecursorBeamGroup>>;

class BeamSegmentsMap {
 public:
  // No beams and no segments.
  BeamSegmentsMap() = default;
  // The segments in segment-index order: sorted by lowest beam, pairwise
  // disjoint, at most 65535 of them (a fixture never has more segments than
  // beams; more is a programming error and stops the program).
  BeamSegmentsMap(std::int64_t numberOfBeams, std::vector<BeamIndexSet> allSegments);
  // The common refinement of the beam partitions of intensity, colour,
  // pan/tilt and shutter (master groups do not split; other features are
  // ignored): one segment for all beams without such groups, [{0}] for one
  // beam. Never fails: should the partitions not combine, it logs "*** Error
  // during creation of beam segments map: ..." and makes one segment per
  // beam. numberOfBeams is 0 ... 65535 (anything else stops the program).
  BeamSegmentsMap(const PrecursorBeamGroupsByFeature& precursorBeamGroups, std::int64_t numberOfBeams);
  // From the precursor beam groups that the DMX feature spec classes make
  // for the fixture's mode and beam count (old documents' migration). A
  // fixture without a mode gets one segment over all its beams.
  static BeamSegmentsMap initFromFixture(const DMXFixtureInterface& fixture);

  // The fixture's beam count as the engine sees it.
  std::int64_t numberOfBeams() const { return numberOfBeams_; }
  // Position in the list = segment index.
  const std::vector<BeamIndexSet>& allSegments() const { return storage().allSegments; }
  std::size_t numberOfSegments() const { return storage().allSegments.size(); }

  // The segment of a beam, or none for a beam that no segment holds.
  std::optional<std::uint16_t> segmentIndexForBeamIndex(BeamIndex beam) const {
    const std::vector<std::uint16_t>& table = storage().beams2SegmentsMap;
    if (beam >= table.size() || table[beam] == kNoSegment) return std::nullopt;
    return table[beam];
  }
  // The segment of an item beam index (none for the whole-item marker, for
  // values outside 0 ... 65535 and for beams no segment holds).
  std::optional<std::uint16_t> segmentIndexForItemBeamIndex(std::int64_t itemBeamIndex) const;
  // The beams of a segment; an index at or past numberOfSegments() stops the
  // program.
  const BeamIndexSet& segment(std::uint16_t segmentIndex) const;
  // The segments that hold at least one of the beams; beams that no segment
  // holds are skipped (also beams above 65535 of an index set).
  platform::IndexSet segmentIndexesForBeamIndexes(const BeamIndexSet& beams) const;
  platform::IndexSet segmentIndexesForBeamIndexes(const platform::IndexSet& beams) const;
  // The union of the segments; an index at or past numberOfSegments() stops
  // the program.
  BeamIndexSet beamIndexesForSegmentIndexes(const platform::IndexSet& segmentIndexes) const;
  // Every beam of each segment that holds one of the beams.
  BeamIndexSet beamIndexesWidenedToSegments(const BeamIndexSet& beams) const;
  platform::IndexSet beamIndexesWidenedToSegments(const platform::IndexSet& beams) const;

  // "[BeamSegmentsMap: 1 segment]", "[BeamSegmentsMap: 3 segments]".
  std::string description() const;

  friend bool operator==(const BeamSegmentsMap& a, const BeamSegmentsMap& b) {
    return a.numberOfBeams_ == b.numberOfBeams_ && a.allSegments() == b.allSegments();
  }
  std::size_t hashValue() const;

 private:
  static constexpr std::uint16_t kNoSegment = 0xFFFF;

  // Shared between copies (the creation context hands a copy to every
  // feature spec): a map never changes after it is built.
  struct Storage {
    std::vector<BeamIndexSet> allSegments;
    // Indexed by beam: its segment, or kNoSegment. Beam indexes stop at
    // 65534, so the table never outgrows 65535 entries and kNoSegment is
    // never a segment index.
    std::vector<std::uint16_t> beams2SegmentsMap;
  };
  static const Storage& emptyStorage();
  const Storage& storage() const { return storage_ ? *storage_ : emptyStorage(); }

  std::int64_t numberOfBeams_ = 0;
  std::shared_ptr<const Storage> storage_;
};

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::BeamSegmentsMap> {
  std::size_t operator()(const tarnovel::BeamSegmentsMap& map) const noexcept { return map.hashValue(); }
};
