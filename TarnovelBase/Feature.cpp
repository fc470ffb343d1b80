#include "TarnovelBase/Feature.h"

#include "TarnovelBase/BaseFunctions.h"
#include "TarnovelBase/Property.h"
#include "platform/coding/Coding.h"
#include "platform/core/UUID.h"
#include "platform/log/Assert.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringCompare.h"

#include <fmt/core.h>

#include <ostream>

namespace tarnovel {

namespace {

using SP = StandardProperty;

struct StandardFeatureInfo {
  std::string_view text;
  int wheel;  // -1: none
  bool continuous;
  std::span<const StandardProperty> properties;
};

constexpr SP kOnOffProperties[] = {SP::on};
constexpr SP kIntensityProperties[] = {SP::intensity};
constexpr SP kColorProperties[] = {
    SP::color,       SP::coolWhite,        SP::warmWhite,       SP::amber,       SP::lime,
    SP::ultraviolet, SP::colorTemperature, SP::greenSaturation, SP::xfadeToColor};
constexpr SP kColorWheel0Properties[] = {SP::color0, SP::rainbowSpeed0};
constexpr SP kColorWheel1Properties[] = {SP::color1, SP::rainbowSpeed1};
constexpr SP kColorWheel2Properties[] = {SP::color2, SP::rainbowSpeed2};
constexpr SP kPanTiltProperties[] = {SP::panAngle,         SP::tiltAngle,        SP::infinitePanMode,
                                     SP::infiniteTiltMode, SP::infinitePanSpeed, SP::infiniteTiltSpeed};
constexpr SP kSpeedProperties[] = {SP::speedMode, SP::vectorSpeed};
constexpr SP kGoboWheel0Properties[] = {
    SP::gobo0,      SP::goboRotationMode0, SP::goboShakeMode0, SP::goboRotationSpeed0,
    SP::goboAngle0, SP::goboShakeSpeed0,   SP::goboCycleSpeed0};
constexpr SP kGoboWheel1Properties[] = {
    SP::gobo1,      SP::goboRotationMode1, SP::goboShakeMode1, SP::goboRotationSpeed1,
    SP::goboAngle1, SP::goboShakeSpeed1,   SP::goboCycleSpeed1};
constexpr SP kGoboWheel2Properties[] = {
    SP::gobo2,      SP::goboRotationMode2, SP::goboShakeMode2, SP::goboRotationSpeed2,
    SP::goboAngle2, SP::goboShakeSpeed2,   SP::goboCycleSpeed2};
constexpr SP kShutterProperties[] = {SP::shutterState, SP::strobeSpeed, SP::shutterPulseSpeed};
constexpr SP kPrismWheel0Properties[] = {SP::prismType0, SP::prismRotationMode0, SP::prismRotationSpeed0,
                                         SP::prismAngle0};
constexpr SP kPrismWheel1Properties[] = {SP::prismType1, SP::prismRotationMode1, SP::prismRotationSpeed1,
                                         SP::prismAngle1};
constexpr SP kFocusProperties[] = {SP::focus};
constexpr SP kZoomProperties[] = {SP::zoomAngle};
constexpr SP kIrisProperties[] = {SP::irisSize};
// Amount first, unlike the frost payload and the property list.
constexpr SP kFrostProperties[] = {SP::frostAmount, SP::frostState, SP::frostPulseSpeed};
constexpr SP kFogProperties[] = {SP::fogAmount};
constexpr SP kLampProperties[] = {SP::lampState};
constexpr SP kCommandProperties[] = {SP::commandIndex};

// Indexed by raw value; entry 0 is no feature.
constexpr StandardFeatureInfo kInfo[standardFeatureTableSize] = {
    {"", -1, false, {}},
    {"OnOff", -1, false, kOnOffProperties},
    {"Intensity", -1, true, kIntensityProperties},
    {"Color", -1, true, kColorProperties},
    {"ColorWheel0", 0, false, kColorWheel0Properties},
    {"ColorWheel1", 1, false, kColorWheel1Properties},
    {"ColorWheel2", 2, false, kColorWheel2Properties},
    {"PanTilt", -1, true, kPanTiltProperties},
    {"Speed", -1, false, kSpeedProperties},
    {"GoboWheel0", 0, false, kGoboWheel0Properties},
    {"GoboWheel1", 1, false, kGoboWheel1Properties},
    {"GoboWheel2", 2, false, kGoboWheel2Properties},
    {"Shutter", -1, false, kShutterProperties},
    {"PrismWheel0", 0, false, kPrismWheel0Properties},
    {"PrismWheel1", 1, false, kPrismWheel1Properties},
    {"Focus", -1, true, kFocusProperties},
    {"Zoom", -1, true, kZoomProperties},
    {"Iris", -1, true, kIrisProperties},
    {"Frost", -1, true, kFrostProperties},
    {"Fog", -1, true, kFogProperties},
    {"Lamp", -1, false, kLampProperties},
    {"Command", -1, false, kCommandProperties},
};

const StandardFeatureInfo& info(StandardFeature feature) {
  auto raw = std::to_underlying(feature);
  // Only a value forged by a cast can miss the table.
  if (raw == 0 || raw >= standardFeatureTableSize)
    platform::fatal(fmt::format("Bad standard feature {}!", raw));
  return kInfo[raw];
}

using enum StandardFeature;
constexpr StandardFeature kDefaultDisplayOrder[] = {
    intensity,  color,   colorWheel0, colorWheel1, colorWheel2, goboWheel0,  goboWheel1,
    goboWheel2, panTilt, onOff,       shutter,     speed,       prismWheel0, prismWheel1,
    focus,      zoom,    iris,        frost,       fog,         lamp,        command};

[[noreturn]] void badWheel(int wheel) {
  platform::fatal(fmt::format("Bad wheel index {}!", wheel));
}

[[noreturn]] void onlyStandard() {
  platform::fatal("This property must only be used with standard features!");
}

}  // namespace

// ---- StandardFeature

std::string_view stringValue(StandardFeature feature) {
  return info(feature).text;
}

template <>
std::optional<StandardFeature> initFromString<StandardFeature>(std::string_view text) {
  for (std::size_t raw = 1; raw < standardFeatureTableSize; ++raw)
    if (kInfo[raw].text == text) return static_cast<StandardFeature>(raw);
  return std::nullopt;
}

std::ostream& operator<<(std::ostream& stream, StandardFeature feature) {
  return stream << stringValue(feature);
}

StandardFeature colorWheelFeature(int wheel) {
  static constexpr StandardFeature wheels[] = {colorWheel0, colorWheel1, colorWheel2};
  if (wheel < 0 || wheel > 2) badWheel(wheel);
  return wheels[wheel];
}

StandardFeature goboWheelFeature(int wheel) {
  static constexpr StandardFeature wheels[] = {goboWheel0, goboWheel1, goboWheel2};
  if (wheel < 0 || wheel > 2) badWheel(wheel);
  return wheels[wheel];
}

StandardFeature prismWheelFeature(int wheel) {
  static constexpr StandardFeature wheels[] = {prismWheel0, prismWheel1};
  if (wheel < 0 || wheel > 1) badWheel(wheel);
  return wheels[wheel];
}

bool hasWheelIndex(StandardFeature feature) {
  return info(feature).wheel >= 0;
}

int wheelIndex(StandardFeature feature) {
  const auto& entry = info(feature);
  if (entry.wheel < 0) platform::fatal(fmt::format("Feature {} has no wheelIndex.", entry.text));
  return entry.wheel;
}

std::span<const StandardProperty> properties(StandardFeature feature) {
  return info(feature).properties;
}

bool isContinuous(StandardFeature feature) {
  return info(feature).continuous;
}

std::span<const StandardFeature> standardFeatureDefaultDisplayOrder() {
  return kDefaultDisplayOrder;
}

bool isCustomFeatureIdentifier(std::string_view text) {
  return text.starts_with("custom");
}

// ---- Feature

const std::vector<Feature>& Feature::allStandardFeatures() {
  static const std::vector<Feature> features = [] {
    std::vector<Feature> list;
    for (StandardFeature feature : allCases<StandardFeature>()) list.emplace_back(feature);
    return list;
  }();
  return features;
}

const std::vector<Feature>& Feature::defaultDisplayOrder() {
  static const std::vector<Feature> features(std::begin(kDefaultDisplayOrder),
                                             std::end(kDefaultDisplayOrder));
  return features;
}

std::string Feature::makeCustomIdentifier(const platform::UUID& profile, std::uint64_t personalityIndex,
                                          std::uint64_t channel, std::uint64_t fourth) {
  std::string identifier = fmt::format("custom--{}--{}--{}", profile.uuidString(), personalityIndex, channel);
  if (fourth != 0) identifier += fmt::format("--{}", fourth);
  return identifier;
}

std::string Feature::makeNamedCustomIdentifier(std::string_view first, std::string_view second) {
  return fmt::format("custom--{}--{}", first, second);
}

std::optional<Feature> Feature::initFromString(std::string_view text) {
  if (auto standard = tarnovel::initFromString<StandardFeature>(text)) return Feature(*standard);
  if (isCustomFeatureIdentifier(text)) return Feature(std::string(text));
  return std::nullopt;
}

std::optional<Feature> Feature::initFromStandardRawValue(std::int64_t raw) {
  if (auto standard = initFromRawValue<StandardFeature>(raw)) return Feature(*standard);
  return std::nullopt;
}

StandardFeature Feature::standardFeature() const {
  if (isCustom()) onlyStandard();
  return standard_;
}

const std::string& Feature::customIdentifier() const {
  if (isStandard()) platform::fatal("This property must only be used with custom features!");
  return identifier_;
}

std::uint8_t Feature::standardRawValue() const {
  return std::to_underlying(standardFeature());
}

int Feature::wheelIndex() const {
  return tarnovel::wheelIndex(standardFeature());
}

bool Feature::isContinuous() const {
  if (isCustom()) platform::fatal("This property only applies to standard features.");
  return tarnovel::isContinuous(standard_);
}

std::vector<Property> Feature::properties() const {
  if (isCustom()) return {Property::custom(identifier_)};
  std::vector<Property> list;
  for (StandardProperty property : tarnovel::properties(standard_))
    list.push_back(Property::standard(property));
  return list;
}

std::string Feature::stringValue() const {
  return isCustom() ? identifier_ : std::string(tarnovel::stringValue(standard_));
}

std::string Feature::localizedName() const {
  if (isCustom()) return identifier_;
  std::string base;
  std::int64_t wheel = -1;
  ZQSplitTrailingNumber(tarnovel::stringValue(standard_), &base, &wheel);
  std::string name = platform::localizedString("FeatureName-" + base);
  if (wheel >= 0) name += fmt::format(" {}", wheel + 1);
  return name;
}

std::strong_ordering operator<=>(const Feature& a, const Feature& b) {
  if (a.isStandard() || b.isStandard()) {
    // The custom marker is 0 on the raw scale, so invert that case: standard first.
    if (a.isCustom()) return std::strong_ordering::greater;
    if (b.isCustom()) return std::strong_ordering::less;
    return a.standard_ <=> b.standard_;
  }
  return platform::localizedStandardCompare(a.identifier_, b.identifier_);
}

std::size_t Feature::customHashValue() const {
  // Mixed with a constant so that custom hashes stay apart from the raw values.
  return std::hash<std::string>{}(identifier_) ^ 0x9e3779b97f4a7c15ull;
}

void Feature::encode(platform::Encoder& encoder) const {
  platform::encodeRawValue(encoder, stringValue());
}

Feature Feature::decode(platform::Decoder& decoder) {
  return platform::decodeRawValue<Feature, std::string>(
      decoder, [](const std::string& text) { return Feature::initFromString(text); });
}

std::ostream& operator<<(std::ostream& stream, const Feature& feature) {
  return stream << feature.stringValue();
}

// ---- Feature masks

std::uint8_t customFeatureSlot(std::size_t index) {
  if (index > 255u - firstCustomFeatureSlot)
    platform::fatal(fmt::format("Custom feature index {} does not fit a feature slot!", index));
  return static_cast<std::uint8_t>(firstCustomFeatureSlot + index);
}

std::size_t customFeatureIndexOfSlot(std::uint8_t slot) {
  if (!isCustomFeatureSlot(slot))
    platform::fatal(fmt::format("Feature slot {} is not a custom feature slot!", slot));
  return slot - firstCustomFeatureSlot;
}

std::vector<std::uint8_t> setSlots(FeatureMask mask) {
  std::vector<std::uint8_t> slots;
  slots.reserve(static_cast<std::size_t>(std::popcount(mask)));
  for (std::uint8_t slot : setBits(mask)) slots.push_back(slot);
  return slots;
}

}  // namespace tarnovel
