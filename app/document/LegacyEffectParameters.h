#pragma once

// Older projects stored some effect parameters in older forms: colours as
// ZQRGBColor objects, curve types that are now a parametrised type with
// variables, a colour curve in slot 6 that now lives in slot 7, and pattern
// durations of 3000 and 1100 that are now divided by one less than the
// number of values. These functions rewrite a parameter dictionary while it
// is decoded (the shell installs them as the effect model's migration hook).
// Each returns the dictionary given when nothing changes, else a changed
// copy, and learns the project's age from the decoding context; outside a
// project read they divide no duration and move no slot.
//
//   auto migrated = ZQMigrateLegacyCurveParameters(parameters, "Color");
//
// Any thread (they read the calling thread's decoding context only).

#include "FPStorage/Effect.h"

#include <cstdint>
#include <string_view>

namespace tarnovel {

// What the curve effects know of their curve types.
class CurveVariablesCatalogue {
 public:
  virtual ~CurveVariablesCatalogue() = default;
  // The number of variables of a curve type (0 for none or an unknown type).
  virtual std::int64_t variablesForCurve(std::int64_t curveType) const = 0;
  virtual double defaultValueForVariable(std::int64_t variable, std::int64_t curveType) const = 0;
};

EffectParameters ZQMigrateLegacyEffectParameter(const EffectParameters& parameters, std::string_view feature);
EffectParameters ZQMigrateLegacyCurveParameters(const EffectParameters& parameters, std::string_view feature);
EffectParameters ZQMigrateLegacyGradientParameter(const EffectParameters& parameters,
                                                  std::string_view feature);

}  // namespace tarnovel
