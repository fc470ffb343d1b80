#pragma once

// Test doubles around persistent containers and stores:
// - CheckingFixtureSpec: the small test fixture spec, whose feature specs
//   pass each payload through a function (to clamp it or to reject it);
// - RecordingOwner: a container owner with an undo manager, the undo switch,
//   a fixture spec and a record of every change report;
// - makeSegmentsMap: a segments map from lists of beams.

#include "FPStorage/PersistentFPContainer.h"
#include "FixtureSpecs/BeamSegmentsMap.h"
#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"
#include "platform/undo/UndoManager.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarnovel::test {

// Gives false to reject the payload; may change it.
using PayloadCheck = std::function<bool(AnyFeaturePayload& payload)>;

class CheckingFeatureSpec final : public StubFeatureSpec {
 public:
  CheckingFeatureSpec(Feature feature, PayloadCheck check)
      : StubFeatureSpec(std::move(feature)), check_(std::move(check)) {}
  std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload& payload) const override {
    if (!check_(payload)) return std::unexpected(TarnovelError::badParameter());
    return {};
  }

 private:
  PayloadCheck check_;
};

// The test fixture spec with checks for some features; every other question
// goes to the inner spec.
class CheckingFixtureSpec final : public FixtureSpec {
 public:
  CheckingFixtureSpec(std::vector<StandardFeature> standardFeatures,
                      std::vector<std::pair<std::string, std::size_t>> customFeatures,
                      BeamSegmentsMap segments, std::map<Feature, PayloadCheck> checks = {},
                      std::optional<platform::UUID> fixtureID = {})
      : inner_(std::move(standardFeatures), std::move(customFeatures), std::move(segments)),
        fixtureID_(fixtureID) {
    for (auto& [feature, check] : checks)
      checks_.emplace(feature, std::make_unique<CheckingFeatureSpec>(feature, std::move(check)));
  }

  std::string description() const override { return "[CheckingFixtureSpec]"; }
  const FixtureInterface* fixtureIfc() const override { return nullptr; }
  std::optional<platform::UUID> fixtureID() const override { return fixtureID_; }
  std::int64_t index() const override { return 0; }
  std::uint64_t sessionID() const override { return 1; }
  const BeamSegmentsMap& segments() const override { return inner_.segments(); }
  bool isDisabled() const override { return false; }
  bool ignoresMasterIntensity() const override { return false; }
  bool supportsSegmentGranularity() const override { return inner_.supportsSegmentGranularity(); }
  bool isHueFixture() const override { return false; }
  bool intensityAndShutterCompete() const override { return false; }
  bool fadesByItself() const override { return false; }
  const FeatureSpecType& featureSpecBaseType() const override { return inner_.featureSpecBaseType(); }
  const OnOffSpec* onOff() const override { return inner_.onOff(); }
  const IntensitySpec* intensity() const override { return inner_.intensity(); }
  const ColorSpec* color() const override { return nullptr; }
  const ColorWheelSpec* colorWheel0() const override { return inner_.colorWheel0(); }
  const ColorWheelSpec* colorWheel1() const override { return inner_.colorWheel1(); }
  const ColorWheelSpec* colorWheel2() const override { return inner_.colorWheel2(); }
  const PanTiltSpec* panTilt() const override { return inner_.panTilt(); }
  const SpeedSpec* speed() const override { return inner_.speed(); }
  const GoboWheelSpec* goboWheel0() const override { return inner_.goboWheel0(); }
  const GoboWheelSpec* goboWheel1() const override { return inner_.goboWheel1(); }
  const GoboWheelSpec* goboWheel2() const override { return inner_.goboWheel2(); }
  const ShutterSpec* shutter() const override { return inner_.shutter(); }
  const PrismWheelSpec* prismWheel0() const override { return inner_.prismWheel0(); }
  const PrismWheelSpec* prismWheel1() const override { return inner_.prismWheel1(); }
  const FocusSpec* focus() const override { return inner_.focus(); }
  const ZoomSpec* zoom() const override { return inner_.zoom(); }
  const IrisSpec* iris() const override { return inner_.iris(); }
  const FrostSpec* frost() const override { return inner_.frost(); }
  const FogSpec* fog() const override { return inner_.fog(); }
  const LampSpec* lamp() const override { return nullptr; }
  const CommandSpec* command() const override { return nullptr; }
  std::span<const CustomSpec* const> customFeatureSpecs() const override {
    return inner_.customFeatureSpecs();
  }
  const CustomSpec* modeSpec() const override { return nullptr; }
  const CustomSpec* customSpecForIdentifier(std::string_view identifier) const override {
    return inner_.customSpecForIdentifier(identifier);
  }
  const CustomSpec& customSpecAtIndex(std::size_t cfIndex) const override {
    return inner_.customSpecAtIndex(cfIndex);
  }
  const FeatureSpec* featureSpecForFeature(const Feature& feature) const override {
    if (auto found = checks_.find(feature); found != checks_.end()) return found->second.get();
    return inner_.featureSpecForFeature(feature);
  }
  const FeatureSpec* featureSpecForFeatureBit(std::uint8_t bit) const override {
    return inner_.featureSpecForFeatureBit(bit);
  }
  std::uint8_t maxFeatureIndex() const override { return inner_.maxFeatureIndex(); }
  const Feature* featureForFeatureBit(std::uint8_t bit) const override {
    return inner_.featureForFeatureBit(bit);
  }
  std::optional<std::uint8_t> featureBitForFeature(const Feature& feature) const override {
    return inner_.featureBitForFeature(feature);
  }
  const std::vector<Feature>& supportedFeatures() const override { return inner_.supportedFeatures(); }
  FeatureMask supportedFeaturesMask() const override { return inner_.supportedFeaturesMask(); }

 private:
  TestFixtureSpec inner_;
  std::optional<platform::UUID> fixtureID_;
  std::map<Feature, std::unique_ptr<CheckingFeatureSpec>> checks_;
};

class RecordingOwner final : public PersistentFPContainerOwner {
 public:
  bool disablesUndo() const override { return disables; }
  platform::UndoManager* undoManager() const override { return undo; }
  std::shared_ptr<const FixtureSpec> fixtureSpecForContainer(const PersistentFPContainer&) const override {
    return spec;
  }
  void containerFeaturesDidChange(const PersistentFPContainer&,
                                  const std::vector<Feature>& features) override {
    reports.push_back(features);
  }

  bool disables = false;
  platform::UndoManager* undo = nullptr;
  std::shared_ptr<const FixtureSpec> spec;
  std::vector<std::vector<Feature>> reports;
};

// Beams 0 ... numberOfBeams - 1 in the given groups.
inline BeamSegmentsMap makeSegmentsMap(std::int64_t numberOfBeams,
                                       std::initializer_list<std::initializer_list<BeamIndex>> groups) {
  std::vector<BeamIndexSet> segments;
  for (const auto& group : groups) {
    BeamIndexSet set;
    for (BeamIndex beam : group) set.insert(beam);
    segments.push_back(set);
  }
  return BeamSegmentsMap(numberOfBeams, std::move(segments));
}

}  // namespace tarnovel::test
