#include "FPStorage/SessionFeature.h"

#include "FixtureSpecs/FixtureSpec.h"
#include "platform/log/Assert.h"

#include <fmt/core.h>

#include <ostream>

namespace tarnovel {

namespace {
constexpr std::uint8_t standardPropertyCountByte = static_cast<std::uint8_t>(standardPropertyCount);
}  // namespace

// ---- SessionFeature

SessionFeature SessionFeature::custom(std::size_t cfIndex) {
  if (cfIndex >= maximumCustomFeatureCount)
    platform::fatal(fmt::format("Bad cfIndex {} for a session feature.", cfIndex));
  return SessionFeature(static_cast<std::uint8_t>(customBit + cfIndex));
}

std::optional<SessionFeature> SessionFeature::initFromFeature(const Feature& feature,
                                                              const FixtureSpec& fixtureSpec) {
  if (feature.isStandard()) return SessionFeature::standard(feature.standardFeature());
  const CustomSpec* spec = fixtureSpec.customSpecForIdentifier(feature.customIdentifier());
  if (spec == nullptr) return std::nullopt;
  const std::uint8_t index = spec->featureMaskBit();
  if (index >= firstCustomFeatureSlot && index < firstCustomFeatureSlot + maximumCustomFeatureCount)
    return SessionFeature(static_cast<std::uint8_t>(customBit + (index - firstCustomFeatureSlot)));
  if (index < standardFeatureTableSize) return SessionFeature(index);
  platform::fatal(
      fmt::format("Bad feature index {} of the custom feature {}.", index, feature.customIdentifier()));
}

std::string SessionFeature::description() const {
  if (isCustom()) return fmt::format("[SessionFeature {} (cfIndex={})]", _raw, cfIndex());
  std::optional<StandardFeature> feature = standardFeature();
  if (!feature) platform::fatal(fmt::format("SessionFeature {} names no feature.", _raw));
  return fmt::format("[SessionFeature {} ({})]", _raw, stringValue(*feature));
}

std::optional<Feature> initFromSessionFeature(SessionFeature sessionFeature, const FixtureSpec& fixtureSpec) {
  if (sessionFeature.isCustom()) {
    const std::size_t cfIndex = sessionFeature.cfIndex();
    if (cfIndex >= fixtureSpec.customFeatureSpecs().size())
      platform::fatal(fmt::format("{} is beyond the {} custom features of {}.", sessionFeature.description(),
                                  fixtureSpec.customFeatureSpecs().size(), fixtureSpec.description()));
    return Feature::custom(fixtureSpec.customSpecAtIndex(cfIndex).cfIdentifier());
  }
  if (std::optional<StandardFeature> feature = sessionFeature.standardFeature()) return Feature(*feature);
  return std::nullopt;
}

FeaturePayloadKind sessionFeaturePayloadType(SessionFeature feature) {
  if (feature.isCustom()) return FeaturePayloadKind::custom;
  std::optional<StandardFeature> standard = feature.standardFeature();
  if (!standard) platform::fatal("Invalid standardFeatureIndex.");
  return payloadKind(*standard);
}

std::ostream& operator<<(std::ostream& stream, SessionFeature feature) {
  if (!feature.isCustom() && !feature.standardFeature())
    return stream << "[SessionFeature " << int(feature.rawValue()) << "]";
  return stream << feature.description();
}

// ---- SessionProperty

SessionProperty SessionProperty::custom(std::size_t cfIndex) {
  if (cfIndex >= maximumCustomFeatureCount)
    platform::fatal(fmt::format("Bad cfIndex {} for a session property.", cfIndex));
  return SessionProperty(static_cast<std::uint8_t>(customBit + cfIndex));
}

StandardProperty SessionProperty::standardProperty() const {
  if (isCustom())
    platform::fatal(fmt::format("The custom SessionProperty {} has no standard property.", _raw));
  if (_raw >= standardPropertyCountByte)
    platform::fatal(fmt::format("SessionProperty {} names no property.", _raw));
  return static_cast<StandardProperty>(_raw);
}

std::string SessionProperty::description() const {
  if (isCustom()) return fmt::format("[SessionProperty {} (cfIndex={})]", _raw, cfIndex());
  return fmt::format("[SessionProperty {} ({})]", _raw, stringValue(standardProperty()));
}

std::ostream& operator<<(std::ostream& stream, SessionProperty property) {
  if (!property.isCustom() && property.rawValue() >= standardPropertyCountByte)
    return stream << "[SessionProperty " << int(property.rawValue()) << "]";
  return stream << property.description();
}

StandardProperty PconPropertyTraits<Property>::standardProperty(const Property& property) {
  std::optional<StandardProperty> standard = property.standardProperty();
  if (!standard)
    platform::fatal(fmt::format("The custom property {} has no standard property.", property.customText()));
  return *standard;
}

// ---- Value types

std::string_view stringValue(PconValueType type) {
  switch (type) {
    case PconValueType::int8:
      return "int8";
    case PconValueType::int64:
      return "int64";
    case PconValueType::float64:
      return "double";
    case PconValueType::componentColor:
      return "ComponentColor";
    case PconValueType::color:
      return "Color";
    case PconValueType::gobo:
      return "Gobo";
    case PconValueType::customValue:
      return "CustomValue";
  }
  return "?";
}

PconValueType sessionPropertyValueType(StandardProperty property) {
  using enum StandardProperty;
  switch (property) {
    case on:
    case infinitePanMode:
    case infiniteTiltMode:
    case shutterState:
    case speedMode:
    case goboRotationMode0:
    case goboShakeMode0:
    case goboRotationMode1:
    case goboShakeMode1:
    case goboRotationMode2:
    case goboShakeMode2:
    case prismRotationMode0:
    case prismRotationMode1:
    case frostState:
    case lampState:
      return PconValueType::int8;
    case color:
      return PconValueType::componentColor;
    case color0:
    case color1:
    case color2:
      return PconValueType::color;
    case gobo0:
    case gobo1:
    case gobo2:
      return PconValueType::gobo;
    case prismType0:
    case prismType1:
    case commandIndex:
      return PconValueType::int64;
    case intensity:
    case coolWhite:
    case warmWhite:
    case amber:
    case lime:
    case ultraviolet:
    case colorTemperature:
    case greenSaturation:
    case xfadeToColor:
    case panAngle:
    case tiltAngle:
    case infinitePanSpeed:
    case infiniteTiltSpeed:
    case strobeSpeed:
    case shutterPulseSpeed:
    case rainbowSpeed0:
    case rainbowSpeed1:
    case rainbowSpeed2:
    case vectorSpeed:
    case goboRotationSpeed0:
    case goboAngle0:
    case goboShakeSpeed0:
    case goboCycleSpeed0:
    case goboRotationSpeed1:
    case goboAngle1:
    case goboShakeSpeed1:
    case goboCycleSpeed1:
    case goboRotationSpeed2:
    case goboAngle2:
    case goboShakeSpeed2:
    case goboCycleSpeed2:
    case prismRotationSpeed0:
    case prismAngle0:
    case prismRotationSpeed1:
    case prismAngle1:
    case focus:
    case zoomAngle:
    case irisSize:
    case frostAmount:
    case frostPulseSpeed:
    case fogAmount:
      return PconValueType::float64;
  }
  platform::fatal(fmt::format("Bad standard property {}.", tarnovel::rawValue(property)));
}

}  // namespace tarnovel
