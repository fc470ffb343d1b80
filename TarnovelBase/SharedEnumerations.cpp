#include "TarnovelBase/SharedEnumerations.h"

#include "TarnovelBase/BaseFunctions.h"
#include "platform/coding/Coding.h"
#include "platform/strings/LocalizedStrings.h"

namespace tarnovel {

using platform::localizedString;

std::string_view description(RotationDirection direction) {
  return direction == RotationDirection::clockwise ? "CW" : "CCW";
}

std::string_view description(ZQDimension dimension) {
  return dimension == ZQDimension::horizontal ? "H" : "V";
}

std::string localizedName(OnOffState state) {
  return localizedString(state == OnOffState::on ? "HuePlugState-On" : "HuePlugState-Off");
}

// The code functions know every case, so the names below are always there;
// the fallback only guards against a case added without its name.
std::string localizedName(ShutterState state) {
  return ZQLocalizedShutterStateName(rawValue(state), false).value_or("");
}

std::string localizedName(InfiniteMovementMode mode) {
  switch (mode) {
    case InfiniteMovementMode::stopped:
      return localizedString("GoboRotation-Stopped");
    case InfiniteMovementMode::rotatingCW:
      return localizedString("GoboRotation-CWRotation");
    case InfiniteMovementMode::rotatingCCW:
      return localizedString("GoboRotation-CCWRotation");
  }
  return {};
}

std::string localizedName(SpeedMode mode) {
  return ZQLocalizedSpeedModeName(rawValue(mode)).value_or("");
}

std::string localizedName(GoboRotationMode mode) {
  switch (mode) {
    case GoboRotationMode::stopped:
      return localizedString("GoboRotation-Stopped");
    case GoboRotationMode::rotatingCW:
      return localizedString("GoboRotation-CWRotation");
    case GoboRotationMode::rotatingCCW:
      return localizedString("GoboRotation-CCWRotation");
    case GoboRotationMode::bouncing:
      return localizedString("GoboRotation-Bounce");
    case GoboRotationMode::indexed:
      return localizedString("GoboRotation-Indexing");
  }
  return {};
}

std::string localizedName(GoboShakeMode mode) {
  return localizedString(mode == GoboShakeMode::shaking ? "ExconFixtureProperty-GoboShakeState-Shake"
                                                        : "ExconFixtureProperty-GoboShakeState-Stopped");
}

std::string localizedName(PrismType type) {
  return ZQLocalizedPrismName(rawValue(type)).value_or("");
}

std::string localizedName(PrismRotationMode mode) {
  switch (mode) {
    case PrismRotationMode::stopped:
      return localizedString("PrismRotation-Stopped");
    case PrismRotationMode::rotatingCW:
      return localizedString("PrismRotation-CWRotation");
    case PrismRotationMode::rotatingCCW:
      return localizedString("PrismRotation-CCWRotation");
    case PrismRotationMode::bouncing:
      return localizedString("PrismRotation-Bounce");
    case PrismRotationMode::indexed:
      return localizedString("PrismRotation-Indexing");
  }
  return {};
}

std::string localizedName(FrostState state) {
  return ZQLocalizedFrostStateName(rawValue(state)).value_or("");
}

bool isStrobe(ShutterState state) {
  return ZQShutterStateIsStrobe(rawValue(state));
}
bool isPulse(ShutterState state) {
  return ZQShutterStateIsPulse(rawValue(state));
}

}  // namespace tarnovel

namespace tarnovel::platform {

namespace {
using MergeModeCoding = RawValueCoding<MergeMode, MergeMode::standard, MergeMode::htp>;
}

void CodingTraits<MergeMode>::encode(Encoder& encoder, MergeMode mode) {
  MergeModeCoding::encode(encoder, mode);
}

MergeMode CodingTraits<MergeMode>::decode(Decoder& decoder) {
  return MergeModeCoding::decode(decoder);
}

}  // namespace tarnovel::platform
