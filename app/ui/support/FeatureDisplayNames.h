#pragma once

// Names of features for a context: a wheel feature is named without its
// number when none of the fixtures has a second wheel of that kind ("Colour
// Wheel" rather than "Colour Wheel 1"), the shutter after what the fixtures'
// shutters can do ("Shutter", "Strobe" or both), and a feature's fanning and
// effect by their own texts when the strings table has them.
//
//   displayNameForFeature(selectedSpecs, Feature::colorWheel0);   // "Colour Wheel"
//
// Main thread (custom feature names come from the open project).

#include <optional>
#include <span>
#include <string>

namespace tarnovel {

class Feature;
class FeatureSpec;
class FixtureSpec;

// "FeatureFanningName-" and the feature's text form, when translated.
std::optional<std::string> featureFanningDisplayName(const Feature& feature);
// "FeatureEffectName-" and the feature's text form, when translated.
std::optional<std::string> featureEffectDisplayName(const Feature& feature);

// The name of a feature for these fixtures (null entries are skipped). A
// custom feature has the name the open project gives it, or none.
std::optional<std::string> displayNameForFeature(std::span<const FixtureSpec* const> fixtureSpecs,
                                                 const Feature& feature);
// The name of one of a fixture spec's features within that fixture alone.
std::optional<std::string> displayNameForFeatureSpec(const FixtureSpec& fixtureSpec,
                                                     const FeatureSpec& featureSpec);

}  // namespace tarnovel
