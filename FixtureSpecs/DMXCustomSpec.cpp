#include "FixtureSpecs/DMXCustomSpec.h"

#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "platform/log/Assert.h"
#include "profiles/ZQCustomCapabilities.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"
#include "profiles/ZQSetting.h"

#include <algorithm>

namespace tarnovel {

namespace {

constexpr std::size_t kMaximumCfIndex = 39;

const ZQCustomCapability* asCustom(const std::shared_ptr<ZQCapability>& capability) {
  return dynamic_cast<const ZQCustomCapability*>(capability.get());
}

bool isModeCapability(const ZQCapability& capability) {
  return capability.isKindOfClass(ZQModeCapability::staticCapabilityClass());
}

// Steps that come before the spec has its feature: the checks of the lists
// and the identifier made of the profile, the mode, the channel and the
// ordinal.
Feature checkedCustomFeature(const ZQFixtureProfile& profile,
                             const std::vector<std::shared_ptr<ZQCapability>>& coarse,
                             const std::vector<std::shared_ptr<ZQCapability>>& fine,
                             std::uint64_t channelOrdinal, std::size_t cfIndex,
                             const DMXFeatureSpecsCreationContext& context) {
  if (coarse.empty() || fine.size() != coarse.size() || cfIndex > kMaximumCfIndex)
    throw FixtureSpecError::internalInconsistency();
  for (const auto& capability : coarse)
    if (!asCustom(capability))
      throw FixtureSpecError::internalInconsistency("Capabilities must be custom capabilities!");
  std::uint64_t channel = coarse.front()->channel();
  for (const auto& capability : coarse)
    if (capability->channel() != channel)
      throw FixtureSpecError::internalInconsistency("Capabilities must be on the same channel!");
  bool hasFine = std::ranges::any_of(fine, [](const auto& capability) { return capability != nullptr; });
  if (coarse.size() >= 2 && hasFine) {
    throw FixtureSpecError::internalInconsistency(
        "Attempt to initialize " + std::string(DMXCustomSpec::className) + " with " +
        std::to_string(coarse.size()) + " coarse capabilities and fine capabilities!");
  }
  std::uint64_t personalityIndex =
      context.personalityIndex < 0 ? 0 : static_cast<std::uint64_t>(context.personalityIndex);
  return Feature::custom(
      Feature::makeCustomIdentifier(profile.UUID(), personalityIndex, channel, channelOrdinal));
}

}  // namespace

DMXCustomSpec::DMXCustomSpec(const DMXFeatureSpecInputs& inputs)
    : DMXFeatureSpec(inputs.feature), cfIndex_(0) {
  throw FixtureSpecError::internalInconsistency("Please use special initializer for custom spec classes.");
}

DMXCustomSpec::DMXCustomSpec(const ZQFixtureProfile& fixtureProfile, const ZQPersonality& personality,
                             const FixtureInterface*,
                             const std::vector<std::shared_ptr<ZQCapability>>& capabilities,
                             const std::vector<std::shared_ptr<ZQCapability>>& fineCapabilities,
                             std::uint64_t channelOrdinal, std::size_t cfIndex,
                             DMXFeatureSpecsCreationContext context, CapabilitySet& usedCapabilities)
    : DMXFeatureSpec(checkedCustomFeature(fixtureProfile, capabilities, fineCapabilities, channelOrdinal,
                                          cfIndex, context)),
      cfIndex_(cfIndex) {
  // The feature's name: the distinct labels of its capabilities.
  std::vector<std::string> parts;
  for (const auto& capability : capabilities) {
    std::string part;
    if (isModeCapability(*capability)) {
      part = ZQModeCapability::staticCapabilityClass().localizedName();
    } else if (std::optional<std::string> customName = capability->customName()) {
      part = *customName;
    }
    if (!part.empty() && std::ranges::find(parts, part) == parts.end()) parts.push_back(std::move(part));
  }
  for (const std::string& part : parts) name_ += (name_.empty() ? "" : "/") + part;

  ChannelBuilder builder;
  chH_.coarse = DMXFeatureSpecChannelsManager::addChannel(capabilities, context, builder);
  const std::shared_ptr<ZQCapability>& fine = fineCapabilities.front();
  if (fine) chH_.fine = DMXFeatureSpecChannelsManager::addChannel({fine}, context, builder);

  std::vector<std::shared_ptr<ZQSetting>> settings;
  for (const auto& capability : capabilities)
    for (const auto& setting : capability->settings()) settings.push_back(setting);
  if (settings.empty()) throw FixtureSpecError::featureNotSupported();

  const std::shared_ptr<ZQCapability>& first = capabilities.front();
  showsDMXValues_ = asCustom(first)->showsDMXValues();
  DMXFixtureSpecValidationHelper* validation = context.validationHelper;
  for (const auto& setting : settings) {
    bool isDefault = setting->boolForParameter("default");
    double defaultValue = isDefault ? setting->doubleForParameter("defaultValue") : 0;
    std::string optionName = setting->stringForParameter(kSettingParameterName).value_or("");
    bool isContinuous = setting->boolForParameter("continuous");
    DMXRange range = setting->range();
    auto option = std::make_shared<const DMXCustomOptionSpec>(optionName, range, isContinuous,
                                                              showsDMXValues_, defaultValue);
    if (isContinuous && range.min == range.max && validation)
      validation->addError(first, "FED-ValidationError-AdjustableCustomOptionWithSingleDMXValue",
                           {optionName});
    valueTransformers_.push_back(
        ScalarValueTransformer{.inputMin = 0,
                               .inputMax = 1,
                               .outputRange = DMXRange{range.min, std::max(range.min, range.max)},
                               .transformation = ScalarValueTransformer::kIncreasing});
    options_.push_back(option);
    dmxOptions_.push_back(std::move(option));
  }

  auto flaggedDefault = std::ranges::find_if(
      settings, [](const auto& setting) { return setting->boolForParameter("default"); });
  defaultOptionIndex_ = flaggedDefault == settings.end() ? 0 : flaggedDefault - settings.begin();

  if (dmxOptions_.size() == 1 && !dmxOptions_.front()->isContinuous() &&
      personality.capabilitiesForChannel(first->channel()).size() == 1 && validation) {
    validation->addError(first, "FED-ValidationError-CustomFeatureWithOneStaticSetting",
                         {first->displayName()});
  }

  supportsMixing_ = dmxOptions_.size() == 1 && dmxOptions_.front()->isContinuous();
  isModeFeature_ =
      std::ranges::any_of(capabilities, [](const auto& capability) { return isModeCapability(*capability); });

  finishBase(builder, std::nullopt, fixtureProfile.numberOfBeams(), context, usedCapabilities);
}

std::expected<std::shared_ptr<const DMXFeatureSpec>, FixtureSpecError> DMXCustomSpec::make(
    const ZQFixtureProfile& fixtureProfile, const ZQPersonality& personality,
    const FixtureInterface* fixtureInterface, const std::vector<std::shared_ptr<ZQCapability>>& capabilities,
    const std::vector<std::shared_ptr<ZQCapability>>& fineCapabilities, std::uint64_t channelOrdinal,
    std::size_t cfIndex, const DMXFeatureSpecsCreationContext& context, CapabilitySet& usedCapabilities) {
  try {
    return std::make_shared<const DMXCustomSpec>(fixtureProfile, personality, fixtureInterface, capabilities,
                                                 fineCapabilities, channelOrdinal, cfIndex, context,
                                                 usedCapabilities);
  } catch (const FixtureSpecError& error) {
    return std::unexpected(error);
  }
}

std::uint8_t DMXCustomSpec::featureMaskBit() const {
  return customFeatureSlot(cfIndex_);
}

void DMXCustomSpec::writeChannelValues(FixtureStateInterface& fixtureState) const {
  CustomValue value = fixtureState.node(FPCNodeSelector::fixture).payload(cfIndex_).value;
  if (value.optionIndex < 0 || static_cast<std::uint64_t>(value.optionIndex) >= dmxOptions_.size()) return;
  std::size_t index = static_cast<std::size_t>(value.optionIndex);
  const DMXCustomOptionSpec& option = *dmxOptions_[index];
  if (option.isContinuous()) {
    double clamped = std::clamp(value.optionValue, 0.0, 1.0);
    channelsManager().writeTransformedValue(chH_, valueTransformers_[index], clamped);
  } else {
    channelsManager().writeValue(chH_.coarse, option.range().center());
    channelsManager().writeValue(chH_.fine, 0);
  }
}

void DMXCustomSpec::writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const {
  double defaultValue = dmxOptions_[static_cast<std::size_t>(defaultOptionIndex_)]->defaultValue();
  node.setCustomPayload(CustomPayload{CustomValue{defaultOptionIndex_, defaultValue}}, cfIdentifier(),
                        fixtureSpec);
}

void DMXCustomSpec::writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const {
  writeHighlightPayload(node, fixtureSpec);
}

void DMXCustomSpec::writeZeroPayload(FPCNode& node) const {
  if (auto* sessionNode = dynamic_cast<SessionFPCNode*>(&node))
    sessionNode->setPayload(cfIndex_, CustomPayload::zero);
}

}  // namespace tarnovel
