#include "app/effects/runtime/PatternKinds.h"

#include "platform/strings/LocalizedStrings.h"

#include <algorithm>

namespace tarnovel {

namespace {

struct PatternEntry {
  ZQPattern pattern;
  std::string_view key;
  std::string_view image;
};

constexpr std::array<PatternEntry, 10> kPatterns{{
    {ZQPattern::chase, "PatternName-Chase", "Effects/Chase"},
    {ZQPattern::scanner, "PatternName-Scanner", "Effects/Scanner"},
    {ZQPattern::yoYo, "PatternName-YoYo", "Effects/YoYo"},
    {ZQPattern::fill, "PatternName-Fill", "Effects/Fill"},
    {ZQPattern::rain, "PatternName-Rain", "Effects/Rain"},
    {ZQPattern::meteor, "PatternName-Meteor", "Effects/Meteor"},
    {ZQPattern::sparkle, "PatternName-Sparkle", "Effects/Sparkle"},
    {ZQPattern::fire, "PatternName-Fire", "Effects/Fire"},
    {ZQPattern::jellyfish, "PatternName-Jellyfish", "Effects/Jellyfish"},
    {ZQPattern::snakes, "PatternName-Snakes", "Effects/Snakes"},
}};

struct CurveEntry {
  ZQCurve curve;
  std::string_view key;
};

constexpr std::array<CurveEntry, 17> kCurves{{
    {ZQCurve::constant, "CurveName-Constant"},
    {ZQCurve::ramp, "CurveName-Ramp"},
    {ZQCurve::trapezoid, "CurveName-Trapezoid"},
    {ZQCurve::square, "CurveName-Square"},
    {ZQCurve::rampUp, "CurveName-RampUp"},
    {ZQCurve::rampDown, "CurveName-RampDown"},
    {ZQCurve::curveUp, "CurveName-CurveUp"},
    {ZQCurve::curveDown, "CurveName-CurveDown"},
    {ZQCurve::bathtub, "CurveName-Bathtub"},
    {ZQCurve::bathtubAngled, "CurveName-BathtubAngled"},
    {ZQCurve::sine, "CurveName-Sine"},
    {ZQCurve::tangent, "CurveName-Tangent"},
    {ZQCurve::bump, "CurveName-Bump"},
    {ZQCurve::twoBumps, "CurveName-2Bumps"},
    {ZQCurve::threeBumps, "CurveName-3Bumps"},
    {ZQCurve::fourBumps, "CurveName-4Bumps"},
    {ZQCurve::oscillation, "CurveName-Oscillation"},
}};

const PatternEntry* patternEntry(std::int64_t rawValue) {
  auto found = std::find_if(kPatterns.begin(), kPatterns.end(), [&](const PatternEntry& entry) {
    return static_cast<std::int64_t>(entry.pattern) == rawValue;
  });
  return found == kPatterns.end() ? nullptr : &*found;
}

const CurveEntry* curveEntry(std::int64_t rawValue) {
  auto found = std::find_if(kCurves.begin(), kCurves.end(), [&](const CurveEntry& entry) {
    return static_cast<std::int64_t>(entry.curve) == rawValue;
  });
  return found == kCurves.end() ? nullptr : &*found;
}

}  // namespace

const std::array<ZQPattern, 10>& allPatterns() {
  static const std::array<ZQPattern, 10> cases = [] {
    std::array<ZQPattern, 10> result{};
    std::transform(kPatterns.begin(), kPatterns.end(), result.begin(),
                   [](const auto& e) { return e.pattern; });
    return result;
  }();
  return cases;
}

const std::array<ZQCurve, 17>& allCurves() {
  static const std::array<ZQCurve, 17> cases = [] {
    std::array<ZQCurve, 17> result{};
    std::transform(kCurves.begin(), kCurves.end(), result.begin(), [](const auto& e) { return e.curve; });
    return result;
  }();
  return cases;
}

std::optional<ZQPattern> patternFromRawValue(std::int64_t rawValue) {
  if (const auto* entry = patternEntry(rawValue)) return entry->pattern;
  return std::nullopt;
}

std::optional<ZQCurve> curveFromRawValue(std::int64_t rawValue) {
  if (const auto* entry = curveEntry(rawValue)) return entry->curve;
  return std::nullopt;
}

std::string_view localizationKey(ZQPattern pattern) {
  return patternEntry(static_cast<std::int64_t>(pattern))->key;
}

std::string_view localizationKey(ZQCurve curve) {
  return curveEntry(static_cast<std::int64_t>(curve))->key;
}

std::string_view imageName(ZQPattern pattern) {
  return patternEntry(static_cast<std::int64_t>(pattern))->image;
}

std::optional<std::string> patternLocalizedName(std::int64_t rawValue) {
  if (const auto* entry = patternEntry(rawValue)) return platform::localizedString(entry->key);
  return std::nullopt;
}

std::optional<std::string> curveLocalizedName(std::int64_t rawValue) {
  if (const auto* entry = curveEntry(rawValue)) return platform::localizedString(entry->key);
  return std::nullopt;
}

std::optional<std::string_view> patternImageName(std::int64_t rawValue) {
  if (const auto* entry = patternEntry(rawValue)) return entry->image;
  return std::nullopt;
}

}  // namespace tarnovel
