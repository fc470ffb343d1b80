#include "FixtureSpecs/DMXShutterSpec.h"

#include "FixtureSpecs/DMXSettingRanges.h"
#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "FixtureSpecs/LowestBeamSegment.h"
#include "TarnovelBase/BaseFunctions.h"
#include "profiles/ZQBasicCapabilities.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

#include <algorithm>
#include <string>

namespace tarnovel {

namespace {

// The sound-active strobe travels as the plain strobe with this speed.
constexpr double kSoundActiveStrobeSpeed = -2.0;
constexpr int kAnyStyle = -1;

// One state a setting can define, with how its speeds are read.
struct ShutterRow {
  ShutterModeKey key;
  std::int8_t code;
  int style;  // kAnyStyle, or the "style" a setting must have
  bool readsSpeeds;
  ClosedRange<double> defaultInputRange;
  bool carriesSpeed;
};

constexpr ClosedRange<double> kUnitRange{0, 1};
constexpr ClosedRange<double> kStrobeRange{0, 20};
constexpr ClosedRange<double> kPulseRange{1, 10};

// In the order the transformers are made.
constexpr std::array<ShutterRow, kShutterModeKeyCount> kRows{{
    {ShutterModeKey::shutterClosed, 0, kAnyStyle, false, kUnitRange, false},
    {ShutterModeKey::shutterOpen, 1, kAnyStyle, false, kUnitRange, false},
    {ShutterModeKey::steadyStrobe, 2, 0, true, kStrobeRange, true},
    {ShutterModeKey::soundActiveStrobe, 2, 2, true, kUnitRange, false},
    {ShutterModeKey::syncStrobe, 9, kAnyStyle, true, kStrobeRange, true},
    {ShutterModeKey::randomStrobe, 10, kAnyStyle, false, kUnitRange, true},
    {ShutterModeKey::randomSyncStrobe, 19, kAnyStyle, false, kUnitRange, true},
    {ShutterModeKey::lightningStrobe, 20, kAnyStyle, false, kUnitRange, true},
    {ShutterModeKey::pulseOpening, 3, kAnyStyle, true, kPulseRange, true},
    {ShutterModeKey::pulseClosing, 4, kAnyStyle, true, kPulseRange, true},
    {ShutterModeKey::pulseAlternating, 5, kAnyStyle, true, kPulseRange, true},
    {ShutterModeKey::burstPulse, 6, kAnyStyle, true, kPulseRange, true},
    {ShutterModeKey::randomPulseOpening, 23, kAnyStyle, false, kUnitRange, true},
    {ShutterModeKey::randomPulseClosing, 24, kAnyStyle, false, kUnitRange, true},
    {ShutterModeKey::randomPulseAlternating, 25, kAnyStyle, false, kUnitRange, true},
    {ShutterModeKey::randomBurstPulse, 26, kAnyStyle, false, kUnitRange, true},
}};

constexpr std::size_t ordinal(ShutterModeKey key) {
  return static_cast<std::size_t>(key);
}

ClosedRange<double> inputRange(double lower, double upper, ClosedRange<double> fallback) {
  if (upper > lower) return {lower, upper};
  if (upper < lower) return {upper, lower};
  return fallback;
}

bool isSoundActive(const ShutterPayload& payload) {
  return payload.shutterState == 2 && payload.strobeSpeed == kSoundActiveStrobeSpeed;
}

std::string stateName(std::int8_t code, bool soundActive) {
  return ZQLocalizedShutterStateName(code, soundActive).value_or("?");
}

// The settings of a row over all the group's capabilities, capability after
// capability.
std::vector<std::shared_ptr<ZQSetting>> settingsOfRow(const ShutterRow& row,
                                                      const std::vector<WrappedCapability>& capabilities) {
  std::vector<std::shared_ptr<ZQSetting>> settings;
  for (const WrappedCapability& wrapped : capabilities) {
    if (row.style == kAnyStyle) {
      for (auto& setting : wrapped.capability->settingsWithMode(ZQParameterValue(row.code)))
        settings.push_back(std::move(setting));
    } else {
      for (auto& setting : wrapped.capability->settings())
        if (setting->integerForParameter("mode") == row.code &&
            setting->integerForParameter("style") == row.style)
          settings.push_back(std::move(setting));
    }
  }
  return settings;
}

std::optional<ScalarValueTransformer> makeRowTransformer(const ShutterRow& row,
                                                         const PrecursorBeamGroup& group,
                                                         const DMXFeatureSpecsCreationContext& context) {
  std::vector<std::shared_ptr<ZQSetting>> settings = settingsOfRow(row, group.capabilities);
  if (settings.empty()) return std::nullopt;
  const std::shared_ptr<ZQCapability>& firstCapability = group.capabilities.front().capability;
  bool soundActive = row.key == ShutterModeKey::soundActiveStrobe;
  if (settings.size() > 1 && row.code > 1 && context.validationHelper)
    context.validationHelper->addError(firstCapability, "FED-ValidationError-MultipleShutterStateSettings",
                                       {stateName(row.code, soundActive)});

  const ZQSetting& setting = *settings.front();
  ScalarValueTransformer transformer;
  transformer.transformation = setting.charForParameter("transformation");
  ClosedRange<double> input = row.readsSpeeds
                                  ? inputRange(setting.doubleForParameter("minSpeed"),
                                               setting.doubleForParameter("maxSpeed"), row.defaultInputRange)
                                  : kUnitRange;
  transformer.inputMin = input.lowerBound;
  transformer.inputMax = input.upperBound;
  DMXRange range = setting.range();
  transformer.outputRange = DMXRange{range.min, std::max(range.min, range.max)};
  if (row.carriesSpeed && transformer.transformation != ScalarValueTransformer::kConstant &&
      context.validationHelper)
    context.validationHelper->checkRange(transformer.outputRange, firstCapability,
                                         stateName(row.code, soundActive));
  return transformer;
}

}  // namespace

std::optional<ShutterModeKey> shutterModeKey(std::int8_t state, int style) {
  switch (state) {
    case 0:
      return ShutterModeKey::shutterClosed;
    case 1:
      return ShutterModeKey::shutterOpen;
    case 2:
      return style == 2 ? ShutterModeKey::soundActiveStrobe : ShutterModeKey::steadyStrobe;
    case 9:
      return ShutterModeKey::syncStrobe;
    case 10:
      return ShutterModeKey::randomStrobe;
    case 19:
      return ShutterModeKey::randomSyncStrobe;
    case 20:
      return ShutterModeKey::lightningStrobe;
    case 3:
      return ShutterModeKey::pulseOpening;
    case 4:
      return ShutterModeKey::pulseClosing;
    case 5:
      return ShutterModeKey::pulseAlternating;
    case 6:
      return ShutterModeKey::burstPulse;
    case 23:
      return ShutterModeKey::randomPulseOpening;
    case 24:
      return ShutterModeKey::randomPulseClosing;
    case 25:
      return ShutterModeKey::randomPulseAlternating;
    case 26:
      return ShutterModeKey::randomBurstPulse;
    default:
      return std::nullopt;
  }
}

std::optional<PrecursorBeamGroups> DMXShutterSpec::precursorBeamGroups(const ZQPersonality& personality,
                                                                       std::int64_t numberOfBeams) {
  return makePrecursorBeamGroups(personality, ZQShutterStrobeCapability::staticCapabilityClass(),
                                 numberOfBeams, false);
}

DMXShutterSpec::DMXShutterSpec(const DMXFeatureSpecInputs& inputs) : DMXFeatureSpec(inputs.feature) {
  const ZQFixtureProfile& fixtureProfile = inputs.fixtureProfile;
  const ZQPersonality& personality = inputs.personality;
  const std::optional<std::vector<PrecursorBeamGroup>>& precursorBeamGroups = inputs.precursorBeamGroups;
  const DMXFeatureSpecsCreationContext& context = inputs.context;
  CapabilitySet& usedCapabilities = inputs.usedCapabilities;
  ChannelBuilder builder;
  std::vector<BeamGroup> beamGroups;
  if (precursorBeamGroups) {
    for (const PrecursorBeamGroup& group : *precursorBeamGroups) {
      if (group.capabilities.empty()) throw FixtureSpecError::internalInconsistency("caps array is empty!");
      if (group.beamIndexes.empty())
        throw FixtureSpecError::internalInconsistency("beamIndexes contains no index!");
      if (group.isMaster)
        throw FixtureSpecError::internalInconsistency("Master capabilities are not supported!");

      BeamGroupSpec spec;
      spec.designation =
          BeamGroupDesignation::segments(segmentOfLowestBeam(group.beamIndexes, context.segments));
      std::vector<std::shared_ptr<ZQCapability>> capabilities;
      for (const WrappedCapability& wrapped : group.capabilities) capabilities.push_back(wrapped.capability);
      spec.chH.coarse = DMXFeatureSpecChannelsManager::addChannel(capabilities, context, builder);

      for (const ShutterRow& row : kRows)
        if (auto transformer = makeRowTransformer(row, group, context))
          spec.valueTransformers[ordinal(row.key)] = *transformer;

      // On a channel shared with the dimmer, open is the value 0.
      if (!spec.transformer(ShutterModeKey::shutterOpen)) {
        const ZQCapabilityClass& intensityClass = ZQIntensityCapability::staticCapabilityClass();
        auto onChannel = personality.capabilitiesForChannel(capabilities.front()->channel());
        if (std::ranges::any_of(onChannel,
                                [&](const auto& c) { return c && c->isKindOfClass(intensityClass); }))
          spec.valueTransformers[ordinal(ShutterModeKey::shutterOpen)] =
              ScalarValueTransformer{0, 1, DMXRange{0, 0}, ScalarValueTransformer::kIncreasing};
      }

      beamGroups.emplace_back(static_cast<std::uint16_t>(beamGroups.size()), group.beamIndexes,
                              context.segments);
      bgSpecs_.push_back(spec);
    }
  }

  for (const BeamGroupSpec& spec : bgSpecs_) {
    for (std::size_t key = 0; key < kShutterModeKeyCount; ++key) {
      if (!spec.valueTransformers[key]) continue;
      supported_[key] = true;
      if (spec.valueTransformers[key]->transformation != ScalarValueTransformer::kConstant)
        speedSupported_[key] = true;
    }
  }
  // Open, closed and the sound-active strobe have no speed.
  speedSupported_[ordinal(ShutterModeKey::shutterOpen)] = false;
  speedSupported_[ordinal(ShutterModeKey::shutterClosed)] = false;
  speedSupported_[ordinal(ShutterModeKey::soundActiveStrobe)] = false;

  auto speedRange = [this](std::initializer_list<ShutterModeKey> keys) {
    std::optional<ClosedRange<double>> range;
    for (ShutterModeKey key : keys) {
      for (const BeamGroupSpec& spec : bgSpecs_) {
        const auto& transformer = spec.transformer(key);
        if (!transformer) continue;
        if (!range) {
          range = ClosedRange<double>{transformer->inputMin, transformer->inputMax};
        } else {
          range->lowerBound = std::min(range->lowerBound, transformer->inputMin);
          range->upperBound = std::max(range->upperBound, transformer->inputMax);
        }
      }
    }
    return range.value_or(ClosedRange<double>{0, 0});
  };
  strobeSpeedRange_ = speedRange({ShutterModeKey::steadyStrobe, ShutterModeKey::syncStrobe});
  pulseSpeedRange_ = speedRange({ShutterModeKey::pulseOpening, ShutterModeKey::pulseClosing,
                                 ShutterModeKey::pulseAlternating, ShutterModeKey::burstPulse});

  if (std::ranges::none_of(supported_, [](bool flag) { return flag; }))
    throw FixtureSpecError::featureNotSupported();

  finishBase(builder, std::move(beamGroups), fixtureProfile.numberOfBeams(), context, usedCapabilities);
}

void DMXShutterSpec::writeChannelValues(FixtureStateInterface& fixtureState) const {
  const DMXFeatureSpecChannelsManager& channels = channelsManager();
  for (const BeamGroupSpec& spec : bgSpecs_) {
    ShutterPayload payload =
        fixtureState.node(FPCNodeSelector::segment(spec.designation.firstSegmentIndex())).shutterPayload();

    if (isSoundActive(payload)) {
      if (const auto& soundActive = spec.transformer(ShutterModeKey::soundActiveStrobe))
        channels.writeValue(spec.chH.coarse, soundActive->outputRange.center());
      continue;
    }
    if (payload.shutterState == 0) {
      if (const auto& closed = spec.transformer(ShutterModeKey::shutterClosed))
        channels.writeValue(spec.chH.coarse, closed->outputRange.center());
      continue;
    }
    if (payload.shutterState == 1) {
      if (const auto& open = spec.transformer(ShutterModeKey::shutterOpen))
        channels.writeValue(spec.chH.coarse, open->outputRange.center());
      else if (const auto& steady = spec.transformer(ShutterModeKey::steadyStrobe))
        channels.writeValue(spec.chH.coarse, steady->outputRange.min);
      else if (const auto& sync = spec.transformer(ShutterModeKey::syncStrobe))
        channels.writeValue(spec.chH.coarse, sync->outputRange.min);
      continue;
    }
    // A state this group cannot show leaves its channel as it was; the
    // other groups still get their values.
    std::optional<ShutterModeKey> key = shutterModeKey(payload.shutterState, 0);
    if (!key) continue;
    const auto& transformer = spec.transformer(*key);
    if (!transformer) continue;
    double speed =
        ZQShutterStateIsStrobe(payload.shutterState) ? payload.strobeSpeed : payload.shutterPulseSpeed;
    channels.writeTransformedValue(spec.chH, *transformer, speed);
  }
}

void DMXShutterSpec::writeHighlightPayload(FPCNode& node, const FixtureSpec& /*fixtureSpec*/) const {
  struct Choice {
    ShutterModeKey key;
    ShutterPayload payload;
  };
  double strobe = strobeSpeedRange_.lowerBound;
  double pulse = pulseSpeedRange_.lowerBound;
  const std::array<Choice, 15> order{{
      {ShutterModeKey::shutterOpen, {1, 0, 0}},
      {ShutterModeKey::steadyStrobe, {2, strobe, 0}},
      {ShutterModeKey::soundActiveStrobe, {2, kSoundActiveStrobeSpeed, 0}},
      {ShutterModeKey::syncStrobe, {9, strobe, 0}},
      {ShutterModeKey::randomStrobe, {10, 0, 0}},
      {ShutterModeKey::randomSyncStrobe, {19, 0, 0}},
      {ShutterModeKey::lightningStrobe, {20, 0, 0}},
      {ShutterModeKey::pulseOpening, {3, 0, pulse}},
      {ShutterModeKey::pulseClosing, {4, 0, pulse}},
      {ShutterModeKey::pulseAlternating, {5, 0, pulse}},
      {ShutterModeKey::burstPulse, {6, 0, pulse}},
      {ShutterModeKey::randomPulseOpening, {23, 0, 0}},
      {ShutterModeKey::randomPulseClosing, {24, 0, 0}},
      {ShutterModeKey::randomPulseAlternating, {25, 0, 0}},
      {ShutterModeKey::randomBurstPulse, {26, 0, 0}},
  }};
  for (const Choice& choice : order) {
    if (supports(choice.key)) {
      node.setShutterPayload(choice.payload);
      return;
    }
  }
  node.setShutterPayload(ShutterPayload{0, 0, 0});
}

void DMXShutterSpec::writeDarkPayload(FPCNode& node, const FixtureSpec& /*fixtureSpec*/) const {
  ShutterPayload payload{0, 0, 0};
  if (supportsClosed())
    payload = {0, 0, 0};
  else if (supportsOpen())
    payload = {1, 0, 0};
  else if (supportsSteadyStrobe())
    payload = {2, strobeSpeedRange_.lowerBound, 0};
  else if (supportsSyncStrobe())
    payload = {9, strobeSpeedRange_.lowerBound, 0};
  node.setShutterPayload(payload);
}

std::expected<void, TarnovelError> DMXShutterSpec::constrainPayload(AnyFeaturePayload& value) const {
  auto* payload = std::get_if<ShutterPayload>(&value);
  if (!payload) return {};
  // A sound-active strobe is also accepted where the fixture has it without
  // a steady strobe, so that every payload the output can show passes.
  bool soundActive = isSoundActive(*payload) && supportsSoundActiveStrobe();
  if (!supportsShutterState(payload->shutterState, 0) && !soundActive)
    return std::unexpected(TarnovelError::badParameter());

  switch (payload->shutterState) {
    case 2:
    case 9:
      if (!soundActive) payload->strobeSpeed = clampedIntoRange(payload->strobeSpeed, strobeSpeedRange_);
      break;
    case 3:
    case 4:
    case 5:
    case 6:
      payload->shutterPulseSpeed = clampedIntoRange(payload->shutterPulseSpeed, pulseSpeedRange_);
      break;
    case 10:
    case 19:
    case 20:
      payload->strobeSpeed = clampedIntoRange(payload->strobeSpeed, kUnitRange);
      break;
    case 23:
    case 24:
    case 25:
    case 26:
      payload->shutterPulseSpeed = clampedIntoRange(payload->shutterPulseSpeed, kUnitRange);
      break;
    default:
      break;
  }
  return {};
}

bool DMXShutterSpec::supportsShutterState(std::int8_t shutterState, int variant) const {
  std::optional<ShutterModeKey> key = shutterModeKey(shutterState, variant);
  return key && supports(*key);
}

}  // namespace tarnovel
