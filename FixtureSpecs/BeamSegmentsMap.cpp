#include "FixtureSpecs/BeamSegmentsMap.h"

#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/FixtureInterface.h"
#include "FixtureSpecs/FixtureSpecError.h"
#include "FixtureSpecs/LowestBeamSegment.h"
#include "FixtureSpecs/Partitioning.h"
#include "TarnovelBase/SharedEnumerations.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "profiles/ZQPersonality.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace tarnovel {

namespace {

std::uint64_t checkedBeamCount(std::int64_t numberOfBeams) {
  if (numberOfBeams < 0 || numberOfBeams > 65535)
    platform::fatal("A fixture has 0 to 65535 beams, not " + std::to_string(numberOfBeams) + ".");
  return static_cast<std::uint64_t>(numberOfBeams);
}

platform::IndexSet allBeams(std::uint64_t count) {
  return count ? platform::IndexSet(platform::IndexRange{0, count}) : platform::IndexSet();
}

bool formsSegments(const Feature& feature) {
  if (!feature.isStandard()) return false;
  switch (feature.standardFeature()) {
    case StandardFeature::intensity:
    case StandardFeature::color:
    case StandardFeature::panTilt:
    case StandardFeature::shutter:
      return true;
    default:
      return false;
  }
}

// The beams split by a feature's ordinary groups (masters do not split):
// each group keeps the beams no earlier group took, and the beams no group
// takes form one more part.
Partitioning featurePartition(const std::vector<PrecursorBeamGroup>& groups, std::uint64_t count) {
  platform::IndexSet all = allBeams(count);
  platform::IndexSet claimed;
  Partitioning partitioning;
  for (const PrecursorBeamGroup& group : groups) {
    if (group.isMaster) continue;
    platform::IndexSet part = group.beamIndexes.intersection(all).subtracting(claimed);
    claimed.insert(part);
    if (!part.empty()) partitioning.partitions.insert(std::move(part));
  }
  platform::IndexSet rest = all.subtracting(claimed);
  if (!rest.empty()) partitioning.partitions.insert(std::move(rest));
  return partitioning;
}

std::expected<std::vector<BeamIndexSet>, PartitioningError> computeSegments(
    const PrecursorBeamGroupsByFeature& precursorBeamGroups, std::uint64_t count) {
  if (count == 1) return std::vector<BeamIndexSet>{BeamIndexSet{0}};
  std::vector<Partitioning> partitions;
  for (const auto& [feature, groups] : precursorBeamGroups)
    if (formsSegments(feature)) partitions.push_back(featurePartition(groups, count));
  if (partitions.empty()) return std::vector<BeamIndexSet>{BeamIndexSet::initFromIndexSet(allBeams(count))};
  std::expected<Partitioning, PartitioningError> meet = Partitioning::meetAll(partitions);
  if (!meet) return std::unexpected(meet.error());
  std::vector<BeamIndexSet> segments;
  for (const platform::IndexSet& part : meet->partitions)
    segments.push_back(BeamIndexSet::initFromIndexSet(part));
  std::sort(segments.begin(), segments.end(),
            [](const BeamIndexSet& a, const BeamIndexSet& b) { return a.first() < b.first(); });
  return segments;
}

std::vector<BeamIndexSet> segmentsOrOnePerBeam(const PrecursorBeamGroupsByFeature& precursorBeamGroups,
                                               std::uint64_t count) {
  std::expected<std::vector<BeamIndexSet>, PartitioningError> segments =
      computeSegments(precursorBeamGroups, count);
  if (segments) return std::move(*segments);
  platform::Logger::main().debug("*** Error during creation of beam segments map: {}",
                                 segments.error().description);
  std::vector<BeamIndexSet> onePerBeam;
  for (std::uint64_t beam = 0; beam < count; ++beam)
    onePerBeam.push_back(BeamIndexSet{static_cast<BeamIndex>(beam)});
  return onePerBeam;
}

}  // namespace

BeamSegmentsMap::BeamSegmentsMap(std::int64_t numberOfBeams, std::vector<BeamIndexSet> allSegments)
    : numberOfBeams_(numberOfBeams) {
  if (allSegments.size() > kNoSegment) platform::fatal("A fixture cannot have more than 65535 segments.");
  auto storage = std::make_shared<Storage>();
  storage->allSegments = std::move(allSegments);
  std::size_t tableSize = 0;
  for (const BeamIndexSet& segment : storage->allSegments)
    if (std::optional<BeamIndex> last = segment.last())
      tableSize = std::max(tableSize, std::size_t{*last} + 1);
  storage->beams2SegmentsMap.assign(tableSize, kNoSegment);
  for (std::size_t index = 0; index < storage->allSegments.size(); ++index)
    for (const BeamIndexRange& range : storage->allSegments[index].ranges())
      std::fill(storage->beams2SegmentsMap.begin() + range.lowerBound,
                storage->beams2SegmentsMap.begin() + range.upperBound, static_cast<std::uint16_t>(index));
  storage_ = std::move(storage);
}

const BeamSegmentsMap::Storage& BeamSegmentsMap::emptyStorage() {
  static const Storage empty;
  return empty;
}

BeamSegmentsMap::BeamSegmentsMap(const PrecursorBeamGroupsByFeature& precursorBeamGroups,
                                 std::int64_t numberOfBeams)
    : BeamSegmentsMap(numberOfBeams,
                      segmentsOrOnePerBeam(precursorBeamGroups, checkedBeamCount(numberOfBeams))) {}

BeamSegmentsMap BeamSegmentsMap::initFromFixture(const DMXFixtureInterface& fixture) {
  std::int64_t numberOfBeams = std::max<std::int64_t>(fixture.numberOfBeams(), 0);
  PrecursorBeamGroupsByFeature groupsByFeature;
  if (std::shared_ptr<const ZQPersonality> personality = fixture.personality()) {
    for (const Feature& feature : Feature::allStandardFeatures()) {
      const DMXFeatureSpecType* type = DMXFeatureSpec::specClass(feature);
      if (!type) continue;
      if (std::optional<PrecursorBeamGroups> groups = type->precursorBeamGroups(*personality, numberOfBeams))
        groupsByFeature.emplace(feature, std::move(groups->groups));
    }
  }
  return BeamSegmentsMap(groupsByFeature, numberOfBeams);
}

std::optional<std::uint16_t> BeamSegmentsMap::segmentIndexForItemBeamIndex(std::int64_t itemBeamIndex) const {
  std::optional<std::uint16_t> beam = beamIndexFromItemBeamIndex(itemBeamIndex);
  if (!beam) return std::nullopt;
  return segmentIndexForBeamIndex(*beam);
}

const BeamIndexSet& BeamSegmentsMap::segment(std::uint16_t segmentIndex) const {
  if (segmentIndex >= storage().allSegments.size())
    platform::fatal("Segment index " + std::to_string(segmentIndex) + " is beyond the fixture's " +
                    std::to_string(storage().allSegments.size()) + " segments.");
  return storage().allSegments[segmentIndex];
}

platform::IndexSet BeamSegmentsMap::segmentIndexesForBeamIndexes(const BeamIndexSet& beams) const {
  platform::IndexSet segments;
  std::uint32_t lastInserted = kNoSegment;
  for (const BeamIndexRange& range : beams.ranges()) {
    std::size_t end = std::min<std::size_t>(range.upperBound, storage().beams2SegmentsMap.size());
    for (std::size_t beam = range.lowerBound; beam < end; ++beam) {
      std::uint16_t segment = storage().beams2SegmentsMap[beam];
      // Neighbouring beams mostly share a segment; insert each run once.
      if (segment == kNoSegment || segment == lastInserted) continue;
      segments.insert(segment);
      lastInserted = segment;
    }
  }
  return segments;
}

platform::IndexSet BeamSegmentsMap::segmentIndexesForBeamIndexes(const platform::IndexSet& beams) const {
  platform::IndexSet segments;
  std::uint32_t lastInserted = kNoSegment;
  for (const platform::IndexRange& range : beams.ranges()) {
    std::uint64_t end = std::min<std::uint64_t>(range.end(), storage().beams2SegmentsMap.size());
    for (std::uint64_t beam = range.location; beam < end; ++beam) {
      std::uint16_t segment = storage().beams2SegmentsMap[beam];
      if (segment == kNoSegment || segment == lastInserted) continue;
      segments.insert(segment);
      lastInserted = segment;
    }
  }
  return segments;
}

BeamIndexSet BeamSegmentsMap::beamIndexesForSegmentIndexes(const platform::IndexSet& segmentIndexes) const {
  BeamIndexSet beams;
  if (std::optional<std::uint64_t> last = segmentIndexes.last();
      last && *last >= storage().allSegments.size())
    platform::fatal("Segment index " + std::to_string(*last) + " is beyond the fixture's " +
                    std::to_string(storage().allSegments.size()) + " segments.");
  for (const platform::IndexRange& range : segmentIndexes.ranges())
    for (std::uint64_t segment = range.location; segment < range.end(); ++segment)
      beams.formUnion(storage().allSegments[segment]);
  return beams;
}

BeamIndexSet BeamSegmentsMap::beamIndexesWidenedToSegments(const BeamIndexSet& beams) const {
  return beamIndexesForSegmentIndexes(segmentIndexesForBeamIndexes(beams));
}

platform::IndexSet BeamSegmentsMap::beamIndexesWidenedToSegments(const platform::IndexSet& beams) const {
  return beamIndexesForSegmentIndexes(segmentIndexesForBeamIndexes(beams)).indexSet();
}

std::string BeamSegmentsMap::description() const {
  if (storage().allSegments.size() == 1) return "[BeamSegmentsMap: 1 segment]";
  return "[BeamSegmentsMap: " + std::to_string(storage().allSegments.size()) + " segments]";
}

std::size_t BeamSegmentsMap::hashValue() const {
  std::size_t seed = std::hash<std::int64_t>()(numberOfBeams_);
  auto combine = [&seed](std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  };
  combine(storage().allSegments.size());
  for (const BeamIndexSet& segment : storage().allSegments) combine(std::hash<BeamIndexSet>()(segment));
  return seed;
}

std::uint16_t segmentOfLowestBeam(const platform::IndexSet& beams, const BeamSegmentsMap& segments) {
  std::optional<std::uint64_t> first = beams.first();
  std::optional<std::uint16_t> segment =
      first && *first <= 0xFFFF ? segments.segmentIndexForBeamIndex(static_cast<BeamIndex>(*first))
                                : std::nullopt;
  if (!segment)
    throw FixtureSpecError::internalInconsistency("No segment holds beam " +
                                                  std::to_string(first.value_or(0)) + ".");
  return *segment;
}

}  // namespace tarnovel
