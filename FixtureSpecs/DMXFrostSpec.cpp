#include "FixtureSpecs/DMXFrostSpec.h"

#include "FixtureSpecs/DMXSettingRanges.h"
#include "TarnovelBase/BaseFunctions.h"
#include "TarnovelBase/SharedEnumerations.h"
#include "profiles/ZQCapabilityKinds.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

#include <algorithm>

namespace tarnovel {

namespace {

constexpr FrostState kStates[] = {FrostState::linear, FrostState::pulseIncreasing,
                                  FrostState::pulseDecreasing, FrostState::off, FrostState::on};

bool isPulse(FrostState state) {
  return state == FrostState::pulseIncreasing || state == FrostState::pulseDecreasing;
}

ClosedRange<double> inputRange(FrostState state, const ZQSetting& setting) {
  switch (state) {
    case FrostState::linear:
      return parameterRange(setting, "minAmount", "maxAmount", {0, 1});
    case FrostState::pulseIncreasing:
    case FrostState::pulseDecreasing:
      return parameterRange(setting, "minSpeed", "maxSpeed", {1, 10});
    case FrostState::off:
    case FrostState::on:
      break;
  }
  return {0, 0};
}

std::string stateName(FrostState state) {
  return ZQLocalizedFrostStateName(rawValue(state)).value_or("?");
}

}  // namespace

DMXFrostSpec::DMXFrostSpec(const DMXFeatureSpecInputs& inputs) : DMXFeatureSpec(inputs.feature) {
  const ZQFixtureProfile& fixtureProfile = inputs.fixtureProfile;
  const ZQPersonality& personality = inputs.personality;
  const DMXFeatureSpecsCreationContext& context = inputs.context;
  CapabilitySet& usedCapabilities = inputs.usedCapabilities;
  std::shared_ptr<ZQCapability> frost = personality.capabilityOfKind<ZQFrostCapability>();
  if (!frost) throw FixtureSpecError::featureNotSupported();
  std::shared_ptr<ZQCapability> fine = personality.capabilityOfKind<ZQFrostFineCapability>();

  bool any = false;
  std::optional<ClosedRange<double>> pulseSpeeds;
  for (FrostState state : kStates) {
    auto settings = frost->settingsWithMode(rawValue(state));
    if (settings.empty()) continue;
    if (settings.size() > 1 && context.validationHelper)
      context.validationHelper->addError(frost, "FED-ValidationError-MultipleSettings", {stateName(state)});
    const ZQSetting& setting = *settings.front();
    const ClosedRange<double> input = inputRange(state, setting);
    if ((state == FrostState::linear || isPulse(state)) && context.validationHelper)
      context.validationHelper->checkRange(setting.range(), frost, stateName(state));
    valueTransformers_[static_cast<std::size_t>(rawValue(state))] = ScalarValueTransformer{
        input.lowerBound, input.upperBound, outputRange(setting), setting.charForParameter("transformation")};
    if (state == FrostState::linear) amountRange_ = input;
    if (isPulse(state))
      pulseSpeeds = pulseSpeeds ? ClosedRange<double>{std::min(pulseSpeeds->lowerBound, input.lowerBound),
                                                      std::max(pulseSpeeds->upperBound, input.upperBound)}
                                : input;
    any = true;
  }
  if (!any) throw FixtureSpecError::featureNotSupported();
  if (pulseSpeeds) pulseSpeedRange_ = *pulseSpeeds;

  ChannelBuilder builder;
  handles_.coarse = DMXFeatureSpecChannelsManager::addChannel({frost}, context, builder);
  if (fine) handles_.fine = DMXFeatureSpecChannelsManager::addChannel({fine}, context, builder);
  finishBase(builder, std::nullopt, fixtureProfile.numberOfBeams(), context, usedCapabilities);
}

const ScalarValueTransformer* DMXFrostSpec::transformer(std::int8_t frostState) const {
  if (frostState < 0 || static_cast<std::size_t>(frostState) >= kStateSlots) return nullptr;
  const auto& entry = valueTransformers_[static_cast<std::size_t>(frostState)];
  return entry ? &*entry : nullptr;
}

void DMXFrostSpec::writeChannelValues(FixtureStateInterface& fixtureState) const {
  const FrostPayload payload = fixtureState.node(FPCNodeSelector::fixture).frostPayload();
  const ScalarValueTransformer* t = transformer(payload.frostState);
  if (!t) return;
  switch (static_cast<FrostState>(payload.frostState)) {
    case FrostState::linear:
      channelsManager().writeTransformedValue(handles_, *t, payload.frostAmount);
      return;
    case FrostState::pulseIncreasing:
    case FrostState::pulseDecreasing:
      channelsManager().writeTransformedValue(handles_, *t, payload.frostPulseSpeed);
      channelsManager().writeValue(handles_.fine, 0);
      return;
    case FrostState::off:
    case FrostState::on:
      channelsManager().writeValue(handles_.coarse, middleValue(t->outputRange));
      channelsManager().writeValue(handles_.fine, 0);
      return;
  }
}

void DMXFrostSpec::writeHighlightPayload(FPCNode& node, const FixtureSpec&) const {
  FrostPayload payload = node.frostPayload();
  if (supportsOff()) {
    payload.frostState = rawValue(FrostState::off);
    payload.frostAmount = 0;
  } else if (supportsLinear()) {
    payload.frostState = rawValue(FrostState::linear);
    payload.frostAmount = amountRange_.lowerBound;
  }
  node.setFrostPayload(payload);
}

void DMXFrostSpec::writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const {
  writeHighlightPayload(node, fixtureSpec);
}

void DMXFrostSpec::writeZeroPayload(FPCNode& node) const {
  node.setFrostPayload(FrostPayload{rawValue(FrostState::linear), 0, 0});
}

std::expected<void, TarnovelError> DMXFrostSpec::constrainPayload(AnyFeaturePayload& payload) const {
  auto* value = std::get_if<FrostPayload>(&payload);
  if (!value || !supportsState(value->frostState)) return std::unexpected(TarnovelError::badParameter());
  value->frostAmount = clampedIntoRange(value->frostAmount, amountRange_);
  value->frostPulseSpeed = clampedIntoRange(value->frostPulseSpeed, pulseSpeedRange_);
  return {};
}

}  // namespace tarnovel
