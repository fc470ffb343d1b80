#include "FixtureSpecs/DMXFocusSpec.h"

#include "FixtureSpecs/DMXSettingRanges.h"
#include "FixtureSpecs/DMXSingleValueSetup.h"
#include "profiles/ZQCapabilityKinds.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

namespace tarnovel {

DMXFocusSpec::DMXFocusSpec(const Feature& feature, const ZQFixtureProfile& fixtureProfile,
                           const ZQPersonality& personality, const FixtureInterface*,
                           const std::optional<std::vector<PrecursorBeamGroup>>&,
                           DMXFeatureSpecsCreationContext context, CapabilitySet& usedCapabilities)
    : DMXFeatureSpec(feature) {
  auto coarse = personality.capabilityOfKind<ZQFocusCapability>();
  if (!coarse) throw FixtureSpecError::featureNotSupported();
  SingleValueSetupOptions options;
  options.lowKey = "min";
  options.highKey = "max";
  options.clampsBoundsToUnit = true;
  options.equalBoundsRange = {0, 1};
  options.usesModeZeroSetting = false;
  ChannelBuilder builder;
  SingleValueSetup setup = makeSingleValueSetup(coarse, personality.capabilityOfKind<ZQFocusFineCapability>(),
                                                options, context, builder);
  range_ = setup.range;
  handles_ = setup.handles;
  transformer_ = setup.transformer;
  finishBase(builder, std::nullopt, fixtureProfile.numberOfBeams(), context, usedCapabilities);
}

void DMXFocusSpec::writeChannelValues(FixtureStateInterface& fixtureState) const {
  const FocusPayload payload = fixtureState.node(FPCNodeSelector::fixture).focusPayload();
  channelsManager().writeTransformedValue(handles_, transformer_, payload.focus);
}

void DMXFocusSpec::writeHighlightPayload(FPCNode& node, const FixtureSpec&) const {
  node.setFocusPayload(FocusPayload{(range_.lowerBound + range_.upperBound) * 0.5});
}

void DMXFocusSpec::writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const {
  writeHighlightPayload(node, fixtureSpec);
}

void DMXFocusSpec::writeZeroPayload(FPCNode& node) const {
  node.setFocusPayload(FocusPayload{0});
}

std::expected<void, TarnovelError> DMXFocusSpec::constrainPayload(AnyFeaturePayload& payload) const {
  auto* value = std::get_if<FocusPayload>(&payload);
  if (!value) return std::unexpected(TarnovelError::badParameter());
  value->focus = clampedIntoRange(value->focus, range_);
  return {};
}

}  // namespace tarnovel
