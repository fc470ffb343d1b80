#include "app/engine/ModifierApplicability.h"

#include "FPStorage/Effect.h"
#include "FPStorage/PersistentFPContainer.h"
#include "FPStorage/PersistentFPStore.h"
#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "TarnovelBase/BaseFunctions.h"
#include "TarnovelBase/Gobo.h"

namespace tarnovel {

namespace {

template <class Test>
bool anyWheel(PersistentFPContainer& container, std::initializer_list<Feature> wheels, Test&& test) {
  int index = 0;
  for (const Feature& wheel : wheels) {
    if (container.featureIsDefined(wheel) && test(index)) return true;
    ++index;
  }
  return false;
}

bool isRotating(std::int64_t mode) {
  return mode >= 1 && mode <= 3;
}

}  // namespace

bool modifierAppliesToFixtureContents(Modifier modifier, PersistentFPContainer& container,
                                      const FixtureSpec* spec) {
  auto acted = features(modifier);
  bool anyDefined = false;
  for (const auto& feature : acted) anyDefined = anyDefined || container.featureIsDefined(feature);
  if (!anyDefined) return false;
  auto node = container.node(FPCNodeSelector::fixture);
  using enum Modifier;
  switch (modifier) {
    case rainbowSpeed:
      return anyWheel(
          container, {Feature::colorWheel0, Feature::colorWheel1, Feature::colorWheel2}, [&](int i) {
            ColorWheelPayload payload = i == 0   ? node.colorWheel0Payload()
                                        : i == 1 ? node.colorWheel1Payload()
                                                 : node.colorWheel2Payload();
            const DynamicColor* dynamic = payload.color.dynamicColor();
            return dynamic && (*dynamic == DynamicColor::rainbowCW || *dynamic == DynamicColor::rainbowCCW);
          });
    case vectorSpeed:
      return node.speedPayload().speedMode == 1;
    case infinitePanSpeed:
      return node.panTiltPayload().infinitePanMode != 0;
    case infiniteTiltSpeed:
      return node.panTiltPayload().infiniteTiltMode != 0;
    case panAngle:
      return node.panTiltPayload().infinitePanMode == 0;
    case tiltAngle:
      return node.panTiltPayload().infiniteTiltMode == 0;
    case goboRotationSpeed:
    case goboShakeSpeed:
    case goboCycleSpeed:
      return anyWheel(container, {Feature::goboWheel0, Feature::goboWheel1, Feature::goboWheel2}, [&](int i) {
        GoboWheelPayload payload = i == 0   ? node.goboWheel0Payload()
                                   : i == 1 ? node.goboWheel1Payload()
                                            : node.goboWheel2Payload();
        if (modifier == goboRotationSpeed) return isRotating(payload.goboRotationMode);
        if (modifier == goboShakeSpeed) return payload.goboShakeMode == 1;
        auto special = payload.gobo.type.specialID();
        return special && (*special == SpecialGoboID::clockwiseCycle ||
                           *special == SpecialGoboID::counterclockwiseCycle);
      });
    case strobeSpeed:
      return ZQShutterStateIsStrobe(node.shutterPayload().shutterState);
    case shutterPulseSpeed:
      return ZQShutterStateIsPulse(node.shutterPayload().shutterState);
    case prismRotationSpeed:
      return anyWheel(container, {Feature::prismWheel0, Feature::prismWheel1}, [&](int i) {
        PrismWheelPayload payload = i == 0 ? node.prismWheel0Payload() : node.prismWheel1Payload();
        return isRotating(payload.prismRotationMode);
      });
    case hue: {
      const ColorSpec* color = spec ? spec->color() : nullptr;
      return color && (color->supportsRGB() || color->supportsCMY());
    }
    case colorTemperature: {
      const ColorSpec* color = spec ? spec->color() : nullptr;
      return color && color->supportsColorTemperature();
    }
    case greenSaturation: {
      const ColorSpec* color = spec ? spec->color() : nullptr;
      return color && color->supportsGreenSaturation();
    }
    case xfadeToColor: {
      const ColorSpec* color = spec ? spec->color() : nullptr;
      return color && color->supportsXfadeToColor();
    }
    default:
      return true;
  }
}

namespace {

// Whether the effect runs on the beat: its own "beatControlled" entry, else
// its class default; a missing or non-boolean value counts as free-running.
bool isBeatControlled(const Effect& effect, const BeatControlledDefault& classDefault) {
  auto parameters = effect.parameters();
  if (auto found = parameters->find("beatControlled"); found != parameters->end())
    return found->second.kind() == platform::ArchiveValue::Kind::boolean && found->second.boolValue() == true;
  if (classDefault)
    if (auto value = classDefault(effect)) return *value;
  return false;
}

// True or no answer.
bool presetDecides(const PresetContents& preset, Modifier modifier,
                   const BeatControlledDefault& classDefault) {
  if (preset.store) {
    for (const auto& effect : preset.store->effects()) {
      if (effect->extent().isEmpty()) continue;
      bool timed = effect->effectClass() != EffectClass::fanning;
      if (modifier == Modifier::timeOffset && timed) return true;
      if (modifier == Modifier::effectSpeed && timed && !isBeatControlled(*effect, classDefault)) return true;
      if (modifier == Modifier::beatMultiplier && timed && isBeatControlled(*effect, classDefault))
        return true;
    }
  }
  for (const auto& [container, spec] : preset.containersByFixture)
    if (container && modifierAppliesToFixtureContents(modifier, *container, spec)) return true;
  return false;
}

}  // namespace

bool canApplyModifier(const ModifierHostContents& host, Modifier modifier,
                      const BeatControlledDefault& classDefault) {
  if (host.kind != ModifierHostContents::Kind::cue) return host.kind == ModifierHostContents::Kind::frame;
  if (modifier == Modifier::fadeTime) return true;
  for (const auto& item : host.items) {
    if (const auto* preset = std::get_if<PresetContents>(&item)) {
      if (presetDecides(*preset, modifier, classDefault)) return true;
    } else if (const auto* sequence = std::get_if<SequenceContents>(&item)) {
      if (modifier == Modifier::sequenceSpeed && !sequence->isBeatControlled) return true;
      if (modifier == Modifier::beatMultiplier && sequence->isBeatControlled) return true;
      for (const auto& preset : sequence->presets)
        if (presetDecides(preset, modifier, classDefault)) return true;
    }
  }
  return false;
}

}  // namespace tarnovel
