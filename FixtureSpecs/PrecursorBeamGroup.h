#pragma once

// Beam partitioning: one feature's capabilities (with the beams they drive)
// become the feature's beam groups, sets of beams driven together by one
// channel. Master groups (intensity and colour only) cover finer groups;
// ordinary groups are made disjoint, the first group naming a beam keeping
// it. Profile faults come back as validation errors beside the groups; this
// never throws.
//
//   PrecursorBeamGroups result = makePrecursorBeamGroups(wrapped, numberOfBeams, /*allowsMasterGroups*/
//   true);
//   // result.groups: the master groups first, then the ordinary ones
//   // result.errors: partial overrides first, then beams claimed twice

#include "FixtureSpecs/DMXFixtureSpecValidationHelper.h"
#include "FixtureSpecs/WrappedCapability.h"
#include "platform/core/IndexSet.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarnovel {

class ZQCapabilityClass;
class ZQPersonality;
class ZQValidationError;

// One beam group of one feature before it becomes a BeamGroup.
struct PrecursorBeamGroup {
  platform::IndexSet beamIndexes;
  // The capabilities of the channel that drives the group; never empty.
  std::vector<WrappedCapability> capabilities;
  // The group's colour components by component name ("Red", "ColorFilter",
  // ...); only the colour set-up fills it.
  std::optional<std::map<std::string, WrappedCapability>> colorCapabilities;
  bool isMaster = false;

  friend bool operator==(const PrecursorBeamGroup&, const PrecursorBeamGroup&) = default;
};

struct PrecursorBeamGroups {
  std::vector<PrecursorBeamGroup> groups;
  ValidationErrors errors;
};

PrecursorBeamGroups makePrecursorBeamGroups(const std::vector<WrappedCapability>& capabilities,
                                            std::int64_t numberOfBeams, bool allowsMasterGroups);
// The same for the personality's capabilities of one kind.
PrecursorBeamGroups makePrecursorBeamGroups(const ZQPersonality& personality, const ZQCapabilityClass& kind,
                                            std::int64_t numberOfBeams, bool allowsMasterGroups);

// The channels of the groups that are masters: a group that strictly
// contains another group's beams and is crossed by none (fewer than two
// groups: none).
std::set<std::uint64_t> masterGroupChannels(const std::vector<WrappedCapabilityGroup>& groups);

// The error of a master group with beams that no ordinary group covers
// ("FED-ValidationError-PartialOverride-1" with the beam counted from 1, or
// "-n" with the beams as text), naming its first capability; none when all
// its beams are covered.
std::shared_ptr<ZQValidationError> partialOverrideError(const WrappedCapabilityGroup& masterGroup,
                                                        const platform::IndexSet& coveredBeams,
                                                        std::int64_t numberOfBeams);

struct DisjointGroups {
  std::vector<WrappedCapabilityGroup> groups;
  ValidationErrors errors;
};

// Each beam stays with the first group that names it; a later group loses
// it (one "FED-ValidationError-MultipleCapabilitiesForBeam" error per
// losing group) and a group left without beams is dropped.
DisjointGroups makeGroupsDisjoint(std::vector<WrappedCapabilityGroup> groups);

}  // namespace tarnovel
