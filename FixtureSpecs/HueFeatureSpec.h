#pragma once

// The feature specs of a Philips Hue light. A Hue light is a fixed, simple
// fixture: one beam, one segment, and at most on/off (lights that cannot
// dim), intensity, colour (points and/or colour temperatures) and one custom
// feature for its built-in effects. What it can do comes from the light's
// capabilities record, which the document's Hue fixture keeps from the
// bridge ("supportsDimming", "supportsColor", "supportsColorTemperature",
// "minColorTemperature", "maxColorTemperature" in mirek, "encodedColorGamut",
// "supportsEffects", "effectNames"); a missing or mistyped key counts as
// absent. At output time each spec writes its feature's part of the light's
// request:
//
//   HueRequest request{.address = address, .tag = name};
//   for (const HueFeatureSpec* spec : changedSpecs) spec->writeLightState(request, fixtureState);
//
// Like the DMX specs they answer the FeatureSpec requirements (highlight,
// dark and zero payloads, constraints), so the rest of the engine treats Hue
// and DMX fixtures alike. Specs never change after they are made.

#include "FixtureSpecs/FeatureSpec.h"
#include "TarnovelBase/Feature.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnovel::platform {
class CodingDictionary;
class CodingValue;
}  // namespace tarnovel::platform

namespace tarnovel {

struct HueRequest;

class HueFeatureSpec : public virtual FeatureSpec {
 public:
  // The family's base type, which a Hue fixture spec names: its specType
  // gives the on/off, intensity and colour classes and none for every other
  // feature (custom ones included); it writes no default payload.
  static const FeatureSpecType& baseType();

  const Feature& feature() const final { return feature_; }
  // The StandardFeature raw value; the effects spec answers 24 + cfIndex.
  std::uint8_t featureMaskBit() const override;
  // One beam group (index 0, beam 0, segment 0), shared by every Hue spec.
  bool supportsSegmentGranularity() const final { return false; }
  const std::vector<BeamGroup>& beamGroups() const final;
  std::optional<std::uint16_t> beamGroupIndexForSegment(std::uint16_t) const final { return 0; }
  // A Hue light has no momentary values.
  bool isTemporary() const { return false; }
  bool isTemporaryValueActive(const FixtureStateInterface&) const { return false; }

  // Writes this feature's part of the light's request from the fixture-level
  // node of the state; fields it does not own stay as they are. Base:
  // nothing. Allocates nothing beyond what the request's texts need.
  virtual void writeLightState(HueRequest& request, FixtureStateInterface& fixtureState) const;

  // Base: nothing to write, nothing to constrain, no conditions.
  void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeZeroPayload(FPCNode& node) const override;
  void ensureConditions(FixtureStateInterface& fixtureState, const FixtureSpec& fixtureSpec) const final;
  std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload& payload) const override;

 protected:
  explicit HueFeatureSpec(Feature feature) : feature_(std::move(feature)) {}

 private:
  Feature feature_;
};

// Reading the capabilities record: a key that is missing or holds another
// kind of value is absent.
namespace hue_capabilities {
bool boolValue(const platform::CodingDictionary& capabilities, std::string_view key);
// A real or an integer.
std::optional<double> numberValue(const platform::CodingDictionary& capabilities, std::string_view key);
}  // namespace hue_capabilities

// Makes the specs of a light: the standard features in StandardFeature order
// (on/off, intensity, colour where the capabilities offer them), then the
// effects spec when "supportsEffects" is true and "effectNames" is a list of
// texts. A spec that cannot be made is left out (with a debug message unless
// the light simply lacks the feature). Never fails.
class HueFeatureSpecsCreator {
 public:
  static std::vector<std::shared_ptr<const HueFeatureSpec>> makeSpecs(
      const platform::CodingDictionary& capabilities, std::string_view modelID);
  // The spec of one standard feature, or none (also for the features a Hue
  // light never has).
  static std::shared_ptr<const HueFeatureSpec> makeStandardSpec(
      StandardFeature feature, const platform::CodingDictionary& capabilities);
};

}  // namespace tarnovel
