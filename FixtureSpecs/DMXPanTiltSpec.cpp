#include "FixtureSpecs/DMXPanTiltSpec.h"

#include "FixtureSpecs/DMXSettingRanges.h"
#include "FixtureSpecs/FixtureInterface.h"
#include "FixtureSpecs/WrappedCapability.h"
#include "TarnovelBase/FixtureType.h"
#include "TarnovelBase/SharedEnumerations.h"
#include "profiles/ZQCapabilityKinds.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

#include <algorithm>
#include <numbers>
#include <string>

namespace tarnovel {

namespace {

constexpr double kHalfPi = std::numbers::pi / 2;

double radiansFromDegrees(double degrees) {
  return degrees * std::numbers::pi / 180;
}

constexpr std::size_t kStopped = static_cast<std::size_t>(InfiniteMovementMode::stopped);
constexpr std::size_t kClockwise = static_cast<std::size_t>(InfiniteMovementMode::rotatingCW);
constexpr std::size_t kCounterClockwise = static_cast<std::size_t>(InfiniteMovementMode::rotatingCCW);

using Modes = std::array<std::optional<ScalarValueTransformer>, 3>;

// The rotation speeds of one rotation capability, per mode; a missing stop
// setting is made up from the slowest value of a direction.
Modes rotationModes(const ZQCapability& rotation) {
  Modes modes{};
  for (std::size_t mode = 0; mode < modes.size(); ++mode) {
    auto setting = rotation.settingWithMode(static_cast<std::int64_t>(mode));
    if (!setting) continue;
    const ClosedRange<double> speeds = parameterRange(*setting, "minSpeed", "maxSpeed", {0, 1});
    modes[mode] = ScalarValueTransformer{speeds.lowerBound, speeds.upperBound, outputRange(*setting),
                                         setting->charForParameter("transformation")};
  }
  if (!modes[kStopped]) {
    for (std::size_t mode : {kClockwise, kCounterClockwise}) {
      if (!modes[mode]) continue;
      const ScalarValueTransformer& entry = *modes[mode];
      const std::uint8_t slowest = entry.transformation == ScalarValueTransformer::kIncreasing
                                       ? entry.outputRange.min
                                       : entry.outputRange.max;
      modes[kStopped] =
          ScalarValueTransformer{0, 1, DMXRange{slowest, slowest}, ScalarValueTransformer::kIncreasing};
    }
  }
  return modes;
}

// Over every group's dimension: whether some group rotates in the direction,
// and the speed range of both directions (0 standing in for a direction that
// no group has).
struct RotationSummary {
  bool clockwise = false;
  bool counterClockwise = false;
  ClosedRange<double> speedRange;
};

RotationSummary summarizeRotation(const std::vector<DMXPanTiltSpec::BeamGroupSpec>& groups,
                                  DMXPanTiltSpec::MovingLightDimension dimension) {
  RotationSummary summary;
  std::array<std::optional<double>, 3> lowest{};
  std::array<std::optional<double>, 3> highest{};
  for (const auto& group : groups) {
    const auto& modes = group[dimension].infiniteModes;
    for (std::size_t mode : {kClockwise, kCounterClockwise}) {
      if (!modes[mode]) continue;
      lowest[mode] = std::min(lowest[mode].value_or(modes[mode]->inputMin), modes[mode]->inputMin);
      highest[mode] = std::max(highest[mode].value_or(modes[mode]->inputMax), modes[mode]->inputMax);
    }
  }
  summary.clockwise = lowest[kClockwise].has_value();
  summary.counterClockwise = lowest[kCounterClockwise].has_value();
  summary.speedRange = {std::min(lowest[kClockwise].value_or(0), lowest[kCounterClockwise].value_or(0)),
                        std::max(highest[kClockwise].value_or(0), highest[kCounterClockwise].value_or(0))};
  return summary;
}

bool acceptsRotationMode(std::int8_t mode, bool clockwise, bool counterClockwise) {
  switch (mode) {
    case static_cast<std::int8_t>(InfiniteMovementMode::stopped):
      return true;
    case static_cast<std::int8_t>(InfiniteMovementMode::rotatingCW):
      return clockwise;
    case static_cast<std::int8_t>(InfiniteMovementMode::rotatingCCW):
      return counterClockwise;
  }
  return false;
}

}  // namespace

std::atomic<bool>& DMXPanTiltSpec::ignoresAllowedRangesBox() {
  static std::atomic<bool> box{false};
  return box;
}

std::optional<PrecursorBeamGroups> DMXPanTiltSpec::precursorBeamGroups(const ZQPersonality& personality,
                                                                       std::int64_t numberOfBeams) {
  std::vector<WrappedCapability> wrapped;
  for (const auto& pan : personality.capabilitiesOfKind<ZQPanCapability>())
    wrapped.push_back(WrappedCapability::make(pan, numberOfBeams));
  if (wrapped.empty()) return std::nullopt;
  return makePrecursorBeamGroups(wrapped, numberOfBeams, /*allowsMasterGroups*/ false);
}

DMXPanTiltSpec::DMXPanTiltSpec(const DMXFeatureSpecInputs& inputs) : DMXFeatureSpec(inputs.feature) {
  const ZQFixtureProfile& fixtureProfile = inputs.fixtureProfile;
  const ZQPersonality& personality = inputs.personality;
  const FixtureInterface* fixtureInterface = inputs.fixtureInterface;
  const std::optional<std::vector<PrecursorBeamGroup>>& precursorBeamGroups = inputs.precursorBeamGroups;
  const DMXFeatureSpecsCreationContext& context = inputs.context;
  CapabilitySet& usedCapabilities = inputs.usedCapabilities;
  physicalPanRange_ = {radiansFromDegrees(fixtureProfile.minPanAngle()),
                       radiansFromDegrees(fixtureProfile.maxPanAngle())};
  physicalTiltRange_ = {radiansFromDegrees(fixtureProfile.minTiltAngle()),
                        radiansFromDegrees(fixtureProfile.maxTiltAngle())};
  if (fixtureInterface) {
    allowedPanRange_ = fixtureInterface->panRangeInRadians();
    allowedTiltRange_ = fixtureInterface->tiltRangeInRadians();
  }

  ChannelBuilder builder;
  std::vector<BeamGroup> beamGroups;
  std::shared_ptr<ZQCapability> firstPan;
  std::shared_ptr<ZQCapability> firstTilt;
  bool hasPanTilt = false;

  for (const PrecursorBeamGroup& group : precursorBeamGroups.value_or(std::vector<PrecursorBeamGroup>{})) {
    if (group.capabilities.empty()) throw FixtureSpecError::internalInconsistency("caps array is empty!");
    if (group.isMaster)
      throw FixtureSpecError::internalInconsistency("Master capabilities are not supported!");
    const std::optional<std::uint64_t> firstBeam = group.beamIndexes.first();
    if (!firstBeam) throw FixtureSpecError::internalInconsistency("beamIndexes contains no index!");
    const std::optional<std::uint16_t> segment =
        *firstBeam <= 0xFFFF ? context.segments.segmentIndexForBeamIndex(static_cast<BeamIndex>(*firstBeam))
                             : std::nullopt;
    // Every beam of the profile has a segment; a beam without one would have
    // no payload node to read.
    if (!segment)
      throw FixtureSpecError::internalInconsistency("No segment for beam index " +
                                                    std::to_string(*firstBeam) + ".");

    BeamGroupSpec spec;
    spec.segmentIndex = *segment;
    const std::shared_ptr<ZQCapability>& panCoarse = group.capabilities.front().capability;
    const std::shared_ptr<ZQCapability> tiltCoarse =
        personality.capabilityOfClass(ZQTiltCapability::staticCapabilityClass(), *firstBeam);
    if (panCoarse && tiltCoarse) {
      hasPanTilt = true;
      struct Dimension {
        MovingLightDimension dimension;
        std::shared_ptr<ZQCapability> coarse;
        const ZQCapabilityClass& fineClass;
        const ZQCapabilityClass& rotationClass;
        ClosedRange<double> physicalRange;
        std::shared_ptr<ZQCapability>& first;
      };
      const Dimension dimensions[] = {
          {MovingLightDimension::pan, panCoarse, ZQPanFineCapability::staticCapabilityClass(),
           ZQInfinitePanCapability::staticCapabilityClass(), physicalPanRange_, firstPan},
          {MovingLightDimension::tilt, tiltCoarse, ZQTiltFineCapability::staticCapabilityClass(),
           ZQInfiniteTiltCapability::staticCapabilityClass(), physicalTiltRange_, firstTilt}};
      for (const Dimension& d : dimensions) {
        auto fine = personality.capabilityOfClass(d.fineClass, *firstBeam);
        auto rotation = personality.capabilityOfClass(d.rotationClass, *firstBeam);
        DimensionSpec& dimension = spec.dim[static_cast<std::size_t>(d.dimension)];
        dimension.finiteChH.coarse = DMXFeatureSpecChannelsManager::addChannel({d.coarse}, context, builder);
        if (fine)
          dimension.finiteChH.fine = DMXFeatureSpecChannelsManager::addChannel({fine}, context, builder);
        if (rotation)
          dimension.infiniteChH.coarse =
              DMXFeatureSpecChannelsManager::addChannel({rotation}, context, builder);
        if (!d.first) d.first = d.coarse;
        dimension.finite = ScalarValueTransformer{d.physicalRange.lowerBound, d.physicalRange.upperBound,
                                                  DMXRange::full(), ScalarValueTransformer::kIncreasing};
        if (rotation) dimension.infiniteModes = rotationModes(*rotation);
      }
    }
    bgSpecs_.push_back(spec);
    beamGroups.emplace_back(static_cast<std::uint16_t>(beamGroups.size()), group.beamIndexes,
                            context.segments);
  }
  if (!hasPanTilt) throw FixtureSpecError::featureNotSupported();

  const RotationSummary pan = summarizeRotation(bgSpecs_, MovingLightDimension::pan);
  supportsInfinitePanCW_ = pan.clockwise;
  supportsInfinitePanCCW_ = pan.counterClockwise;
  infinitePanSpeedRange_ = pan.speedRange;
  const RotationSummary tilt = summarizeRotation(bgSpecs_, MovingLightDimension::tilt);
  supportsInfiniteTiltCW_ = tilt.clockwise;
  supportsInfiniteTiltCCW_ = tilt.counterClockwise;
  infiniteTiltSpeedRange_ = tilt.speedRange;

  if (DMXFixtureSpecValidationHelper* helper = context.validationHelper) {
    const double panRange = fixtureProfile.panRange();
    if (panRange <= 0)
      helper->addError(firstPan, "FED-ValidationError-NoPanRange");
    else if (panRange < 90)
      helper->addError(firstPan, "FED-ValidationError-PanRangeTooSmall");
    else if (panRange > 700)
      helper->addError(firstPan, "FED-ValidationError-PanRangeTooLarge");
    const double tiltRange = fixtureProfile.tiltRange();
    if (tiltRange <= 0)
      helper->addError(firstTilt, "FED-ValidationError-NoTiltRange");
    else if (tiltRange < 30)
      helper->addError(firstTilt, "FED-ValidationError-TiltRangeTooSmall");
    switch (fixtureProfile.type()) {
      case ZQFixtureType::movingHead:
      case ZQFixtureType::scanner:
      case ZQFixtureType::roller:
      case ZQFixtureType::movingHeadArray:
        break;
      default:
        helper->addError(firstPan, "FED-ValidationError-BadFixtureTypeForPanTilt");
        helper->addError(firstTilt, "FED-ValidationError-BadFixtureTypeForPanTilt");
    }
  }

  finishBase(builder, std::move(beamGroups), fixtureProfile.numberOfBeams(), context, usedCapabilities);
}

FixturePosition clampedPosition(const PanTiltSpec& spec, FixturePosition position) {
  return FixturePosition{clampedIntoRange(position.panAngle, spec.allowedPanRange()),
                         clampedIntoRange(position.tiltAngle, spec.allowedTiltRange())};
}

FixturePosition DMXPanTiltSpec::clampedPosition(FixturePosition position) const {
  return tarnovel::clampedPosition(*this, position);
}

void DMXPanTiltSpec::writeDefaultPayload(FPCNode& node) {
  node.setPanTiltPayload(PanTiltPayload{0, kHalfPi});
}

void DMXPanTiltSpec::writeRotation(const DimensionSpec& dimension, std::int8_t mode, double speed) const {
  const bool rotates = mode == static_cast<std::int8_t>(InfiniteMovementMode::rotatingCW) ||
                       mode == static_cast<std::int8_t>(InfiniteMovementMode::rotatingCCW);
  if (rotates && dimension.infiniteModes[static_cast<std::size_t>(mode)]) {
    channelsManager().writeTransformedValue(dimension.infiniteChH,
                                            *dimension.infiniteModes[static_cast<std::size_t>(mode)], speed);
  } else if (dimension.infiniteModes[kStopped]) {
    channelsManager().writeValue(dimension.infiniteChH.coarse,
                                 middleValue(dimension.infiniteModes[kStopped]->outputRange));
  }
}

void DMXPanTiltSpec::writeChannelValues(FixtureStateInterface& fixtureState) const {
  const bool clamps = !ignoresAllowedRanges();
  const bool rotates = supportsInfinitePan() || supportsInfiniteTilt();
  for (const BeamGroupSpec& group : bgSpecs_) {
    const PanTiltPayload payload =
        fixtureState.node(FPCNodeSelector::segment(group.segmentIndex)).panTiltPayload();
    double pan = payload.panAngle;
    double tilt = payload.tiltAngle;
    if (clamps) {
      pan = clampedIntoRange(pan, allowedPanRange_);
      tilt = clampedIntoRange(tilt, allowedTiltRange_);
    }
    const DimensionSpec& panDimension = group[MovingLightDimension::pan];
    const DimensionSpec& tiltDimension = group[MovingLightDimension::tilt];
    if (panDimension.finite)
      channelsManager().writeTransformedValue(panDimension.finiteChH, *panDimension.finite, pan);
    if (tiltDimension.finite)
      channelsManager().writeTransformedValue(tiltDimension.finiteChH, *tiltDimension.finite, tilt);
    if (rotates) {
      writeRotation(panDimension, payload.infinitePanMode, payload.infinitePanSpeed);
      writeRotation(tiltDimension, payload.infiniteTiltMode, payload.infiniteTiltSpeed);
    }
  }
}

void DMXPanTiltSpec::writeHighlightPayload(FPCNode& node, const FixtureSpec&) const {
  node.setPanTiltPayload(PanTiltPayload{0, std::min(allowedTiltRange_.upperBound, kHalfPi)});
}

void DMXPanTiltSpec::writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const {
  writeHighlightPayload(node, fixtureSpec);
}

void DMXPanTiltSpec::writeZeroPayload(FPCNode& node) const {
  node.setPanTiltPayload(PanTiltPayload{0, 0});
}

std::expected<void, TarnovelError> DMXPanTiltSpec::constrainPayload(AnyFeaturePayload& payload) const {
  auto* value = std::get_if<PanTiltPayload>(&payload);
  if (!value ||
      !acceptsRotationMode(value->infinitePanMode, supportsInfinitePanCW_, supportsInfinitePanCCW_) ||
      !acceptsRotationMode(value->infiniteTiltMode, supportsInfiniteTiltCW_, supportsInfiniteTiltCCW_))
    return std::unexpected(TarnovelError::badParameter());
  value->panAngle = clampedIntoRange(value->panAngle, allowedPanRange_);
  value->tiltAngle = clampedIntoRange(value->tiltAngle, allowedTiltRange_);
  value->infinitePanSpeed = clampedIntoRange(value->infinitePanSpeed, infinitePanSpeedRange_);
  value->infiniteTiltSpeed = clampedIntoRange(value->infiniteTiltSpeed, infiniteTiltSpeedRange_);
  return {};
}

}  // namespace tarnovel
