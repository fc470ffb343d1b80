#pragma once

// A fixture spec for the tests of the mixing containers and the live fixture
// states: the small stub spec of the fixture specs' tests (features, custom
// features, segments) plus what those stores ask beyond it, each optional:
// a fixture ID, a colour spec with beam groups, a lamp spec, a command spec,
// the Hue flag and default payloads written by its feature spec types.

#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"

#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "platform/core/UUID.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarnovel::test {

struct TestColorGroup {
  bool rgb = true;
  bool cmy = false;
  bool coolWhite = false;
  bool warmWhite = false;
  bool amber = false;
  bool lime = false;
  bool ultraviolet = false;
};

class TestColorGroupSpec final : public ColorBeamGroupSpec {
 public:
  explicit TestColorGroupSpec(TestColorGroup group) : group_(group) {}
  bool supportsRGB() const override { return group_.rgb; }
  bool supportsCMY() const override { return group_.cmy; }
  bool supportsCoolWhite() const override { return group_.coolWhite; }
  bool supportsWarmWhite() const override { return group_.warmWhite; }
  bool supportsAmber() const override { return group_.amber; }
  bool supportsLime() const override { return group_.lime; }
  bool supportsUltraviolet() const override { return group_.ultraviolet; }

 private:
  TestColorGroup group_;
};

// Colour with beam groups; `groupOfSegment[s]` is segment s's group (none
// for a segment of no group).
struct TestColorOptions {
  std::vector<TestColorGroup> groups{TestColorGroup{}};
  std::vector<std::optional<std::uint16_t>> groupOfSegment{0};
  bool perSegment = false;
  bool xfadeToColor = false;
};

class TestColorSpec final : public StubFeatureSpec, public ColorSpec {
 public:
  explicit TestColorSpec(TestColorOptions options)
      : StubFeatureSpec(Feature::color), options_(std::move(options)) {
    for (const TestColorGroup& group : options_.groups) groups_.emplace_back(group);
  }
  bool supportsSegmentGranularity() const override { return options_.perSegment; }
  std::optional<std::uint16_t> beamGroupIndexForSegment(std::uint16_t segment) const override {
    return options_.groupOfSegment.at(segment);
  }
  bool supportsRGB() const override { return any(&TestColorGroup::rgb); }
  bool supportsCMY() const override { return any(&TestColorGroup::cmy); }
  bool supportsAdditionalColors() const override { return false; }
  bool supportsCoolWhite() const override { return any(&TestColorGroup::coolWhite); }
  bool supportsWarmWhite() const override { return any(&TestColorGroup::warmWhite); }
  bool supportsAmber() const override { return any(&TestColorGroup::amber); }
  bool supportsLime() const override { return any(&TestColorGroup::lime); }
  bool supportsUltraviolet() const override { return any(&TestColorGroup::ultraviolet); }
  bool supportsColorTemperature() const override { return false; }
  bool supportsColorTemperatureOff() const override { return false; }
  ClosedRange<double> colorTemperatureRange() const override { return {0, 0}; }
  bool supportsGreenSaturation() const override { return false; }
  bool supportsXfadeToColor() const override { return options_.xfadeToColor; }
  const ColorBeamGroupSpec& beamGroupSpec(std::uint16_t groupIndex) const override {
    return groups_.at(groupIndex);
  }

 private:
  bool any(bool TestColorGroup::*flag) const {
    for (const TestColorGroup& group : options_.groups)
      if (group.*flag) return true;
    return false;
  }
  TestColorOptions options_;
  std::vector<TestColorGroupSpec> groups_;
};

class TestLampSpec final : public StubFeatureSpec, public LampSpec {
 public:
  explicit TestLampSpec(bool temporary) : StubFeatureSpec(Feature::lamp), temporary_(temporary) {}
  bool isTemporary() const override { return temporary_; }

 private:
  bool temporary_;
};

class TestCommandSpec final : public StubFeatureSpec, public CommandSpec {
 public:
  explicit TestCommandSpec(double holdTime) : StubFeatureSpec(Feature::command), holdTime_(holdTime) {}
  bool isTemporary() const override { return true; }
  const std::vector<std::string>& commandNames() const override { return names_; }
  double holdTime() const override { return holdTime_; }

 private:
  double holdTime_;
  std::vector<std::string> names_;
};

// The default payloads that the feature spec types write: a writer per
// standard feature; features without a writer have no spec type.
using DefaultPayloadWriters = std::map<StandardFeature, std::function<void(FPCNode&)>>;

struct SessionTestSpecOptions {
  std::vector<StandardFeature> features;
  std::vector<std::pair<std::string, std::size_t>> customFeatures;
  std::int64_t numberOfSegments = 1;
  std::optional<platform::UUID> fixtureID = platform::UUID::random();
  std::optional<TestColorOptions> color;
  std::optional<bool> temporaryLamp;      // a lamp spec, temporary or not
  std::optional<double> commandHoldTime;  // a command spec with this hold time
  bool isHue = false;
  DefaultPayloadWriters defaults;
  std::uint64_t sessionID = 1;
};

class SessionTestFixtureSpec final : public FixtureSpec {
 public:
  explicit SessionTestFixtureSpec(SessionTestSpecOptions options)
      : options_(std::move(options)),
        inner_(allFeatures(options_), options_.customFeatures, segmentsMap(options_)) {
    if (options_.color) color_ = std::make_unique<TestColorSpec>(*options_.color);
    if (options_.temporaryLamp) lamp_ = std::make_unique<TestLampSpec>(*options_.temporaryLamp);
    if (options_.commandHoldTime) command_ = std::make_unique<TestCommandSpec>(*options_.commandHoldTime);
    for (const auto& [feature, writer] : options_.defaults) types_.emplace(feature, DefaultType(writer));
  }

  static std::shared_ptr<const SessionTestFixtureSpec> make(SessionTestSpecOptions options) {
    return std::make_shared<const SessionTestFixtureSpec>(std::move(options));
  }

  std::string description() const override { return "[SessionTestFixtureSpec]"; }
  const FixtureInterface* fixtureIfc() const override { return nullptr; }
  std::optional<platform::UUID> fixtureID() const override { return options_.fixtureID; }
  std::int64_t index() const override { return 0; }
  std::uint64_t sessionID() const override { return options_.sessionID; }
  const BeamSegmentsMap& segments() const override { return inner_.segments(); }
  bool isDisabled() const override { return false; }
  bool ignoresMasterIntensity() const override { return false; }
  bool supportsSegmentGranularity() const override { return inner_.supportsSegmentGranularity(); }
  bool isHueFixture() const override { return options_.isHue; }
  bool intensityAndShutterCompete() const override { return false; }
  bool fadesByItself() const override { return options_.isHue; }
  const FeatureSpecType& featureSpecBaseType() const override { return baseType_; }

  const OnOffSpec* onOff() const override { return inner_.onOff(); }
  const IntensitySpec* intensity() const override { return inner_.intensity(); }
  const ColorSpec* color() const override { return color_.get(); }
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
  const LampSpec* lamp() const override { return lamp_.get(); }
  const CommandSpec* command() const override { return command_.get(); }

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
    return inner_.featureSpecForFeature(feature);
  }
  const FeatureSpec* featureSpecForFeatureBit(std::uint8_t featureBit) const override {
    return inner_.featureSpecForFeatureBit(featureBit);
  }
  std::uint8_t maxFeatureIndex() const override { return inner_.maxFeatureIndex(); }
  const Feature* featureForFeatureBit(std::uint8_t featureBit) const override {
    return inner_.featureForFeatureBit(featureBit);
  }
  std::optional<std::uint8_t> featureBitForFeature(const Feature& feature) const override {
    return inner_.featureBitForFeature(feature);
  }
  const std::vector<Feature>& supportedFeatures() const override { return inner_.supportedFeatures(); }
  FeatureMask supportedFeaturesMask() const override { return inner_.supportedFeaturesMask(); }

 private:
  class DefaultType final : public FeatureSpecType {
   public:
    explicit DefaultType(std::function<void(FPCNode&)> writer) : writer_(std::move(writer)) {}
    DefaultType(DefaultType&& other) noexcept : writer_(std::move(other.writer_)) {}
    const FeatureSpecType* specType(const Feature&) const override { return this; }
    void writeDefaultPayload(FPCNode& node) const override { writer_(node); }

   private:
    std::function<void(FPCNode&)> writer_;
  };
  class BaseType final : public FeatureSpecType {
   public:
    explicit BaseType(const std::map<StandardFeature, DefaultType>& types) : types_(types) {}
    const FeatureSpecType* specType(const Feature& feature) const override {
      if (feature.isCustom()) return nullptr;
      const auto found = types_.find(feature.standardFeature());
      return found == types_.end() ? nullptr : &found->second;
    }
    void writeDefaultPayload(FPCNode&) const override {}

   private:
    const std::map<StandardFeature, DefaultType>& types_;
  };

  static std::vector<StandardFeature> allFeatures(const SessionTestSpecOptions& options) {
    std::vector<StandardFeature> features = options.features;
    if (options.color) features.push_back(StandardFeature::color);
    if (options.temporaryLamp) features.push_back(StandardFeature::lamp);
    if (options.commandHoldTime) features.push_back(StandardFeature::command);
    return features;
  }
  static BeamSegmentsMap segmentsMap(const SessionTestSpecOptions& options) {
    std::vector<BeamIndexSet> segments;
    for (std::int64_t index = 0; index < options.numberOfSegments; ++index)
      segments.push_back(BeamIndexSet{static_cast<std::uint16_t>(index)});
    return BeamSegmentsMap(options.numberOfSegments, std::move(segments));
  }

  SessionTestSpecOptions options_;
  TestFixtureSpec inner_;
  std::unique_ptr<TestColorSpec> color_;
  std::unique_ptr<TestLampSpec> lamp_;
  std::unique_ptr<TestCommandSpec> command_;
  std::map<StandardFeature, DefaultType> types_;
  BaseType baseType_{types_};
};

}  // namespace tarnovel::test
