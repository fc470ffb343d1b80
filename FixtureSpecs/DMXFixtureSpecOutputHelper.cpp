#include "FixtureSpecs/DMXFixtureSpecOutputHelper.h"

#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/DMXFixtureSpec.h"
#include "FixtureSpecs/FPCNode.h"
#include "profiles/ZQPersonality.h"

#include <algorithm>
#include <array>
#include <bitset>

namespace tarnovel {

namespace {

// An edited mode's footprint is not bounded by its setters; channels past one
// universe can never be written, so the layout stops there.
std::uint64_t laidOutChannels(const ZQPersonality& personality) {
  return std::min<std::uint64_t>(personality.footprint(), DMXFixtureSpecOutputHelper::kUniverseSize);
}

}  // namespace

DMXFixtureSpecOutputHelper::DMXFixtureSpecOutputHelper(std::uint64_t address, std::uint64_t footprint,
                                                       std::vector<ChannelInfo> channelInfos)
    : address_(address),
      footprint_(std::min<std::uint64_t>(footprint, kUniverseSize)),
      channelInfos_(std::move(channelInfos)) {
  channelInfos_.resize(footprint_);
}

std::vector<ChannelInfo> DMXFixtureSpecOutputHelper::makeChannelInfos(
    std::span<const DMXFeatureSpec* const> featureSpecs, const ZQPersonality& personality) {
  const std::uint64_t footprint = laidOutChannels(personality);
  std::vector<const DMXFeatureSpec*> ordered(featureSpecs.begin(), featureSpecs.end());
  std::ranges::stable_partition(ordered, [](const DMXFeatureSpec* spec) { return spec->isTemporary(); });

  std::vector<ChannelInfo> infos(footprint);
  for (const DMXFeatureSpec* spec : ordered) {
    const auto& outputChannels = spec->channelsManager().outputChannels();
    for (std::size_t position = 0; position < outputChannels.size(); ++position) {
      const OutputChannel& output = outputChannels[position];
      if (output.channel >= footprint) continue;
      ChannelInfo& info = infos[output.channel];
      info.featureSpecs.push_back(spec);
      info.channelHandles.push_back(position + 1);
    }
  }
  for (const DMXFeatureSpec* spec : ordered)
    spec->channelsManager().markConditionalChannels(std::span<ChannelInfo>(infos));
  std::vector<std::uint8_t> neutral = neutralValues(personality);
  for (std::size_t channel = 0; channel < footprint; ++channel)
    infos[channel].neutralValue = neutral[channel];
  return infos;
}

std::vector<std::uint8_t> DMXFixtureSpecOutputHelper::neutralValues(const ZQPersonality& personality) {
  const std::uint64_t footprint = laidOutChannels(personality);
  std::vector<std::bitset<256>> covered(footprint);
  for (const auto& capability : personality.capabilities()) {
    if (capability->channel() >= footprint) continue;
    std::bitset<256>& values = covered[capability->channel()];
    for (const auto& setting : capability->settings()) {
      DMXRange range = setting->range();
      if (range.min > range.max) continue;
      for (unsigned value = range.min; value <= range.max; ++value) values.set(value);
    }
  }
  std::vector<std::uint8_t> neutral(footprint, 0);
  for (std::size_t channel = 0; channel < footprint; ++channel) {
    for (unsigned value = 0; value < 256; ++value) {
      if (!covered[channel].test(value)) {
        neutral[channel] = static_cast<std::uint8_t>(value);
        break;
      }
    }
  }
  return neutral;
}

void DMXFixtureSpecOutputHelper::writeFrame(std::span<std::uint8_t, kUniverseSize> frame,
                                            const DMXFixtureSpec& fixtureSpec,
                                            FixtureStateInterface& fixtureState) const {
  // A fixture that is written fits the universe, so its footprint does too.
  if (footprint_ > kUniverseSize || address_ > kUniverseSize - footprint_) return;

  FeatureMask mask = fixtureState.takeFeaturesNeedingUpdate();
  // Such fixtures show their intensity through the colour channels.
  if (fixtureSpec.simulatesIntensityViaColor() && containsBit(mask, standard_feature_raw::intensity))
    insertBit(mask, standard_feature_raw::color);

  std::array<bool, kUniverseSize> dirty{};
  for (std::uint8_t bit : setBits(mask)) {
    const DMXFeatureSpec* spec = fixtureSpec.dmxFeatureSpecForFeatureBit(bit);
    if (!spec) continue;
    spec->writeChannelValues(fixtureState);
    for (const OutputChannel& output : spec->channelsManager().outputChannels())
      if (output.channel < footprint_) dirty[output.channel] = true;
  }

  // A new operating mode can hand conditional channels to other specs.
  if (const CustomSpec* modeSpec = fixtureSpec.modeSpec();
      modeSpec && containsBit(mask, modeSpec->featureMaskBit())) {
    for (std::size_t channel = 0; channel < footprint_; ++channel)
      if (channelInfos_[channel].hasCondition) dirty[channel] = true;
  }

  for (std::size_t channel = 0; channel < footprint_; ++channel)
    if (dirty[channel]) frame[address_ + channel] = channelValue(channel, fixtureSpec, fixtureState);
}

std::uint8_t DMXFixtureSpecOutputHelper::channelValue(std::size_t channel, const DMXFixtureSpec& fixtureSpec,
                                                      FixtureStateInterface& fixtureState) const {
  const ChannelInfo& info = channelInfos_[channel];
  for (std::size_t i = 0; i < info.featureSpecs.size(); ++i) {
    const DMXFeatureSpec& spec = *info.featureSpecs[i];
    const std::size_t handle = info.channelHandles[i];
    const DMXFeatureSpecChannelsManager& manager = spec.channelsManager();

    bool claims;
    if (spec.isTemporary()) {
      claims = spec.isTemporaryValueActive(fixtureState);
    } else {
      const OutputChannel& output = manager.outputChannels()[handle - 1];
      claims = !output.condition || conditionIsMet(*output.condition, fixtureSpec, fixtureState);
      if (claims) {
        const bool isIntensity = &spec == fixtureSpec.intensityDMXSpec();
        const bool isShutter = &spec == fixtureSpec.shutterDMXSpec();
        if ((isIntensity || isShutter) && fixtureSpec.intensityAndShutterCompete()) {
          const bool shutterTakes = fixtureSpec.shutterTakesSharedChannels(fixtureState);
          claims = isShutter ? shutterTakes : !shutterTakes;
        }
      }
    }
    if (claims) return manager.outputValues()[handle - 1];
  }
  return info.neutralValue;
}

bool DMXFixtureSpecOutputHelper::conditionIsMet(const Condition& condition, const DMXFixtureSpec& fixtureSpec,
                                                FixtureStateInterface& fixtureState) {
  const CustomSpec* modeSpec = fixtureSpec.modeSpec();
  if (!modeSpec) return true;
  if (!containsBit(fixtureState.definedFeatures(), modeSpec->featureMaskBit())) return false;
  CustomPayload mode = fixtureState.node(FPCNodeSelector::fixture).payload(modeSpec->cfIndex());
  return mode.value.optionIndex >= 0 &&
         condition.optionIndexes.contains(static_cast<std::uint64_t>(mode.value.optionIndex));
}

}  // namespace tarnovel
