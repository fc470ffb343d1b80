#include "app/effects/curves/CurveParameterMigration.h"

#include "TarnovelBase/WrappedCurve.h"
#include "app/document/LegacyEffectParameters.h"
#include "app/document/ServiceSlot.h"
#include "app/effects/curves/CurveApplier.h"
#include "app/effects/curves/LegacyCurves.h"
#include "app/effects/curves/ZQCurveInterpolatorWrapper.h"
#include "app/effects/runtime/EffectParameterDefaults.h"

#include <memory>
#include <string>

namespace tarnovel {

namespace {

std::optional<std::int64_t> storedInteger(const EffectParameters& parameters, const std::string& key) {
  auto found = parameters.find(key);
  if (found == parameters.end() || found->second.kind() != platform::ArchiveValue::Kind::integer)
    return std::nullopt;
  return found->second.integerValue();
}

std::optional<double> storedDouble(const EffectParameters& parameters, const std::string& key) {
  auto found = parameters.find(key);
  if (found == parameters.end() || !found->second.isNumber() ||
      found->second.kind() == platform::ArchiveValue::Kind::boolean)
    return std::nullopt;
  return found->second.doubleValue();
}

double defaultDouble(const std::string& key, const Feature& feature) {
  auto value = effectDefaultParameterValue(key, feature, EffectClass::curve);
  auto number = value ? value->doubleValue() : std::nullopt;
  return number.value_or(0);
}

class LegacyCurveCatalogue final : public CurveVariablesCatalogue {
 public:
  std::int64_t variablesForCurve(std::int64_t curveType) const override {
    return ZQCurveInterpolatorWrapper::variablesForCurve(curveType);
  }
  double defaultValueForVariable(std::int64_t variable, std::int64_t curveType) const override {
    return ZQCurveInterpolatorWrapper::defaultValueForVariable(variable, curveType);
  }
};

}  // namespace

EffectParameters migrateCurveEffectParameters(const EffectParameters& parameters, const Feature& feature) {
  const std::size_t count = subfeatureCount(feature);
  for (std::size_t i = 0; i < count; ++i)
    if (parameters.contains("wrappedCurve" + std::to_string(i))) return parameters;
  EffectParameters migrated = parameters;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    const std::int64_t type = storedInteger(parameters, "curve" + n)
                                  .value_or(static_cast<std::int64_t>(defaultDouble("curve" + n, feature)));
    const std::int64_t divider =
        storedInteger(parameters, "divider" + n)
            .value_or(static_cast<std::int64_t>(defaultDouble("divider" + n, feature)));
    const double amplitude =
        storedDouble(parameters, "amplitude" + n).value_or(defaultDouble("amplitude" + n, feature));
    const double offset =
        storedDouble(parameters, "offset" + n).value_or(defaultDouble("offset" + n, feature));
    const double phase = storedDouble(parameters, "phase" + n).value_or(defaultDouble("phase" + n, feature));
    const auto knownType = curveFromRawValue(type);
    CurveVariables variables{};
    for (std::size_t j = 0; j < kMaxCurveVariables; ++j)
      variables[j] = storedDouble(parameters, "variable" + n + "." + std::to_string(j))
                         .value_or(knownType ? defaultValueForVariable(*knownType, j) : 0);
    // A divider below 1 fails only this subfeature.
    if (divider < 1) continue;
    auto curve =
        curveTemplate(type, variables, amplitude, offset, static_cast<std::uint64_t>(divider), phase);
    if (!curve) continue;
    migrated["wrappedCurve" + n] = platform::ArchiveValue(std::make_shared<WrappedCurve>(std::move(*curve)));
    for (const char* key : {"curve", "divider", "amplitude", "offset", "phase"}) migrated.erase(key + n);
  }
  return migrated;
}

void installCurveVariablesCatalogue() {
  ServiceSlot<CurveVariablesCatalogue>::install(std::make_shared<LegacyCurveCatalogue>());
}

}  // namespace tarnovel
