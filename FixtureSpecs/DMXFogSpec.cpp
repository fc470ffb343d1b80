#include "FixtureSpecs/DMXFogSpec.h"

#include "FixtureSpecs/DMXSettingRanges.h"
#include "FixtureSpecs/DMXSingleValueSetup.h"
#include "profiles/ZQCapabilityKinds.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

namespace tarnovel {

DMXFogSpec::DMXFogSpec(const Feature& feature, const ZQFixtureProfile& fixtureProfile,
                       const ZQPersonality& personality, const FixtureInterface*,
                       const std::optional<std::vector<PrecursorBeamGroup>>&,
                       DMXFeatureSpecsCreationContext context, CapabilitySet& usedCapabilities)
    : DMXFeatureSpec(feature) {
  auto coarse = personality.capabilityOfKind<ZQFogCapability>();
  if (!coarse) throw FixtureSpecError::featureNotSupported();
  SingleValueSetupOptions options;
  options.lowKey = "minAmount";
  options.highKey = "maxAmount";
  options.clampsBoundsToUnit = true;
  options.equalBoundsRange = {0, 1};
  options.usesModeZeroSetting = false;
  ChannelBuilder builder;
  SingleValueSetup setup = makeSingleValueSetup(coarse, nullptr, options, context, builder);
  range_ = setup.range;
  handles_ = setup.handles;
  transformer_ = setup.transformer;
  finishBase(builder, std::nullopt, fixtureProfile.numberOfBeams(), context, usedCapabilities);
}

void DMXFogSpec::writeChannelValues(FixtureStateInterface& fixtureState) const {
  const FogPayload payload = fixtureState.node(FPCNodeSelector::fixture).fogPayload();
  channelsManager().writeTransformedValue(handles_, transformer_, payload.fogAmount);
}

void DMXFogSpec::writeHighlightPayload(FPCNode& node, const FixtureSpec&) const {
  node.setFogPayload(FogPayload{0.0});
}

void DMXFogSpec::writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const {
  writeHighlightPayload(node, fixtureSpec);
}

void DMXFogSpec::writeZeroPayload(FPCNode& node) const {
  node.setFogPayload(FogPayload{0});
}

std::expected<void, TarnovelError> DMXFogSpec::constrainPayload(AnyFeaturePayload& payload) const {
  auto* value = std::get_if<FogPayload>(&payload);
  if (!value) return std::unexpected(TarnovelError::badParameter());
  value->fogAmount = clampedIntoRange(value->fogAmount, range_);
  return {};
}

}  // namespace tarnovel
