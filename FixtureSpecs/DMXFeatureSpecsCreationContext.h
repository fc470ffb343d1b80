#pragma once

// What every feature spec creation of one DMX fixture spec shares. The DMX
// fixture spec makes one per construction; each feature spec initialiser
// gets a copy.

#include "FixtureSpecs/BeamSegmentsMap.h"
#include "TarnovelBase/Feature.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

namespace tarnovel {

class DMXFeatureSpec;
class DMXFixtureSpecValidationHelper;

struct DMXFeatureSpecsCreationContext {
  // The fixture's segments; every beam of the profile is in the map.
  BeamSegmentsMap segments;
  // Present only while a profile mode is validated; it outlives the
  // construction. Record profile faults only when it is there.
  DMXFixtureSpecValidationHelper* validationHelper = nullptr;
  // The mode's index in the profile.
  std::int64_t personalityIndex = 0;
  // The mode capability's number of settings; 0 without one.
  std::int64_t numberOfOperatingModes = 0;
  // The custom feature of the mode capability; none without one.
  std::optional<Feature> modeFeature;
  bool simulatesIntensityViaColor = false;
  // The specs created so far, by feature (the colour spec comes first, so
  // the others may consult it).
  std::unordered_map<Feature, std::shared_ptr<const DMXFeatureSpec>> previouslyCreatedSpecs;
  // The mode's footprint: addChannel refuses channels at or beyond it. The
  // fixture spec sets the personality's footprint; 512 is one universe.
  std::uint64_t footprint = 512;
};

}  // namespace tarnovel
