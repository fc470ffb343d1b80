#include "FixtureSpecs/DefaultPayloads.h"

#include "FixtureSpecs/BeamGroup.h"
#include "FixtureSpecs/DMXSettingRanges.h"
#include "FixtureSpecs/FPCNode+More.h"
#include "FixtureSpecs/FPLevel.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "TarnovelBase/Color.h"
#include "TarnovelBase/ComponentColor.h"
#include "TarnovelBase/Gobo.h"
#include "TarnovelBase/SharedEnumerations.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQGobo.h"
#include "platform/log/Assert.h"

#include <algorithm>
#include <string>

namespace tarnovel {

// ---- Fixed payloads

OnOffPayload defaultPayload(const OnOffSpec&) {
  return OnOffPayload{1};
}
OnOffPayload darkPayload(const OnOffSpec&) {
  return OnOffPayload{0};
}
IntensityPayload defaultPayload(const IntensitySpec&) {
  return IntensityPayload{1.0};
}
IntensityPayload darkPayload(const IntensitySpec&) {
  return IntensityPayload{0.0};
}
IrisPayload defaultPayload(const IrisSpec& spec) {
  return IrisPayload{spec.sizeRange().upperBound};
}
IrisPayload darkPayload(const IrisSpec& spec) {
  return IrisPayload{spec.sizeRange().lowerBound};
}

// ---- Colour

ColorPayload defaultPayload(const ColorSpec& spec, const FixtureSpec& fixtureSpec) {
  ColorPayload payload;
  bool hasColorWheel = fixtureSpec.colorWheel0() != nullptr;
  if (spec.supportsRGB()) {
    payload.color = hasColorWheel ? ComponentColor::white() : ComponentColor::defaultBlue();
  } else if (spec.supportsCMY()) {
    payload.color = hasColorWheel ? ComponentColor::white() : ComponentColor::rgb(0.556, 0.914, 0.821);
  } else if (spec.supportsAdditionalColors()) {
    payload.color = ComponentColor::black();
    payload.coolWhite = spec.supportsCoolWhite() ? 1.0 : 0.0;
    payload.warmWhite = spec.supportsWarmWhite() ? 1.0 : 0.0;
    payload.amber = spec.supportsAmber() ? 1.0 : 0.0;
    payload.lime = spec.supportsLime() ? 1.0 : 0.0;
    payload.ultraviolet = spec.supportsUltraviolet() ? 1.0 : 0.0;
  } else {
    payload.color = ComponentColor::white();
  }
  payload.colorTemperature =
      spec.supportsColorTemperatureOff() ? 0.0 : spec.colorTemperatureRange().lowerBound;
  payload.greenSaturation = 0;
  payload.xfadeToColor = 1.0;
  return payload;
}

ColorPayload blackPayload(const ColorSpec&) {
  ColorPayload payload;
  payload.color = ComponentColor::black();
  payload.xfadeToColor = 1.0;
  return payload;
}

// ---- Wheels

ColorWheelPayload defaultPayload(const ColorWheelSpec& spec) {
  const std::vector<std::shared_ptr<const ZQColor>>& colors = spec.colors();
  std::size_t slot = spec.neutralSlotIndex();
  if (slot >= colors.size())
    platform::fatal("Neutral slot " + std::to_string(slot) + " of colour wheel " +
                    std::to_string(spec.wheelIndex()) + " is outside its " + std::to_string(colors.size()) +
                    " colours.");
  ColorWheelPayload payload;
  std::optional<Color> color = colors[slot] ? Color::initFromZQColor(*colors[slot]) : std::nullopt;
  payload.color = color.value_or(Color::white());
  payload.rainbowSpeed = 0;
  return payload;
}

GoboWheelPayload defaultPayload(const GoboWheelSpec& spec) {
  GoboWheelPayload payload;
  const std::vector<std::shared_ptr<const ZQGobo>>& gobos = spec.gobos();
  std::size_t slot = spec.openSlotIndex();
  std::optional<Gobo> gobo;
  if (slot < gobos.size() && gobos[slot]) gobo = Gobo::initFromZQGobo(*gobos[slot]);
  payload.gobo = gobo.value_or(Gobo::open);
  payload.goboRotationMode = 0;
  payload.goboShakeMode = 0;
  payload.goboRotationSpeed = spec.supportsRotationSpeed() ? spec.rotationSpeedRange().lowerBound : 1.0;
  payload.goboAngle = 0;
  payload.goboShakeSpeed = spec.supportsShakeSpeed() ? spec.shakeSpeedRange().lowerBound : 1.0;
  payload.goboCycleSpeed = 0;
  return payload;
}

PrismWheelPayload defaultPayload(const PrismWheelSpec& spec) {
  PrismWheelPayload payload;
  payload.prismType = 0;
  payload.prismRotationMode = 0;
  payload.prismRotationSpeed = spec.rotationSpeedRange().lowerBound;
  payload.prismAngle = 0;
  return payload;
}

// ---- Shutter and speed

ShutterPayload defaultPayload(const ShutterSpec& spec) {
  double strobe = spec.strobeSpeedRange().lowerBound;
  double pulse = spec.pulseSpeedRange().lowerBound;
  struct Row {
    bool supported;
    std::int8_t state;
    double strobeSpeed;
    double pulseSpeed;
  };
  const Row rows[] = {
      {spec.supportsOpen(), 1, 0, 0},
      {spec.supportsSteadyStrobe(), 2, strobe, 0},
      {spec.supportsSoundActiveStrobe(), 2, -2, 0},
      {spec.supportsSyncStrobe(), 9, strobe, 0},
      {spec.supportsRandomStrobe(), 10, 0, 0},
      {spec.supportsRandomSyncStrobe(), 19, 0, 0},
      {spec.supportsLightningStrobe(), 20, 0, 0},
      {spec.supportsPulseOpening(), 3, 0, pulse},
      {spec.supportsPulseClosing(), 4, 0, pulse},
      {spec.supportsPulseAlternating(), 5, 0, pulse},
      {spec.supportsBurstPulse(), 6, 0, pulse},
      {spec.supportsRandomPulseOpening(), 23, 0, 0},
      {spec.supportsRandomPulseClosing(), 24, 0, 0},
      {spec.supportsRandomPulseAlternating(), 25, 0, 0},
      {spec.supportsRandomBurstPulse(), 26, 0, 0},
  };
  for (const Row& row : rows)
    if (row.supported) return ShutterPayload{row.state, row.strobeSpeed, row.pulseSpeed};
  return ShutterPayload{0, 0, 0};
}

ShutterPayload darkPayload(const ShutterSpec& spec) {
  if (spec.supportsClosed()) return ShutterPayload{0, 0, 0};
  if (spec.supportsOpen()) return ShutterPayload{1, 0, 0};
  if (spec.supportsSteadyStrobe()) return ShutterPayload{2, spec.strobeSpeedRange().lowerBound, 0};
  if (spec.supportsSyncStrobe()) return ShutterPayload{9, spec.strobeSpeedRange().lowerBound, 0};
  return ShutterPayload{0, 0, 0};
}

SpeedPayload defaultPayload(const SpeedSpec& spec) {
  if (spec.supportsTracking()) return SpeedPayload{0, 0};
  if (spec.supportsTrackingFast()) return SpeedPayload{4, 0};
  if (spec.supportsTrackingMedium()) return SpeedPayload{3, 0};
  if (spec.supportsTrackingSlow()) return SpeedPayload{2, 0};
  if (spec.supportsVector()) return SpeedPayload{1, 1.0};
  if (spec.supportsBlackoutPanTilt()) return SpeedPayload{10, 0};
  if (spec.supportsBlackoutWheel()) return SpeedPayload{11, 0};
  if (spec.supportsBlackoutAny()) return SpeedPayload{15, 0};
  return SpeedPayload{0, 0};
}

// ---- Writes

void writeDefaultPayload(FPCNode& node, const OnOffSpec& spec) {
  node.setOnOffPayload(defaultPayload(spec));
}
void writeDarkPayload(FPCNode& node, const OnOffSpec& spec) {
  node.setOnOffPayload(darkPayload(spec));
}
void writeDefaultPayload(FPCNode& node, const IntensitySpec& spec) {
  node.setIntensityPayload(defaultPayload(spec));
}
void writeDarkPayload(FPCNode& node, const IntensitySpec& spec) {
  node.setIntensityPayload(darkPayload(spec));
}
void writeDefaultPayload(FPCNode& node, const IrisSpec& spec) {
  node.setIrisPayload(defaultPayload(spec));
}
void writeDarkPayload(FPCNode& node, const IrisSpec& spec) {
  node.setIrisPayload(darkPayload(spec));
}
void writeDefaultPayload(FPCNode& node, const ColorSpec& spec, const FixtureSpec& fixtureSpec) {
  node.setColorPayload(defaultPayload(spec, fixtureSpec));
}
void writeBlackPayload(FPCNode& node, const ColorSpec& spec) {
  node.setColorPayload(blackPayload(spec));
}
void writeDefaultPayload(FPCNode& node, const ColorWheelSpec& spec) {
  setColorWheelPayload(node, defaultPayload(spec), spec.wheelIndex());
}
void writeDefaultPayload(FPCNode& node, const GoboWheelSpec& spec) {
  setGoboWheelPayload(node, defaultPayload(spec), spec.wheelIndex());
}
void writeDefaultPayload(FPCNode& node, const PrismWheelSpec& spec) {
  setPrismWheelPayload(node, defaultPayload(spec), spec.wheelIndex());
}
void writeDefaultPayload(FPCNode& node, const ShutterSpec& spec) {
  node.setShutterPayload(defaultPayload(spec));
}
void writeDarkPayload(FPCNode& node, const ShutterSpec& spec) {
  node.setShutterPayload(darkPayload(spec));
}
void writeDefaultPayload(FPCNode& node, const SpeedSpec& spec) {
  node.setSpeedPayload(defaultPayload(spec));
}

// ---- Pan/tilt clamping

FixturePosition clampedPosition(const PanTiltSpec& spec, double panAngle, double tiltAngle) {
  return FixturePosition{clampedIntoRange(panAngle, spec.allowedPanRange()),
                         clampedIntoRange(tiltAngle, spec.allowedTiltRange())};
}

double clampedTilt(const PanTiltSpec& spec, double tiltAngle) {
  return clampedIntoRange(tiltAngle, spec.allowedTiltRange());
}

// ---- Nodes and segments of a feature

namespace default_payloads_detail {
bool storedPerSegment(const FeatureSpec& spec) {
  return supportsSegmentGranularity(spec.feature());
}

std::uint16_t checkedSegmentIndex(std::uint64_t segment) {
  if (segment > 0xFFFF) platform::fatal("Segment index " + std::to_string(segment) + " is beyond 65535.");
  return static_cast<std::uint16_t>(segment);
}
}  // namespace default_payloads_detail

platform::IndexSet beamGroupSegmentIndexes(const platform::IndexSet& segments, const FeatureSpec& spec) {
  platform::IndexSet result;
  const std::vector<BeamGroup>& groups = spec.beamGroups();
  for (const platform::IndexRange& range : segments.ranges())
    for (std::uint64_t segment = range.location; segment < range.end(); ++segment) {
      std::optional<std::uint16_t> group =
          spec.beamGroupIndexForSegment(default_payloads_detail::checkedSegmentIndex(segment));
      if (group && *group < groups.size()) result.insert(groups[*group].segmentIndexes());
    }
  return result;
}

}  // namespace tarnovel
