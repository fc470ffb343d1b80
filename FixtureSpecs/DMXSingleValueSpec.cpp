#include "FixtureSpecs/DMXSingleValueSpec.h"

#include "FixtureSpecs/DMXFocusSpec.h"
#include "FixtureSpecs/DMXFogSpec.h"
#include "FixtureSpecs/DMXIrisSpec.h"
#include "FixtureSpecs/DMXSettingRanges.h"
#include "FixtureSpecs/DMXZoomSpec.h"
#include "profiles/ZQCapabilityKinds.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

#include <type_traits>

namespace tarnovel {

template <class Traits>
DMXSingleValueSpec<Traits>::DMXSingleValueSpec(const DMXFeatureSpecInputs& inputs)
    : DMXFeatureSpec(inputs.feature) {
  std::shared_ptr<ZQCapability> coarse =
      inputs.personality.template capabilityOfKind<typename Traits::Capability>();
  if (!coarse) throw FixtureSpecError::featureNotSupported();
  std::shared_ptr<ZQCapability> fine;
  if constexpr (!std::is_void_v<typename Traits::FineCapability>)
    fine = inputs.personality.template capabilityOfKind<typename Traits::FineCapability>();
  ChannelBuilder builder;
  SingleValueSetup setup = makeSingleValueSetup(coarse, fine, Traits::options, inputs.context, builder);
  range_ = setup.range;
  handles_ = setup.handles;
  transformer_ = setup.transformer;
  finishBase(builder, std::nullopt, inputs.fixtureProfile.numberOfBeams(), inputs.context,
             inputs.usedCapabilities);
}

template <class Traits>
void DMXSingleValueSpec<Traits>::writeChannelValues(FixtureStateInterface& fixtureState) const {
  typename Traits::Payload payload = Traits::read(fixtureState.node(FPCNodeSelector::fixture));
  channelsManager().writeTransformedValue(handles_, transformer_, Traits::value(payload));
}

template <class Traits>
void DMXSingleValueSpec<Traits>::writeHighlightPayload(FPCNode& node, const FixtureSpec&) const {
  typename Traits::Payload payload{};
  Traits::value(payload) = Traits::highlightValue(range_);
  Traits::write(node, payload);
}

template <class Traits>
void DMXSingleValueSpec<Traits>::writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const {
  writeHighlightPayload(node, fixtureSpec);
}

template <class Traits>
void DMXSingleValueSpec<Traits>::writeZeroPayload(FPCNode& node) const {
  Traits::write(node, typename Traits::Payload{});
}

template <class Traits>
std::expected<void, TarnovelError> DMXSingleValueSpec<Traits>::constrainPayload(
    AnyFeaturePayload& payload) const {
  auto* value = std::get_if<typename Traits::Payload>(&payload);
  if (!value) return std::unexpected(TarnovelError::badParameter());
  Traits::value(*value) = clampedIntoRange(Traits::value(*value), range_);
  return {};
}

template class DMXSingleValueSpec<DMXFocusTraits>;
template class DMXSingleValueSpec<DMXZoomTraits>;
template class DMXSingleValueSpec<DMXIrisTraits>;
template class DMXSingleValueSpec<DMXFogTraits>;

}  // namespace tarnovel
