#include "app/engine/FeaturesMap.h"

#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "app/document/Fixture.h"
#include "platform/log/Assert.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace tarnovel {

// ---- Merge modes

MergeModesMap::MergeModesMap(const std::vector<std::shared_ptr<const FixtureSpec>>& specs,
                             const std::map<Feature, MergeMode>& mixingModes) {
  mapsByFixtureIndex_.reserve(specs.size());
  for (const auto& spec : specs) {
    std::uint8_t highest = spec->maxFeatureIndex();
    std::vector<bool> modes(highest, false);
    for (std::uint16_t k = 1; k <= highest; ++k) {
      std::optional<Feature> feature;
      if (k <= 21) {
        feature = Feature::initFromStandardRawValue(k);
      } else if (k >= 24) {
        const Feature* custom = spec->featureForFeatureBit(static_cast<std::uint8_t>(k));
        if (!custom)
          platform::fatal(fmt::format("{} has no feature for feature index {}!", spec->description(), k));
        feature = *custom;
      }
      if (!feature) continue;
      auto found = mixingModes.find(*feature);
      modes[k - 1] = found != mixingModes.end() && found->second == MergeMode::htp;
    }
    mapsByFixtureIndex_.push_back(std::move(modes));
  }
}

bool MergeModesMap::isHTP(std::int64_t fixtureIndex, std::uint8_t featureIndex) const {
  if (fixtureIndex < 0 || static_cast<std::size_t>(fixtureIndex) >= mapsByFixtureIndex_.size())
    platform::fatal(fmt::format("No merge modes for fixture index {}!", fixtureIndex));
  const auto& modes = mapsByFixtureIndex_[static_cast<std::size_t>(fixtureIndex)];
  if (featureIndex == 0 || featureIndex > modes.size())
    platform::fatal(
        fmt::format("No merge mode for feature index {} of fixture index {}!", featureIndex, fixtureIndex));
  return modes[featureIndex - 1];
}

// ---- Features map

std::string FeatureInfo::description() const {
  return feature.stringValue();
}

std::span<const StandardFeature> FeaturesMap::standardDisplayOrder() {
  using S = StandardFeature;
  static constexpr std::array order{
      S::intensity,   S::color,       S::colorWheel0, S::colorWheel1, S::colorWheel2, S::goboWheel0,
      S::goboWheel1,  S::goboWheel2,  S::panTilt,     S::onOff,       S::shutter,     S::speed,
      S::prismWheel0, S::prismWheel1, S::focus,       S::zoom,        S::iris,        S::frost,
      S::fog,         S::lamp,        S::command};
  return order;
}

FeaturesMap::FeaturesMap(const std::vector<std::shared_ptr<const FixtureSpec>>& specs,
                         const std::map<Feature, MergeMode>& mixingModes, const DisplayName& displayName) {
  struct Pair {
    std::shared_ptr<const FixtureSpec> spec;
    const FeatureSpec* featureSpec;
  };
  std::map<Feature, std::vector<Pair>> groups;
  std::map<std::string, std::vector<std::string>> identifiersByName;
  for (const auto& spec : specs) {
    spec->enumerateFeatureSpecs([&](const FeatureSpec& featureSpec, bool&) {
      groups[featureSpec.feature()].push_back({spec, &featureSpec});
      if (const auto* custom = dynamic_cast<const CustomSpec*>(&featureSpec))
        identifiersByName[custom->name()].push_back(custom->cfIdentifier());
    });
  }
  for (const auto& [feature, group] : groups) {
    auto info = std::make_shared<FeatureInfo>();
    info->feature = feature;
    for (const auto& pair : group) info->fixtureSpecs.push_back(pair.spec);
    auto mode = mixingModes.find(feature);
    info->mergeMode = mode != mixingModes.end() ? mode->second : MergeMode::standard;
    if (feature.isStandard()) {
      std::vector<const FixtureSpec*> raw;
      for (const auto& pair : group) raw.push_back(pair.spec.get());
      auto name = displayName(raw, feature);
      if (!name) platform::fatal(fmt::format("No display name for the feature {}!", feature.stringValue()));
      info->localizedName = *name;
      info->supportsHTPMerging = feature.standardFeature() == StandardFeature::intensity;
    } else {
      const auto& custom = dynamic_cast<const CustomSpec&>(*group.front().featureSpec);
      const auto* fixture = dynamic_cast<const Fixture*>(group.front().spec->fixtureIfc());
      if (!fixture)
        platform::fatal(fmt::format("{} has no document fixture!", group.front().spec->description()));
      info->isCustom = true;
      info->localizedName = custom.name();
      info->supportsHTPMerging = custom.supportsMixing();
      // The plain name when only one fixture's feature carries it.
      bool unambiguous = identifiersByName[custom.name()].size() == 1;
      info->extendedLocalizedName =
          unambiguous ? custom.name() : custom.name() + " \u2014 " + fixture->modelDisplayName();
      info->manufacturerAndModelName = fixture->manufacturerDisplayName() + " " + fixture->modelDisplayName();
      info->profileAndPersonalityDisplayString = fixture->modelAndModeDisplayName();
    }
    featureInfosMap_[feature] = info;
  }
  for (const auto& [feature, info] : featureInfosMap_)
    if (info->isCustom) customFeatureInfos_.push_back(info);
  std::stable_sort(customFeatureInfos_.begin(), customFeatureInfos_.end(),
                   [](const auto& a, const auto& b) { return a->localizedName < b->localizedName; });
  for (StandardFeature standard : standardDisplayOrder()) {
    auto found = featureInfosMap_.find(Feature(standard));
    if (found != featureInfosMap_.end()) allFeatureInfos_.push_back(found->second);
  }
  allFeatureInfos_.insert(allFeatureInfos_.end(), customFeatureInfos_.begin(), customFeatureInfos_.end());
}

std::vector<Feature> FeaturesMap::allFeatures() const {
  std::vector<Feature> features;
  for (const auto& info : allFeatureInfos_) features.push_back(info->feature);
  return features;
}

const FeatureInfo* FeaturesMap::info(const Feature& feature) const {
  auto found = featureInfosMap_.find(feature);
  return found == featureInfosMap_.end() ? nullptr : found->second.get();
}

}  // namespace tarnovel
