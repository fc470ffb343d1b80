#include "TarnovelBase/FeaturePayload.h"

#include "TarnovelBase/Hashing.h"
#include "TarnovelBase/NumberDescription.h"
#include "platform/coding/Coding.h"
#include "platform/log/Assert.h"

#include <fmt/format.h>

#include <ostream>
#include <string>

namespace tarnovel {

namespace {

using platform::Decoder;
using platform::Encoder;

// Hashes that follow payload equality: both zeros alike, every NaN alike.
std::size_t hashDouble(double value) {
  return color_detail::hashDouble(value);
}

std::size_t hashCode(std::int64_t code) {
  return std::hash<std::int64_t>{}(code);
}

template <class... Hashes>
std::size_t hashFields(std::size_t first, Hashes... rest) {
  std::size_t seed = first;
  (hashCombine(seed, rest), ...);
  return seed;
}

std::string text(double value) {
  return shortestDescription(value);
}

}  // namespace

namespace payload_detail {
void badStandardFeature(StandardFeature feature) {
  platform::fatal(fmt::format("No payload type for the standard feature with raw value {}!",
                              static_cast<unsigned>(rawValue(feature))));
}
}  // namespace payload_detail

// ---- OnOffPayload

void OnOffPayload::encode(Encoder& encoder) const {
  platform::encodeFields(encoder, "on", on);
}
OnOffPayload OnOffPayload::decode(Decoder& decoder) {
  OnOffPayload payload;
  platform::decodeFields(decoder, "on", payload.on);
  return payload;
}
std::size_t OnOffPayload::hashValue() const {
  return hashCode(on);
}
std::ostream& operator<<(std::ostream& stream, const OnOffPayload& payload) {
  return stream << "OnOffPayload(on: " << int(payload.on) << ")";
}

// ---- IntensityPayload

void IntensityPayload::encode(Encoder& encoder) const {
  platform::encodeFields(encoder, "intensity", intensity);
}
IntensityPayload IntensityPayload::decode(Decoder& decoder) {
  IntensityPayload payload;
  platform::decodeFields(decoder, "intensity", payload.intensity);
  return payload;
}
std::size_t IntensityPayload::hashValue() const {
  return hashDouble(intensity);
}
std::ostream& operator<<(std::ostream& stream, const IntensityPayload& payload) {
  return stream << "IntensityPayload(intensity: " << text(payload.intensity) << ")";
}

// ---- ColorPayload

bool operator==(const ColorPayload& a, const ColorPayload& b) {
  using payload_detail::sameDouble;
  return a.color == b.color && sameDouble(a.coolWhite, b.coolWhite) && sameDouble(a.warmWhite, b.warmWhite) &&
         sameDouble(a.amber, b.amber) && sameDouble(a.lime, b.lime) &&
         sameDouble(a.ultraviolet, b.ultraviolet) && sameDouble(a.colorTemperature, b.colorTemperature) &&
         sameDouble(a.greenSaturation, b.greenSaturation) && sameDouble(a.xfadeToColor, b.xfadeToColor);
}
void ColorPayload::encode(Encoder& encoder) const {
  platform::encodeFields(encoder, "color", color, "coolWhite", coolWhite, "warmWhite", warmWhite, "amber",
                         amber, "lime", lime, "ultraviolet", ultraviolet, "colorTemperature",
                         colorTemperature, "greenSaturation", greenSaturation, "xfadeToColor", xfadeToColor);
}
ColorPayload ColorPayload::decode(Decoder& decoder) {
  ColorPayload payload;
  platform::decodeFields(decoder, "color", payload.color, "coolWhite", payload.coolWhite, "warmWhite",
                         payload.warmWhite, "amber", payload.amber, "lime", payload.lime, "ultraviolet",
                         payload.ultraviolet, "colorTemperature", payload.colorTemperature, "greenSaturation",
                         payload.greenSaturation, "xfadeToColor", payload.xfadeToColor);
  return payload;
}
std::size_t ColorPayload::hashValue() const {
  return hashFields(color.hashValue(), hashDouble(coolWhite), hashDouble(warmWhite), hashDouble(amber),
                    hashDouble(lime), hashDouble(ultraviolet), hashDouble(colorTemperature),
                    hashDouble(greenSaturation), hashDouble(xfadeToColor));
}
std::ostream& operator<<(std::ostream& stream, const ColorPayload& payload) {
  return stream << "ColorPayload(color: " << payload.color.description()
                << ", coolWhite: " << text(payload.coolWhite) << ", warmWhite: " << text(payload.warmWhite)
                << ", amber: " << text(payload.amber) << ", lime: " << text(payload.lime)
                << ", ultraviolet: " << text(payload.ultraviolet)
                << ", colorTemperature: " << text(payload.colorTemperature)
                << ", greenSaturation: " << text(payload.greenSaturation)
                << ", xfadeToColor: " << text(payload.xfadeToColor) << ")";
}

// ---- ColorWheelPayload

void ColorWheelPayload::encode(Encoder& encoder) const {
  platform::encodeFields(encoder, "color", color, "rainbowSpeed", rainbowSpeed);
}
ColorWheelPayload ColorWheelPayload::decode(Decoder& decoder) {
  ColorWheelPayload payload;
  platform::decodeFields(decoder, "color", payload.color, "rainbowSpeed", payload.rainbowSpeed);
  return payload;
}
std::size_t ColorWheelPayload::hashValue() const {
  return hashFields(color.hashValue(), hashDouble(rainbowSpeed));
}
std::ostream& operator<<(std::ostream& stream, const ColorWheelPayload& payload) {
  return stream << "ColorWheelPayload(color: " << payload.color.description()
                << ", rainbowSpeed: " << text(payload.rainbowSpeed) << ")";
}

// ---- PanTiltPayload

void PanTiltPayload::encode(Encoder& encoder) const {
  platform::encodeFields(encoder, "panAngle", panAngle, "tiltAngle", tiltAngle, "infinitePanMode",
                         infinitePanMode, "infiniteTiltMode", infiniteTiltMode, "infinitePanSpeed",
                         infinitePanSpeed, "infiniteTiltSpeed", infiniteTiltSpeed);
}
PanTiltPayload PanTiltPayload::decode(Decoder& decoder) {
  PanTiltPayload payload;
  platform::decodeFields(decoder, "panAngle", payload.panAngle, "tiltAngle", payload.tiltAngle,
                         "infinitePanMode", payload.infinitePanMode, "infiniteTiltMode",
                         payload.infiniteTiltMode, "infinitePanSpeed", payload.infinitePanSpeed,
                         "infiniteTiltSpeed", payload.infiniteTiltSpeed);
  return payload;
}
std::size_t PanTiltPayload::hashValue() const {
  return hashFields(hashDouble(panAngle), hashDouble(tiltAngle), hashCode(infinitePanMode),
                    hashCode(infiniteTiltMode), hashDouble(infinitePanSpeed), hashDouble(infiniteTiltSpeed));
}
std::ostream& operator<<(std::ostream& stream, const PanTiltPayload& payload) {
  return stream << "PanTiltPayload(panAngle: " << text(payload.panAngle)
                << ", tiltAngle: " << text(payload.tiltAngle)
                << ", infinitePanMode: " << int(payload.infinitePanMode)
                << ", infiniteTiltMode: " << int(payload.infiniteTiltMode)
                << ", infinitePanSpeed: " << text(payload.infinitePanSpeed)
                << ", infiniteTiltSpeed: " << text(payload.infiniteTiltSpeed) << ")";
}

// ---- SpeedPayload

void SpeedPayload::encode(Encoder& encoder) const {
  platform::encodeFields(encoder, "speedMode", speedMode, "vectorSpeed", vectorSpeed);
}
SpeedPayload SpeedPayload::decode(Decoder& decoder) {
  SpeedPayload payload;
  platform::decodeFields(decoder, "speedMode", payload.speedMode, "vectorSpeed", payload.vectorSpeed);
  return payload;
}
std::size_t SpeedPayload::hashValue() const {
  return hashFields(hashCode(speedMode), hashDouble(vectorSpeed));
}
std::ostream& operator<<(std::ostream& stream, const SpeedPayload& payload) {
  return stream << "SpeedPayload(speedMode: " << int(payload.speedMode)
                << ", vectorSpeed: " << text(payload.vectorSpeed) << ")";
}

// ---- GoboWheelPayload

void GoboWheelPayload::encode(Encoder& encoder) const {
  platform::encodeFields(encoder, "gobo", gobo, "goboRotationMode", goboRotationMode, "goboShakeMode",
                         goboShakeMode, "goboRotationSpeed", goboRotationSpeed, "goboAngle", goboAngle,
                         "goboShakeSpeed", goboShakeSpeed, "goboCycleSpeed", goboCycleSpeed);
}
GoboWheelPayload GoboWheelPayload::decode(Decoder& decoder) {
  GoboWheelPayload payload;
  platform::decodeFields(decoder, "gobo", payload.gobo, "goboRotationMode", payload.goboRotationMode,
                         "goboShakeMode", payload.goboShakeMode, "goboRotationSpeed",
                         payload.goboRotationSpeed, "goboAngle", payload.goboAngle, "goboShakeSpeed",
                         payload.goboShakeSpeed, "goboCycleSpeed", payload.goboCycleSpeed);
  return payload;
}
std::size_t GoboWheelPayload::hashValue() const {
  return hashFields(gobo.hashValue(), hashCode(goboRotationMode), hashCode(goboShakeMode),
                    hashDouble(goboRotationSpeed), hashDouble(goboAngle), hashDouble(goboShakeSpeed),
                    hashDouble(goboCycleSpeed));
}
std::ostream& operator<<(std::ostream& stream, const GoboWheelPayload& payload) {
  return stream << "GoboWheelPayload(gobo: " << payload.gobo.identifier() << " on wheel "
                << int(payload.gobo.wheelIndex) << ", goboRotationMode: " << int(payload.goboRotationMode)
                << ", goboShakeMode: " << int(payload.goboShakeMode)
                << ", goboRotationSpeed: " << text(payload.goboRotationSpeed)
                << ", goboAngle: " << text(payload.goboAngle)
                << ", goboShakeSpeed: " << text(payload.goboShakeSpeed)
                << ", goboCycleSpeed: " << text(payload.goboCycleSpeed) << ")";
}

// ---- ShutterPayload

void ShutterPayload::encode(Encoder& encoder) const {
  platform::encodeFields(encoder, "shutterState", shutterState, "strobeSpeed", strobeSpeed,
                         "shutterPulseSpeed", shutterPulseSpeed);
}
ShutterPayload ShutterPayload::decode(Decoder& decoder) {
  ShutterPayload payload;
  platform::decodeFields(decoder, "shutterState", payload.shutterState, "strobeSpeed", payload.strobeSpeed,
                         "shutterPulseSpeed", payload.shutterPulseSpeed);
  return payload;
}
std::size_t ShutterPayload::hashValue() const {
  return hashFields(hashCode(shutterState), hashDouble(strobeSpeed), hashDouble(shutterPulseSpeed));
}
std::ostream& operator<<(std::ostream& stream, const ShutterPayload& payload) {
  return stream << "ShutterPayload(shutterState: " << int(payload.shutterState)
                << ", strobeSpeed: " << text(payload.strobeSpeed)
                << ", shutterPulseSpeed: " << text(payload.shutterPulseSpeed) << ")";
}

// ---- PrismWheelPayload

void PrismWheelPayload::encode(Encoder& encoder) const {
  platform::encodeFields(encoder, "prismType", prismType, "prismRotationMode", prismRotationMode,
                         "prismRotationSpeed", prismRotationSpeed, "prismAngle", prismAngle);
}
PrismWheelPayload PrismWheelPayload::decode(Decoder& decoder) {
  PrismWheelPayload payload;
  platform::decodeFields(decoder, "prismType", payload.prismType, "prismRotationMode",
                         payload.prismRotationMode, "prismRotationSpeed", payload.prismRotationSpeed,
                         "prismAngle", payload.prismAngle);
  return payload;
}
std::size_t PrismWheelPayload::hashValue() const {
  return hashFields(hashCode(prismType), hashCode(prismRotationMode), hashDouble(prismRotationSpeed),
                    hashDouble(prismAngle));
}
std::ostream& operator<<(std::ostream& stream, const PrismWheelPayload& payload) {
  return stream << "PrismWheelPayload(prismType: " << payload.prismType
                << ", prismRotationMode: " << int(payload.prismRotationMode)
                << ", prismRotationSpeed: " << text(payload.prismRotationSpeed)
                << ", prismAngle: " << text(payload.prismAngle) << ")";
}

// ---- Single-value payloads

void FocusPayload::encode(Encoder& encoder) const {
  platform::encodeFields(encoder, "focus", focus);
}
FocusPayload FocusPayload::decode(Decoder& decoder) {
  FocusPayload payload;
  platform::decodeFields(decoder, "focus", payload.focus);
  return payload;
}
std::size_t FocusPayload::hashValue() const {
  return hashDouble(focus);
}
std::ostream& operator<<(std::ostream& stream, const FocusPayload& payload) {
  return stream << "FocusPayload(focus: " << text(payload.focus) << ")";
}

void ZoomPayload::encode(Encoder& encoder) const {
  platform::encodeFields(encoder, "zoomAngle", zoomAngle);
}
ZoomPayload ZoomPayload::decode(Decoder& decoder) {
  ZoomPayload payload;
  platform::decodeFields(decoder, "zoomAngle", payload.zoomAngle);
  return payload;
}
std::size_t ZoomPayload::hashValue() const {
  return hashDouble(zoomAngle);
}
std::ostream& operator<<(std::ostream& stream, const ZoomPayload& payload) {
  return stream << "ZoomPayload(zoomAngle: " << text(payload.zoomAngle) << ")";
}

void IrisPayload::encode(Encoder& encoder) const {
  platform::encodeFields(encoder, "irisSize", irisSize);
}
IrisPayload IrisPayload::decode(Decoder& decoder) {
  IrisPayload payload;
  platform::decodeFields(decoder, "irisSize", payload.irisSize);
  return payload;
}
std::size_t IrisPayload::hashValue() const {
  return hashDouble(irisSize);
}
std::ostream& operator<<(std::ostream& stream, const IrisPayload& payload) {
  return stream << "IrisPayload(irisSize: " << text(payload.irisSize) << ")";
}

void FogPayload::encode(Encoder& encoder) const {
  platform::encodeFields(encoder, "fogAmount", fogAmount);
}
FogPayload FogPayload::decode(Decoder& decoder) {
  FogPayload payload;
  platform::decodeFields(decoder, "fogAmount", payload.fogAmount);
  return payload;
}
std::size_t FogPayload::hashValue() const {
  return hashDouble(fogAmount);
}
std::ostream& operator<<(std::ostream& stream, const FogPayload& payload) {
  return stream << "FogPayload(fogAmount: " << text(payload.fogAmount) << ")";
}

// ---- FrostPayload

void FrostPayload::encode(Encoder& encoder) const {
  platform::encodeFields(encoder, "frostState", frostState, "frostAmount", frostAmount, "frostPulseSpeed",
                         frostPulseSpeed);
}
FrostPayload FrostPayload::decode(Decoder& decoder) {
  FrostPayload payload;
  platform::decodeFields(decoder, "frostState", payload.frostState, "frostAmount", payload.frostAmount,
                         "frostPulseSpeed", payload.frostPulseSpeed);
  return payload;
}
std::size_t FrostPayload::hashValue() const {
  return hashFields(hashCode(frostState), hashDouble(frostAmount), hashDouble(frostPulseSpeed));
}
std::ostream& operator<<(std::ostream& stream, const FrostPayload& payload) {
  return stream << "FrostPayload(frostState: " << int(payload.frostState)
                << ", frostAmount: " << text(payload.frostAmount)
                << ", frostPulseSpeed: " << text(payload.frostPulseSpeed) << ")";
}

// ---- LampPayload, CommandPayload, CustomPayload

void LampPayload::encode(Encoder& encoder) const {
  platform::encodeFields(encoder, "lampState", lampState);
}
LampPayload LampPayload::decode(Decoder& decoder) {
  LampPayload payload;
  platform::decodeFields(decoder, "lampState", payload.lampState);
  return payload;
}
std::size_t LampPayload::hashValue() const {
  return hashCode(lampState);
}
std::ostream& operator<<(std::ostream& stream, const LampPayload& payload) {
  return stream << "LampPayload(lampState: " << int(payload.lampState) << ")";
}

void CommandPayload::encode(Encoder& encoder) const {
  platform::encodeFields(encoder, "commandIndex", commandIndex);
}
CommandPayload CommandPayload::decode(Decoder& decoder) {
  CommandPayload payload;
  platform::decodeFields(decoder, "commandIndex", payload.commandIndex);
  return payload;
}
std::size_t CommandPayload::hashValue() const {
  return hashCode(commandIndex);
}
std::ostream& operator<<(std::ostream& stream, const CommandPayload& payload) {
  return stream << "CommandPayload(commandIndex: " << payload.commandIndex << ")";
}

void CustomPayload::encode(Encoder& encoder) const {
  platform::encodeFields(encoder, "value", value);
}
CustomPayload CustomPayload::decode(Decoder& decoder) {
  CustomPayload payload;
  platform::decodeFields(decoder, "value", payload.value);
  return payload;
}
std::size_t CustomPayload::hashValue() const {
  return hashFields(hashCode(value.optionIndex), hashDouble(value.optionValue));
}
std::ostream& operator<<(std::ostream& stream, const CustomPayload& payload) {
  return stream << "CustomPayload(value: " << payload.value.description() << ")";
}

// ---- Any payload

AnyFeaturePayload zeroPayload(const Feature& feature) {
  return withPayloadType(feature,
                         []<class P>(std::type_identity<P>) -> AnyFeaturePayload { return P::zero; });
}

void encodeFeaturePayload(Encoder& encoder, const AnyFeaturePayload& payload) {
  std::visit([&](const auto& held) { held.encode(encoder); }, payload);
}

AnyFeaturePayload decodeFeaturePayload(Decoder& decoder, const Feature& feature) {
  return withPayloadType(
      feature, [&]<class P>(std::type_identity<P>) -> AnyFeaturePayload { return P::decode(decoder); });
}

}  // namespace tarnovel
