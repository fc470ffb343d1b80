#include "FixtureSpecs/DMXPrismWheelSpec.h"

#include "FixtureSpecs/DMXSettingRanges.h"
#include "FixtureSpecs/FPCNode+More.h"
#include "FixtureSpecs/WheelRotation.h"
#include "TarnovelBase/GeometryHelpers.h"
#include "TarnovelBase/SharedEnumerations.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"
#include "profiles/ZQCapabilityKinds.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

#include <algorithm>

namespace tarnovel {

namespace {

using namespace wheel_rotation;

// Prism rotation settings turn in mode 1.
constexpr std::int64_t kTurningMode = 1;
constexpr std::string_view kMultipleCapabilitiesKey = "FED-ValidationError-MultipleCapabilitiesForPrismWheel";

template <class Kind>
std::vector<std::shared_ptr<Kind>> prismCompanions(const ZQPersonality& personality, int wheelIndex) {
  return companions<Kind>(personality, wheelIndex,
                          [](const Kind& capability) { return capability.prismWheelIndex(); });
}

// |a - b| for any two codes, without overflow.
std::uint64_t distance(std::int64_t a, std::int64_t b) {
  return a > b ? static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b)
               : static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
}

}  // namespace

DMXPrismWheelSpec::DMXPrismWheelSpec(const DMXFeatureSpecInputs& inputs) : DMXFeatureSpec(inputs.feature) {
  const Feature& feature = inputs.feature;
  const ZQFixtureProfile& fixtureProfile = inputs.fixtureProfile;
  const ZQPersonality& personality = inputs.personality;
  const DMXFeatureSpecsCreationContext& context = inputs.context;
  CapabilitySet& usedCapabilities = inputs.usedCapabilities;
  wheelIndex_ = feature.wheelIndex();
  const std::shared_ptr<ZQCapability> wheel = wheelCapability<ZQPrismCapability>(personality, wheelIndex_);
  const auto wheelSettings = wheel->settings();
  if (wheelSettings.empty()) throw FixtureSpecError::featureNotSupported();

  const auto rotations = prismCompanions<ZQPrismRotationCapability>(personality, wheelIndex_);
  const auto angles = prismCompanions<ZQPrismAngleCapability>(personality, wheelIndex_);
  const auto angleFines = prismCompanions<ZQPrismAngleFineCapability>(personality, wheelIndex_);
  const std::shared_ptr<ZQCapability> rotation = rotations.empty() ? nullptr : rotations.front();
  const std::shared_ptr<ZQCapability> angle = angles.empty() ? nullptr : angles.front();

  const RotationSettings roles(rotation.get(), kTurningMode);
  const auto& [stop, clockwise, counterClockwise, bouncing] = roles;
  rotationSpeedRange_ = roles.speedRange();
  const std::shared_ptr<ZQSetting> angleSetting = angle ? angle->setting() : nullptr;
  if (angleSetting) angleRange_ = parameterRange(*angleSetting, "minAngle", "maxAngle", {0, 360});

  // Slots.
  ChannelBuilder builder;
  prismChH_.coarse = DMXFeatureSpecChannelsManager::addChannel({wheel}, context, builder);
  bool slotRotates = false, slotRotationSpeed = false;
  bool slotCW = false, slotCCW = false, slotBouncing = false;
  for (const auto& setting : wheelSettings) {
    PrismSlotSpec slot;
    slot.prismType = setting->integerForParameter("type");
    const bool turning = setting->boolForParameter("rotates");
    if (turning) {
      const std::int64_t direction = setting->integerForParameter("direction");
      slot.rotMode = direction == 1 ? kRotatingCCW : direction == 2 ? kBouncing : kRotatingCW;
    }
    const ClosedRange<double> input = turning ? rotationSpeedRange_ : ClosedRange<double>{0, 0};
    slot.valueTransformer = ScalarValueTransformer{input.lowerBound, input.upperBound, outputRange(*setting),
                                                   setting->charForParameter("transformation")};
    slot.isContinuous = setting->boolForParameter("continuous");
    if (turning) {
      slotRotates = true;
      slotCW |= slot.rotMode == kRotatingCW;
      slotCCW |= slot.rotMode == kRotatingCCW;
      slotBouncing |= slot.rotMode == kBouncing;
      slotRotationSpeed |= slot.isContinuous;
    }
    prismTypes_.insert(slot.prismType);
    slotSpecs_.push_back(slot);
  }

  // The rotation channel.
  const bool hasRotationChannel = rotation && roles.hasDirection();
  if (hasRotationChannel) {
    rotChH_.coarse = DMXFeatureSpecChannelsManager::addChannel({rotation}, context, builder);
    if (stop) {
      noRot_ = ScalarValueTransformer{0, 1, outputRange(*stop), ScalarValueTransformer::kConstant};
    } else {
      for (const auto& setting : roles.directions())
        if (setting) {
          const std::uint8_t idle = setting->integerForParameter("transformation") != 0
                                        ? setting->range().max
                                        : setting->range().min;
          noRot_ = ScalarValueTransformer{0, 1, DMXRange{idle, idle}, ScalarValueTransformer::kConstant};
          break;
        }
    }
    rotationSpeeds_ = RotationSpeeds(roles);
  }

  // The indexing channel. Its input takes each end of the profile's angle
  // range reduced into [0, 360), as the wheel's angles have always been sent.
  if (angle) {
    angChH_.coarse = DMXFeatureSpecChannelsManager::addChannel({angle}, context, builder);
    if (!angleFines.empty())
      angChH_.fine = DMXFeatureSpecChannelsManager::addChannel({angleFines.front()}, context, builder);
    const ClosedRange<double> input =
        angleSetting ? normalizedRange(normalizedAngleInDegrees(angleSetting->doubleForParameter("minAngle")),
                                       normalizedAngleInDegrees(angleSetting->doubleForParameter("maxAngle")),
                                       {0, 360})
                     : ClosedRange<double>{0, 360};
    angle_ = ScalarValueTransformer{input.lowerBound, input.upperBound,
                                    angleSetting ? outputRange(*angleSetting) : DMXRange{0, 0},
                                    ScalarValueTransformer::kIncreasing};
  }

  supportsRotation_ = slotRotates || hasRotationChannel;
  supportsCWRotation_ = slotCW || (hasRotationChannel && clockwise);
  supportsCCWRotation_ = slotCCW || (hasRotationChannel && counterClockwise);
  supportsBouncingRotation_ = slotBouncing || (hasRotationChannel && bouncing);
  supportsRotationSpeed_ = supportsRotation_ && (slotRotationSpeed || hasRotationChannel);
  supportsIndexing_ = angle != nullptr;
  rotationCompetesWithAngle_ = rotChH_.coarse && angChH_.coarse && *rotChH_.coarse == *angChH_.coarse;

  reportMultipleCapabilities(rotations, wheelIndex_, context, kMultipleCapabilitiesKey);
  reportMultipleCapabilities(angles, wheelIndex_, context, kMultipleCapabilitiesKey);
  reportMultipleCapabilities(angleFines, wheelIndex_, context, kMultipleCapabilitiesKey);

  finishBase(builder, std::nullopt, fixtureProfile.numberOfBeams(), context, usedCapabilities);
}

std::int64_t DMXPrismWheelSpec::nearestPrismType(std::int64_t prismType) const {
  const PrismSlotSpec* nearest = nullptr;
  for (const PrismSlotSpec& slot : slotSpecs_)
    if (!nearest || distance(slot.prismType, prismType) < distance(nearest->prismType, prismType))
      nearest = &slot;
  return nearest ? nearest->prismType : 0;
}

const DMXPrismWheelSpec::PrismSlotSpec* DMXPrismWheelSpec::findSlot(std::int64_t prismType,
                                                                    std::int8_t& rotationMode) const {
  if (prismType == 0) rotationMode = kStopped;
  const int r = rotationMode;
  // An indexed prism is a prism that does not turn by itself.
  const int matched = r == kIndexed ? kStopped : r;
  if (matched >= 0)
    for (const PrismSlotSpec& slot : slotSpecs_)
      if (slot.prismType == prismType && slot.rotMode == matched) return &slot;
  const bool rotationByChannel =
      channelsShowMode(r, rotChH_.coarse.has_value(), angChH_.coarse.has_value(), supportsCWRotation_,
                       supportsCCWRotation_, supportsBouncingRotation_);
  for (const PrismSlotSpec& slot : slotSpecs_)
    if (slot.prismType == prismType && (rotationByChannel || slot.rotMode == matched)) return &slot;
  for (const PrismSlotSpec& slot : slotSpecs_)
    if (slot.prismType == prismType &&
        (isTurning(matched) ? isTurning(slot.rotMode) : slot.rotMode == kStopped)) {
      rotationMode = static_cast<std::int8_t>(slot.rotMode);
      return &slot;
    }
  for (const PrismSlotSpec& slot : slotSpecs_)
    if (slot.prismType == prismType) {
      rotationMode = static_cast<std::int8_t>(slot.rotMode);
      return &slot;
    }
  return nullptr;
}

bool DMXPrismWheelSpec::matchPrismType(std::int64_t prismType, std::int8_t& rotationMode) const {
  return findSlot(prismType, rotationMode) != nullptr;
}

void DMXPrismWheelSpec::writeChannelValues(FixtureStateInterface& fixtureState) const {
  const PrismWheelPayload payload =
      prismWheelPayload(fixtureState.node(FPCNodeSelector::fixture), wheelIndex_);
  std::int8_t r = payload.prismRotationMode;
  const PrismSlotSpec* slot = findSlot(payload.prismType, r);
  const DMXFeatureSpecChannelsManager& channels = channelsManager();

  if (slot) {
    if (isTurning(r) && r == slot->rotMode && slot->isContinuous)
      channels.writeTransformedValue(prismChH_, slot->valueTransformer, payload.prismRotationSpeed);
    else
      channels.writeValue(prismChH_.coarse, middleValue(slot->valueTransformer.outputRange));
  }

  if (rotChH_.coarse) {
    const ScalarValueTransformer* speed = rotationSpeeds_.forMode(r);
    if (speed)
      channels.writeTransformedValue(rotChH_, *speed, payload.prismRotationSpeed);
    else if (r == kIndexed && supportsIndexing_ && rotationCompetesWithAngle_) {
      // The shared channel carries the angle.
    } else if (noRot_) {
      channels.writeValue(rotChH_.coarse, middleValue(noRot_->outputRange));
    }
  }

  if (angChH_.coarse && angle_) {
    if (r == kIndexed) {
      channels.writeTransformedValue(angChH_, *angle_, payload.prismAngle);
    } else if (!rotationCompetesWithAngle_) {
      channels.writeValue(angChH_.coarse, 0);
      channels.writeValue(angChH_.fine, 0);
    }
  }
}

void DMXPrismWheelSpec::writeHighlightPayload(FPCNode& node, const FixtureSpec&) const {
  setPrismWheelPayload(node, PrismWheelPayload{0, kStopped, rotationSpeedRange_.lowerBound, 0}, wheelIndex_);
}

void DMXPrismWheelSpec::writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const {
  writeHighlightPayload(node, fixtureSpec);
}

std::expected<void, TarnovelError> DMXPrismWheelSpec::constrainPayload(AnyFeaturePayload& payload) const {
  auto* value = std::get_if<PrismWheelPayload>(&payload);
  if (!value) return std::unexpected(TarnovelError::badParameter());
  const std::int64_t prismType = nearestPrismType(value->prismType);
  std::int8_t r = value->prismRotationMode;
  if (!findSlot(prismType, r)) return std::unexpected(TarnovelError::badParameter());
  value->prismType = prismType;
  value->prismRotationMode = r;
  value->prismRotationSpeed = clampedIntoRange(value->prismRotationSpeed, rotationSpeedRange_);
  value->prismAngle = clampedIntoRange(value->prismAngle, angleRange_);
  return {};
}

}  // namespace tarnovel
