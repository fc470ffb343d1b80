#include "FixtureSpecs/PrecursorBeamGroup.h"

#include "TarnovelBase/BeamIndexSet.h"
#include "TarnovelBase/ZQValidationError.h"
#include "profiles/ZQCapability.h"
#include "profiles/ZQPersonality.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tarnovel {

std::set<std::uint64_t> masterGroupChannels(const std::vector<WrappedCapabilityGroup>& groups) {
  std::set<std::uint64_t> channels;
  if (groups.size() < 2) return channels;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const platform::IndexSet& beams = groups[g].effectiveBeamIndexes;
    bool containsFinerGroup = false;
    bool isCrossed = false;
    for (std::size_t h = 0; h < groups.size() && !isCrossed; ++h) {
      if (h == g) continue;
      const platform::IndexSet& other = groups[h].effectiveBeamIndexes;
      if (other.empty()) continue;
      if (beams.containsAll(other) && beams != other) {
        containsFinerGroup = true;
      } else {
        platform::IndexSet common = other.intersection(beams);
        if (!common.empty() && common.count() < beams.count()) isCrossed = true;
      }
    }
    if (containsFinerGroup && !isCrossed) channels.insert(groups[g].channel);
  }
  return channels;
}

std::shared_ptr<ZQValidationError> partialOverrideError(const WrappedCapabilityGroup& masterGroup,
                                                        const platform::IndexSet& coveredBeams,
                                                        std::int64_t numberOfBeams) {
  platform::IndexSet uncovered = masterGroup.effectiveBeamIndexes.subtracting(coveredBeams);
  if (uncovered.empty() || masterGroup.capabilities.empty()) return nullptr;
  const std::shared_ptr<ZQCapability>& capability = masterGroup.capabilities.front().capability;
  if (uncovered.count() == 1)
    return makeValidationError(capability, "FED-ValidationError-PartialOverride-1", {*uncovered.first() + 1});
  auto allBeams = static_cast<BeamIndex>(std::clamp<std::int64_t>(numberOfBeams, 0, 65535));
  BeamIndexSetFormatStyle style(BeamIndexRange{0, allBeams});
  return makeValidationError(capability, "FED-ValidationError-PartialOverride-n",
                             {style.format(BeamIndexSet::initFromIndexSet(uncovered))});
}

DisjointGroups makeGroupsDisjoint(std::vector<WrappedCapabilityGroup> groups) {
  DisjointGroups result;
  platform::IndexSet claimed;
  for (WrappedCapabilityGroup& group : groups) {
    if (group.effectiveBeamIndexes.intersects(claimed)) {
      platform::IndexSet overlap = group.effectiveBeamIndexes.intersection(claimed);
      const std::shared_ptr<ZQCapability>& capability = group.capabilities.front().capability;
      result.errors.push_back(makeValidationError(capability,
                                                  "FED-ValidationError-MultipleCapabilitiesForBeam",
                                                  {capability->displayName(), *overlap.first() + 1}));
      group.effectiveBeamIndexes.remove(claimed);
    }
    claimed.insert(group.effectiveBeamIndexes);
    if (!group.effectiveBeamIndexes.empty()) result.groups.push_back(std::move(group));
  }
  return result;
}

PrecursorBeamGroups makePrecursorBeamGroups(const ZQPersonality& personality, const ZQCapabilityClass& kind,
                                            std::int64_t numberOfBeams, bool allowsMasterGroups) {
  std::vector<WrappedCapability> wrapped;
  for (const auto& capability : personality.capabilitiesOfClass(kind))
    wrapped.push_back(WrappedCapability::make(capability, numberOfBeams));
  return makePrecursorBeamGroups(wrapped, numberOfBeams, allowsMasterGroups);
}

PrecursorBeamGroups makePrecursorBeamGroups(const std::vector<WrappedCapability>& capabilities,
                                            std::int64_t numberOfBeams, bool allowsMasterGroups) {
  PrecursorBeamGroups result;
  if (capabilities.empty()) return result;
  std::vector<WrappedCapabilityGroup> groups = WrappedCapabilityGroup::makeGroups(capabilities);

  // Ordinary groups to the front, masters to the back, by exchanges: the
  // first ordinary group wins a contested beam, so the order matters.
  std::size_t ordinaryCount = groups.size();
  if (allowsMasterGroups) {
    std::set<std::uint64_t> masters = masterGroupChannels(groups);
    auto isMaster = [&](const WrappedCapabilityGroup& group) { return masters.contains(group.channel); };
    std::size_t low = 0;
    std::size_t high = groups.size();
    while (true) {
      while (low < high && !isMaster(groups[low])) ++low;
      if (low == high) break;
      do --high;
      while (high > low && isMaster(groups[high]));
      if (high == low) break;
      std::swap(groups[low], groups[high]);
      ++low;
    }
    ordinaryCount = low;
  }
  std::vector<WrappedCapabilityGroup> ordinary(
      std::make_move_iterator(groups.begin()),
      std::make_move_iterator(groups.begin() + static_cast<std::ptrdiff_t>(ordinaryCount)));
  std::vector<WrappedCapabilityGroup> masters(
      std::make_move_iterator(groups.begin() + static_cast<std::ptrdiff_t>(ordinaryCount)),
      std::make_move_iterator(groups.end()));

  platform::IndexSet covered;
  for (const WrappedCapabilityGroup& group : ordinary) covered.insert(group.effectiveBeamIndexes);
  for (const WrappedCapabilityGroup& master : masters)
    if (std::shared_ptr<ZQValidationError> error = partialOverrideError(master, covered, numberOfBeams))
      result.errors.push_back(std::move(error));

  DisjointGroups disjoint = makeGroupsDisjoint(std::move(ordinary));
  result.errors.insert(result.errors.end(), disjoint.errors.begin(), disjoint.errors.end());

  for (WrappedCapabilityGroup& master : masters)
    result.groups.push_back(
        PrecursorBeamGroup{master.effectiveBeamIndexes, std::move(master.capabilities), std::nullopt, true});
  for (WrappedCapabilityGroup& group : disjoint.groups)
    result.groups.push_back(
        PrecursorBeamGroup{group.effectiveBeamIndexes, std::move(group.capabilities), std::nullopt, false});
  return result;
}

}  // namespace tarnovel
