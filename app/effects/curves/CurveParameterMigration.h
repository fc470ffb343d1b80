#pragma once

// Curve effects of older projects and templates stored, per subfeature, a
// parametric curve type with its variables, divider, amplitude, offset and
// phase. Reading them converts each subfeature into a drawn curve
// ("wrappedCurve" + i) and drops the old keys, so that old shows play the
// same shapes; a subfeature that cannot be converted keeps its old keys and
// plays its default curve.
//
//   auto parameters = migrateCurveEffectParameters(stored, Feature::color);
//
// Any thread: plain functions on values.

#include "FPStorage/Effect.h"
#include "TarnovelBase/Feature.h"

namespace tarnovel {

// Unchanged when any subfeature already holds a drawn curve.
EffectParameters migrateCurveEffectParameters(const EffectParameters& parameters, const Feature& feature);

// Installs the curve types' variable counts and defaults for the renaming
// of old documents' curve parameters. Called at start-up; again is harmless.
void installCurveVariablesCatalogue();

}  // namespace tarnovel
