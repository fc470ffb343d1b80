#include "FixtureSpecs/DMXLampSpec.h"

#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "platform/strings/LocalizedStrings.h"
#include "profiles/ZQBasicCapabilities.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

namespace tarnovel {

DMXLampSpec::DMXLampSpec(const DMXFeatureSpecInputs& inputs) : DMXFeatureSpec(inputs.feature) {
  const ZQFixtureProfile& fixtureProfile = inputs.fixtureProfile;
  const ZQPersonality& personality = inputs.personality;
  const DMXFeatureSpecsCreationContext& context = inputs.context;
  CapabilitySet& usedCapabilities = inputs.usedCapabilities;
  auto lamps = personality.capabilitiesOfClass(ZQLampCapability::staticCapabilityClass());
  if (lamps.empty()) throw FixtureSpecError::featureNotSupported();

  std::uint64_t lampChannel = lamps.front()->channel();
  std::vector<std::shared_ptr<ZQCapability>> onLampChannel;
  for (const auto& lamp : lamps)
    if (lamp->channel() == lampChannel) onLampChannel.push_back(lamp);

  std::optional<std::uint8_t> on;
  std::optional<std::uint8_t> off;
  for (const auto& lamp : onLampChannel) {
    for (const auto& setting : lamp->settings()) {
      bool isOn = setting->boolForParameter("on");
      if (isOn && !on) on = setting->middleValue();
      if (!isOn && !off) off = setting->middleValue();
    }
  }
  if (!on || !off) {
    if (context.validationHelper)
      context.validationHelper->addErrors(validationErrors(
          onLampChannel, platform::localizedString("FED-ValidationError-IncompleteLampSettings")));
    throw FixtureSpecError::featureNotSupported();
  }
  lampOnValue_ = *on;
  lampOffValue_ = *off;

  ChannelBuilder builder;
  chH_.coarse = DMXFeatureSpecChannelsManager::addChannel(onLampChannel, context, builder);
  isTemporary_ = personality.capabilitiesForChannel(lampChannel).size() > 1;

  if (onLampChannel.size() < lamps.size() && context.validationHelper) {
    std::string firstName = lamps.front()->displayName();
    for (const auto& lamp : lamps)
      context.validationHelper->addError(lamp, "FED-ValidationError-MultipleCapabilities", {firstName});
  }
  finishBase(builder, std::nullopt, fixtureProfile.numberOfBeams(), context, usedCapabilities);
}

void DMXLampSpec::writeChannelValues(FixtureStateInterface& fixtureState) const {
  bool isOn = fixtureState.node(FPCNodeSelector::fixture).lampPayload().lampState == 1;
  channelsManager().writeValue(chH_.coarse, isOn ? lampOnValue_ : lampOffValue_);
}

bool DMXLampSpec::isTemporaryValueActive(const FixtureStateInterface& fixtureState) const {
  return fixtureState.lampIsActive();
}

}  // namespace tarnovel
