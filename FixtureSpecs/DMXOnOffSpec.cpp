#include "FixtureSpecs/DMXOnOffSpec.h"

#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "platform/strings/LocalizedStrings.h"
#include "profiles/ZQBasicCapabilities.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

namespace tarnovel {

DMXOnOffSpec::DMXOnOffSpec(const DMXFeatureSpecInputs& inputs) : DMXFeatureSpec(inputs.feature) {
  const ZQFixtureProfile& fixtureProfile = inputs.fixtureProfile;
  const ZQPersonality& personality = inputs.personality;
  const DMXFeatureSpecsCreationContext& context = inputs.context;
  CapabilitySet& usedCapabilities = inputs.usedCapabilities;
  std::shared_ptr<ZQCapability> capability =
      personality.capabilityOfClass(ZQOnOffCapability::staticCapabilityClass());
  if (!capability) throw FixtureSpecError::featureNotSupported();

  std::optional<std::uint8_t> on;
  std::optional<std::uint8_t> off;
  for (const auto& setting : capability->settings()) {
    bool isOn = setting->boolForParameter("on");
    if (isOn && !on) on = setting->middleValue();
    if (!isOn && !off) off = setting->middleValue();
  }
  if (!on || !off) {
    if (context.validationHelper)
      context.validationHelper->addErrors(validationErrors(
          std::vector{capability}, platform::localizedString("FED-ValidationError-IncompleteOnOffSettings")));
    throw FixtureSpecError::featureNotSupported();
  }
  onValue_ = *on;
  offValue_ = *off;

  ChannelBuilder builder;
  chH_.coarse = DMXFeatureSpecChannelsManager::addChannel({capability}, context, builder);
  finishBase(builder, std::nullopt, fixtureProfile.numberOfBeams(), context, usedCapabilities);
}

void DMXOnOffSpec::writeChannelValues(FixtureStateInterface& fixtureState) const {
  bool isOn = fixtureState.node(FPCNodeSelector::fixture).onOffPayload().on == 1;
  channelsManager().writeValue(chH_.coarse, isOn ? onValue_ : offValue_);
}

void DMXOnOffSpec::writeDefaultPayload(FPCNode& node) {
  node.setOnOffPayload(OnOffPayload{1});
}

void DMXOnOffSpec::writeHighlightPayload(FPCNode& node, const FixtureSpec& /*fixtureSpec*/) const {
  node.setOnOffPayload(OnOffPayload{1});
}

void DMXOnOffSpec::writeDarkPayload(FPCNode& node, const FixtureSpec& /*fixtureSpec*/) const {
  node.setOnOffPayload(OnOffPayload{0});
}

}  // namespace tarnovel
