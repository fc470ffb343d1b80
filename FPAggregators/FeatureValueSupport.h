#pragma once

// What the aggregators need of a fixture's feature spec beyond the engine's
// interface: the payload a feature gets when an edit first defines it, the
// neutral payload of the reference values, the range of a single-value
// feature, and the operating-mode conditions applied to a stored container.
//
//   writeNewlyDefinedPayload(*fixtureSpec.featureSpecForFeature(feature), fixtureSpec, node);

#include "FPStorage/PersistentFPContainer.h"
#include "FixtureSpecs/ClosedRange.h"
#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"

#include <optional>

namespace tarnovel {

// The look of a feature that an edit defines for the first time: full
// intensity, the single-value features in the middle of their range, the
// spec's default look for the others.
void writeNewlyDefinedPayload(const FeatureSpec& featureSpec, const FixtureSpec& fixtureSpec, FPCNode& node);
// As writeNewlyDefinedPayload, but intensity 0: what a fixture shows when
// neither the overrides nor the defaults define the feature.
void writeNeutralDefaultPayload(const FeatureSpec& featureSpec, const FixtureSpec& fixtureSpec,
                                FPCNode& node);

// The value range of zoom (degrees), focus, iris and fog; none for other
// features or a fixture whose spec declares no range (Hue lights).
std::optional<ClosedRange<double>> singleValueRange(const FixtureSpec& fixtureSpec, const Feature& feature);

// Selects the operating mode that the feature's channels need in the
// container's mode feature (DMX fixtures; Hue lights need nothing).
void ensureConditions(const FeatureSpec& featureSpec, const FixtureSpec& fixtureSpec,
                      PersistentFPContainer& container);

}  // namespace tarnovel
