#include "FixtureSpecs/WheelRotation.h"

#include "FixtureSpecs/DMXSettingRanges.h"

#include <algorithm>

namespace tarnovel::wheel_rotation {

RotationSettings::RotationSettings(const ZQCapability* rotation, std::int64_t turningMode) {
  if (!rotation) return;
  stop = rotation->settingMatchingParameters({{"mode", 0}});
  clockwise = rotation->settingMatchingParameters({{"mode", turningMode}, {"direction", 0}});
  counterClockwise = rotation->settingMatchingParameters({{"mode", turningMode}, {"direction", 1}});
  bouncing = rotation->settingMatchingParameters({{"mode", turningMode}, {"direction", 2}});
}

ClosedRange<double> RotationSettings::speedRange() const {
  std::optional<ClosedRange<double>> speeds;
  for (const auto& setting : directions()) {
    if (!setting) continue;
    const ClosedRange<double> own = parameterRange(*setting, "minSpeed", "maxSpeed", {0, 2});
    speeds = speeds ? ClosedRange<double>{std::min(speeds->lowerBound, own.lowerBound),
                                          std::max(speeds->upperBound, own.upperBound)}
                    : own;
  }
  return speeds.value_or(ClosedRange<double>{0, 2});
}

RotationSpeeds::RotationSpeeds(const RotationSettings& settings)
    : clockwise(rotationSpeedTransformer(settings.clockwise)),
      counterClockwise(rotationSpeedTransformer(settings.counterClockwise)),
      bouncing(rotationSpeedTransformer(settings.bouncing)) {}

const ScalarValueTransformer* RotationSpeeds::forMode(int mode) const {
  const std::optional<ScalarValueTransformer>* speed = mode == kRotatingCW    ? &clockwise
                                                       : mode == kRotatingCCW ? &counterClockwise
                                                       : mode == kBouncing    ? &bouncing
                                                                              : nullptr;
  return speed && *speed ? &**speed : nullptr;
}

}  // namespace tarnovel::wheel_rotation
