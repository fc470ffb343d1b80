#include "FixtureSpecs/DMXGoboWheelSpec.h"

#include "FixtureSpecs/DMXSettingRanges.h"
#include "FixtureSpecs/FPCNode+More.h"
#include "FixtureSpecs/WheelRotation.h"
#include "TarnovelBase/SharedEnumerations.h"
#include "TarnovelBase/ZQGobo.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"
#include "profiles/ZQCapabilityKinds.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"
#include "profiles/ZQSettingColorsAndGobos.h"

#include <algorithm>

namespace tarnovel {

namespace {

using namespace wheel_rotation;

constexpr std::int8_t kShaking = rawValue(GoboShakeMode::shaking);
// Gobo rotation settings turn in mode 5.
constexpr std::int64_t kTurningMode = 5;
constexpr std::string_view kMultipleCapabilitiesKey = "FED-ValidationError-MultipleCapabilitiesForGoboWheel";

bool sameGobo(const ZQGobo& a, const ZQGobo& b) {
  return a.identifier() == b.identifier() && a.wheelIndex() == b.wheelIndex();
}

// The wheel's companions of one kind, in canonical order.
template <class Kind>
std::vector<std::shared_ptr<Kind>> goboCompanions(const ZQPersonality& personality, int wheelIndex) {
  return companions<Kind>(personality, wheelIndex,
                          [](const Kind& capability) { return capability.goboWheelIndex(); });
}

// The byte a capability's setting sends while its function is idle: the
// last value of its range when the setting falls with the DMX value, else
// the first.
std::uint8_t idleValue(const ZQSetting& setting) {
  return setting.integerForParameter("transformation") != 0 ? setting.range().max : setting.range().min;
}

}  // namespace

DMXGoboWheelSpec::DMXGoboWheelSpec(const DMXFeatureSpecInputs& inputs) : DMXFeatureSpec(inputs.feature) {
  const Feature& feature = inputs.feature;
  const ZQFixtureProfile& fixtureProfile = inputs.fixtureProfile;
  const ZQPersonality& personality = inputs.personality;
  const DMXFeatureSpecsCreationContext& context = inputs.context;
  CapabilitySet& usedCapabilities = inputs.usedCapabilities;
  wheelIndex_ = feature.wheelIndex();
  const std::shared_ptr<ZQCapability> wheel = wheelCapability<ZQGoboCapability>(personality, wheelIndex_);

  const auto rotations = goboCompanions<ZQGoboRotationCapability>(personality, wheelIndex_);
  const auto rotationFines = goboCompanions<ZQGoboRotationFineCapability>(personality, wheelIndex_);
  const auto angles = goboCompanions<ZQGoboAngleCapability>(personality, wheelIndex_);
  const auto angleFines = goboCompanions<ZQGoboAngleFineCapability>(personality, wheelIndex_);
  const auto shakes = goboCompanions<ZQGoboShakeCapability>(personality, wheelIndex_);
  const std::shared_ptr<ZQCapability> rotation = rotations.empty() ? nullptr : rotations.front();
  const std::shared_ptr<ZQCapability> angle = angles.empty() ? nullptr : angles.front();
  const std::shared_ptr<ZQCapability> shake = shakes.empty() ? nullptr : shakes.front();

  // The rotation capability's settings by role.
  const RotationSettings roles(rotation.get(), kTurningMode);
  const auto& [stop, clockwise, counterClockwise, bouncing] = roles;

  // Value ranges.
  rotationSpeedRange_ = roles.speedRange();
  const std::shared_ptr<ZQSetting> angleSetting = angle ? angle->setting() : nullptr;
  if (angleSetting) angleRange_ = parameterRange(*angleSetting, "minAngle", "maxAngle", {0, 360});
  const std::shared_ptr<ZQSetting> shakeSetting = shake ? shake->setting() : nullptr;
  if (shakeSetting) shakeSpeedRange_ = parameterRange(*shakeSetting, "minSpeed", "maxSpeed", {1, 3});

  // Slots.
  ChannelBuilder builder;
  goboChH_.coarse = DMXFeatureSpecChannelsManager::addChannel({wheel}, context, builder);
  bool slotRotates = false, slotIndexes = false, slotShakes = false;
  bool slotRotationSpeed = false, slotShakeSpeed = false;
  std::optional<ClosedRange<double>> cycleSpeeds;
  for (const auto& setting : wheel->settings()) {
    ZQGoboPtr gobo = ZQGoboForSetting(*setting, &fixtureProfile);
    if (!gobo) continue;
    const std::int64_t mode = setting->integerForParameter("mode");
    GoboSlotSpec slot;
    bool rotating = false, indexed = false, shaking = false;
    ClosedRange<double> input{0, 0};
    switch (mode) {
      case 0:
        rotating = setting->boolForParameter("rotating");
        shaking = setting->boolForParameter("shaking");
        indexed = setting->boolForParameter("indexed") && angle != nullptr;
        break;
      case 1:
        shaking = true;
        input = shakeSpeedRange_;
        slot.inlineProperty = InlineProperty::shakeSpeed;
        break;
      case 2:
        indexed = true;
        input = angleRange_;
        slot.inlineProperty = InlineProperty::angle;
        break;
      case 3:
        input = parameterRange(*setting, "minSpeed", "maxSpeed", {0.2, 1.0});
        slot.inlineProperty = InlineProperty::goboCycleSpeed;
        break;
      case 5:
        rotating = true;
        input = rotationSpeedRange_;
        slot.inlineProperty = InlineProperty::rotationSpeed;
        break;
      default:
        continue;
    }
    slot.direction = setting->integerForParameter("direction");
    if (rotating)
      slot.rotMode = slot.direction == 1 ? kRotatingCCW : slot.direction == 2 ? kBouncing : kRotatingCW;
    else if (indexed)
      slot.rotMode = kIndexed;
    slot.shakeMode = shaking ? kShaking : 0;
    if (gobo->shouldDistinguishByWheel()) gobo = gobo->goboWithWheelIndex(wheelIndex_);
    slot.gobo = gobo;
    slot.goboValue = Gobo::initFromZQGobo(*gobo);
    slot.valueTransformer = ScalarValueTransformer{input.lowerBound, input.upperBound, outputRange(*setting),
                                                   setting->charForParameter("transformation")};

    const bool known = std::ranges::any_of(gobos_, [&](const auto& g) { return sameGobo(*g, *gobo); });
    if (!known) {
      gobos_.push_back(gobo);
      goboNames_.push_back(setting->stringForParameter("goboName").value_or(std::string()));
    }
    slotRotates |= rotating;
    slotIndexes |= indexed;
    slotShakes |= shaking;
    slotRotationSpeed |= slot.inlineProperty == InlineProperty::rotationSpeed;
    slotShakeSpeed |= slot.inlineProperty == InlineProperty::shakeSpeed;
    if (slot.inlineProperty == InlineProperty::goboCycleSpeed) {
      (slot.direction == 0 ? supportsCWCycleSpeed_ : supportsCCWCycleSpeed_) = true;
      cycleSpeeds = cycleSpeeds ? ClosedRange<double>{std::min(cycleSpeeds->lowerBound, input.lowerBound),
                                                      std::max(cycleSpeeds->upperBound, input.upperBound)}
                                : input;
    }
    slotSpecs_.push_back(std::move(slot));
  }
  if (slotSpecs_.empty()) throw FixtureSpecError::featureNotSupported();
  cycleSpeedRange_ = cycleSpeeds.value_or(ClosedRange<double>{0, 0});
  for (std::size_t i = 0; i < gobos_.size(); ++i)
    if (gobos_[i]->isOpen()) {
      openSlotIndex_ = i;
      break;
    }
  if (!gobos_.empty()) highlightGobo_ = Gobo::initFromZQGobo(*gobos_[openSlotIndex_]).value_or(Gobo::open);

  // The rotation channel.
  const bool hasRotationChannel = rotation && roles.hasDirection();
  if (hasRotationChannel) {
    rotChH_.coarse = DMXFeatureSpecChannelsManager::addChannel({rotation}, context, builder);
    if (!rotationFines.empty())
      rotChH_.fine = DMXFeatureSpecChannelsManager::addChannel({rotationFines.front()}, context, builder);
    if (stop) {
      noRotValue_ = stop->middleValue();
    } else {
      for (const auto& setting : roles.directions())
        if (setting) {
          noRotValue_ = idleValue(*setting);
          break;
        }
    }
    rotationSpeeds_ = RotationSpeeds(roles);
  }

  // The indexing and shake channels.
  if (angle) {
    angChH_.coarse = DMXFeatureSpecChannelsManager::addChannel({angle}, context, builder);
    if (!angleFines.empty())
      angChH_.fine = DMXFeatureSpecChannelsManager::addChannel({angleFines.front()}, context, builder);
    const DMXRange output = angleSetting ? outputRange(*angleSetting) : DMXRange{0, 0};
    angle_ = ScalarValueTransformer{angleRange_.lowerBound, angleRange_.upperBound, output,
                                    ScalarValueTransformer::kIncreasing};
  }
  if (shake) {
    shakeChH_.coarse = DMXFeatureSpecChannelsManager::addChannel({shake}, context, builder);
    noShakeValue_ = shakeSetting ? idleValue(*shakeSetting) : 0;
    shakeSpeed_ = ScalarValueTransformer{shakeSpeedRange_.lowerBound, shakeSpeedRange_.upperBound,
                                         shakeSetting ? outputRange(*shakeSetting) : DMXRange{0, 0},
                                         shakeSetting ? shakeSetting->charForParameter("transformation")
                                                      : ScalarValueTransformer::kIncreasing};
  }

  // What the wheel can do.
  supportsRotation_ = slotRotates || hasRotationChannel;
  supportsCWRotation_ = slotRotates || (hasRotationChannel && clockwise);
  supportsCCWRotation_ = hasRotationChannel && counterClockwise;
  supportsBouncingRotation_ = hasRotationChannel && bouncing;
  supportsRotationSpeed_ = supportsRotation_ && (slotRotationSpeed || hasRotationChannel);
  supportsIndexing_ = slotIndexes || angle != nullptr;
  supportsShake_ = slotShakes || shake != nullptr;
  supportsShakeSpeed_ = slotShakeSpeed || shake != nullptr;
  // Handles of one DMX channel are the same handle.
  rotationCompetesWithAngle_ = rotChH_.coarse && angChH_.coarse && *rotChH_.coarse == *angChH_.coarse;
  rotationCompetesWithShake_ = rotChH_.coarse && shakeChH_.coarse && *rotChH_.coarse == *shakeChH_.coarse;
  angleCompetesWithShake_ = angChH_.coarse && shakeChH_.coarse && *angChH_.coarse == *shakeChH_.coarse;

  reportMultipleCapabilities(rotations, wheelIndex_, context, kMultipleCapabilitiesKey);
  reportMultipleCapabilities(rotationFines, wheelIndex_, context, kMultipleCapabilitiesKey);
  reportMultipleCapabilities(angles, wheelIndex_, context, kMultipleCapabilitiesKey);
  reportMultipleCapabilities(angleFines, wheelIndex_, context, kMultipleCapabilitiesKey);
  reportMultipleCapabilities(shakes, wheelIndex_, context, kMultipleCapabilitiesKey);

  finishBase(builder, std::nullopt, fixtureProfile.numberOfBeams(), context, usedCapabilities);
}

template <class IsGobo>
const DMXGoboWheelSpec::GoboSlotSpec* DMXGoboWheelSpec::findSlot(IsGobo&& isGobo, bool isOpenOrCycle,
                                                                 std::int8_t& rotationMode,
                                                                 std::int8_t& shakeMode) const {
  if (isOpenOrCycle) rotationMode = kStopped;
  const int r = rotationMode;
  const int s = shakeMode;
  for (const GoboSlotSpec& slot : slotSpecs_)
    if (isGobo(slot) && slot.rotMode == r && slot.shakeMode == s) return &slot;
  for (const GoboSlotSpec& slot : slotSpecs_)
    if (isGobo(slot) && slot.shakeMode == s && (isTurning(r) ? isTurning(slot.rotMode) : slot.rotMode == r))
      return &slot;
  const bool rotationByChannel =
      channelsShowMode(r, rotChH_.coarse.has_value(), angChH_.coarse.has_value(), supportsCWRotation_,
                       supportsCCWRotation_, supportsBouncingRotation_);
  const bool shakeByChannel = shakeChH_.coarse.has_value();
  for (const GoboSlotSpec& slot : slotSpecs_)
    if (isGobo(slot) && (rotationByChannel || slot.rotMode == r) && (shakeByChannel || slot.shakeMode == s))
      return &slot;
  for (const GoboSlotSpec& slot : slotSpecs_)
    if (isGobo(slot)) {
      rotationMode = static_cast<std::int8_t>(slot.rotMode);
      shakeMode = static_cast<std::int8_t>(slot.shakeMode);
      return &slot;
    }
  return nullptr;
}

bool DMXGoboWheelSpec::matchGobo(const ZQGobo& gobo, std::int8_t& rotationMode,
                                 std::int8_t& shakeMode) const {
  return findSlot([&](const GoboSlotSpec& slot) { return sameGobo(*slot.gobo, gobo); },
                  gobo.isOpen() || gobo.isGoboCycle(), rotationMode, shakeMode) != nullptr;
}

void DMXGoboWheelSpec::writeChannelValues(FixtureStateInterface& fixtureState) const {
  const GoboWheelPayload payload = goboWheelPayload(fixtureState.node(FPCNodeSelector::fixture), wheelIndex_);
  std::int8_t r = payload.goboRotationMode;
  std::int8_t s = payload.goboShakeMode;
  const GoboSlotSpec* slot =
      findSlot([&](const GoboSlotSpec& candidate) { return candidate.goboValue == payload.gobo; },
               payload.gobo.isOpen() || payload.gobo.isGoboCycle(), r, s);

  const DMXFeatureSpecChannelsManager& channels = channelsManager();
  if (slot) {
    const ScalarValueTransformer& t = slot->valueTransformer;
    switch (slot->inlineProperty) {
      case InlineProperty::none:
        channels.writeValue(goboChH_.coarse, middleValue(t.outputRange));
        break;
      case InlineProperty::rotationSpeed:
        channels.writeTransformedValue(goboChH_, t, isTurning(r) ? payload.goboRotationSpeed : 0.0);
        break;
      case InlineProperty::angle:
        channels.writeTransformedValue(goboChH_, t, payload.goboAngle);
        break;
      case InlineProperty::shakeSpeed:
        channels.writeTransformedValue(goboChH_, t, s == kShaking ? payload.goboShakeSpeed : 0.0);
        break;
      case InlineProperty::goboCycleSpeed:
        channels.writeTransformedValue(goboChH_, t, payload.goboCycleSpeed);
        break;
    }
  }

  const ScalarValueTransformer* rotationSpeed = rotationSpeeds_.forMode(r);
  const bool rotating = rotationSpeed != nullptr;
  const bool indexing = r == kIndexed && supportsIndexing_;
  const bool shaking = s == kShaking && supportsShake_;

  if (rotChH_.coarse) {
    if (rotating) {
      channels.writeTransformedValue(rotChH_, *rotationSpeed, payload.goboRotationSpeed);
    } else if ((indexing && rotationCompetesWithAngle_) || (shaking && rotationCompetesWithShake_) ||
               rotationCompetesWithAngle_) {
      // The shared channel belongs to the other function.
    } else {
      channels.writeValue(rotChH_.coarse, noRotValue_);
      channels.writeValue(rotChH_.fine, 0);
    }
  }
  if (angChH_.coarse && angle_ && !(rotating && rotationCompetesWithAngle_)) {
    if (indexing) {
      channels.writeTransformedValue(angChH_, *angle_, payload.goboAngle);
    } else {
      channels.writeValue(angChH_.coarse, 0);
      channels.writeValue(angChH_.fine, 0);
    }
  }
  if (shakeChH_.coarse && shakeSpeed_) {
    if (shaking)
      channels.writeTransformedValue(shakeChH_, *shakeSpeed_, payload.goboShakeSpeed);
    else if (!(rotating && rotationCompetesWithShake_) && !(indexing && angleCompetesWithShake_))
      // With indexing on the same channel, the idle shake byte would overwrite
      // the angle just written and the gobo could never be indexed.
      channels.writeValue(shakeChH_.coarse, noShakeValue_);
  }
}

void DMXGoboWheelSpec::writeHighlightPayload(FPCNode& node, const FixtureSpec&) const {
  GoboWheelPayload payload;
  payload.gobo = highlightGobo_;
  payload.goboRotationMode = kStopped;
  payload.goboShakeMode = 0;
  payload.goboRotationSpeed = supportsRotationSpeed_ ? rotationSpeedRange_.lowerBound : 1.0;
  payload.goboAngle = 0;
  payload.goboShakeSpeed = supportsShakeSpeed_ ? shakeSpeedRange_.lowerBound : 1.0;
  payload.goboCycleSpeed = 0;
  setGoboWheelPayload(node, payload, wheelIndex_);
}

void DMXGoboWheelSpec::writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const {
  writeHighlightPayload(node, fixtureSpec);
}

std::expected<void, TarnovelError> DMXGoboWheelSpec::constrainPayload(AnyFeaturePayload& payload) const {
  auto* value = std::get_if<GoboWheelPayload>(&payload);
  if (!value) return std::unexpected(TarnovelError::badParameter());
  std::int8_t r = value->goboRotationMode;
  std::int8_t s = value->goboShakeMode;
  const Gobo gobo = value->gobo;
  if (!findSlot([&](const GoboSlotSpec& slot) { return slot.goboValue == gobo; },
                gobo.isOpen() || gobo.isGoboCycle(), r, s))
    return std::unexpected(TarnovelError::badParameter());
  value->goboRotationMode = r;
  value->goboShakeMode = s;
  value->goboRotationSpeed = clampedIntoRange(value->goboRotationSpeed, rotationSpeedRange_);
  value->goboAngle = clampedIntoRange(value->goboAngle, angleRange_);
  value->goboShakeSpeed = clampedIntoRange(value->goboShakeSpeed, shakeSpeedRange_);
  value->goboCycleSpeed = clampedIntoRange(value->goboCycleSpeed, cycleSpeedRange_);
  return {};
}

}  // namespace tarnovel
