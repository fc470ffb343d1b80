#pragma once

// Where a beam group that spans segments keeps its value (defined beside
// the segments map, BeamSegmentsMap.cpp; a header of its own so that the
// specs' common headers stay as they are).

#include <cstdint>

namespace tarnovel::platform {
class IndexSet;
}

namespace tarnovel {

class BeamSegmentsMap;

// The segment of the lowest beam of the set. Throws
// FixtureSpecError::internalInconsistency when no segment holds that beam
// (the spec being built is then not made).
std::uint16_t segmentOfLowestBeam(const platform::IndexSet& beams, const BeamSegmentsMap& segments);

}  // namespace tarnovel
