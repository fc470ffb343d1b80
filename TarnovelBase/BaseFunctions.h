#pragma once

// Plain functions over the integer codes and numbers that the enumerations,
// formatters, fixture editor and property panes share: name splitting,
// shutter/speed/prism/frost codes, beat multipliers and the slider
// translation functions.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel::platform {
class Defaults;
}

namespace tarnovel {

// ---- Names and numbers

// Splits a name such as "PrismWheel1" or "Dimmer 12" into the text before
// its first decimal digit ("PrismWheel", "Dimmer ") and the integer that
// follows (1, 12). Leading white space is skipped as the string scanner
// does. Either output may be null. A text that begins with a digit leaves
// `prefix` untouched; a text without an integer leaves `number` untouched.
void ZQSplitTrailingNumber(std::string_view text, std::string* prefix, std::int64_t* number);

// ---- Shutter, speed, prism and frost codes

// Each is false for a code that is not a listed shutter state.
bool ZQShutterStateIsStrobe(std::int64_t code);
bool ZQShutterStateIsPulse(std::int64_t code);
// The non-random strobe and pulse states, which have detail settings.
bool ZQShutterStateHasDetails(std::int64_t code);
bool ZQShutterStateIsRandom(std::int64_t code);
// Whether a speed applies; a sound-active strobe has none.
bool ZQShutterStateUsesSpeed(std::int64_t code, bool soundActive);

// Localised names of the codes; nothing for a code that is not listed.
std::optional<std::string> ZQLocalizedShutterStateName(std::int64_t code, bool soundActive);
std::optional<std::string> ZQLocalizedSpeedModeName(std::int64_t code);
std::optional<std::string> ZQLocalizedPrismName(std::int64_t code);
std::optional<std::string> ZQLocalizedFrostStateName(std::int64_t code);

// ---- Beat multipliers: a number of 24ths of a beat

inline constexpr std::uint64_t kBeatMultiplierDenominator = 24;
inline constexpr std::uint64_t kMinimumBeatMultiplier = 2;
inline constexpr std::uint64_t kMaximumBeatMultiplier = 288;
// One twelfth of a beat up to twelve beats, ascending.
inline constexpr std::array<std::uint64_t, 13> kValidBeatMultipliers{2,  3,  4,  6,   8,   12, 24,
                                                                     48, 72, 96, 144, 192, 288};

bool ZQIsValidBeatMultiplier(std::uint64_t multiplier);
// The next larger valid multiplier; 288 stays 288. The previous smaller one;
// 2 stays 2. Callers pass valid multipliers only. An invalid one (a damaged
// file, say) is logged as "Invalid beat multiplier <m>." and steps to the
// nearest valid value above (next) or below (previous) it, within 2...288.
std::uint64_t ZQNextBeatMultiplier(std::uint64_t multiplier);
std::uint64_t ZQPreviousBeatMultiplier(std::uint64_t multiplier);
// multiplier × factor / 24 (integer division), clamped to 2...288 and not
// snapped to a valid multiplier. A product beyond 64 bits clamps to 288.
std::uint64_t ZQScaleBeatMultiplier(std::uint64_t multiplier, std::uint64_t factor);
// beats × multiplier / 24.
double beatsForBeatMultiplier(std::uint64_t multiplier, double beats);

// The same, for value-type code.
inline bool isValidBeatMultiplier(std::uint64_t multiplier) {
  return ZQIsValidBeatMultiplier(multiplier);
}
inline std::uint64_t scaleBeatMultiplier(std::uint64_t multiplier, std::uint64_t factor) {
  return ZQScaleBeatMultiplier(multiplier, factor);
}

// ---- Slider translation functions

// Maps a real value to the position of a slider and back, on values
// normalised to 0...1; the range versions clamp x to min...max first and
// scale the result back into it. An empty or reversed range (max <= min)
// gives the clamped x unchanged.
// The four functions are shared immutable objects, usable from any thread.
class ZQTranslationFunction {
 public:
  virtual ~ZQTranslationFunction() = default;
  ZQTranslationFunction(const ZQTranslationFunction&) = delete;
  ZQTranslationFunction& operator=(const ZQTranslationFunction&) = delete;

  // "Log10", "Log50" or "Exp10"; any other name gives the identity. A
  // setting that is not there reads as the empty name, the identity too.
  static const ZQTranslationFunction& translationFunctionNamed(std::string_view name);

  virtual double displayValueForRealValue(double x) const = 0;
  virtual double realValueForDisplayValue(double x) const = 0;
  double displayValueForRealValue(double x, double min, double max) const;
  double realValueForDisplayValue(double x, double min, double max) const;

 protected:
  // Only the concrete functions below are made.
  ZQTranslationFunction() = default;
};

class ZQIdentityFunction final : public ZQTranslationFunction {
 public:
  using ZQTranslationFunction::displayValueForRealValue;
  using ZQTranslationFunction::realValueForDisplayValue;
  double displayValueForRealValue(double x) const override;
  double realValueForDisplayValue(double x) const override;
};

class ZQLog10Function final : public ZQTranslationFunction {
 public:
  using ZQTranslationFunction::displayValueForRealValue;
  using ZQTranslationFunction::realValueForDisplayValue;
  double displayValueForRealValue(double x) const override;
  double realValueForDisplayValue(double x) const override;
};

class ZQLog50Function final : public ZQTranslationFunction {
 public:
  using ZQTranslationFunction::displayValueForRealValue;
  using ZQTranslationFunction::realValueForDisplayValue;
  double displayValueForRealValue(double x) const override;
  double realValueForDisplayValue(double x) const override;
};

class ZQExp10Function final : public ZQTranslationFunction {
 public:
  using ZQTranslationFunction::displayValueForRealValue;
  using ZQTranslationFunction::realValueForDisplayValue;
  double displayValueForRealValue(double x) const override;
  double realValueForDisplayValue(double x) const override;
};

// The same mapping by name, without the objects.
double ZQDisplayValueForRealValue(std::string_view name, double x);
double ZQRealValueForDisplayValue(std::string_view name, double x);
double ZQDisplayValueForRealValueInRange(std::string_view name, double x, double min, double max);
double ZQRealValueForDisplayValueInRange(std::string_view name, double x, double min, double max);

// The user settings that name the translation function of a kind of slider;
// their values are the names above.
namespace translation_function_keys {
inline constexpr std::string_view intensity = "IntensityTranslationFunc";
inline constexpr std::string_view rainbowSpeed = "RainbowSpeedTranslationFunc";
inline constexpr std::string_view goboRotationSpeed = "GoboRotationSpeedTranslationFunc";
inline constexpr std::string_view goboShakeSpeed = "GoboShakeSpeedTranslationFunc";
inline constexpr std::string_view goboCycleSpeed = "GoboCycleSpeedTranslationFunc";
inline constexpr std::string_view strobeSpeed = "StrobeSpeedTranslationFunc";
inline constexpr std::string_view shutterPulseSpeed = "ShutterPulseSpeedTranslationFunc";
inline constexpr std::string_view prismRotationSpeed = "PrismRotationSpeedTranslationFunc";
inline constexpr std::string_view frostPulseSpeed = "FrostPulseSpeedTranslationFunc";
inline constexpr std::string_view cueIntensity = "CueIntensityTranslationFunc";
inline constexpr std::string_view sequenceSpeed = "SequenceSpeedTranslationFunc";
inline constexpr std::string_view cueSpeed = "CueSpeedTranslationFunc";
inline constexpr std::array<std::string_view, 12> all{
    intensity,         rainbowSpeed,       goboRotationSpeed, goboShakeSpeed, goboCycleSpeed, strobeSpeed,
    shutterPulseSpeed, prismRotationSpeed, frostPulseSpeed,   cueIntensity,   sequenceSpeed,  cueSpeed};
}  // namespace translation_function_keys

// The translation function that a setting (one of the keys above) names, read
// from the user's settings, or from `defaults`; a missing setting or an
// unknown name gives the identity.
const ZQTranslationFunction& translationFunctionForSetting(std::string_view key);
const ZQTranslationFunction& translationFunctionForSetting(std::string_view key,
                                                           const platform::Defaults& defaults);

}  // namespace tarnovel
