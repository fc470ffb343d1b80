#pragma once

// Content adoption: copying payloads and effects from one persistent store
// or container into another, for some fixtures, features and beams only.
// Presets take over other presets' content, overrides are added to presets,
// pasted fixture properties reach their targets, and after re-patching a
// fixture takes over another's data in every preset.
//
//   FPAdoptionFilter filter{.fixtureIDs = {{fixtureA}}, .features = {{Feature::color}},
//                           .behavior = FPAdoptionBehavior::takeDefinedFeatures};
//   preset->store()->adopt(overrides, filter, speculator);
//
// The operations themselves are members of the store (adopt from a store,
// fixture succession) and of the container (feature copy, segment copy);
// container adoption, which needs both, is here.
//
// Decisions:
// - Adoption never creates containers: fixtures only the source has are not
//   added. Without a filter every fixture, feature and segment is visited
//   and what the source does not define is cleared in the destination,
//   except that a destination container with no source container is left
//   alone.
// - Features are defined in the destination before their payloads are
//   copied; each changed feature is reported once, at the end of the
//   container's batch. Effects are copied as new mutable effects limited to
//   the filter's fixtures; effects already in the destination stay.
// - The speculator gives the destination fixture's spec, used only for its
//   segments; without one a container adoption fails ("No spec for
//   destination fixture!") after the first feature has been defined.
// - Work done before an error stays done. A store adoption logs each
//   fixture's error and goes on; a fixture succession drops it.

#include "FPStorage/PersistentFPStore.h"
#include "TarnovelBase/BeamIndexSet.h"
#include "TarnovelBase/Feature.h"
#include "platform/core/UUID.h"

#include <expected>
#include <optional>
#include <set>
#include <unordered_set>
#include <variant>

namespace tarnovel {

enum class FPAdoptionBehavior {
  // The destination takes the source's state of every visited feature: one
  // the source does not define is cleared in the destination.
  takeAllFeatures,
  // Only features the source defines are written.
  takeDefinedFeatures,
};

struct FPAdoptionFilter {
  // None: every fixture; a set: only these (an empty set selects none).
  std::optional<std::unordered_set<platform::UUID>> fixtureIDs;
  // None: the features either container defines; a set: exactly these.
  std::optional<std::set<Feature>> features;
  // None: the fixture level and every segment; a set: the fixture level and
  // the destination's segments holding one of these beams.
  std::optional<BeamIndexSet> beamIndexes;
  FPAdoptionBehavior behavior = FPAdoptionBehavior::takeAllFeatures;
};

using FPAdoptionError = std::variant<PconError, TarnovelError>;

// Container adoption: `destination` (a container of `destinationStore`, for
// fixture `destinationFixtureID`) takes over `source` (which may be absent)
// as the filter says. The source fixture ID is not used.
std::expected<void, FPAdoptionError> adoptContainer(PersistentFPContainer& destination,
                                                    const PersistentFPContainer* source,
                                                    const platform::UUID& sourceFixtureID,
                                                    const platform::UUID& destinationFixtureID,
                                                    PersistentFPStore& destinationStore,
                                                    const std::optional<FPAdoptionFilter>& filter,
                                                    const PersistentFPStore::Speculator& speculator);

// "unexpectedFeature(Focus)", "fpAdoptionError(\"No spec ...\")".
std::string description(const FPAdoptionError& error);

}  // namespace tarnovel
