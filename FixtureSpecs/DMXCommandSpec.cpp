#include "FixtureSpecs/DMXCommandSpec.h"

#include "FixtureSpecs/DMXSettingRanges.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"
#include "profiles/ZQCapabilityKinds.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

#include <array>

namespace tarnovel {

DMXCommandSpec::DMXCommandSpec(const DMXFeatureSpecInputs& inputs) : DMXFeatureSpec(inputs.feature) {
  const ZQFixtureProfile& fixtureProfile = inputs.fixtureProfile;
  const ZQPersonality& personality = inputs.personality;
  const DMXFeatureSpecsCreationContext& context = inputs.context;
  CapabilitySet& usedCapabilities = inputs.usedCapabilities;
  const auto all = personality.capabilitiesOfKind<ZQCommandCapability>();
  if (all.empty()) throw FixtureSpecError::featureNotSupported();
  const std::shared_ptr<ZQCommandCapability>& leading = all.front();

  std::vector<std::shared_ptr<ZQCapability>> kept;
  std::vector<std::shared_ptr<ZQSetting>> settings;
  for (const auto& capability : all) {
    if (capability->channel() != leading->channel()) continue;
    kept.push_back(capability);
    for (auto& setting : capability->settings()) settings.push_back(std::move(setting));
  }
  if (settings.empty()) throw FixtureSpecError::featureNotSupported();

  ChannelBuilder builder;
  handles_.coarse = DMXFeatureSpecChannelsManager::addChannel(kept, context, builder);

  // Which of the 256 values some command's range covers.
  std::array<bool, 256> covered{};
  for (const auto& setting : settings) {
    const auto name = setting->objectForParameter("name");
    const std::string* text = name ? name->stringValue() : nullptr;
    commandNames_.push_back(text ? *text : std::string());
    const DMXRange range = setting->range();
    commandValues_.push_back(middleValue(range));
    if (range.isValid())
      for (unsigned value = range.min; value <= range.max; ++value) covered[value] = true;
  }

  if (personality.capabilitiesForChannel(leading->channel()).size() < 2) {
    isTemporary_ = false;
    holdTime_ = leading->holdTime() > 0 ? leading->holdTime() : kDefaultHoldTime;
    for (unsigned value = 0; value < covered.size(); ++value)
      if (!covered[value]) {
        neutralValue_ = static_cast<std::uint8_t>(value);
        break;
      }
    if (!neutralValue_ && context.validationHelper)
      context.validationHelper->addError(leading, "FED-ValidationError-NoNeutralValueForCommand");
  } else {
    isTemporary_ = true;
    holdTime_ = kDefaultHoldTime;
    neutralValue_.reset();
  }

  if (kept.size() < all.size() && context.validationHelper) {
    const std::string description = platform::formatString(
        platform::localizedString("FED-ValidationError-MultipleCapabilities"), {leading->displayName()});
    context.validationHelper->addErrors(validationErrors(all, description));
  }

  finishBase(builder, std::nullopt, fixtureProfile.numberOfBeams(), context, usedCapabilities);
}

void DMXCommandSpec::writeChannelValues(FixtureStateInterface& fixtureState) const {
  if (fixtureState.commandIsActive()) {
    const CommandPayload payload = fixtureState.node(FPCNodeSelector::fixture).commandPayload();
    // Stores should only hold indexes this spec offers; anything else (a
    // damaged or foreign preset) sends no command at all.
    if (payload.commandIndex >= 0 && static_cast<std::uint64_t>(payload.commandIndex) < commandValues_.size())
      channelsManager().writeValue(handles_.coarse,
                                   commandValues_[static_cast<std::size_t>(payload.commandIndex)]);
    return;
  }
  if (neutralValue_) channelsManager().writeValue(handles_.coarse, *neutralValue_);
}

bool DMXCommandSpec::isTemporaryValueActive(const FixtureStateInterface& fixtureState) const {
  return fixtureState.commandIsActive();
}

}  // namespace tarnovel
