#pragma once

// What the gobo and prism wheel specs share about turning a wheel's content
// and about the wheel's companion capabilities: the rotation modes, the
// rotation capability's settings by role, their speed transformers, the
// question whether the rotation and angle channels can show a mode whatever
// a slot does, and the validation error for more than one companion of a
// kind. Each wheel spec keeps what is its own (slots, shake, cycles).
//
//   const auto rotations = wheel_rotation::companions<ZQPrismRotationCapability>(
//       personality, wheelIndex, [](const auto& c) { return c.prismWheelIndex(); });
//   const wheel_rotation::RotationSettings roles(rotation.get(), 1);   // prism wheels turn in mode 1
//   rotationSpeedRange_ = roles.speedRange();
//   rotationSpeeds_ = wheel_rotation::RotationSpeeds(roles);
//   if (const auto* speed = rotationSpeeds_.forMode(mode)) ...

#include "FixtureSpecs/ClosedRange.h"
#include "FixtureSpecs/DMXFeatureSpecsCreationContext.h"
#include "FixtureSpecs/DMXFixtureSpecValidationHelper.h"
#include "FixtureSpecs/FixtureSpecError.h"
#include "FixtureSpecs/ScalarValueTransformer.h"
#include "TarnovelBase/SharedEnumerations.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"
#include "profiles/ZQCapability.h"
#include "profiles/ZQPersonality.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnovel::wheel_rotation {

// The rotation modes (GoboRotationMode and PrismRotationMode raw values).
inline constexpr std::int8_t kStopped = rawValue(GoboRotationMode::stopped);
inline constexpr std::int8_t kRotatingCW = rawValue(GoboRotationMode::rotatingCW);
inline constexpr std::int8_t kRotatingCCW = rawValue(GoboRotationMode::rotatingCCW);
inline constexpr std::int8_t kBouncing = rawValue(GoboRotationMode::bouncing);
inline constexpr std::int8_t kIndexed = rawValue(GoboRotationMode::indexed);
static_assert(kStopped == rawValue(PrismRotationMode::stopped) &&
              kRotatingCW == rawValue(PrismRotationMode::rotatingCW) &&
              kRotatingCCW == rawValue(PrismRotationMode::rotatingCCW) &&
              kBouncing == rawValue(PrismRotationMode::bouncing) &&
              kIndexed == rawValue(PrismRotationMode::indexed));

constexpr bool isTurning(int mode) {
  return mode == kRotatingCW || mode == kRotatingCCW || mode == kBouncing;
}

// The wheel's companions of one kind, in canonical order; `wheelIndexOf`
// reads a capability's wheel index.
template <class Kind, class WheelIndexOf>
std::vector<std::shared_ptr<Kind>> companions(const ZQPersonality& personality, int wheelIndex,
                                              WheelIndexOf&& wheelIndexOf) {
  std::vector<std::shared_ptr<Kind>> result;
  for (auto& capability : personality.capabilitiesOfKind<Kind>())
    if (wheelIndexOf(*capability) == wheelIndex) result.push_back(std::move(capability));
  return result;
}

// The wheel capability of a wheel feature's index; a wheel the mode does
// not have is a feature the fixture does not support.
template <class Kind>
std::shared_ptr<ZQCapability> wheelCapability(const ZQPersonality& personality, int wheelIndex) {
  const auto wheels = personality.capabilitiesOfKind<Kind>();
  if (wheelIndex < 0 || wheels.size() <= static_cast<std::size_t>(wheelIndex))
    throw FixtureSpecError::featureNotSupported();
  return wheels[static_cast<std::size_t>(wheelIndex)];
}

// Two or more companions of one kind: a validation error worded by the
// localisation key, naming the kind and the wheel (counted from 1).
template <class List>
void reportMultipleCapabilities(const List& list, int wheelIndex,
                                const DMXFeatureSpecsCreationContext& context,
                                std::string_view localizationKey) {
  if (list.size() < 2 || !context.validationHelper) return;
  const std::string description =
      platform::formatString(platform::localizedString(localizationKey),
                             {list.front()->localizedName(), static_cast<std::int64_t>(wheelIndex) + 1});
  context.validationHelper->addErrors(validationErrors(list, description));
}

// A rotation capability's settings by role: "mode" 0 stops, the wheel's
// turning mode with "direction" 0, 1, 2 turns clockwise, counter-clockwise
// or back and forth. All none without a capability.
struct RotationSettings {
  RotationSettings(const ZQCapability* rotation, std::int64_t turningMode);

  std::array<std::shared_ptr<ZQSetting>, 3> directions() const {
    return {clockwise, counterClockwise, bouncing};
  }
  bool hasDirection() const { return clockwise || counterClockwise || bouncing; }
  // The union of the directions' speed ranges (each 0 to 2 turns per second
  // where its setting names none); 0 to 2 without a direction.
  ClosedRange<double> speedRange() const;

  std::shared_ptr<ZQSetting> stop, clockwise, counterClockwise, bouncing;
};

// The channel values of each direction's speed.
struct RotationSpeeds {
  RotationSpeeds() = default;
  explicit RotationSpeeds(const RotationSettings& settings);
  // The transformer of a turning mode; none for other modes or a direction
  // the capability lacks.
  const ScalarValueTransformer* forMode(int mode) const;

  std::optional<ScalarValueTransformer> clockwise, counterClockwise, bouncing;
};

// Whether the rotation or angle channel shows the mode, so that any slot of
// the content will do: the rotation channel for stopped and each direction
// the wheel supports, the angle channel for stopped and indexed.
constexpr bool channelsShowMode(int mode, bool hasRotationChannel, bool hasAngleChannel, bool supportsCW,
                                bool supportsCCW, bool supportsBouncing) {
  return (hasRotationChannel &&
          (mode == kStopped || (mode == kRotatingCW && supportsCW) || (mode == kRotatingCCW && supportsCCW) ||
           (mode == kBouncing && supportsBouncing))) ||
         (hasAngleChannel && (mode == kStopped || mode == kIndexed));
}

}  // namespace tarnovel::wheel_rotation
