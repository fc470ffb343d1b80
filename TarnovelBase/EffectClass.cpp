#include "TarnovelBase/EffectClass.h"

#include "platform/coding/Coding.h"
#include "platform/strings/LocalizedStrings.h"

namespace tarnovel {

namespace {

struct EffectClassInfo {
  EffectClass effectClass;
  std::string_view className;
  std::string_view name;
  std::string_view localizationKey;
  std::optional<std::string_view> templateImage;
};

constexpr std::array<EffectClassInfo, 4> kEffectClasses{{
    {EffectClass::pattern, "ZQPatternEffect", "Pattern", "EffectClassDisplayName-PatternEffect",
     "EffectChooser-PatternTemplate"},
    {EffectClass::movement, "ZQMovementEffect", "Movement", "EffectClassDisplayName-MovementEffect",
     "EffectChooser-MovementTemplate"},
    {EffectClass::curve, "ZQCurveEffect", "Curve", "EffectClassDisplayName-CurveEffect",
     "EffectChooser-WaveTemplate"},
    {EffectClass::fanning, "ZQFanningEffect", "Fanning", "EffectClassDisplayName-FanningEffect",
     std::nullopt},
}};

const EffectClassInfo& info(EffectClass effectClass) {
  for (const auto& entry : kEffectClasses)
    if (entry.effectClass == effectClass) return entry;
  // Only a cast of an unchecked number gets here; it behaves as a pattern.
  return kEffectClasses[0];
}

}  // namespace

std::string_view className(EffectClass effectClass) {
  return info(effectClass).className;
}

std::optional<EffectClass> effectClassFromClassName(std::string_view className) {
  for (const auto& entry : kEffectClasses)
    if (entry.className == className) return entry.effectClass;
  return std::nullopt;
}

std::string_view name(EffectClass effectClass) {
  return info(effectClass).name;
}

std::string_view localizationKey(EffectClass effectClass) {
  return info(effectClass).localizationKey;
}

std::string localizedName(EffectClass effectClass) {
  return platform::localizedString(localizationKey(effectClass));
}

std::optional<std::string_view> templateImageName(EffectClass effectClass) {
  return info(effectClass).templateImage;
}

std::string_view name(EffectColorModel model) {
  switch (model) {
    case EffectColorModel::hsb:
      return "HSB";
    case EffectColorModel::rgb:
      return "RGB";
    case EffectColorModel::cmy:
      return "CMY";
  }
  return "";
}

}  // namespace tarnovel

namespace tarnovel::platform {

void CodingTraits<tarnovel::EffectClass>::encode(Encoder& encoder, tarnovel::EffectClass effectClass) {
  RawValueCoding<tarnovel::EffectClass>::encode(encoder, effectClass);
}

tarnovel::EffectClass CodingTraits<tarnovel::EffectClass>::decode(Decoder& decoder) {
  return RawValueCoding<tarnovel::EffectClass, tarnovel::EffectClass::pattern,
                        tarnovel::EffectClass::movement, tarnovel::EffectClass::curve,
                        tarnovel::EffectClass::fanning>::decode(decoder);
}

}  // namespace tarnovel::platform
