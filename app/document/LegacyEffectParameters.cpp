#include "app/document/LegacyEffectParameters.h"

#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQCompareVersionStrings.h"
#include "TarnovelBase/ZQExtendedColor.h"
#include "app/document/ServiceSlot.h"
#include "platform/archive/DecodingContext.h"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <string>

namespace tarnovel {

namespace {

using platform::ArchiveValue;

// An old colour as the current extended colour; anything else unchanged.
ArchiveValue upgradedColor(const ArchiveValue& value) {
  if (auto rgb = value.objectAs<ZQRGBColor>()) return ArchiveValue(std::make_shared<ZQExtendedColor>(rgb));
  return value;
}

std::optional<std::int64_t> integerOf(const EffectParameters& parameters, const std::string& key) {
  auto found = parameters.find(key);
  return found == parameters.end() ? std::nullopt : found->second.integerValue();
}

std::string curveKey(std::int64_t slot) {
  return fmt::format("curve{}", slot);
}
std::string variableKey(std::int64_t variable, std::int64_t slot) {
  return fmt::format("variable{}.{}", variable, slot);
}

struct CurveMapping {
  std::int64_t oldType;
  std::int64_t newType;
  std::array<std::optional<double>, 4> variables;
};

const std::array<CurveMapping, 22>& curveMappings() {
  static const std::array<CurveMapping, 22> mappings{{
      {1402, 1400, {0.5}},
      {1404, 1400, {0.25}},
      {1408, 1400, {0.125}},
      {1416, 1400, {0.0625}},
      {2002, 2000, {0.5}},
      {2004, 2000, {0.25}},
      {2008, 2000, {0.125}},
      {2016, 2000, {0.0625}},
      {2102, 2100, {0.5}},
      {2104, 2100, {0.25}},
      {2108, 2100, {0.125}},
      {2116, 2100, {0.0625}},
      {2502, 2501, {0.125, 0.375, 0.125}},
      {2504, 2501, {0.125, 0.625, 0.125}},
      {6000, 6001, {0.5}},
      {6010, 6001, {0.25}},
      {6020, 6001, {0.75}},
      {6012, 6002, {0.25, 0.25}},
      {6100, 6001, {0.15}},
      {6102, 6002, {0.15, 0.15}},
      {6103, 6003, {0.15, 0.15, 0.15}},
      {6104, 6004, {0.15, 0.15, 0.15, 0.15}},
  }};
  return mappings;
}

const CurveMapping* mappingFor(std::int64_t type) {
  for (const auto& mapping : curveMappings())
    if (mapping.oldType == type) return &mapping;
  return nullptr;
}

std::int64_t variablesOf(const CurveVariablesCatalogue* catalogue, std::int64_t type) {
  return catalogue ? catalogue->variablesForCurve(type) : 0;
}

}  // namespace

EffectParameters ZQMigrateLegacyEffectParameter(const EffectParameters& parameters,
                                                std::string_view feature) {
  if (feature != "Color") return parameters;
  EffectParameters result = parameters;
  bool changed = false;
  auto values = parameters.find("values");
  const ArchiveValue::Array* items = values == parameters.end() ? nullptr : values->second.arrayValue();
  if (items && !items->empty() && items->front().objectAs<ZQRGBColor>()) {
    ArchiveValue::Array upgraded;
    upgraded.reserve(items->size());
    for (const auto& item : *items) upgraded.push_back(upgradedColor(item));
    result["values"] = ArchiveValue(std::move(upgraded));
    changed = true;
  }
  const bool before4_3 = platform::DecodingContext::boolean("ZQDocumentCreatedBefore4_3").value_or(false);
  const auto pattern = integerOf(parameters, "pattern");
  if (before4_3 && pattern && (*pattern == 3000 || *pattern == 1100)) {
    const std::size_t count = items ? items->size() : 0;
    auto duration = parameters.find("duration");
    const double seconds = duration == parameters.end() ? 0 : duration->second.doubleValue().value_or(0);
    auto beat = parameters.find("beatControlled");
    const bool beatControlled = beat != parameters.end() && beat->second.boolValue().value_or(false);
    if (!beatControlled && count >= 3 && seconds > 0) {
      result["duration"] = ArchiveValue(seconds / static_cast<double>(count - 1));
      changed = true;
    }
  }
  return changed ? result : parameters;
}

EffectParameters ZQMigrateLegacyCurveParameters(const EffectParameters& parameters,
                                                std::string_view feature) {
  const auto catalogue = ServiceSlot<CurveVariablesCatalogue>::current();
  EffectParameters result = parameters;
  bool changed = false;

  std::int64_t slots = 0;
  while (parameters.contains(curveKey(slots))) ++slots;
  bool needsMigration = false;
  for (std::int64_t slot = 0; slot < slots && !needsMigration; ++slot) {
    const auto type = integerOf(parameters, curveKey(slot)).value_or(0);
    needsMigration = mappingFor(type) != nullptr ||
                     (variablesOf(catalogue.get(), type) > 0 && !parameters.contains(variableKey(0, slot)));
  }
  if (needsMigration) {
    for (std::int64_t slot = 0; slot < slots; ++slot) {
      const auto type = integerOf(parameters, curveKey(slot)).value_or(0);
      if (const CurveMapping* mapping = mappingFor(type)) {
        result[curveKey(slot)] = ArchiveValue(mapping->newType);
        for (std::int64_t k = 0; k < 4; ++k)
          if (const auto& value = mapping->variables[static_cast<std::size_t>(k)])
            result[variableKey(k, slot)] = ArchiveValue(*value);
      } else {
        for (std::int64_t k = 0; k < variablesOf(catalogue.get(), type); ++k)
          result[variableKey(k, slot)] = ArchiveValue(catalogue->defaultValueForVariable(k, type));
      }
    }
    changed = true;
  }

  const auto creator = platform::DecodingContext::string("ZQDocumentCreatorVersion");
  if (feature == "Color" && creator && ZQCompareVersionStrings(*creator, "3.2") < 0) {
    // The colour curve moves from slot 6 to slot 7; slot 6 becomes a plain ramp.
    for (const char* name : {"curve", "divider", "amplitude", "offset", "phase", "shift"}) {
      const std::string from = fmt::format("{}6", name);
      const std::string to = fmt::format("{}7", name);
      if (auto found = result.find(from); found != result.end()) {
        result[to] = found->second;
      } else {
        result.erase(to);
      }
    }
    for (std::int64_t k = 0; k < 4; ++k) {
      if (auto found = result.find(variableKey(k, 6)); found != result.end()) {
        result[variableKey(k, 7)] = found->second;
      } else {
        result.erase(variableKey(k, 7));
      }
      result.erase(variableKey(k, 6));
    }
    result["curve6"] = ArchiveValue(std::int64_t{1000});
    result["divider6"] = ArchiveValue(std::int64_t{1});
    result["amplitude6"] = ArchiveValue(std::int64_t{1});
    result["offset6"] = ArchiveValue(-0.5);
    result["phase6"] = ArchiveValue(std::int64_t{0});
    result["shift6"] = ArchiveValue(false);
    changed = true;
  }
  return changed ? result : parameters;
}

EffectParameters ZQMigrateLegacyGradientParameter(const EffectParameters& parameters,
                                                  std::string_view feature) {
  if (feature != "Color") return parameters;
  auto stops = parameters.find("stops");
  const ArchiveValue::Dictionary* entries =
      stops == parameters.end() ? nullptr : stops->second.dictionaryValue();
  if (!entries || entries->empty() || !entries->begin()->second.objectAs<ZQRGBColor>()) return parameters;
  ArchiveValue::Dictionary upgraded;
  for (const auto& [position, color] : *entries) upgraded.emplace(position, upgradedColor(color));
  EffectParameters result = parameters;
  result["stops"] = ArchiveValue(std::move(upgraded));
  return result;
}

}  // namespace tarnovel
