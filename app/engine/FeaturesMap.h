#pragma once

// The two read-only catalogues an output session builds from its fixture
// specs and its document. The features map lists every feature some fixture
// has (standard features in display order, then custom ones by name) with
// the fixtures that have it, its name and its merge mode. The merge-modes
// map answers, in two array indexings, whether a feature of a fixture merges
// highest-takes-precedence; the per-feature mixers ask it for every blended
// value.
//
//   MergeModesMap modes(specs, document.featureSettingsStore()->mixingModesDict());
//   bool htp = modes.isHTP(spec.index(), 2);
//   FeaturesMap features(specs, mixingModes, displayNameForFeature);
//
// Threads: built before the session's pulses start, immutable afterwards.

#include "TarnovelBase/Feature.h"
#include "TarnovelBase/SharedEnumerations.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarnovel {

class FixtureSpec;

class MergeModesMap {
 public:
  MergeModesMap() = default;
  MergeModesMap(const std::vector<std::shared_ptr<const FixtureSpec>>& specs,
                const std::map<Feature, MergeMode>& mixingModes);

  // A fixture index outside the map, feature index 0 or one beyond the
  // fixture's entries stops the program.
  bool isHTP(std::int64_t fixtureIndex, std::uint8_t featureIndex) const;
  std::size_t count() const { return mapsByFixtureIndex_.size(); }

 private:
  // Entry k - 1 of a fixture: whether feature index k merges HTP.
  std::vector<std::vector<bool>> mapsByFixtureIndex_;
};

struct FeatureInfo {
  Feature feature = Feature(StandardFeature::intensity);
  std::vector<std::shared_ptr<const FixtureSpec>> fixtureSpecs;
  std::string localizedName;
  bool supportsHTPMerging = false;
  MergeMode mergeMode = MergeMode::standard;
  bool isCustom = false;
  // Custom features only.
  std::string extendedLocalizedName;
  std::string manufacturerAndModelName;
  std::string profileAndPersonalityDisplayString;

  // The feature's text form.
  std::string description() const;
};

class FeaturesMap {
 public:
  // The display name of a standard feature for the fixtures that have it
  // (the user interface's naming; none is a programming error).
  using DisplayName =
      std::function<std::optional<std::string>(std::span<const FixtureSpec* const>, const Feature&)>;

  FeaturesMap(const std::vector<std::shared_ptr<const FixtureSpec>>& specs,
              const std::map<Feature, MergeMode>& mixingModes, const DisplayName& displayName);

  const std::vector<std::shared_ptr<const FeatureInfo>>& allFeatureInfos() const { return allFeatureInfos_; }
  const std::vector<std::shared_ptr<const FeatureInfo>>& customFeatureInfos() const {
    return customFeatureInfos_;
  }
  std::vector<Feature> allFeatures() const;
  const FeatureInfo* info(const Feature& feature) const;

  // intensity, color, the colour and gobo wheels, panTilt, onOff, shutter, ...
  static std::span<const StandardFeature> standardDisplayOrder();

 private:
  std::vector<std::shared_ptr<const FeatureInfo>> allFeatureInfos_;
  std::vector<std::shared_ptr<const FeatureInfo>> customFeatureInfos_;
  std::map<Feature, std::shared_ptr<const FeatureInfo>> featureInfosMap_;
};

}  // namespace tarnovel
