#pragma once

// The vocabulary of effect parameters: the default value of every key for
// each effect class (pattern effects also by feature), reading a parameter
// with its default, writing one so that defaults are never stored, the
// "parameters.<key>" key paths of bindings, the compaction of a whole
// dictionary, the sample values of pattern and fanning effects, and the
// subtraction of extents when beams are taken away from effects.
//
//   auto speed = effectParameterValue(*effect, "snakesSpeed");      // 0.25 when not stored
//   setEffectParameter(*mutableEffect, 8.0, "duration");             // the colour default: removes the key
//   auto compact = compactEffectParameters(parameters, EffectClass::curve, Feature::intensity);
//
// Threads: the tables are built once on first use and read from any thread.
// Writes run where the effect is edited (the main thread).

#include "FPStorage/Effect.h"
#include "FPStorage/EffectExtent.h"
#include "TarnovelBase/ComponentColor.h"
#include "TarnovelBase/EffectClass.h"
#include "TarnovelBase/Feature.h"
#include "TarnovelBase/TarnovelError.h"
#include "platform/archive/ArchiveValue.h"
#include "platform/core/UUID.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnovel {

class FixtureSpec;

// The whole default table of a class (and, for patterns, of the feature's
// variant: the colour table for the standard colour feature, the other one
// for every other feature, custom ones included).
const EffectParameters& effectDefaultParameters(EffectClass effectClass, const Feature& feature);

// The default of the key, none when the table has none ("relative" and, for
// patterns, "beatControlled" never have one).
std::optional<platform::ArchiveValue> effectDefaultParameterValue(std::string_view key,
                                                                  const Feature& feature,
                                                                  EffectClass effectClass);

// The stored value, else the default, else none.
std::optional<platform::ArchiveValue> effectParameterValue(const Effect& effect, std::string_view key);

// Writes one parameter: nothing at all when the effective value does not
// change; otherwise records the key as the changed parameter and replaces
// the parameters (announced as "parameters"), storing the value unless it is
// none or the default, which remove the key.
void setEffectParameter(MutableEffect& effect, std::optional<platform::ArchiveValue> value,
                        std::string_view key);

// The key paths of bindings to single parameters: "parameters.<key>" reads
// effectParameterValue and writes setEffectParameter (a null value writes
// none). Other key paths belong to the effect's own key access: reading
// gives none, writing returns false and changes nothing.
std::optional<platform::ArchiveValue> effectValueForKeyPath(const Effect& effect, std::string_view keyPath);
bool setEffectValueForKeyPath(MutableEffect& effect, std::string_view keyPath, platform::ArchiveValue value);

// Drops every entry equal to its default, then keeps only the timing key the
// effect's mode uses: "beatMultiplier" when "beatControlled" is true, else
// "duration".
EffectParameters compactEffectParameters(const EffectParameters& parameters, EffectClass effectClass,
                                         const Feature& feature);

// Patterns: "values" when it is an array. Fanning: the values of "stops" in
// ascending numeric order of their keys (a "stops" that is not a dictionary
// of number keys counts as empty). Movement and curve: none.
std::optional<platform::ArchiveValue::Array> effectSampleValues(const EffectParameters& parameters,
                                                                EffectClass effectClass);

// One approximate RGB colour per extended-colour sample of a colour pattern
// effect; empty when the samples are missing or not all extended colours.
// Effects on other features fail with internalInconsistency.
std::expected<std::vector<ComponentColor>, TarnovelError> effectPatternSampleColors(const Effect& effect);

// Beams of one fixture with `numberOfBeams` beams minus other beams.
EffectExtent::BeamsExtent subtractingBeams(const EffectExtent::BeamsExtent& beams,
                                           const EffectExtent::BeamsExtent& other,
                                           std::int64_t numberOfBeams);
// The extent without the beams of `removed`; fixtures without a spec are
// left as they are.
using FixtureSpecLookup = std::function<std::shared_ptr<const FixtureSpec>(const platform::UUID&)>;
EffectExtent subtractingExtent(const EffectExtent& extent, const EffectExtent& removed,
                               const FixtureSpecLookup& specForFixture);

// Installs what the lower layers ask of the effect parameters: the
// compaction as the effects' normalisation hook, the defaults and the
// sample colours services. Called once at start-up; again is harmless.
void installEffectParameterServices();

// A parameter read as a number, an integer or a boolean (stored or default);
// missing, of another kind or NaN, it reads as the fallback. Integers from
// stored doubles are truncated and kept within the signed 64-bit range.
double patternDoubleParameter(const Effect& effect, std::string_view key, double fallback = 0);
std::int64_t patternIntegerParameter(const Effect& effect, std::string_view key, std::int64_t fallback = 0);
bool patternBoolParameter(const Effect& effect, std::string_view key, bool fallback = false);

}  // namespace tarnovel
