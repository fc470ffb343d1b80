#include "FixtureSpecs/BeamGroup.h"

#include "FixtureSpecs/BeamSegmentsMap.h"
#include "FixtureSpecs/FixtureSpecError.h"
#include "platform/log/Assert.h"

namespace tarnovel {

namespace {
const platform::IndexSet& checkedBeams(const platform::IndexSet& beamIndexes) {
  if (beamIndexes.empty())
    throw FixtureSpecError::internalInconsistency("BeamGroup requires at least one beam index.");
  return beamIndexes;
}

const platform::IndexSet& checkedSegments(const platform::IndexSet& segmentIndexes) {
  if (segmentIndexes.empty())
    throw FixtureSpecError::internalInconsistency("BeamGroup requires at least one segment index.");
  return segmentIndexes;
}

platform::IndexSet segmentsOfBeams(const platform::IndexSet& beamIndexes, const BeamSegmentsMap& segments) {
  platform::IndexSet result;
  for (const platform::IndexRange& range : checkedBeams(beamIndexes).ranges())
    for (std::uint64_t beam = range.location; beam < range.end(); ++beam) {
      if (beam > 0xFFFF) platform::fatal("Invalid beam index.");
      // A beam the map does not know belongs to segment 0.
      result.insert(segments.segmentIndexForBeamIndex(static_cast<std::uint16_t>(beam)).value_or(0));
    }
  return result;
}
}  // namespace

BeamGroup::BeamGroup(std::uint16_t index, const platform::IndexSet& beamIndexes,
                     const platform::IndexSet& segmentIndexes)
    : index_(index),
      beamIndexes_((checkedBeams(beamIndexes), checkedSegments(segmentIndexes), beamIndexes), index),
      segmentIndexes_(segmentIndexes, 0) {}

BeamGroup::BeamGroup(std::uint16_t index, const platform::IndexSet& beamIndexes,
                     const BeamSegmentsMap& segments)
    : BeamGroup(index, beamIndexes, segmentsOfBeams(beamIndexes, segments)) {}

const BeamGroup& BeamGroup::single() {
  static const BeamGroup group(0, platform::IndexSet{0}, platform::IndexSet{0});
  return group;
}

std::size_t BeamGroup::hashValue() const {
  std::size_t seed = std::hash<std::uint16_t>()(index_);
  for (std::uint64_t word : {beamIndexes_.word(), segmentIndexes_.word()})
    seed ^= std::hash<std::uint64_t>()(word) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  return seed;
}

// ---- BeamGroupsMap

BeamGroupsMap::BeamGroupsMap(std::optional<std::vector<BeamGroup>> beamGroups, std::int64_t numberOfBeams,
                             const BeamSegmentsMap& segments) {
  if (!beamGroups) {
    std::uint64_t count = numberOfBeams > 0 ? static_cast<std::uint64_t>(numberOfBeams) : 0;
    platform::IndexSet allBeams =
        count ? platform::IndexSet(platform::IndexRange{0, count}) : platform::IndexSet();
    beamGroups.emplace();
    beamGroups->emplace_back(0, allBeams, segments);
  }
  beamGroupIndexesBySegmentIndex_.assign(segments.numberOfSegments(), kNoGroup);
  for (std::size_t position = 0; position < beamGroups->size(); ++position) {
    BeamGroup::SegmentIndexesIterator iterator = (*beamGroups)[position].makeSegmentIndexesIterator();
    while (std::optional<std::uint16_t> segment = iterator.next())
      if (*segment < beamGroupIndexesBySegmentIndex_.size() &&
          beamGroupIndexesBySegmentIndex_[*segment] == kNoGroup)
        beamGroupIndexesBySegmentIndex_[*segment] = static_cast<std::uint32_t>(position);
  }
  if (beamGroups->size() == 1) {
    const BeamGroup& only = beamGroups->front();
    bool coversAll = true;
    if (numberOfBeams > 0) {
      platform::IndexSet allBeams(platform::IndexRange{0, static_cast<std::uint64_t>(numberOfBeams)});
      coversAll = only.beamIndexes().containsAll(allBeams);
    }
    supportsSegmentGranularity_ = !coversAll;
  } else {
    supportsSegmentGranularity_ = true;
  }
  beamGroups_ = std::move(*beamGroups);
}

std::optional<std::uint16_t> BeamGroupsMap::beamGroupIndexForSegment(std::uint16_t segment) const {
  if (segment >= beamGroupIndexesBySegmentIndex_.size())
    platform::fatal("Segment index " + std::to_string(segment) + " is beyond the fixture's " +
                    std::to_string(beamGroupIndexesBySegmentIndex_.size()) + " segments.");
  std::uint32_t position = beamGroupIndexesBySegmentIndex_[segment];
  if (position == kNoGroup) return std::nullopt;
  return static_cast<std::uint16_t>(position);
}

}  // namespace tarnovel
