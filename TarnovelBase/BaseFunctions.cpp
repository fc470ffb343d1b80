#include "TarnovelBase/BaseFunctions.h"

#include "platform/defaults/Defaults.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/Scanner.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>
#include <utility>

namespace tarnovel {

using platform::localizedString;

void ZQSplitTrailingNumber(std::string_view text, std::string* prefix, std::int64_t* number) {
  platform::Scanner scanner{std::string(text)};
  if (auto head = scanner.scanUpToCharacters(platform::CharacterSet::decimalDigits()); head && prefix)
    *prefix = std::move(*head);
  if (auto value = scanner.scanInteger(); value && number) *number = *value;
}

// ---- Shutter codes

namespace {

// One bit per shutter code 0...26.
constexpr std::uint32_t codeBits(std::initializer_list<int> codes) {
  std::uint32_t bits = 0;
  for (int code : codes) bits |= std::uint32_t{1} << code;
  return bits;
}

constexpr std::uint32_t kStrobeCodes = codeBits({2, 9, 10, 19, 20});
constexpr std::uint32_t kPulseCodes = codeBits({3, 4, 5, 6, 23, 24, 25, 26});
constexpr std::uint32_t kDetailCodes = codeBits({2, 3, 4, 5, 6, 9});
constexpr std::uint32_t kRandomCodes = codeBits({10, 19, 20, 23, 24, 25, 26});
constexpr std::uint32_t kSpeedCodes = codeBits({3, 4, 5, 6, 9, 10, 19, 20, 23, 24, 25, 26});

bool hasCode(std::uint32_t bits, std::int64_t code) {
  return code >= 0 && code <= 26 && (bits >> code & 1) != 0;
}

std::optional<std::string> nameFromTable(std::span<const std::pair<std::int64_t, const char*>> table,
                                         std::int64_t code) {
  for (const auto& [tableCode, key] : table)
    if (tableCode == code) return localizedString(key);
  return std::nullopt;
}

}  // namespace

bool ZQShutterStateIsStrobe(std::int64_t code) {
  return hasCode(kStrobeCodes, code);
}
bool ZQShutterStateIsPulse(std::int64_t code) {
  return hasCode(kPulseCodes, code);
}
bool ZQShutterStateHasDetails(std::int64_t code) {
  return hasCode(kDetailCodes, code);
}
bool ZQShutterStateIsRandom(std::int64_t code) {
  return hasCode(kRandomCodes, code);
}
bool ZQShutterStateUsesSpeed(std::int64_t code, bool soundActive) {
  return hasCode(kSpeedCodes, code) || (code == 2 && !soundActive);
}

// ---- Names

std::optional<std::string> ZQLocalizedShutterStateName(std::int64_t code, bool soundActive) {
  static constexpr std::pair<std::int64_t, const char*> table[] = {
      {0, "ShutterState-Closed"},
      {1, "ShutterState-Open"},
      {2, "ShutterState-Strobe"},
      {3, "ShutterState-PulseOpening"},
      {4, "ShutterState-PulseClosing"},
      {5, "ShutterState-PulseAlternating"},
      {6, "ShutterState-BurstPulse"},
      {9, "ShutterState-SyncStrobe"},
      {10, "ShutterState-RandomStrobe"},
      {19, "ShutterState-RandomSyncStrobe"},
      {20, "ShutterState-LightningStrobe"},
      {23, "ShutterState-RandomPulseOpening"},
      {24, "ShutterState-RandomPulseClosing"},
      {25, "ShutterState-RandomPulseAlternating"},
      {26, "ShutterState-RandomBurstPulse"},
  };
  if (code == 2 && soundActive) return localizedString("ShutterState-SoundActiveStrobe");
  return nameFromTable(table, code);
}

std::optional<std::string> ZQLocalizedSpeedModeName(std::int64_t code) {
  static constexpr std::pair<std::int64_t, const char*> table[] = {
      {0, "SpeedMode-Tracking"},       {1, "SpeedMode-Vector"},       {2, "SpeedMode-TrackingSlow"},
      {3, "SpeedMode-TrackingMedium"}, {4, "SpeedMode-TrackingFast"}, {10, "SpeedMode-BlackoutPanTilt"},
      {11, "SpeedMode-BlackoutWheel"}, {15, "SpeedMode-BlackoutAny"},
  };
  return nameFromTable(table, code);
}

std::optional<std::string> ZQLocalizedPrismName(std::int64_t code) {
  static constexpr std::pair<std::int64_t, const char*> table[] = {
      {0, "PrismName-None"},
      {2, "PrismName-TwoFacet"},
      {3, "PrismName-ThreeFacet"},
      {4, "PrismName-FourFacet"},
      {5, "PrismName-FiveFacet"},
      {6, "PrismName-SixFacet"},
      {8, "PrismName-EightFacet"},
      {10, "PrismName-FiveFacetCenter"},
      {16, "PrismName-SixteenFacet"},
      {103, "PrismName-ThreeFacetLinear"},
      {104, "PrismName-FourFacetLinear"},
      {105, "PrismName-FiveFacetLinear"},
      {106, "PrismName-SixFacetLinear"},
      {999, "PrismName-Frost"},
  };
  return nameFromTable(table, code);
}

std::optional<std::string> ZQLocalizedFrostStateName(std::int64_t code) {
  static constexpr std::pair<std::int64_t, const char*> table[] = {
      {0, "FrostState-Linear"},
      {1, "FrostState-PulseIncreasing"},
      {2, "FrostState-PulseDecreasing"},
      {10, "FrostState-Off"},
      {11, "FrostState-On"},
  };
  return nameFromTable(table, code);
}

// ---- Beat multipliers

bool ZQIsValidBeatMultiplier(std::uint64_t multiplier) {
  return std::ranges::binary_search(kValidBeatMultipliers, multiplier);
}

namespace {
void logInvalidBeatMultiplier(std::uint64_t multiplier) {
  platform::Logger::main().error("*** WARNING: Invalid beat multiplier {}.", multiplier);
}
}  // namespace

std::uint64_t ZQNextBeatMultiplier(std::uint64_t multiplier) {
  if (!ZQIsValidBeatMultiplier(multiplier)) logInvalidBeatMultiplier(multiplier);
  auto next = std::ranges::upper_bound(kValidBeatMultipliers, multiplier);
  return next == kValidBeatMultipliers.end() ? kMaximumBeatMultiplier : *next;
}

std::uint64_t ZQPreviousBeatMultiplier(std::uint64_t multiplier) {
  if (!ZQIsValidBeatMultiplier(multiplier)) logInvalidBeatMultiplier(multiplier);
  auto notBelow = std::ranges::lower_bound(kValidBeatMultipliers, multiplier);
  return notBelow == kValidBeatMultipliers.begin() ? kMinimumBeatMultiplier : *std::prev(notBelow);
}

std::uint64_t ZQScaleBeatMultiplier(std::uint64_t multiplier, std::uint64_t factor) {
  std::uint64_t product = 0;
  if (__builtin_mul_overflow(multiplier, factor, &product)) return kMaximumBeatMultiplier;
  return std::clamp(product / kBeatMultiplierDenominator, kMinimumBeatMultiplier, kMaximumBeatMultiplier);
}

double beatsForBeatMultiplier(std::uint64_t multiplier, double beats) {
  return beats * static_cast<double>(multiplier) / static_cast<double>(kBeatMultiplierDenominator);
}

// ---- Translation functions

namespace {

constexpr double kLn50 = 3.912023005428146;

double log10Display(double x) {
  return std::log10(9 * x + 1);
}
double log10Real(double x) {
  return (std::pow(10.0, x) - 1) / 9;
}

enum class Kind { identity, log10, log50, exp10 };

Kind kindNamed(std::string_view name) {
  if (name == "Log10") return Kind::log10;
  if (name == "Log50") return Kind::log50;
  if (name == "Exp10") return Kind::exp10;
  return Kind::identity;
}

double inRange(const ZQTranslationFunction& function, double x, double min, double max, bool toDisplay) {
  x = std::max(std::min(x, max), min);
  // An empty range has no inside to map; keep the value rather than make NaN.
  if (!(max > min)) return x;
  double n = (x - min) / (max - min);
  double mapped = toDisplay ? function.displayValueForRealValue(n) : function.realValueForDisplayValue(n);
  return mapped * (max - min) + min;
}

const ZQTranslationFunction& functionOfKind(Kind kind) {
  static const ZQIdentityFunction identity;
  static const ZQLog10Function log10;
  static const ZQLog50Function log50;
  static const ZQExp10Function exp10;
  switch (kind) {
    case Kind::log10:
      return log10;
    case Kind::log50:
      return log50;
    case Kind::exp10:
      return exp10;
    case Kind::identity:
      break;
  }
  return identity;
}

}  // namespace

const ZQTranslationFunction& ZQTranslationFunction::translationFunctionNamed(std::string_view name) {
  return functionOfKind(kindNamed(name));
}

double ZQTranslationFunction::displayValueForRealValue(double x, double min, double max) const {
  return inRange(*this, x, min, max, true);
}

double ZQTranslationFunction::realValueForDisplayValue(double x, double min, double max) const {
  return inRange(*this, x, min, max, false);
}

double ZQIdentityFunction::displayValueForRealValue(double x) const {
  return x;
}
double ZQIdentityFunction::realValueForDisplayValue(double x) const {
  return x;
}

double ZQLog10Function::displayValueForRealValue(double x) const {
  return log10Display(x);
}
double ZQLog10Function::realValueForDisplayValue(double x) const {
  return log10Real(x);
}

double ZQLog50Function::displayValueForRealValue(double x) const {
  return std::log(49 * x + 1) / kLn50;
}
double ZQLog50Function::realValueForDisplayValue(double x) const {
  return (std::pow(50.0, x) - 1) / 49;
}

double ZQExp10Function::displayValueForRealValue(double x) const {
  return log10Real(x);
}
double ZQExp10Function::realValueForDisplayValue(double x) const {
  return log10Display(x);
}

double ZQDisplayValueForRealValue(std::string_view name, double x) {
  return ZQTranslationFunction::translationFunctionNamed(name).displayValueForRealValue(x);
}

double ZQRealValueForDisplayValue(std::string_view name, double x) {
  return ZQTranslationFunction::translationFunctionNamed(name).realValueForDisplayValue(x);
}

double ZQDisplayValueForRealValueInRange(std::string_view name, double x, double min, double max) {
  return ZQTranslationFunction::translationFunctionNamed(name).displayValueForRealValue(x, min, max);
}

double ZQRealValueForDisplayValueInRange(std::string_view name, double x, double min, double max) {
  return ZQTranslationFunction::translationFunctionNamed(name).realValueForDisplayValue(x, min, max);
}

const ZQTranslationFunction& translationFunctionForSetting(std::string_view key) {
  return translationFunctionForSetting(key, platform::Defaults::standard());
}

const ZQTranslationFunction& translationFunctionForSetting(std::string_view key,
                                                           const platform::Defaults& defaults) {
  return ZQTranslationFunction::translationFunctionNamed(defaults.stringForKey(key).value_or(""));
}

}  // namespace tarnovel
