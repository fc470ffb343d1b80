#include "app/engine/values/MetaModifier.h"

#include "TarnovelBase/Feature.h"
#include "TarnovelBase/IconNames.h"
#include "platform/log/Assert.h"
#include "platform/strings/LocalizedStrings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnovel {

namespace {

constexpr std::array kMetaModifiers{MetaModifier::speed,
                                    MetaModifier::beatMultiplier,
                                    MetaModifier::timeOffset,
                                    MetaModifier::fadeTime,
                                    MetaModifier::intensity,
                                    MetaModifier::hue,
                                    MetaModifier::colorTemperature,
                                    MetaModifier::greenSaturation,
                                    MetaModifier::xfadeToColor,
                                    MetaModifier::panAngle,
                                    MetaModifier::tiltAngle,
                                    MetaModifier::focus,
                                    MetaModifier::zoomAngle,
                                    MetaModifier::irisSize,
                                    MetaModifier::frostAmount,
                                    MetaModifier::fogAmount};

constexpr std::array<std::string_view, 16> kMetaModifierNames{"speed",
                                                              "beatMultiplier",
                                                              "timeOffset",
                                                              "fadeTime",
                                                              "intensity",
                                                              "hue",
                                                              "colorTemperature",
                                                              "greenSaturation",
                                                              "xfadeToColor",
                                                              "panAngle",
                                                              "tiltAngle",
                                                              "focus",
                                                              "zoomAngle",
                                                              "irisSize",
                                                              "frostAmount",
                                                              "fogAmount"};

constexpr std::array kModifiers{Modifier::sequenceSpeed,
                                Modifier::effectSpeed,
                                Modifier::rainbowSpeed,
                                Modifier::vectorSpeed,
                                Modifier::infinitePanSpeed,
                                Modifier::infiniteTiltSpeed,
                                Modifier::goboRotationSpeed,
                                Modifier::goboShakeSpeed,
                                Modifier::goboCycleSpeed,
                                Modifier::strobeSpeed,
                                Modifier::shutterPulseSpeed,
                                Modifier::prismRotationSpeed,
                                Modifier::beatMultiplier,
                                Modifier::timeOffset,
                                Modifier::fadeTime,
                                Modifier::intensity,
                                Modifier::hue,
                                Modifier::colorTemperature,
                                Modifier::greenSaturation,
                                Modifier::xfadeToColor,
                                Modifier::panAngle,
                                Modifier::tiltAngle,
                                Modifier::focus,
                                Modifier::zoomAngle,
                                Modifier::irisSize,
                                Modifier::frostAmount,
                                Modifier::fogAmount};

constexpr std::array<std::string_view, 27> kModifierNames{"sequenceSpeed",
                                                          "effectSpeed",
                                                          "rainbowSpeed",
                                                          "vectorSpeed",
                                                          "infinitePanSpeed",
                                                          "infiniteTiltSpeed",
                                                          "goboRotationSpeed",
                                                          "goboShakeSpeed",
                                                          "goboCycleSpeed",
                                                          "strobeSpeed",
                                                          "shutterPulseSpeed",
                                                          "prismRotationSpeed",
                                                          "beatMultiplier",
                                                          "timeOffset",
                                                          "fadeTime",
                                                          "intensity",
                                                          "hue",
                                                          "colorTemperature",
                                                          "greenSaturation",
                                                          "xfadeToColor",
                                                          "panAngle",
                                                          "tiltAngle",
                                                          "focus",
                                                          "zoomAngle",
                                                          "irisSize",
                                                          "frostAmount",
                                                          "fogAmount"};

std::size_t indexOf(MetaModifier metaModifier) {
  const auto raw = static_cast<std::size_t>(metaModifier);
  if (raw < 1 || raw > kMetaModifiers.size()) platform::fatal("A meta modifier without a description.");
  return raw - 1;
}

std::size_t indexOf(Modifier modifier) {
  const auto raw = static_cast<std::size_t>(modifier);
  if (raw < 1 || raw > kModifiers.size()) platform::fatal("A modifier without a description.");
  return raw - 1;
}

std::string featureIconName(const Feature& feature) {
  return capabilityIconName(feature).value_or("Capabilities/Custom");
}

std::vector<MetaModifierSpec> makeSpecs() {
  constexpr double kTenDegrees = std::numbers::pi / 18;
  using enum MetaModifier;
  using enum ModifierCombination;
  std::vector<Modifier> speedModifiers(kModifiers.begin(), kModifiers.begin() + 12);
  auto own = [](MetaModifier metaModifier) {
    // Every meta modifier but speed drives the modifier of its own name.
    return std::vector<Modifier>{*modifierFromName(stringValue(metaModifier))};
  };
  auto text = [](std::string_view key) { return platform::localizedString(key); };
  std::vector<MetaModifierSpec> specs;
  specs.push_back({speed, speedModifiers, text("LiveUI-CueSpeedPopover-SpeedLabel"), "speed",
                   "Live/SpeedModifier", 1.0, 0, multiply});
  specs.push_back({beatMultiplier, own(beatMultiplier), text("Generic-BeatMultiplier"), "beatMultiplier",
                   "Generic/Beat", 24.0, 0, beatScaling});
  specs.push_back({timeOffset, own(timeOffset), text("CurveEffects-SliderLabel-TimeOffset"), "timeOffset",
                   "Live/TimeOffsetModifier", 0.0, 0.1, add});
  specs.push_back({fadeTime, own(fadeTime), text("Modifier-FadeTime"), "fadeTime", "Live/FadeTimeModifier",
                   1.0, 0.1, multiply});
  specs.push_back({intensity, own(intensity), Feature::intensity.localizedName(), "dimmer",
                   featureIconName(Feature::intensity), 1.0, 0.1, multiply});
  specs.push_back({hue, own(hue), text("HSB-Hue"), "hue", "Live/HueModifier", 0.0, 1.0 / 36, add});
  specs.push_back({colorTemperature, own(colorTemperature), text("CapabName-ColorFilter"), "colorTemperature",
                   "Capabilities/ColorFilter", 0.0, 100, add});
  specs.push_back({greenSaturation, own(greenSaturation), text("CapabName-GreenSaturation"),
                   "greenSaturation", "Capabilities/GreenSaturation", 0.0, 0.1, add});
  specs.push_back({xfadeToColor, own(xfadeToColor), text("CapabName-XfadeToColor"), "xfadeToColor",
                   "Capabilities/XfadeToColor", 1.0, 0.1, multiply});
  specs.push_back({panAngle, own(panAngle), text("ExconFixtureProperty-panAngle"), "panAngle",
                   "Capabilities/Pan", 0.0, kTenDegrees, add});
  specs.push_back({tiltAngle, own(tiltAngle), text("ExconFixtureProperty-tiltAngle"), "tiltAngle",
                   "Capabilities/Tilt", 0.0, kTenDegrees, add});
  specs.push_back({focus, own(focus), text("ExconFixtureProperty-focus"), "focus",
                   featureIconName(Feature::focus), 1.0, 0.1, multiply});
  specs.push_back({zoomAngle, own(zoomAngle), text("ExconFixtureProperty-zoomAngle"), "zoomAngle",
                   featureIconName(Feature::zoom), 1.0, 0.1, multiply});
  specs.push_back({irisSize, own(irisSize), text("ExconFixtureProperty-irisSize"), "irisSize",
                   featureIconName(Feature::iris), 1.0, 0.1, multiply});
  specs.push_back({frostAmount, own(frostAmount), text("ExconFixtureProperty-frostAmount"), "frostAmount",
                   featureIconName(Feature::frost), 1.0, 0.1, multiply});
  specs.push_back({fogAmount, own(fogAmount), text("ExconFixtureProperty-fogAmount"), "fogAmount",
                   featureIconName(Feature::fog), 1.0, 0.1, multiply});
  return specs;
}

const std::vector<MetaModifierSpec>& specs() {
  static const std::vector<MetaModifierSpec> table = makeSpecs();
  return table;
}

}  // namespace

std::span<const MetaModifier> allMetaModifiers() {
  return kMetaModifiers;
}

std::span<const Modifier> allModifiers() {
  return kModifiers;
}

std::string_view stringValue(MetaModifier metaModifier) {
  return kMetaModifierNames[indexOf(metaModifier)];
}

std::optional<MetaModifier> metaModifierFromName(std::string_view name) {
  for (std::size_t i = 0; i < kMetaModifierNames.size(); ++i)
    if (kMetaModifierNames[i] == name) return kMetaModifiers[i];
  return std::nullopt;
}

std::optional<MetaModifier> metaModifierFromRawValue(std::int64_t rawValue) {
  if (rawValue < 1 || rawValue > static_cast<std::int64_t>(kMetaModifiers.size())) return std::nullopt;
  return kMetaModifiers[static_cast<std::size_t>(rawValue - 1)];
}

std::string_view stringValue(Modifier modifier) {
  return kModifierNames[indexOf(modifier)];
}

std::optional<Modifier> modifierFromName(std::string_view name) {
  for (std::size_t i = 0; i < kModifierNames.size(); ++i)
    if (kModifierNames[i] == name) return kModifiers[i];
  return std::nullopt;
}

std::optional<Modifier> modifierFromRawValue(std::int64_t rawValue) {
  if (rawValue < 1 || rawValue > static_cast<std::int64_t>(kModifiers.size())) return std::nullopt;
  return kModifiers[static_cast<std::size_t>(rawValue - 1)];
}

bool isSpeedModifier(Modifier modifier) {
  return indexOf(modifier) < 12;
}

std::vector<Feature> features(Modifier modifier) {
  using enum Modifier;
  switch (modifier) {
    case rainbowSpeed:
      return {Feature::colorWheel0, Feature::colorWheel1, Feature::colorWheel2};
    case vectorSpeed:
      return {Feature::speed};
    case infinitePanSpeed:
    case infiniteTiltSpeed:
    case panAngle:
    case tiltAngle:
      return {Feature::panTilt};
    case goboRotationSpeed:
    case goboShakeSpeed:
    case goboCycleSpeed:
      return {Feature::goboWheel0, Feature::goboWheel1, Feature::goboWheel2};
    case strobeSpeed:
    case shutterPulseSpeed:
      return {Feature::shutter};
    case prismRotationSpeed:
      return {Feature::prismWheel0, Feature::prismWheel1};
    case intensity:
      return {Feature::intensity};
    case hue:
    case colorTemperature:
    case greenSaturation:
    case xfadeToColor:
      return {Feature::color};
    case focus:
      return {Feature::focus};
    case zoomAngle:
      return {Feature::zoom};
    case irisSize:
      return {Feature::iris};
    case frostAmount:
      return {Feature::frost};
    case fogAmount:
      return {Feature::fog};
    default:
      return {};
  }
}

double MetaModifierSpec::combineValues(double inherited, double local) const {
  switch (combination) {
    case ModifierCombination::multiply:
      return inherited * local;
    case ModifierCombination::add:
      return inherited + local;
    case ModifierCombination::beatScaling: {
      // Beat multipliers are finite and not negative; anything else is held
      // at the range's ends rather than converted out of range.
      auto whole = [](double value) {
        if (!(value > 0)) return std::uint64_t{0};
        return value >= 1e6 ? std::uint64_t{1'000'000} : static_cast<std::uint64_t>(value);
      };
      const std::uint64_t scaled = whole(inherited) * whole(local) / 24;
      return static_cast<double>(std::clamp<std::uint64_t>(scaled, 2, 288));
    }
  }
  return inherited * local;
}

std::span<const MetaModifierSpec> MetaModifierSpec::allSpecs() {
  return specs();
}

const MetaModifierSpec& MetaModifierSpec::forMetaModifier(MetaModifier metaModifier) {
  return specs()[indexOf(metaModifier)];
}

const MetaModifierSpec& MetaModifierSpec::forModifier(Modifier modifier) {
  if (isSpeedModifier(modifier)) return forMetaModifier(MetaModifier::speed);
  auto metaModifier = metaModifierFromName(stringValue(modifier));
  if (!metaModifier) platform::fatal("A modifier without a meta modifier.");
  return forMetaModifier(*metaModifier);
}

const MetaModifierSpec* MetaModifierSpec::forOSCName(std::string_view oscName) {
  for (const auto& spec : specs())
    if (spec.oscName == oscName) return &spec;
  return nullptr;
}

}  // namespace tarnovel
