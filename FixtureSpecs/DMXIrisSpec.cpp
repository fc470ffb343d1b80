#include "FixtureSpecs/DMXIrisSpec.h"

#include "FixtureSpecs/DMXSettingRanges.h"
#include "FixtureSpecs/DMXSingleValueSetup.h"
#include "profiles/ZQCapabilityKinds.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

namespace tarnovel {

DMXIrisSpec::DMXIrisSpec(const Feature& feature, const ZQFixtureProfile& fixtureProfile,
                         const ZQPersonality& personality, const FixtureInterface*,
                         const std::optional<std::vector<PrecursorBeamGroup>>&,
                         DMXFeatureSpecsCreationContext context, CapabilitySet& usedCapabilities)
    : DMXFeatureSpec(feature) {
  auto coarse = personality.capabilityOfKind<ZQIrisCapability>();
  if (!coarse) throw FixtureSpecError::featureNotSupported();
  SingleValueSetupOptions options;
  options.lowKey = "minSize";
  options.highKey = "maxSize";
  options.clampsBoundsToUnit = false;
  options.equalBoundsRange = {0, 1};
  options.usesModeZeroSetting = true;
  ChannelBuilder builder;
  SingleValueSetup setup = makeSingleValueSetup(coarse, personality.capabilityOfKind<ZQIrisFineCapability>(),
                                                options, context, builder);
  range_ = setup.range;
  handles_ = setup.handles;
  transformer_ = setup.transformer;
  finishBase(builder, std::nullopt, fixtureProfile.numberOfBeams(), context, usedCapabilities);
}

void DMXIrisSpec::writeDefaultPayload(FPCNode& node) {
  node.setIrisPayload(IrisPayload{1.0});
}

void DMXIrisSpec::writeChannelValues(FixtureStateInterface& fixtureState) const {
  const IrisPayload payload = fixtureState.node(FPCNodeSelector::fixture).irisPayload();
  channelsManager().writeTransformedValue(handles_, transformer_, payload.irisSize);
}

void DMXIrisSpec::writeHighlightPayload(FPCNode& node, const FixtureSpec&) const {
  node.setIrisPayload(IrisPayload{range_.upperBound});
}

void DMXIrisSpec::writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const {
  writeHighlightPayload(node, fixtureSpec);
}

void DMXIrisSpec::writeZeroPayload(FPCNode& node) const {
  node.setIrisPayload(IrisPayload{0});
}

std::expected<void, TarnovelError> DMXIrisSpec::constrainPayload(AnyFeaturePayload& payload) const {
  auto* value = std::get_if<IrisPayload>(&payload);
  if (!value) return std::unexpected(TarnovelError::badParameter());
  value->irisSize = clampedIntoRange(value->irisSize, range_);
  return {};
}

}  // namespace tarnovel
