#include "FixtureSpecs/HueIntensitySpec.h"

#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "FixtureSpecs/FixtureSpecError.h"
#include "FixtureSpecs/HueSpecClass.h"
#include "HueOutput/values/HueRequest.h"

#include <algorithm>

namespace tarnovel {

const FeatureSpecType& HueIntensitySpec::type() {
  return hueFeatureSpecClass<HueIntensitySpec>();
}

HueIntensitySpec::HueIntensitySpec(const Feature& feature, const platform::CodingDictionary& capabilities)
    : HueFeatureSpec(feature) {
  if (!hue_capabilities::boolValue(capabilities, "supportsDimming"))
    throw FixtureSpecError::featureNotSupported();
}

void HueIntensitySpec::writeDefaultPayload(FPCNode& node) {
  node.setIntensityPayload(IntensityPayload{1.0});
}

void HueIntensitySpec::writeLightState(HueRequest& request, FixtureStateInterface& fixtureState) const {
  double intensity = fixtureState.node(FPCNodeSelector::fixture).intensityPayload().intensity;
  if (intensity > 0) {
    request.on = true;
    request.intensity = intensity;
  } else {
    request.on = false;
  }
}

void HueIntensitySpec::writeHighlightPayload(FPCNode& node, const FixtureSpec&) const {
  node.setIntensityPayload(IntensityPayload{1.0});
}

void HueIntensitySpec::writeDarkPayload(FPCNode& node, const FixtureSpec&) const {
  node.setIntensityPayload(IntensityPayload{0.0});
}

void HueIntensitySpec::writeZeroPayload(FPCNode& node) const {
  node.setIntensityPayload(IntensityPayload{0.0});
}

std::expected<void, TarnovelError> HueIntensitySpec::constrainPayload(AnyFeaturePayload& payload) const {
  IntensityPayload* intensity = std::get_if<IntensityPayload>(&payload);
  if (!intensity) return std::unexpected(TarnovelError::badParameter());
  intensity->intensity = std::clamp(intensity->intensity, 0.0, 1.0);
  return {};
}

}  // namespace tarnovel
