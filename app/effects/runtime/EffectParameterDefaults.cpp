#include "app/effects/runtime/EffectParameterDefaults.h"

#include "FixtureSpecs/FixtureSpec.h"
#include "TarnovelBase/Curve.h"
#include "TarnovelBase/ExtendedComponentColor.h"
#include "TarnovelBase/WrappedCurve.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQExtendedColor.h"
#include "app/document/ServiceSlot.h"
#include "app/playback/PresetServices.h"
#include "platform/log/Assert.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace tarnovel {

namespace {

using platform::ArchiveValue;

constexpr std::string_view kParametersPrefix = "parameters.";

EffectParameters makePatternCommonTable() {
  return EffectParameters{{
      {"pattern", ArchiveValue(std::int64_t{1000})},
      {"phase", ArchiveValue(0.0)},
      {"beatMultiplier", ArchiveValue(std::uint64_t{24})},
      {"repeatCount", ArchiveValue(std::int64_t{0})},
      {"chaseShift", ArchiveValue(1.0)},
      {"chaseDelay", ArchiveValue(0.0)},
      {"chaseSmoothness", ArchiveValue(0.0)},
      {"chaseStepsPerValue", ArchiveValue(std::int64_t{1})},
      {"scannerLength", ArchiveValue(std::int64_t{5})},
      {"scannerOvershoot", ArchiveValue(std::int64_t{0})},
      {"scannerSmoothness", ArchiveValue(0.0)},
      {"scannerNoise", ArchiveValue(0.0)},
      {"yoYoCenter", ArchiveValue(0.5)},
      {"yoYoSteepness", ArchiveValue(std::int64_t{1})},
      {"rainLength", ArchiveValue(std::int64_t{5})},
      {"rainDistance", ArchiveValue(std::int64_t{5})},
      {"rainSmoothness", ArchiveValue(1.0)},
      {"rainNoise", ArchiveValue(0.0)},
      {"meteorLength", ArchiveValue(std::int64_t{2})},
      {"meteorDistance", ArchiveValue(std::int64_t{10})},
      {"meteorTrail", ArchiveValue(0.5)},
      {"meteorUseValuesAsPalette", ArchiveValue(false)},
      {"sparkleInterval", ArchiveValue(0.1)},
      {"sparkleLifetime", ArchiveValue(0.5)},
      {"sparkleSmoothness", ArchiveValue(1.0)},
      {"sparkleNoise", ArchiveValue(0.0)},
      {"sparkleUseValuesAsPalette", ArchiveValue(true)},
      {"fireSpeed", ArchiveValue(0.5)},
      {"fireCooling", ArchiveValue(0.5)},
      {"fireSparking", ArchiveValue(0.5)},
      {"jellyfishCount", ArchiveValue(std::int64_t{20})},
      {"jellyfishSize", ArchiveValue(0.5)},
      {"jellyfishSpeed", ArchiveValue(0.5)},
      {"jellyfishSmoothness", ArchiveValue(0.5)},
      {"jellyfishUseValuesAsPalette", ArchiveValue(true)},
      {"snakesMinLength", ArchiveValue(std::int64_t{2})},
      {"snakesMaxLength", ArchiveValue(std::int64_t{20})},
      {"snakesMinDistance", ArchiveValue(std::int64_t{5})},
      {"snakesMaxDistance", ArchiveValue(std::int64_t{20})},
      {"snakesSpeed", ArchiveValue(0.25)},
      {"snakesSmoothness", ArchiveValue(0.0)},
      {"snakesNoise", ArchiveValue(0.0)},
  }};
}

const EffectParameters& patternColorTable() {
  static const EffectParameters table = [] {
    EffectParameters result = makePatternCommonTable();
    constexpr std::array names{"red", "orange", "yellow", "green", "turquoise", "blue", "violet", "pink"};
    ArchiveValue::Array samples;
    for (const char* name : names)
      samples.emplace_back(std::make_shared<const ZQExtendedColor>(ZQColor::colorNamed(name)));
    result["duration"] = ArchiveValue(static_cast<double>(names.size()));
    result["values"] = ArchiveValue(std::move(samples));
    return result;
  }();
  return table;
}

const EffectParameters& patternOtherTable() {
  static const EffectParameters table = [] {
    EffectParameters result = makePatternCommonTable();
    result["duration"] = ArchiveValue(2.0);
    result["values"] = ArchiveValue(ArchiveValue::Array{ArchiveValue(0.0), ArchiveValue(1.0)});
    return result;
  }();
  return table;
}

const EffectParameters& curveTable() {
  static const EffectParameters table = [] {
    EffectParameters result;
    result["colorModel"] = ArchiveValue(std::int64_t{0});
    result["beatControlled"] = ArchiveValue(false);
    result["duration"] = ArchiveValue(10.0);
    result["beatMultiplier"] = ArchiveValue(std::uint64_t{24});
    for (int slot = 0; slot < 8; ++slot) {
      const std::string n = std::to_string(slot);
      const bool primary = slot < 3;
      // A separate object per slot: editing one slot's curve never shows in another.
      result["wrappedCurve" + n] = ArchiveValue(primary ? std::make_shared<WrappedCurve>(Curve::sine())
                                                        : std::make_shared<WrappedCurve>());
      result["shift" + n] = ArchiveValue(0.0);
      result["curve" + n] = ArchiveValue(std::int64_t{primary ? 5000 : 1000});
      result["divider" + n] = ArchiveValue(std::int64_t{1});
      result["amplitude" + n] = ArchiveValue(1.0);
      result["offset" + n] = ArchiveValue(primary ? 0.0 : -0.5);
      result["phase" + n] = ArchiveValue(0.0);
    }
    result["mirrorPan"] = ArchiveValue(false);
    result["mirrorTilt"] = ArchiveValue(false);
    return result;
  }();
  return table;
}

const EffectParameters& movementTable() {
  static const EffectParameters table{{
      {"movementPathIdentifier", ArchiveValue("builtin.010")},
      {"duration", ArchiveValue(10.0)},
      {"phasing", ArchiveValue(0.0)},
      {"panOffset", ArchiveValue(0.0)},
      {"tiltOffset", ArchiveValue(0.0)},
      {"mirrorPan", ArchiveValue(false)},
      {"mirrorTilt", ArchiveValue(false)},
  }};
  return table;
}

const EffectParameters& fanningTable() {
  static const EffectParameters table{{
      {"stops", ArchiveValue(ArchiveValue::Dictionary{})},
      {"subfeatures", ArchiveValue((FanningSubfeaturesMask::pan | FanningSubfeaturesMask::tilt).rawValue)},
  }};
  return table;
}

bool valuesEqual(const std::optional<ArchiveValue>& a, const std::optional<ArchiveValue>& b) {
  if (!a || !b) return !a && !b;
  return effectParameterValuesEqual(*a, *b);
}

class RuntimeParameterDefaults final : public EffectParameterDefaults, public EffectSampleColors {
 public:
  std::optional<ArchiveValue> defaultParameterValue(EffectClass effectClass, const Feature& feature,
                                                    std::string_view key) const override {
    return effectDefaultParameterValue(key, feature, effectClass);
  }
  std::optional<std::vector<ComponentColor>> patternSampleColors(const Effect& effect) const override {
    auto colors = effectPatternSampleColors(effect);
    if (!colors) return std::nullopt;
    return std::move(*colors);
  }
};

}  // namespace

const EffectParameters& effectDefaultParameters(EffectClass effectClass, const Feature& feature) {
  switch (effectClass) {
    case EffectClass::movement:
      return movementTable();
    case EffectClass::curve:
      return curveTable();
    case EffectClass::fanning:
      return fanningTable();
    case EffectClass::pattern:
      break;
  }
  return feature == Feature::color ? patternColorTable() : patternOtherTable();
}

std::optional<ArchiveValue> effectDefaultParameterValue(std::string_view key, const Feature& feature,
                                                        EffectClass effectClass) {
  const auto& table = effectDefaultParameters(effectClass, feature);
  if (auto found = table.find(key); found != table.end()) return found->second;
  return std::nullopt;
}

std::optional<ArchiveValue> effectParameterValue(const Effect& effect, std::string_view key) {
  const auto parameters = effect.parameters();
  if (auto found = parameters->find(key); found != parameters->end()) return found->second;
  return effectDefaultParameterValue(key, effect.feature(), effect.effectClass());
}

void setEffectParameter(MutableEffect& effect, std::optional<ArchiveValue> value, std::string_view key) {
  if (value && value->isNull()) value.reset();
  if (valuesEqual(value, effectParameterValue(effect, key))) return;
  effect.setChangedParameter(std::string(key));
  const auto defaultValue = effectDefaultParameterValue(key, effect.feature(), effect.effectClass());
  EffectParameters parameters = *effect.parameters();
  if (!value || valuesEqual(value, defaultValue))
    parameters.erase(std::string(key));
  else
    parameters.insert_or_assign(std::string(key), std::move(*value));
  effect.setParameters(std::move(parameters));
}

std::optional<ArchiveValue> effectValueForKeyPath(const Effect& effect, std::string_view keyPath) {
  if (!keyPath.starts_with(kParametersPrefix)) return std::nullopt;
  return effectParameterValue(effect, keyPath.substr(kParametersPrefix.size()));
}

bool setEffectValueForKeyPath(MutableEffect& effect, std::string_view keyPath, ArchiveValue value) {
  if (!keyPath.starts_with(kParametersPrefix)) return false;
  std::optional<ArchiveValue> stored;
  if (!value.isNull()) stored = std::move(value);
  setEffectParameter(effect, std::move(stored), keyPath.substr(kParametersPrefix.size()));
  return true;
}

EffectParameters compactEffectParameters(const EffectParameters& parameters, EffectClass effectClass,
                                         const Feature& feature) {
  const auto& table = effectDefaultParameters(effectClass, feature);
  EffectParameters result;
  for (const auto& [key, value] : parameters) {
    auto found = table.find(key);
    if (found != table.end() && effectParameterValuesEqual(found->second, value)) continue;
    result.emplace(key, value);
  }
  bool beatControlled = false;
  if (auto found = result.find("beatControlled"); found != result.end())
    beatControlled = found->second.boolValue().value_or(false);
  result.erase(beatControlled ? "duration" : "beatMultiplier");
  return result;
}

std::optional<ArchiveValue::Array> effectSampleValues(const EffectParameters& parameters,
                                                      EffectClass effectClass) {
  switch (effectClass) {
    case EffectClass::pattern: {
      auto found = parameters.find("values");
      if (found == parameters.end() || !found->second.arrayValue()) return std::nullopt;
      return *found->second.arrayValue();
    }
    case EffectClass::fanning: {
      ArchiveValue::Array result;
      auto found = parameters.find("stops");
      const ArchiveValue::Dictionary* stops =
          found == parameters.end() ? nullptr : found->second.dictionaryValue();
      if (!stops) return result;
      std::vector<std::pair<double, const ArchiveValue*>> entries;
      for (const auto& [key, value] : *stops) {
        if (std::holds_alternative<std::string>(key)) return ArchiveValue::Array{};
        double number = std::holds_alternative<double>(key)
                            ? std::get<double>(key)
                            : static_cast<double>(std::get<std::int64_t>(key));
        entries.emplace_back(number, &value);
      }
      std::stable_sort(entries.begin(), entries.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& entry : entries) result.push_back(*entry.second);
      return result;
    }
    case EffectClass::movement:
    case EffectClass::curve:
      break;
  }
  return std::nullopt;
}

std::expected<std::vector<ComponentColor>, TarnovelError> effectPatternSampleColors(const Effect& effect) {
  if (effect.feature() != Feature::color) return std::unexpected(TarnovelError::internalInconsistency());
  std::vector<ComponentColor> colors;
  auto samples = effectSampleValues(*effect.parameters(), effect.effectClass());
  if (!samples) return colors;
  std::vector<std::shared_ptr<ZQExtendedColor>> extended;
  for (const auto& sample : *samples) {
    auto color = sample.objectAs<ZQExtendedColor>();
    if (!color) return std::vector<ComponentColor>{};
    extended.push_back(std::move(color));
  }
  for (const auto& color : extended) {
    std::optional<ComponentColor> base;
    if (auto object = color->color()) base = ComponentColor::initFromZQColor(*object);
    colors.push_back(ExtendedComponentColor::approximateRGB(base, color->coolWhite(), color->warmWhite(),
                                                            color->amber(), color->lime(),
                                                            color->ultraviolet(), color->xfadeToColor()));
  }
  return colors;
}

EffectExtent::BeamsExtent subtractingBeams(const EffectExtent::BeamsExtent& beams,
                                           const EffectExtent::BeamsExtent& other,
                                           std::int64_t numberOfBeams) {
  using Kind = EffectExtent::BeamsExtent::Kind;
  if (numberOfBeams < 0) platform::fatal("A fixture cannot have a negative number of beams.");
  if (other.kind() == Kind::none) return beams;
  if (beams.kind() == Kind::none || other.kind() == Kind::all) return EffectExtent::BeamsExtent::none();
  platform::IndexSet remaining;
  if (beams.kind() == Kind::all) {
    if (numberOfBeams > 0)
      remaining = platform::IndexSet(platform::IndexRange{0, static_cast<std::uint64_t>(numberOfBeams)});
  } else {
    remaining = beams.indexes();
  }
  remaining.remove(other.indexes());
  if (remaining.empty()) return EffectExtent::BeamsExtent::none();
  return EffectExtent::BeamsExtent::specific(std::move(remaining));
}

EffectExtent subtractingExtent(const EffectExtent& extent, const EffectExtent& removed,
                               const FixtureSpecLookup& specForFixture) {
  EffectExtent result = extent;
  for (const auto& [fixtureID, beams] : removed.beamsByFixtureID()) {
    auto spec = specForFixture ? specForFixture(fixtureID) : nullptr;
    if (!spec) continue;
    result.setBeamsForFixture(
        subtractingBeams(extent.beamsExtentForFixture(fixtureID), beams, spec->numberOfBeams()), fixtureID);
  }
  return result;
}

void installEffectParameterServices() {
  Effect::setParametersNormalizationHook(
      [](EffectClass effectClass, const Feature& feature, const EffectParameters& parameters) {
        return compactEffectParameters(parameters, effectClass, feature);
      });
  auto defaults = std::make_shared<RuntimeParameterDefaults>();
  ServiceSlot<EffectParameterDefaults>::install(defaults);
  ServiceSlot<EffectSampleColors>::install(defaults);
}

// ---- Typed parameter reading

double patternDoubleParameter(const Effect& effect, std::string_view key, double fallback) {
  auto value = effectParameterValue(effect, key);
  if (!value) return fallback;
  auto number = value->doubleValue();
  return number && !std::isnan(*number) ? *number : fallback;
}

std::int64_t patternIntegerParameter(const Effect& effect, std::string_view key, std::int64_t fallback) {
  auto value = effectParameterValue(effect, key);
  if (!value) return fallback;
  if (auto integer = value->integerValue()) return *integer;
  auto number = value->doubleValue();
  if (!number || !std::isfinite(*number)) return fallback;
  return static_cast<std::int64_t>(std::clamp(*number, -9.0e18, 9.0e18));
}

bool patternBoolParameter(const Effect& effect, std::string_view key, bool fallback) {
  auto value = effectParameterValue(effect, key);
  if (!value || value->kind() != platform::ArchiveValue::Kind::boolean) return fallback;
  return value->boolValue().value_or(fallback);
}

}  // namespace tarnovel
