#pragma once

// How a DMX fixture spec gets its feature specs: the mode feature that every
// capability condition refers to, the creation of one standard feature's
// spec (and what a refusal means), the fine companions of custom
// capabilities, and the custom features made of a mode's channel and
// condition groups.
//
// Everything here runs while one DMXFixtureSpec is built, on the builder's
// thread; the creation context, the used-capabilities set and the counters
// belong to that one construction.

#include "FixtureSpecs/BeamSegmentsMap.h"
#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/DMXFeatureSpecsCreationContext.h"
#include "FixtureSpecs/DMXFixtureSpecValidationHelper.h"
#include "FixtureSpecs/PrecursorBeamGroup.h"
#include "FixtureSpecs/WrappedCapability.h"
#include "TarnovelBase/Feature.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

class FixtureInterface;
class ZQCapability;
class ZQFixtureProfile;
class ZQPersonality;

// ---- Mode feature

// The custom feature of a mode's mode capability, and the number of
// operating modes it offers (its number of settings).
struct ModeFeatureInfo {
  std::optional<Feature> modeFeature;
  std::int64_t numberOfOperatingModes = 0;
};

// The first mode capability of the personality decides; without one there is
// no mode feature and no operating mode. The feature is the one the first
// custom spec made on the mode capability's channel gets.
ModeFeatureInfo findModeFeature(const ZQFixtureProfile& profile, const ZQPersonality& personality,
                                std::int64_t personalityIndex);

// ---- Standard feature specs

// Creates the spec of one standard feature through its class (a feature
// without a class stops the program: callers ask only for features that
// have one). On success the spec is recorded in the context's
// previouslyCreatedSpecs and the capabilities it consumed join `used`. A
// feature the mode lacks gives none silently; any other refusal gives none
// and a debug line "*** Caught error while creating feature spec of type
// <class>: <description>"; the context and `used` stay as they were.
std::shared_ptr<const DMXFeatureSpec> makeFeatureSpec(
    const Feature& feature, const PrecursorBeamGroupsByFeature& precursorBeamGroups,
    const ZQFixtureProfile& profile, const ZQPersonality& personality,
    const FixtureInterface* fixtureInterface, DMXFeatureSpecsCreationContext& context, CapabilitySet& used);
// The same through a given spec class.
std::shared_ptr<const DMXFeatureSpec> makeFeatureSpec(const DMXFeatureSpecType& type, const Feature& feature,
                                                      const PrecursorBeamGroupsByFeature& precursorBeamGroups,
                                                      const ZQFixtureProfile& profile,
                                                      const ZQPersonality& personality,
                                                      const FixtureInterface* fixtureInterface,
                                                      DMXFeatureSpecsCreationContext& context,
                                                      CapabilitySet& used);

// ---- Custom feature specs

// The custom capabilities that act as the fine channel of another custom
// capability ("Size Fine" of "Size"): alone on their channel, one continuous
// setting over the whole DMX range, and a custom capability of the base name
// alone on another channel with a continuous setting. `byBaseName` lists
// each under its name without " Fine"; when two share a base name, the later
// one (in canonical order) is listed.
struct FineCustomCapabilities {
  CapabilitySet companions;
  std::map<std::string, std::shared_ptr<ZQCapability>, std::less<>> byBaseName;
};
FineCustomCapabilities findFineCustomCapabilities(const ZQPersonality& personality);

// The coarse capabilities of one custom feature (all on one channel) and,
// for each, its fine companion or none.
struct CustomCapabilityPairs {
  std::vector<std::shared_ptr<ZQCapability>> coarse;
  std::vector<std::shared_ptr<ZQCapability>> fine;
};

// Decides what one group of capabilities sharing a channel and a condition
// (canonical order) makes: nothing without coarse custom capabilities;
// nothing, and "FED-ValidationError-CustomFeaturesCompeteWithStandardFeature"
// for the first coarse one, when a capability of another kind than custom,
// lamp or command is in the group; otherwise the pairs, handed to `create`.
// Two or more coarse capabilities are never paired with fine companions.
void handleCustomCapabilityGroup(std::span<const std::shared_ptr<ZQCapability>> group,
                                 const FineCustomCapabilities& fine,
                                 DMXFixtureSpecValidationHelper* validationHelper,
                                 const std::function<void(const CustomCapabilityPairs&)>& create);

// The running state of one mode's custom feature creation.
struct CustomSpecNumbering {
  // The channel of the previous group handed to creation; starts at a
  // number no channel has.
  std::uint64_t lastChannel = 4711;
  // Counts the groups on one channel, also those that made no spec.
  std::uint64_t indexWithinChannel = 0;
  std::vector<std::shared_ptr<const DMXFeatureSpec>> customSpecs;
};

// The custom spec's initialiser: (pairs, index within the channel, custom
// index, context, used set of this creation) -> the spec, or why there is none.
using CustomSpecInitialiser =
    std::function<std::expected<std::shared_ptr<const DMXFeatureSpec>, FixtureSpecError>(
        const CustomCapabilityPairs& pairs, std::uint64_t indexWithinChannel, std::size_t cfIndex,
        const DMXFeatureSpecsCreationContext& context, CapabilitySet& used)>;

// Numbers the group within its channel, then (below 40 custom specs) makes
// its spec with the next custom index; a made spec joins the numbering's
// list and the context's previouslyCreatedSpecs, its capabilities `used`.
void makeCustomSpec(const CustomCapabilityPairs& pairs, CustomSpecNumbering& numbering,
                    DMXFeatureSpecsCreationContext& context, CapabilitySet& used,
                    const CustomSpecInitialiser& initialiser);

// The whole walk over a mode: every capability in canonical order, channel by
// channel, each channel split into condition groups (same condition object,
// both without, or equal conditions) in the order of their first members;
// each group through handleCustomCapabilityGroup and makeCustomSpec. Gives
// the custom specs in custom-index order.
std::vector<std::shared_ptr<const DMXFeatureSpec>> makeCustomFeatureSpecs(
    const ZQPersonality& personality, const FineCustomCapabilities& fine,
    DMXFeatureSpecsCreationContext& context, CapabilitySet& used, const CustomSpecInitialiser& initialiser);

// The colour beam groups whose components are complete are the colour
// spec's (DMXColorSpec::makeColorPrecursorBeamGroups).

}  // namespace tarnovel
