#pragma once

// The segments of a fixture: the largest sets of beams that no feature able
// to differ per segment (intensity, colour, pan/tilt, shutter) drives apart.
// A fixture's payload container has one segment level per segment, so every
// per-beam question of the mixing, the stage and the stores becomes a
// question about segment indexes. Built once per fixture spec and then only
// read, from any thread, without locks.

#include "TarnovelBase/BeamIndexSet.h"
#include "platform/core/IndexSet.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarnovel {

class BeamSegmentsMap {
 public:
  // No beams and no segments.
  BeamSegmentsMap() = default;
  // The segments in segment-index order: sorted by lowest beam, pairwise
  // disjoint, at most 65535 of them (a fixture never has more segments than
  // beams; more is a programming error and stops the program).
  BeamSegmentsMap(std::int64_t numberOfBeams, std::vector<BeamIndexSet> allSegments);

  // The fixture's beam count as the engine sees it.
  std::int64_t numberOfBeams() const { return numberOfBeams_; }
  // Position in the list = segment index.
  const std::vector<BeamIndexSet>& allSegments() const { return allSegments_; }
  std::size_t numberOfSegments() const { return allSegments_.size(); }

  // The segment of a beam, or none for a beam that no segment holds.
  std::optional<std::uint16_t> segmentIndexForBeamIndex(BeamIndex beam) const {
    if (beam >= beams2SegmentsMap_.size() || beams2SegmentsMap_[beam] == kNoSegment) return std::nullopt;
    return beams2SegmentsMap_[beam];
  }
  // The segments that hold at least one of the beams; beams that no segment
  // holds are skipped.
  platform::IndexSet segmentIndexesForBeamIndexes(const BeamIndexSet& beams) const;

 private:
  static constexpr std::uint16_t kNoSegment = 0xFFFF;

  std::int64_t numberOfBeams_ = 0;
  std::vector<BeamIndexSet> allSegments_;
  // Indexed by beam: its segment, or kNoSegment. Beam indexes stop at 65534,
  // so the table never outgrows 65535 entries and kNoSegment is never a
  // segment index.
  std::vector<std::uint16_t> beams2SegmentsMap_;
};

}  // namespace tarnovel
