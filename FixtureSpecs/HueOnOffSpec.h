#pragma once

// On/off of a Hue light that cannot dim (one that can gets a HueIntensitySpec
// instead).

#include "FixtureSpecs/HueFeatureSpec.h"

namespace tarnovel {

class HueOnOffSpec final : public HueFeatureSpec, public OnOffSpec {
 public:
  static constexpr std::string_view className = "HueOnOffSpec";
  static const FeatureSpecType& type();

  // Throws FixtureSpecError::featureNotSupported when the light can dim.
  HueOnOffSpec(const Feature& feature, const platform::CodingDictionary& capabilities);

  // On.
  static void writeDefaultPayload(FPCNode& node);
  void writeLightState(HueRequest& request, FixtureStateInterface& fixtureState) const override;
  void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
};

}  // namespace tarnovel
