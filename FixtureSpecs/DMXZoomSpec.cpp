#include "FixtureSpecs/DMXZoomSpec.h"

#include "FixtureSpecs/DMXSettingRanges.h"
#include "FixtureSpecs/DMXSingleValueSetup.h"
#include "profiles/ZQCapabilityKinds.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

namespace tarnovel {

DMXZoomSpec::DMXZoomSpec(const Feature& feature, const ZQFixtureProfile& fixtureProfile,
                         const ZQPersonality& personality, const FixtureInterface*,
                         const std::optional<std::vector<PrecursorBeamGroup>>&,
                         DMXFeatureSpecsCreationContext context, CapabilitySet& usedCapabilities)
    : DMXFeatureSpec(feature) {
  auto coarse = personality.capabilityOfKind<ZQZoomCapability>();
  if (!coarse) throw FixtureSpecError::featureNotSupported();
  SingleValueSetupOptions options;
  options.lowKey = "minAngle";
  options.highKey = "maxAngle";
  options.clampsBoundsToUnit = false;
  options.equalBoundsRange = {10, 50};
  options.usesModeZeroSetting = false;
  ChannelBuilder builder;
  SingleValueSetup setup = makeSingleValueSetup(coarse, personality.capabilityOfKind<ZQZoomFineCapability>(),
                                                options, context, builder);
  range_ = setup.range;
  handles_ = setup.handles;
  transformer_ = setup.transformer;
  finishBase(builder, std::nullopt, fixtureProfile.numberOfBeams(), context, usedCapabilities);
}

void DMXZoomSpec::writeDefaultPayload(FPCNode& node) {
  node.setZoomPayload(ZoomPayload{0});
}

void DMXZoomSpec::writeChannelValues(FixtureStateInterface& fixtureState) const {
  const ZoomPayload payload = fixtureState.node(FPCNodeSelector::fixture).zoomPayload();
  channelsManager().writeTransformedValue(handles_, transformer_, payload.zoomAngle);
}

void DMXZoomSpec::writeHighlightPayload(FPCNode& node, const FixtureSpec&) const {
  node.setZoomPayload(ZoomPayload{range_.upperBound});
}

void DMXZoomSpec::writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const {
  writeHighlightPayload(node, fixtureSpec);
}

void DMXZoomSpec::writeZeroPayload(FPCNode& node) const {
  node.setZoomPayload(ZoomPayload{0});
}

std::expected<void, TarnovelError> DMXZoomSpec::constrainPayload(AnyFeaturePayload& payload) const {
  auto* value = std::get_if<ZoomPayload>(&payload);
  if (!value) return std::unexpected(TarnovelError::badParameter());
  value->zoomAngle = clampedIntoRange(value->zoomAngle, range_);
  return {};
}

}  // namespace tarnovel
