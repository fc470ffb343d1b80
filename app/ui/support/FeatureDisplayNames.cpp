#include "app/ui/support/FeatureDisplayNames.h"

#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "TarnovelBase/Feature.h"
#include "app/ui/support/ZQUtilities.h"
#include "platform/strings/LocalizedStrings.h"

#include <algorithm>

namespace tarnovel {

namespace {

std::optional<std::string> translated(std::string_view prefix, const Feature& feature) {
  return platform::localizedStringIfPresent(std::string(prefix) + feature.stringValue());
}

bool anyHas(std::span<const FixtureSpec* const> specs, const Feature& feature) {
  return std::any_of(specs.begin(), specs.end(), [&](const FixtureSpec* spec) {
    return spec != nullptr && spec->featureSpecForFeature(feature) != nullptr;
  });
}

std::string shutterName(std::span<const FixtureSpec* const> specs) {
  bool shutterFunction = false;
  bool strobeFunction = false;
  for (const FixtureSpec* spec : specs) {
    const ShutterSpec* shutter = spec != nullptr ? spec->shutter() : nullptr;
    if (shutter == nullptr) continue;
    shutterFunction = shutterFunction || shutter->supportsOpen() || shutter->supportsClosed() ||
                      shutter->supportsPulseOpening() || shutter->supportsPulseClosing();
    strobeFunction = strobeFunction || shutter->supportsSteadyStrobe() || shutter->supportsSyncStrobe() ||
                     shutter->supportsRandomStrobe() || shutter->supportsRandomSyncStrobe() ||
                     shutter->supportsLightningStrobe() || shutter->supportsSoundActiveStrobe();
  }
  if (!strobeFunction) return platform::localizedString("ShutterStrobeSettings-Shutter");
  if (!shutterFunction) return platform::localizedString("ShutterStrobeSettings-Strobe");
  return platform::localizedString("ShutterStrobeSettings-ShutterStrobe");
}

}  // namespace

std::optional<std::string> featureFanningDisplayName(const Feature& feature) {
  return translated("FeatureFanningName-", feature);
}

std::optional<std::string> featureEffectDisplayName(const Feature& feature) {
  return translated("FeatureEffectName-", feature);
}

std::optional<std::string> displayNameForFeature(std::span<const FixtureSpec* const> fixtureSpecs,
                                                 const Feature& feature) {
  if (feature.isCustom()) return ZQLocalizedFeatureName(feature.customIdentifier());
  // A wheel is numbered only where the fixtures have a second one of its kind.
  struct Wheels {
    std::initializer_list<const Feature*> features;
    const Feature* second;
    std::string_view name;
  };
  const Wheels wheels[] = {
      {{&Feature::colorWheel0, &Feature::colorWheel1, &Feature::colorWheel2},
       &Feature::colorWheel1,
       "FeatureName-ColorWheel"},
      {{&Feature::goboWheel0, &Feature::goboWheel1, &Feature::goboWheel2},
       &Feature::goboWheel1,
       "FeatureName-GoboWheel"},
      {{&Feature::prismWheel0, &Feature::prismWheel1}, &Feature::prismWheel1, "FeatureName-PrismWheel"},
  };
  for (const auto& kind : wheels)
    for (const Feature* wheel : kind.features)
      if (*wheel == feature && !anyHas(fixtureSpecs, *kind.second))
        return platform::localizedString(kind.name);
  if (feature == Feature::shutter) return shutterName(fixtureSpecs);
  return ZQLocalizedFeatureName(feature.stringValue());
}

std::optional<std::string> displayNameForFeatureSpec(const FixtureSpec& fixtureSpec,
                                                     const FeatureSpec& featureSpec) {
  const FixtureSpec* specs[] = {&fixtureSpec};
  return displayNameForFeature(specs, featureSpec.feature());
}

}  // namespace tarnovel
