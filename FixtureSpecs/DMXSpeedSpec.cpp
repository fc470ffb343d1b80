#include "FixtureSpecs/DMXSpeedSpec.h"

#include "FixtureSpecs/DMXSettingRanges.h"
#include "TarnovelBase/BaseFunctions.h"
#include "TarnovelBase/SharedEnumerations.h"
#include "profiles/ZQCapabilityKinds.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

namespace tarnovel {

namespace {

// The order in which the modes are examined.
constexpr SpeedMode kModes[] = {SpeedMode::tracking,      SpeedMode::trackingSlow, SpeedMode::trackingMedium,
                                SpeedMode::trackingFast,  SpeedMode::vector,       SpeedMode::blackoutPanTilt,
                                SpeedMode::blackoutWheel, SpeedMode::blackoutAny};

// The look of a highlighted fixture takes the first of these the fixture has.
constexpr SpeedMode kHighlightPriority[] = {
    SpeedMode::tracking, SpeedMode::trackingFast,    SpeedMode::trackingMedium, SpeedMode::trackingSlow,
    SpeedMode::vector,   SpeedMode::blackoutPanTilt, SpeedMode::blackoutWheel,  SpeedMode::blackoutAny};

std::string modeName(SpeedMode mode) {
  return ZQLocalizedSpeedModeName(rawValue(mode)).value_or("?");
}

}  // namespace

DMXSpeedSpec::DMXSpeedSpec(const DMXFeatureSpecInputs& inputs) : DMXFeatureSpec(inputs.feature) {
  const ZQFixtureProfile& fixtureProfile = inputs.fixtureProfile;
  const ZQPersonality& personality = inputs.personality;
  const DMXFeatureSpecsCreationContext& context = inputs.context;
  CapabilitySet& usedCapabilities = inputs.usedCapabilities;
  std::shared_ptr<ZQCapability> capability = personality.capabilityOfKind<ZQPanTiltSpeedCapability>();
  if (!capability) throw FixtureSpecError::featureNotSupported();

  bool any = false;
  for (SpeedMode mode : kModes) {
    auto settings = capability->settingsWithMode(rawValue(mode));
    if (settings.empty()) continue;
    if (settings.size() > 1 && context.validationHelper)
      context.validationHelper->addError(capability, "FED-ValidationError-MultipleSettings",
                                         {modeName(mode)});
    const ZQSetting& setting = *settings.front();
    std::int8_t transformation = ScalarValueTransformer::kIncreasing;
    if (mode == SpeedMode::vector) {
      transformation = setting.charForParameter("transformation");
      if (context.validationHelper)
        context.validationHelper->checkRange(setting.range(), capability, modeName(mode));
    }
    valueTransformers_[static_cast<std::size_t>(rawValue(mode))] =
        ScalarValueTransformer{0, 1, outputRange(setting), transformation};
    any = true;
  }
  if (!any) throw FixtureSpecError::featureNotSupported();

  ChannelBuilder builder;
  handles_.coarse = DMXFeatureSpecChannelsManager::addChannel({capability}, context, builder);
  finishBase(builder, std::nullopt, fixtureProfile.numberOfBeams(), context, usedCapabilities);
}

const ScalarValueTransformer* DMXSpeedSpec::transformer(std::int8_t speedMode) const {
  if (speedMode < 0 || static_cast<std::size_t>(speedMode) >= kModeSlots) return nullptr;
  const auto& entry = valueTransformers_[static_cast<std::size_t>(speedMode)];
  return entry ? &*entry : nullptr;
}

bool DMXSpeedSpec::supports(std::int8_t speedMode) const {
  return transformer(speedMode) != nullptr;
}
bool DMXSpeedSpec::supportsTracking() const {
  return supports(rawValue(SpeedMode::tracking));
}
bool DMXSpeedSpec::supportsTrackingSlow() const {
  return supports(rawValue(SpeedMode::trackingSlow));
}
bool DMXSpeedSpec::supportsTrackingMedium() const {
  return supports(rawValue(SpeedMode::trackingMedium));
}
bool DMXSpeedSpec::supportsTrackingFast() const {
  return supports(rawValue(SpeedMode::trackingFast));
}
bool DMXSpeedSpec::supportsVector() const {
  return supports(rawValue(SpeedMode::vector));
}
bool DMXSpeedSpec::supportsBlackoutPanTilt() const {
  return supports(rawValue(SpeedMode::blackoutPanTilt));
}
bool DMXSpeedSpec::supportsBlackoutWheel() const {
  return supports(rawValue(SpeedMode::blackoutWheel));
}
bool DMXSpeedSpec::supportsBlackoutAny() const {
  return supports(rawValue(SpeedMode::blackoutAny));
}

void DMXSpeedSpec::writeChannelValues(FixtureStateInterface& fixtureState) const {
  const SpeedPayload payload = fixtureState.node(FPCNodeSelector::fixture).speedPayload();
  const ScalarValueTransformer* t = transformer(payload.speedMode);
  if (!t) return;
  if (payload.speedMode == rawValue(SpeedMode::vector))
    channelsManager().writeTransformedValue(handles_, *t, payload.vectorSpeed);
  else
    channelsManager().writeValue(handles_.coarse, middleValue(t->outputRange));
}

void DMXSpeedSpec::writeHighlightPayload(FPCNode& node, const FixtureSpec&) const {
  SpeedMode chosen = SpeedMode::tracking;
  for (SpeedMode mode : kHighlightPriority)
    if (supports(rawValue(mode))) {
      chosen = mode;
      break;
    }
  node.setSpeedPayload(SpeedPayload{rawValue(chosen), chosen == SpeedMode::vector ? 1.0 : 0.0});
}

void DMXSpeedSpec::writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const {
  writeHighlightPayload(node, fixtureSpec);
}

std::expected<void, TarnovelError> DMXSpeedSpec::constrainPayload(AnyFeaturePayload& payload) const {
  auto* value = std::get_if<SpeedPayload>(&payload);
  if (!value || !supports(value->speedMode)) return std::unexpected(TarnovelError::badParameter());
  value->vectorSpeed = clampedIntoRange(value->vectorSpeed, {0, 1});
  return {};
}

}  // namespace tarnovel
