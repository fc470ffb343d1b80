#include "TarnovelBase/Property.h"

#include "platform/strings/StringCompare.h"

#include <ostream>

namespace tarnovel {

namespace {

constexpr std::string_view kNames[standardPropertyCount] = {"on",
                                                            "intensity",
                                                            "color",
                                                            "coolWhite",
                                                            "warmWhite",
                                                            "amber",
                                                            "lime",
                                                            "ultraviolet",
                                                            "colorTemperature",
                                                            "greenSaturation",
                                                            "xfadeToColor",
                                                            "panAngle",
                                                            "tiltAngle",
                                                            "infinitePanMode",
                                                            "infiniteTiltMode",
                                                            "infinitePanSpeed",
                                                            "infiniteTiltSpeed",
                                                            "shutterState",
                                                            "strobeSpeed",
                                                            "shutterPulseSpeed",
                                                            "color0",
                                                            "rainbowSpeed0",
                                                            "color1",
                                                            "rainbowSpeed1",
                                                            "color2",
                                                            "rainbowSpeed2",
                                                            "speedMode",
                                                            "vectorSpeed",
                                                            "gobo0",
                                                            "goboRotationMode0",
                                                            "goboShakeMode0",
                                                            "goboRotationSpeed0",
                                                            "goboAngle0",
                                                            "goboShakeSpeed0",
                                                            "goboCycleSpeed0",
                                                            "gobo1",
                                                            "goboRotationMode1",
                                                            "goboShakeMode1",
                                                            "goboRotationSpeed1",
                                                            "goboAngle1",
                                                            "goboShakeSpeed1",
                                                            "goboCycleSpeed1",
                                                            "gobo2",
                                                            "goboRotationMode2",
                                                            "goboShakeMode2",
                                                            "goboRotationSpeed2",
                                                            "goboAngle2",
                                                            "goboShakeSpeed2",
                                                            "goboCycleSpeed2",
                                                            "prismType0",
                                                            "prismRotationMode0",
                                                            "prismRotationSpeed0",
                                                            "prismAngle0",
                                                            "prismType1",
                                                            "prismRotationMode1",
                                                            "prismRotationSpeed1",
                                                            "prismAngle1",
                                                            "focus",
                                                            "zoomAngle",
                                                            "irisSize",
                                                            "frostState",
                                                            "frostAmount",
                                                            "frostPulseSpeed",
                                                            "fogAmount",
                                                            "lampState",
                                                            "commandIndex"};

using enum StandardFeature;
constexpr StandardFeature kFeatures[standardPropertyCount] = {
    onOff,       intensity,   color,       color,       color,       color,       color,       color,
    color,       color,       color,       panTilt,     panTilt,     panTilt,     panTilt,     panTilt,
    panTilt,     shutter,     shutter,     shutter,     colorWheel0, colorWheel0, colorWheel1, colorWheel1,
    colorWheel2, colorWheel2, speed,       speed,       goboWheel0,  goboWheel0,  goboWheel0,  goboWheel0,
    goboWheel0,  goboWheel0,  goboWheel0,  goboWheel1,  goboWheel1,  goboWheel1,  goboWheel1,  goboWheel1,
    goboWheel1,  goboWheel1,  goboWheel2,  goboWheel2,  goboWheel2,  goboWheel2,  goboWheel2,  goboWheel2,
    goboWheel2,  prismWheel0, prismWheel0, prismWheel0, prismWheel0, prismWheel1, prismWheel1, prismWheel1,
    prismWheel1, focus,       zoom,        iris,        frost,       frost,       frost,       fog,
    lamp,        command};

std::size_t position(StandardProperty property) {
  auto raw = std::to_underlying(property);
  // Only a value forged by a cast can miss the table; treat it as the last one
  // rather than read past it.
  return raw < standardPropertyCount ? raw : standardPropertyCount - 1;
}

}  // namespace

std::string_view stringValue(StandardProperty property) {
  return kNames[position(property)];
}

template <>
std::optional<StandardProperty> initFromString<StandardProperty>(std::string_view text) {
  for (std::size_t raw = 0; raw < standardPropertyCount; ++raw)
    if (kNames[raw] == text) return static_cast<StandardProperty>(raw);
  return std::nullopt;
}

StandardFeature feature(StandardProperty property) {
  return kFeatures[position(property)];
}

std::ostream& operator<<(std::ostream& stream, StandardProperty property) {
  return stream << stringValue(property);
}

std::optional<Property> Property::initFromString(std::string_view text) {
  if (isCustomFeatureIdentifier(text)) return Property(std::string(text));
  if (auto standard = tarnovel::initFromString<StandardProperty>(text)) return Property(*standard);
  return std::nullopt;
}

std::optional<Property> Property::initFromCodingKey(const CodingKey& key) {
  if (auto standard = tarnovel::initFromString<StandardProperty>(key.stringValue)) return Property(*standard);
  if (isCustomFeatureIdentifier(key.stringValue)) return Property(key.stringValue);
  return std::nullopt;
}

std::string Property::stringValue() const {
  return isCustom_ ? text_ : std::string(tarnovel::stringValue(standard_));
}

Feature Property::feature() const {
  return isCustom_ ? Feature::custom(text_) : Feature(tarnovel::feature(standard_));
}

std::strong_ordering operator<=>(const Property& a, const Property& b) {
  if (a.isCustom_ != b.isCustom_)
    return a.isCustom_ ? std::strong_ordering::greater : std::strong_ordering::less;
  if (!a.isCustom_) return a.standard_ <=> b.standard_;
  return platform::localizedStandardCompare(a.text_, b.text_);
}

std::size_t Property::customHashValue() const {
  return std::hash<std::string>{}(text_) ^ 0x9e3779b97f4a7c15ull;
}

std::ostream& operator<<(std::ostream& stream, const Property& property) {
  return stream << property.stringValue();
}

}  // namespace tarnovel
