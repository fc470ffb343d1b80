#pragma once

// The modifiers that scale or shift what a mixer source outputs. The user
// works with sixteen meta modifiers (speed, beat multiplier, intensity, hue,
// ...) shown as widgets on cues, frames and sequences; the engine works with
// twenty-seven modifiers, each driven by one meta modifier (speed drives the
// twelve speed modifiers, every other meta modifier the modifier of its own
// name). The names are the stored and exchanged forms.
//
//   auto speed = MetaModifier::fromName("speed");                       // MetaModifier::speed
//   double neutral = MetaModifierSpec::forMetaModifier(*speed).neutralValue;   // 1.0
//   double combined = spec.combineValues(inherited, local);
//
// The descriptions hold what a model needs of a meta modifier: its
// modifiers, display and OSC names, icon name, neutral value, coarse stride
// and how an inherited and a local value combine. The slider functions,
// formatters and parsers of the controls belong to the user interface.
//
// Threads: the table is built once, on first use, and is immutable after;
// read it from any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

class Feature;

enum class MetaModifier : std::uint8_t {
  speed = 1,
  beatMultiplier,
  timeOffset,
  fadeTime,
  intensity,
  hue,
  colorTemperature,
  greenSaturation,
  xfadeToColor,
  panAngle,
  tiltAngle,
  focus,
  zoomAngle,
  irisSize,
  frostAmount,
  fogAmount,
};

enum class Modifier : std::uint8_t {
  sequenceSpeed = 1,
  effectSpeed,
  rainbowSpeed,
  vectorSpeed,
  infinitePanSpeed,
  infiniteTiltSpeed,
  goboRotationSpeed,
  goboShakeSpeed,
  goboCycleSpeed,
  strobeSpeed,
  shutterPulseSpeed,
  prismRotationSpeed,
  beatMultiplier,
  timeOffset,
  fadeTime,
  intensity,
  hue,
  colorTemperature,
  greenSaturation,
  xfadeToColor,
  panAngle,
  tiltAngle,
  focus,
  zoomAngle,
  irisSize,
  frostAmount,
  fogAmount,
};

// Every case in order.
std::span<const MetaModifier> allMetaModifiers();
std::span<const Modifier> allModifiers();

// "speed", "beatMultiplier", ...; the case whose name is exactly the text.
std::string_view stringValue(MetaModifier metaModifier);
std::optional<MetaModifier> metaModifierFromName(std::string_view name);
// 1 ... 16; any other raw value is none.
std::optional<MetaModifier> metaModifierFromRawValue(std::int64_t rawValue);

// The case name ("sequenceSpeed"); the case whose name is exactly the text.
std::string_view stringValue(Modifier modifier);
std::optional<Modifier> modifierFromName(std::string_view name);
std::optional<Modifier> modifierFromRawValue(std::int64_t rawValue);
// The twelve speed modifiers are sequenceSpeed ... prismRotationSpeed.
bool isSpeedModifier(Modifier modifier);
// The features a modifier acts on (none for the timing modifiers).
std::vector<Feature> features(Modifier modifier);

// How an inherited and a local value of a meta modifier combine.
enum class ModifierCombination : std::uint8_t {
  multiply,  // a × b
  add,       // a + b
  // Both truncated to whole numbers, multiplied, divided by 24 (integer
  // division) and held within 2 ... 288: the successive beat scaling.
  beatScaling,
};

struct MetaModifierSpec {
  MetaModifier metaModifier;
  std::vector<Modifier> modifiers;
  // Localised once, when the table is built.
  std::string localizedName;
  std::string oscName;
  std::string iconName;
  // The value that means no change; a meta modifier without a stored value has it.
  double neutralValue = 0;
  // The step of a coarse adjustment; 0 where there is none.
  double coarseStride = 0;
  ModifierCombination combination = ModifierCombination::multiply;

  // `inherited` comes from the supersources, `local` is the value set here.
  double combineValues(double inherited, double local) const;

  // The sixteen descriptions in MetaModifier order.
  static std::span<const MetaModifierSpec> allSpecs();
  static const MetaModifierSpec& forMetaModifier(MetaModifier metaModifier);
  // The description of the meta modifier that drives the modifier.
  static const MetaModifierSpec& forModifier(Modifier modifier);
  static const MetaModifierSpec* forOSCName(std::string_view oscName);
};

// A mixer source's rank among the active sources: a higher primary value
// wins; the secondary value orders sources of one primary value.
struct MixerSourcePriority {
  std::int64_t primary = 0;
  double secondary = 0;
  friend bool operator==(const MixerSourcePriority&, const MixerSourcePriority&) = default;
};

}  // namespace tarnovel
