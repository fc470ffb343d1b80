#include "FixtureSpecs/DMXFixtureSpec.h"

#include "FixtureSpecs/DMXColorSpec.h"
#include "FixtureSpecs/DMXCustomSpec.h"
#include "FixtureSpecs/DMXFeatureSpecCreation.h"
#include "FixtureSpecs/DMXFixtureSpecValidationHelper.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

#include <algorithm>
#include <string_view>

namespace tarnovel {

namespace {

constexpr std::int8_t kShutterOpen = 1;
// The shutter state's variants: the steady state, and the plain strobe as
// the sound-active strobe.
constexpr int kSteadyVariant = 0;
constexpr int kSoundActiveVariant = 2;

// Colour first, so that the others can consult it; then StandardFeature order.
std::vector<Feature> creationOrder() {
  std::vector<Feature> order{Feature::color};
  for (const Feature& feature : Feature::allStandardFeatures())
    if (feature != Feature::color) order.push_back(feature);
  return order;
}

std::expected<std::shared_ptr<const DMXFeatureSpec>, FixtureSpecError> makeDMXCustomSpec(
    const ZQFixtureProfile& profile, const ZQPersonality& personality,
    const FixtureInterface* fixtureInterface, const CustomCapabilityPairs& pairs,
    std::uint64_t indexWithinChannel, std::size_t cfIndex, const DMXFeatureSpecsCreationContext& context,
    CapabilitySet& used) {
  return DMXCustomSpec::make(profile, personality, fixtureInterface, pairs.coarse, pairs.fine,
                             indexWithinChannel, cfIndex, context, used);
}

// A flexible profile takes the fixture's size; the validator (no fixture)
// checks it as stored.
std::shared_ptr<const ZQFixtureProfile> sizedForFixture(std::shared_ptr<const ZQFixtureProfile> profile,
                                                        const DMXFixtureInterface* fixture) {
  if (!profile) platform::fatal("A DMX fixture spec needs a fixture profile.");
  if (profile->isFlexible() && fixture)
    return profile->applyingFlexWidth(static_cast<std::uint64_t>(fixture->flexWidth()),
                                      static_cast<std::uint64_t>(fixture->flexHeight()));
  return profile;
}

template <class Interface>
const Interface* typed(const DMXFeatureSpec* spec) {
  if (!spec) return nullptr;
  const Interface* typedSpec = dynamic_cast<const Interface*>(spec);
  if (!typedSpec) platform::fatal("The feature spec " + spec->description() + " does not serve its feature.");
  return typedSpec;
}

}  // namespace

std::shared_ptr<const DMXFixtureSpec> DMXFixtureSpec::make(std::shared_ptr<const DMXFixtureInterface> fixture,
                                                           std::int64_t index, std::uint64_t sessionID) {
  if (!fixture) platform::fatal("A DMX fixture spec needs a fixture.");
  std::shared_ptr<const ZQFixtureProfile> stored = fixture->profile();
  if (!stored) platform::fatal("The fixture " + fixture->shortName() + " has no fixture profile.");
  std::shared_ptr<const ZQFixtureProfile> profile = sizedForFixture(std::move(stored), fixture.get());
  const std::int64_t personalityIndex = fixture->personalityIndex();
  const std::size_t modes = profile->numberOfPersonalities();
  if (personalityIndex < 0 || static_cast<std::size_t>(personalityIndex) >= modes) {
    platform::Logger::main().error(
        "*** ERROR: The fixture {} uses mode {} of the profile \"{}\", which has {} mode(s); it gets no "
        "output.",
        fixture->shortName(), personalityIndex + 1, profile->name(), modes);
    return nullptr;
  }
  if (profile->numberOfBeams() <= 0) {
    platform::Logger::main().error(
        "*** ERROR: The fixture {} uses the profile \"{}\", which has no beams; it gets no output.",
        fixture->shortName(), profile->name());
    return nullptr;
  }
  std::string description = fixture->shortName();
  return std::make_shared<const DMXFixtureSpec>(std::move(fixture), SizedProfile(std::move(profile)),
                                                personalityIndex, index, sessionID, std::move(description),
                                                nullptr);
}

DMXFixtureSpec::DMXFixtureSpec(std::shared_ptr<const DMXFixtureInterface> fixture,
                               std::shared_ptr<const ZQFixtureProfile> profile, std::int64_t personalityIndex,
                               std::int64_t index, std::uint64_t sessionID, std::string description,
                               DMXFixtureSpecValidationHelper* validationHelper)
    : DMXFixtureSpec(fixture, SizedProfile(sizedForFixture(std::move(profile), fixture.get())),
                     personalityIndex, index, sessionID, std::move(description), validationHelper) {}

DMXFixtureSpec::DMXFixtureSpec(std::shared_ptr<const DMXFixtureInterface> fixture, SizedProfile sized,
                               std::int64_t personalityIndex, std::int64_t index, std::uint64_t sessionID,
                               std::string description, DMXFixtureSpecValidationHelper* validationHelper)
    : fixture_(std::move(fixture)),
      index_(index),
      sessionID_(sessionID),
      description_(std::move(description)) {
  const std::shared_ptr<const ZQFixtureProfile> profile = std::move(sized.profile);
  if (personalityIndex < 0 || static_cast<std::size_t>(personalityIndex) >= profile->numberOfPersonalities())
    platform::fatal("Invalid personality index " + std::to_string(personalityIndex) + ".");
  const std::int64_t numberOfBeams = profile->numberOfBeams();
  if (numberOfBeams <= 0) platform::fatal("A fixture profile without beams has no fixture spec.");
  const std::shared_ptr<const ZQPersonality> personality =
      profile->personalityAtIndex(static_cast<std::size_t>(personalityIndex));
  if (!personality) platform::fatal("Invalid personality index " + std::to_string(personalityIndex) + ".");

  if (fixture_) {
    fixtureID_ = fixture_->uuid();
    isDisabled_ = fixture_->isDisabled();
    ignoresMasterIntensity_ = fixture_->ignoresMasterIntensity();
  }

  // Beam groups of the features that can differ per segment, and the segments.
  PrecursorBeamGroupsByFeature precursorBeamGroups;
  for (const Feature& feature : Feature::allStandardFeatures()) {
    const DMXFeatureSpecType* type = DMXFeatureSpec::specClass(feature);
    if (!type) continue;
    std::optional<PrecursorBeamGroups> groups = type->precursorBeamGroups(*personality, numberOfBeams);
    if (!groups) continue;
    if (validationHelper) validationHelper->addErrors(groups->errors);
    precursorBeamGroups.insert_or_assign(feature, std::move(groups->groups));
  }
  segments_ = BeamSegmentsMap(precursorBeamGroups, numberOfBeams);

  ModeFeatureInfo mode = findModeFeature(*profile, *personality, personalityIndex);

  auto intensityGroups = precursorBeamGroups.find(Feature::intensity);
  auto colorGroups = precursorBeamGroups.find(Feature::color);
  simulatesIntensityViaColor_ =
      (intensityGroups == precursorBeamGroups.end() || intensityGroups->second.empty()) &&
      colorGroups != precursorBeamGroups.end() &&
      DMXColorSpec::colorCanSimulateIntensity(colorGroups->second);

  DMXFeatureSpecsCreationContext context;
  context.segments = segments_;
  context.validationHelper = validationHelper;
  context.personalityIndex = personalityIndex;
  context.numberOfOperatingModes = mode.numberOfOperatingModes;
  context.modeFeature = mode.modeFeature;
  context.simulatesIntensityViaColor = simulatesIntensityViaColor_;
  context.footprint = personality->footprint();
  CapabilitySet used;

  // The standard features' specs; a feature without a spec class is left out.
  std::vector<std::shared_ptr<const DMXFeatureSpec>> specs;
  for (const Feature& feature : creationOrder()) {
    if (!DMXFeatureSpec::specClass(feature)) continue;
    if (auto spec = makeFeatureSpec(feature, precursorBeamGroups, *profile, *personality, fixture_.get(),
                                    context, used))
      specs.push_back(std::move(spec));
  }

  // The custom features' specs, after the standard ones.
  FineCustomCapabilities fine = findFineCustomCapabilities(*personality);
  const FixtureInterface* fixtureInterface = fixture_.get();
  CustomSpecInitialiser initialiser =
      [&](const CustomCapabilityPairs& pairs, std::uint64_t indexWithinChannel, std::size_t cfIndex,
          const DMXFeatureSpecsCreationContext& creationContext, CapabilitySet& usedHere) {
        return makeDMXCustomSpec(*profile, *personality, fixtureInterface, pairs, indexWithinChannel, cfIndex,
                                 creationContext, usedHere);
      };
  for (auto& spec : makeCustomFeatureSpecs(*personality, fine, context, used, initialiser))
    specs.push_back(std::move(spec));

  directory_ = FeatureSpecsDirectory<DMXFeatureSpec>(std::move(specs));

  if (validationHelper) {
    for (const auto& capability : personality->capabilities())
      if (!used.contains(capability))
        validationHelper->addError(capability, "FED-ValidationError-UnusedCapability",
                                   {capability->displayName()});
  }

  assignTypedSpecs();

  if (intensityDMX_ && shutterDMX_) {
    std::vector<std::uint64_t> intensityChannels = intensityDMX_->channelsManager().channels();
    for (std::uint64_t channel : shutterDMX_->channelsManager().channels())
      if (std::ranges::find(intensityChannels, channel) != intensityChannels.end())
        intensityAndShutterCompete_ = true;
  }

  if (fixture_) {
    std::vector<const DMXFeatureSpec*> all;
    for (const auto& spec : directory_.allFeatureSpecs()) all.push_back(spec.get());
    outputHelper_.emplace(static_cast<std::uint64_t>(std::max<std::int64_t>(fixture_->address(), 0)),
                          personality->footprint(),
                          DMXFixtureSpecOutputHelper::makeChannelInfos(all, *personality));
  }

  for (const auto& spec : directory_.allFeatureSpecs())
    if (spec->supportsSegmentGranularity()) supportsSegmentGranularity_ = true;

  if (fixture_) {
    const std::int64_t address = fixture_->address();
    const std::int64_t footprint = fixture_->footprint();
    hasValidDMXRange_ =
        !isDisabled_ && !fixture_->isOnInputUniverse() && address >= 0 && footprint >= 0 &&
        address + footprint <= static_cast<std::int64_t>(DMXFixtureSpecOutputHelper::kUniverseSize);
  }
}

void DMXFixtureSpec::assignTypedSpecs() {
  auto at = [this](std::uint8_t bit) { return directory_.featureSpecForFeatureBit(bit); };
  namespace raw = standard_feature_raw;
  onOff_ = typed<OnOffSpec>(at(raw::onOff));
  intensity_ = typed<IntensitySpec>(at(raw::intensity));
  color_ = typed<ColorSpec>(at(raw::color));
  colorWheels_ = {typed<ColorWheelSpec>(at(raw::colorWheel0)), typed<ColorWheelSpec>(at(raw::colorWheel1)),
                  typed<ColorWheelSpec>(at(raw::colorWheel2))};
  panTilt_ = typed<PanTiltSpec>(at(raw::panTilt));
  speed_ = typed<SpeedSpec>(at(raw::speed));
  goboWheels_ = {typed<GoboWheelSpec>(at(raw::goboWheel0)), typed<GoboWheelSpec>(at(raw::goboWheel1)),
                 typed<GoboWheelSpec>(at(raw::goboWheel2))};
  shutter_ = typed<ShutterSpec>(at(raw::shutter));
  prismWheels_ = {typed<PrismWheelSpec>(at(raw::prismWheel0)), typed<PrismWheelSpec>(at(raw::prismWheel1))};
  focus_ = typed<FocusSpec>(at(raw::focus));
  zoom_ = typed<ZoomSpec>(at(raw::zoom));
  iris_ = typed<IrisSpec>(at(raw::iris));
  frost_ = typed<FrostSpec>(at(raw::frost));
  fog_ = typed<FogSpec>(at(raw::fog));
  lamp_ = typed<LampSpec>(at(raw::lamp));
  command_ = typed<CommandSpec>(at(raw::command));
  intensityDMX_ = at(raw::intensity);
  shutterDMX_ = at(raw::shutter);
}

void DMXFixtureSpec::writeFrame(std::span<std::uint8_t, DMXFixtureSpecOutputHelper::kUniverseSize> frame,
                                FixtureStateInterface& fixtureState) const {
  if (!hasValidDMXRange_ || !outputHelper_) return;
  outputHelper_->writeFrame(frame, *this, fixtureState);
}

bool DMXFixtureSpec::shutterTakesSharedChannels(FixtureStateInterface& fixtureState) const {
  if (!shutter_ || !containsBit(fixtureState.definedFeatures(), standard_feature_raw::shutter)) return false;
  const std::int8_t state = fixtureState.node(FPCNodeSelector::fixture).shutterPayload().shutterState;
  if (state == kShutterOpen) return false;
  return shutter_->supportsShutterState(state, kSteadyVariant) ||
         shutter_->supportsShutterState(state, kSoundActiveVariant);
}

}  // namespace tarnovel
