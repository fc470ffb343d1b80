#pragma once

// The brightness of a Hue light that can dim: intensity 0 switches it off.

#include "FixtureSpecs/HueFeatureSpec.h"

namespace tarnovel {

class HueIntensitySpec final : public HueFeatureSpec, public IntensitySpec {
 public:
  static constexpr std::string_view className = "HueIntensitySpec";
  static const FeatureSpecType& type();

  // Throws FixtureSpecError::featureNotSupported unless the light can dim.
  HueIntensitySpec(const Feature& feature, const platform::CodingDictionary& capabilities);

  bool simulatesIntensityViaColor() const override { return false; }

  // Full intensity.
  static void writeDefaultPayload(FPCNode& node);
  void writeLightState(HueRequest& request, FixtureStateInterface& fixtureState) const override;
  void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeZeroPayload(FPCNode& node) const override;
  // Clamps into 0 ... 1; any other payload type is refused.
  std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload& payload) const override;
};

}  // namespace tarnovel
