#include "FixtureSpecs/DMXFeatureSpecChannelsManager.h"

#include "FixtureSpecs/DMXFeatureSpecsCreationContext.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "FixtureSpecs/ZQCustomOptionSpec.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "profiles/ZQCapability.h"
#include "profiles/ZQCustomCapabilities.h"

#include <algorithm>

namespace tarnovel {

DMXFeatureSpecChannelsManager::DMXFeatureSpecChannelsManager(std::vector<OutputChannel> outputChannels)
    : outputChannels_(std::move(outputChannels)), outputValues_(outputChannels_.size(), 0) {}

ChannelHandle DMXFeatureSpecChannelsManager::addChannel(
    std::span<const std::shared_ptr<ZQCapability>> capabilities,
    const DMXFeatureSpecsCreationContext& context, ChannelBuilder& builder) {
  if (capabilities.empty() || !capabilities.front()) return std::nullopt;
  const std::shared_ptr<ZQCapability>& first = capabilities.front();
  std::uint64_t channel = first->channel();
  for (const std::shared_ptr<ZQCapability>& capability : capabilities)
    if (capability) builder.usedCapabilities.insert(capability);
  // A mode edited after it was read may hold a capability beyond its
  // footprint: the fixture has no such channel, so it is never driven.
  if (channel >= context.footprint) {
    if (context.validationHelper)
      context.validationHelper->addError(first, "FED-ValidationError-ChannelBeyondFootprint",
                                         {first->displayName(), channel + 1, context.footprint});
    return std::nullopt;
  }
  auto existing = std::find_if(builder.outputChannels.begin(), builder.outputChannels.end(),
                               [channel](const OutputChannel& output) { return output.channel == channel; });
  if (existing != builder.outputChannels.end())
    return static_cast<std::int32_t>(existing - builder.outputChannels.begin() + 1);
  builder.outputChannels.push_back(OutputChannel{channel, outputCondition(first, context)});
  return static_cast<std::int32_t>(builder.outputChannels.size());
}

std::optional<Condition> DMXFeatureSpecChannelsManager::outputCondition(
    const std::shared_ptr<ZQCapability>& capability, const DMXFeatureSpecsCreationContext& context) {
  std::shared_ptr<ZQCapabilityCondition> condition = capability->condition();
  if (!condition || capability->isKindOfClass(ZQModeCapability::staticCapabilityClass())) return std::nullopt;
  if (context.modeFeature && context.numberOfOperatingModes > 0) {
    platform::IndexSet operatingModes(
        platform::IndexRange{0, static_cast<std::uint64_t>(context.numberOfOperatingModes)});
    platform::IndexSet options = condition->settingIndexes().intersection(operatingModes);
    if (options.empty()) {
      if (context.validationHelper)
        context.validationHelper->addError(capability, "FED-ValidationError-InvalidCondition",
                                           {capability->displayName()});
      return std::nullopt;
    }
    return Condition{std::move(options)};
  }
  if (context.validationHelper)
    context.validationHelper->addError(capability, "FED-ValidationError-NoModeCapability",
                                       {capability->displayName()});
  return std::nullopt;
}

std::uint8_t DMXFeatureSpecChannelsManager::outputValue(std::int32_t handle) const {
  if (handle < 1 || static_cast<std::size_t>(handle) > outputValues_.size())
    badHandle(handle, outputValues_.size());
  return outputValues_[static_cast<std::size_t>(handle) - 1];
}

std::vector<std::uint64_t> DMXFeatureSpecChannelsManager::channels() const {
  std::vector<std::uint64_t> result;
  result.reserve(outputChannels_.size());
  for (const OutputChannel& output : outputChannels_) result.push_back(output.channel);
  return result;
}

void DMXFeatureSpecChannelsManager::badHandle(std::int32_t handle, std::size_t count) noexcept {
  platform::fatal("Channel handle " + std::to_string(handle) + " is outside the spec's " +
                  std::to_string(count) + " output channels.");
}

void DMXFeatureSpecChannelsManager::writeValue(ChannelHandle handle, std::uint8_t value) const noexcept {
  if (!handle) return;
  if (*handle < 1 || static_cast<std::size_t>(*handle) > outputValues_.size())
    badHandle(*handle, outputValues_.size());
  outputValues_[static_cast<std::size_t>(*handle) - 1] = value;
}

void DMXFeatureSpecChannelsManager::writeTransformedValue(ChannelHandlesPair handles,
                                                          const ScalarValueTransformer& transformer,
                                                          double value) const noexcept {
  for (ChannelHandle handle : {handles.coarse, handles.fine})
    if (handle && (*handle < 1 || static_cast<std::size_t>(*handle) > outputValues_.size()))
      badHandle(*handle, outputValues_.size());
  if (!handles.coarse && !handles.fine) return;
  TransformedValue bytes = transformer.transform(value);
  if (handles.coarse) outputValues_[static_cast<std::size_t>(*handles.coarse) - 1] = bytes.coarse;
  if (handles.fine) outputValues_[static_cast<std::size_t>(*handles.fine) - 1] = bytes.fine;
}

void DMXFeatureSpecChannelsManager::ensureConditions(FPContainer& container, FPCNode& fixtureNode,
                                                     const FixtureSpec& fixtureSpec) const {
  const CustomSpec* modeSpec = fixtureSpec.modeSpec();
  if (!modeSpec || outputChannels_.empty()) return;
  const Feature& modeFeature = modeSpec->feature();
  bool definesMode = container.featureIsDefined(modeFeature, fixtureSpec);
  std::optional<std::int64_t> currentOption;
  if (definesMode)
    currentOption = fixtureNode.customPayload(modeSpec->cfIdentifier(), fixtureSpec).value.optionIndex;
  for (const OutputChannel& output : outputChannels_) {
    if (!output.condition) continue;
    if (currentOption && *currentOption >= 0 &&
        output.condition->optionIndexes.contains(static_cast<std::uint64_t>(*currentOption)))
      continue;
    std::optional<std::uint64_t> option = output.condition->optionIndexes.first();
    if (!option || *option >= modeSpec->optionSpecs().size() || !definesMode) return;
    const std::shared_ptr<const ZQCustomOptionSpec>& optionSpec = modeSpec->optionSpecs()[*option];
    platform::Logger::main().debug(
        "{}: Ensuring condition for a feature on ch. {}: Selecting op. mode \"{}\".",
        fixtureSpec.description(), output.channel, optionSpec ? optionSpec->name() : "");
    CustomPayload payload;
    payload.value.optionIndex = static_cast<std::int64_t>(*option);
    payload.value.optionValue = 0;
    fixtureNode.setCustomPayload(payload, modeSpec->cfIdentifier(), fixtureSpec);
    return;
  }
}

}  // namespace tarnovel
