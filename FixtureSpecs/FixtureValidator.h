#pragma once

// The fixture editor's check of one mode of a profile: builds the mode's DMX
// fixture spec without a fixture and with a validation collector, keeps what
// was collected and answers the editor's questions about it. Immutable once
// built; the spec it built is gone by then.
//
//   FixtureValidator validator(profile, modeIndex);
//   for (const auto& error : validator.validationErrors()) ...

#include "FixtureSpecs/DMXFixtureSpecValidationHelper.h"

#include <cstdint>
#include <memory>

namespace tarnovel {

class ZQFixtureProfile;

class FixtureValidator {
 public:
  // Checks the mode at `personalityIndex` of the profile (a mode the profile
  // holds, of a profile with beams: the editor validates only those). A
  // flexible profile is checked as stored.
  FixtureValidator(const std::shared_ptr<const ZQFixtureProfile>& profile, std::int64_t personalityIndex);
  FixtureValidator() = delete;

  // In the order the construction met them: beam partitioning, standard
  // feature specs (colour first), custom features, then the unused
  // capabilities (in no fixed order among themselves).
  const ValidationErrors& validationErrors() const { return result_.errors; }
  // The mode has an operating-mode feature.
  bool hasModeCapability() const { return hasModeCapability_; }
  const CapabilitySet& masterIntensityCapabilities() const { return result_.masterIntensityCapabilities; }
  const CapabilitySet& masterColorCapabilities() const { return result_.masterColorCapabilities; }

 private:
  bool hasModeCapability_ = false;
  FixtureValidationResult result_;
};

}  // namespace tarnovel
