#pragma once

// The lookup tables of a fixture spec's feature specs, built once from the
// list the creators returned and then only read (from every thread, without
// locks). Generic over the family's base class (DMXFeatureSpec,
// HueFeatureSpec): Base derives from FeatureSpec; its custom specs also
// derive from CustomSpec. Every lookup is constant-time and allocates
// nothing.
//
//   FeatureSpecsDirectory<DMXFeatureSpec> directory(std::move(specs));
//   const DMXFeatureSpec* spec = directory.featureSpecForFeatureBit(bit);
//
// It keeps at most 40 custom specs: with more, the surplus custom specs are
// dropped from the end, and the standard specs come first. Two specs of one
// feature, or two custom specs of one identifier, stop the program.

#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "TarnovelBase/Feature.h"
#include "platform/log/Assert.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnovel {

namespace directory_detail {
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
};
}  // namespace directory_detail

template <class Base>
class FeatureSpecsDirectory {
 public:
  using SpecPointer = std::shared_ptr<const Base>;

  FeatureSpecsDirectory() : FeatureSpecsDirectory(std::vector<SpecPointer>{}) {}
  explicit FeatureSpecsDirectory(std::vector<SpecPointer> specs);
  FeatureSpecsDirectory(FeatureSpecsDirectory&&) noexcept = default;
  FeatureSpecsDirectory& operator=(FeatureSpecsDirectory&&) noexcept = default;
  FeatureSpecsDirectory(const FeatureSpecsDirectory&) = delete;
  FeatureSpecsDirectory& operator=(const FeatureSpecsDirectory&) = delete;

  // The first custom spec that is a mode feature, or none.
  const CustomSpec* modeSpec() const { return modeSpec_; }
  const std::vector<SpecPointer>& allFeatureSpecs() const { return allFeatureSpecs_; }
  // The highest feature bit; 0 without specs.
  std::uint8_t maxFeatureIndex() const { return maxFeatureIndex_; }
  const std::vector<Feature>& supportedFeatures() const { return supportedFeatures_; }
  FeatureMask supportedFeaturesMask() const { return supportedFeaturesMask_; }

  std::span<const CustomSpec* const> customFeatureSpecs() const { return customFeatureSpecs_; }
  const CustomSpec* customSpecForIdentifier(std::string_view identifier) const {
    auto found = customSpecsTable_.find(identifier);
    return found == customSpecsTable_.end() ? nullptr : found->second;
  }
  // A position outside customFeatureSpecs() stops the program.
  const CustomSpec& customSpecAtIndex(std::size_t index) const {
    if (index >= customFeatureSpecs_.size())
      platform::fatal("Custom spec index " + std::to_string(index) + " is out of range.");
    return *customFeatureSpecs_[index];
  }
  const Base* featureSpecForFeature(const Feature& feature) const {
    auto found = featureSpecsByFeature_.find(feature);
    return found == featureSpecsByFeature_.end() ? nullptr : found->second;
  }
  // 1 ... 21: the standard spec (or none); 24 + k: custom spec k (or none);
  // any other bit: none.
  const Base* featureSpecForFeatureBit(std::uint8_t bit) const {
    if (bit < standardFeatureTableSize) return standardFeatureSpecs_[bit];
    if (bit < firstCustomFeatureSlot) return nullptr;
    std::size_t index = bit - firstCustomFeatureSlot;
    return index < customBaseSpecs_.size() ? customBaseSpecs_[index] : nullptr;
  }
  const Feature* featureForFeatureBit(std::uint8_t bit) const {
    std::int16_t position = featurePositionsByBit_[bit];
    return position < 0 ? nullptr : &supportedFeatures_[static_cast<std::size_t>(position)];
  }
  // A standard feature's raw value when supported; a custom feature's bit
  // from the table; otherwise none.
  std::optional<std::uint8_t> featureBitForFeature(const Feature& feature) const {
    if (feature.isStandard()) {
      std::uint8_t bit = feature.standardRawValue();
      return containsBit(supportedFeaturesMask_, bit) ? std::optional<std::uint8_t>(bit) : std::nullopt;
    }
    auto found = featuresToIndexesMap_.find(feature);
    return found == featuresToIndexesMap_.end() ? std::nullopt : std::optional<std::uint8_t>(found->second);
  }

  // visit(feature, featureBit, stop): the supported standard features by
  // ascending bit, then the custom specs in order.
  template <class Visit>
  void enumerateSupportedFeatures(Visit&& visit) const {
    bool stop = false;
    for (std::uint8_t bit = 1; bit < standardFeatureTableSize; ++bit) {
      if (!standardFeatureSpecs_[bit]) continue;
      visit(standardFeatureSpecs_[bit]->feature(), bit, stop);
      if (stop) return;
    }
    for (const Base* spec : customBaseSpecs_) {
      visit(spec->feature(), spec->featureMaskBit(), stop);
      if (stop) return;
    }
  }
  // visit(spec, stop): the standard specs by ascending bit, then the custom
  // specs in order.
  template <class Visit>
  void enumerateFeatureSpecs(Visit&& visit) const {
    bool stop = false;
    for (std::uint8_t bit = 1; bit < standardFeatureTableSize; ++bit) {
      if (!standardFeatureSpecs_[bit]) continue;
      visit(*standardFeatureSpecs_[bit], stop);
      if (stop) return;
    }
    for (const Base* spec : customBaseSpecs_) {
      visit(*spec, stop);
      if (stop) return;
    }
  }

 private:
  const CustomSpec* modeSpec_ = nullptr;
  std::vector<SpecPointer> allFeatureSpecs_;
  std::uint8_t maxFeatureIndex_ = 0;
  std::vector<Feature> supportedFeatures_;
  FeatureMask supportedFeaturesMask_ = 0;
  std::array<const Base*, standardFeatureTableSize> standardFeatureSpecs_{};
  std::vector<const CustomSpec*> customFeatureSpecs_;
  std::vector<const Base*> customBaseSpecs_;  // the same specs as Base
  std::unordered_map<Feature, const Base*> featureSpecsByFeature_;
  std::unordered_map<std::string, const CustomSpec*, directory_detail::StringHash, std::equal_to<>>
      customSpecsTable_;
  std::array<std::int16_t, 256> featurePositionsByBit_;  // into supportedFeatures_, -1: none
  std::unordered_map<Feature, std::uint8_t> featuresToIndexesMap_;
};

template <class Base>
FeatureSpecsDirectory<Base>::FeatureSpecsDirectory(std::vector<SpecPointer> specs) {
  featurePositionsByBit_.fill(-1);
  std::vector<SpecPointer> standard;
  std::vector<SpecPointer> custom;
  for (SpecPointer& spec : specs) {
    if (!spec) platform::fatal("A feature spec list holds no spec.");
    (spec->feature().isCustom() ? custom : standard).push_back(spec);
  }
  if (custom.size() > maximumCustomFeatureCount) {
    custom.resize(maximumCustomFeatureCount);
    allFeatureSpecs_ = standard;
    allFeatureSpecs_.insert(allFeatureSpecs_.end(), custom.begin(), custom.end());
  } else {
    allFeatureSpecs_ = std::move(specs);
  }
  for (const SpecPointer& spec : standard)
    standardFeatureSpecs_[spec->feature().standardRawValue()] = spec.get();
  for (const SpecPointer& spec : custom) {
    const CustomSpec* customSpec = dynamic_cast<const CustomSpec*>(spec.get());
    if (!customSpec) platform::fatal("A custom feature spec does not conform to CustomSpec.");
    customFeatureSpecs_.push_back(customSpec);
    customBaseSpecs_.push_back(spec.get());
    if (!customSpecsTable_.emplace(customSpec->cfIdentifier(), customSpec).second)
      platform::fatal("Duplicate custom feature spec " + customSpec->cfIdentifier() + ".");
    if (!modeSpec_ && customSpec->isModeFeature()) modeSpec_ = customSpec;
  }
  for (const SpecPointer& spec : allFeatureSpecs_) {
    const Feature& feature = spec->feature();
    if (!featureSpecsByFeature_.emplace(feature, spec.get()).second)
      platform::fatal("Duplicate feature spec of feature " + feature.description() + ".");
    std::uint8_t bit = spec->featureMaskBit();
    featurePositionsByBit_[bit] = static_cast<std::int16_t>(supportedFeatures_.size());
    supportedFeatures_.push_back(feature);
    insertBit(supportedFeaturesMask_, bit);
    if (bit > maxFeatureIndex_) maxFeatureIndex_ = bit;
    featuresToIndexesMap_.emplace(feature, bit);
  }
}

// A fixture spec whose feature lookups are those of its directory: the DMX and
// the Hue fixture specs fill `directory_` once, when they are built.
template <class Base>
class DirectoryFixtureSpec : public FixtureSpec {
 public:
  std::span<const CustomSpec* const> customFeatureSpecs() const override {
    return directory_.customFeatureSpecs();
  }
  const CustomSpec* modeSpec() const override { return directory_.modeSpec(); }
  const CustomSpec* customSpecForIdentifier(std::string_view identifier) const override {
    return directory_.customSpecForIdentifier(identifier);
  }
  const CustomSpec& customSpecAtIndex(std::size_t cfIndex) const override {
    return directory_.customSpecAtIndex(cfIndex);
  }
  const FeatureSpec* featureSpecForFeature(const Feature& feature) const override {
    return directory_.featureSpecForFeature(feature);
  }
  const FeatureSpec* featureSpecForFeatureBit(std::uint8_t featureBit) const override {
    return directory_.featureSpecForFeatureBit(featureBit);
  }
  std::uint8_t maxFeatureIndex() const override { return directory_.maxFeatureIndex(); }
  const Feature* featureForFeatureBit(std::uint8_t featureBit) const override {
    return directory_.featureForFeatureBit(featureBit);
  }
  std::optional<std::uint8_t> featureBitForFeature(const Feature& feature) const override {
    return directory_.featureBitForFeature(feature);
  }
  const std::vector<Feature>& supportedFeatures() const override { return directory_.supportedFeatures(); }
  FeatureMask supportedFeaturesMask() const override { return directory_.supportedFeaturesMask(); }

 protected:
  FeatureSpecsDirectory<Base> directory_;
};

}  // namespace tarnovel
