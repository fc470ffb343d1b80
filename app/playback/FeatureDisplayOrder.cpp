#include "app/playback/FeatureDisplayOrder.h"

#include "app/document/Document.h"
#include "app/document/FixturesStore.h"
#include "app/document/ServiceSlot.h"
#include "platform/log/Assert.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringCompare.h"

#include <algorithm>

namespace tarnovel {

std::vector<Feature> displayOrderedFeatures(const Document& document,
                                            const std::vector<Feature>& customFeatures) {
  std::vector<Feature> result = Feature::defaultDisplayOrder();
  std::vector<Feature> custom = customFeatures;
  for (const auto& feature : custom)
    if (feature.isStandard())
      platform::fatal("displayOrderedFeatures was given the standard feature " + feature.stringValue() + ".");
  std::stable_sort(custom.begin(), custom.end(), [](const Feature& a, const Feature& b) {
    return platform::compareStrings(a.customIdentifier(), b.customIdentifier(),
                                    platform::CompareOptions::numeric) < 0;
  });
  if (const auto& order = document.featuresDisplayOrder()) {
    std::size_t placed = 0;
    for (const auto& text : *order) {
      auto feature = Feature::initFromString(text);
      if (!feature) continue;
      auto found = std::find(custom.begin() + static_cast<std::ptrdiff_t>(placed), custom.end(), *feature);
      if (found == custom.end()) continue;
      // Moves it to the front of the unplaced ones, keeping the others' order.
      std::rotate(custom.begin() + static_cast<std::ptrdiff_t>(placed), found, found + 1);
      ++placed;
    }
  }
  if (const auto& hidden = document.hiddenFeatures()) {
    std::unordered_set<Feature> hiddenFeatures;
    for (const auto& text : *hidden)
      if (auto feature = Feature::initFromString(text)) hiddenFeatures.insert(*feature);
    std::erase_if(custom, [&](const Feature& feature) { return hiddenFeatures.contains(feature); });
  }
  result.insert(result.end(), custom.begin(), custom.end());
  return result;
}

std::vector<Feature> orderFeatureSetForDisplay(const Document& document,
                                               const std::unordered_set<Feature>& features) {
  if (features.size() <= 1) return {features.begin(), features.end()};
  auto names = ServiceSlot<SessionFeatureNames>::current();
  std::vector<Feature> sessionCustom;
  if (names && names->hasSession()) sessionCustom = names->customFeatures();
  std::erase_if(sessionCustom, [](const Feature& feature) { return feature.isStandard(); });
  std::vector<Feature> result;
  std::unordered_set<Feature> listed;
  for (const auto& feature : displayOrderedFeatures(document, sessionCustom)) {
    if (features.contains(feature) && listed.insert(feature).second) result.push_back(feature);
  }
  for (const auto& feature : features)
    if (!listed.contains(feature)) result.push_back(feature);
  return result;
}

std::string sessionDisplayName(const Feature& feature, bool extended) {
  auto names = ServiceSlot<SessionFeatureNames>::current();
  std::optional<SessionFeatureNames::Info> info;
  if (names && names->hasSession()) info = names->featureInfo(feature);
  if (feature.isCustom()) {
    if (!info) return platform::localizedString("GenericUnknownPlaceholder");
    if (extended && info->extendedLocalizedName) return *info->extendedLocalizedName;
    return info->localizedName;
  }
  return info ? info->localizedName : feature.localizedName();
}

std::vector<std::shared_ptr<Fixture>> fixturesWithIDs(const FixturesStore& store,
                                                      const std::unordered_set<platform::UUID>& uuids) {
  const auto byID = store.fixturesByID();
  std::vector<std::shared_ptr<Fixture>> fixtures;
  for (const auto& uuid : uuids)
    if (auto found = byID.find(uuid); found != byID.end()) fixtures.push_back(found->second);
  return fixtures;
}

}  // namespace tarnovel
