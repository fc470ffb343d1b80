#include "FixtureSpecs/HueOnOffSpec.h"

#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "FixtureSpecs/FixtureSpecError.h"
#include "FixtureSpecs/HueSpecClass.h"
#include "HueOutput/values/HueRequest.h"

namespace tarnovel {

const FeatureSpecType& HueOnOffSpec::type() {
  return hueFeatureSpecClass<HueOnOffSpec>();
}

HueOnOffSpec::HueOnOffSpec(const Feature& feature, const platform::CodingDictionary& capabilities)
    : HueFeatureSpec(feature) {
  if (hue_capabilities::boolValue(capabilities, "supportsDimming"))
    throw FixtureSpecError::featureNotSupported();
}

void HueOnOffSpec::writeDefaultPayload(FPCNode& node) {
  node.setOnOffPayload(OnOffPayload{1});
}

void HueOnOffSpec::writeLightState(HueRequest& request, FixtureStateInterface& fixtureState) const {
  request.on = fixtureState.node(FPCNodeSelector::fixture).onOffPayload().on == 1;
}

void HueOnOffSpec::writeHighlightPayload(FPCNode& node, const FixtureSpec&) const {
  node.setOnOffPayload(OnOffPayload{1});
}

void HueOnOffSpec::writeDarkPayload(FPCNode& node, const FixtureSpec&) const {
  node.setOnOffPayload(OnOffPayload{0});
}

}  // namespace tarnovel
