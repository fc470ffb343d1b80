#include "FixtureSpecs/BeamSegmentsMap.h"

#include "platform/log/Assert.h"

#include <algorithm>
#include <utility>

namespace tarnovel {

BeamSegmentsMap::BeamSegmentsMap(std::int64_t numberOfBeams, std::vector<BeamIndexSet> allSegments)
    : numberOfBeams_(numberOfBeams), allSegments_(std::move(allSegments)) {
  if (allSegments_.size() > kNoSegment) platform::fatal("A fixture cannot have more than 65535 segments.");
  std::size_t tableSize = 0;
  for (const BeamIndexSet& segment : allSegments_)
    if (std::optional<BeamIndex> last = segment.last()) tableSize = std::max(tableSize, std::size_t{*last} + 1);
  beams2SegmentsMap_.assign(tableSize, kNoSegment);
  for (std::size_t index = 0; index < allSegments_.size(); ++index)
    for (const BeamIndexRange& range : allSegments_[index].ranges())
      std::fill(beams2SegmentsMap_.begin() + range.lowerBound, beams2SegmentsMap_.begin() + range.upperBound,
                static_cast<std::uint16_t>(index));
}

platform::IndexSet BeamSegmentsMap::segmentIndexesForBeamIndexes(const BeamIndexSet& beams) const {
  platform::IndexSet segments;
  std::uint32_t lastInserted = kNoSegment;
  for (const BeamIndexRange& range : beams.ranges()) {
    std::size_t end = std::min<std::size_t>(range.upperBound, beams2SegmentsMap_.size());
    for (std::size_t beam = range.lowerBound; beam < end; ++beam) {
      std::uint16_t segment = beams2SegmentsMap_[beam];
      // Neighbouring beams mostly share a segment; insert each run once.
      if (segment == kNoSegment || segment == lastInserted) continue;
      segments.insert(segment);
      lastInserted = segment;
    }
  }
  return segments;
}

}  // namespace tarnovel
