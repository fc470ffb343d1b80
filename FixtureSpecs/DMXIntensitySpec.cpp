#include "FixtureSpecs/DMXIntensitySpec.h"

#include "FixtureSpecs/DMXColorSpec.h"
#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "FixtureSpecs/LowestBeamSegment.h"
#include "profiles/ZQBasicCapabilities.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

#include <algorithm>
#include <string>

namespace tarnovel {

namespace {

// An intensity capability without settings (the profile model never makes
// one) reads as the default dimmer: input 0 ... 1 onto 0 ... 255, increasing.
ScalarValueTransformer intensityTransformer(const ZQCapability& capability) {
  ScalarValueTransformer transformer{0, 1, DMXRange::full(), ScalarValueTransformer::kIncreasing};
  std::shared_ptr<ZQSetting> setting = capability.setting();
  if (!setting) return transformer;
  double lower = std::clamp(setting->doubleForParameter("minIntensity"), 0.0, 1.0);
  double upper = std::clamp(setting->doubleForParameter("maxIntensity"), 0.0, 1.0);
  if (upper > lower) {
    transformer.inputMin = lower;
    transformer.inputMax = upper;
  } else if (upper < lower) {
    transformer.inputMin = upper;
    transformer.inputMax = lower;
  }
  DMXRange range = setting->range();
  transformer.outputRange = DMXRange{range.min, std::max(range.min, range.max)};
  transformer.transformation = setting->charForParameter("transformation");
  return transformer;
}

}  // namespace

std::optional<PrecursorBeamGroups> DMXIntensitySpec::precursorBeamGroups(const ZQPersonality& personality,
                                                                         std::int64_t numberOfBeams) {
  return makePrecursorBeamGroups(personality, ZQIntensityCapability::staticCapabilityClass(), numberOfBeams,
                                 true);
}

DMXIntensitySpec::DMXIntensitySpec(const DMXFeatureSpecInputs& inputs) : DMXFeatureSpec(inputs.feature) {
  const ZQFixtureProfile& fixtureProfile = inputs.fixtureProfile;
  const ZQPersonality& personality = inputs.personality;
  const std::optional<std::vector<PrecursorBeamGroup>>& precursorBeamGroups = inputs.precursorBeamGroups;
  const DMXFeatureSpecsCreationContext& context = inputs.context;
  CapabilitySet& usedCapabilities = inputs.usedCapabilities;
  std::int64_t numberOfBeams = fixtureProfile.numberOfBeams();
  ChannelBuilder builder;
  std::vector<BeamGroup> beamGroups;
  if (precursorBeamGroups) {
    for (const PrecursorBeamGroup& group : *precursorBeamGroups) {
      if (group.capabilities.empty()) throw FixtureSpecError::internalInconsistency("caps array is empty!");
      if (group.beamIndexes.empty())
        throw FixtureSpecError::internalInconsistency("beamIndexes contains no index!");

      const std::shared_ptr<ZQCapability>& dimmer = group.capabilities.front().capability;
      std::shared_ptr<ZQCapability> fine =
          personality.capabilityOfClass(ZQIntensityFineCapability::staticCapabilityClass(), group.beamIndexes,
                                        static_cast<std::uint64_t>(std::max<std::int64_t>(numberOfBeams, 0)));

      BeamGroupSpec spec;
      spec.designation =
          group.isMaster
              ? BeamGroupDesignation::master()
              : BeamGroupDesignation::segments(segmentOfLowestBeam(group.beamIndexes, context.segments));
      spec.chH.coarse = DMXFeatureSpecChannelsManager::addChannel({dimmer}, context, builder);
      if (fine) spec.chH.fine = DMXFeatureSpecChannelsManager::addChannel({fine}, context, builder);
      spec.intensity = intensityTransformer(*dimmer);
      if (context.validationHelper) context.validationHelper->checkRange(spec.intensity.outputRange, dimmer);

      if (group.isMaster) {
        if (context.validationHelper)
          for (const WrappedCapability& wrapped : group.capabilities)
            context.validationHelper->result.masterIntensityCapabilities.insert(wrapped.capability);
      } else {
        beamGroups.emplace_back(static_cast<std::uint16_t>(beamGroups.size()), group.beamIndexes,
                                context.segments);
      }
      bgSpecs_.push_back(spec);
    }
  }
  mergeMode_ = fixtureProfile.intensityMergeMode();

  if (!bgSpecs_.empty()) {
    finishBase(builder, std::move(beamGroups), numberOfBeams, context, usedCapabilities);
    return;
  }
  if (!context.simulatesIntensityViaColor) throw FixtureSpecError::featureNotSupported();

  // Dimming through the colour channels: the intensity has exactly the
  // colour's beam groups. Without a colour spec there is nothing to dim.
  auto found = context.previouslyCreatedSpecs.find(Feature(StandardFeature::color));
  const DMXFeatureSpec* color = found == context.previouslyCreatedSpecs.end() ? nullptr : found->second.get();
  if (!dynamic_cast<const DMXColorSpec*>(color)) throw FixtureSpecError::featureNotSupported();
  simulatesIntensityViaColor_ = true;
  finishBase(builder, color->beamGroups(), numberOfBeams, context, usedCapabilities);
}

void DMXIntensitySpec::writeChannelValues(FixtureStateInterface& fixtureState) const {
  if (simulatesIntensityViaColor_) return;
  const DMXFeatureSpecChannelsManager& channels = channelsManager();
  for (const BeamGroupSpec& spec : bgSpecs_) {
    double value;
    if (spec.designation.isMaster())
      value = mergeMode_ == ZQMergeMode::htp ? 0.0 : 1.0;
    else
      value = fixtureState.node(FPCNodeSelector::segment(spec.designation.firstSegmentIndex()))
                  .intensityPayload()
                  .intensity;
    channels.writeTransformedValue(spec.chH, spec.intensity, value);
  }
}

void DMXIntensitySpec::writeDefaultPayload(FPCNode& node) {
  node.setIntensityPayload(IntensityPayload{1.0});
}

void DMXIntensitySpec::writeHighlightPayload(FPCNode& node, const FixtureSpec& /*fixtureSpec*/) const {
  node.setIntensityPayload(IntensityPayload{1.0});
}

void DMXIntensitySpec::writeDarkPayload(FPCNode& node, const FixtureSpec& /*fixtureSpec*/) const {
  node.setIntensityPayload(IntensityPayload{0.0});
}

void DMXIntensitySpec::writeZeroPayload(FPCNode& node) const {
  node.setIntensityPayload(IntensityPayload{0.0});
}

std::expected<void, TarnovelError> DMXIntensitySpec::constrainPayload(AnyFeaturePayload& value) const {
  if (auto* payload = std::get_if<IntensityPayload>(&value)) {
    if (!(payload->intensity > 0))  // NaN too: the output shows it as 0
      payload->intensity = 0;
    else if (payload->intensity > 1)
      payload->intensity = 1;
  }
  return {};
}

}  // namespace tarnovel
