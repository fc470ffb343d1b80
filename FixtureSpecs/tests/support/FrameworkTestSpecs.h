#pragma once

// Configurable feature specs and a fixture spec whose lookups come from a
// FeatureSpecsDirectory, for the tests of the directory, the default
// payloads and the channels manager's operating-mode switch.

#include "FixtureSpecs/BeamGroup.h"
#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FeatureSpecsDirectory.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "FixtureSpecs/ZQCustomOptionSpec.h"
#include "platform/log/Assert.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarnovel::test {

class FakeSpec : public virtual FeatureSpec {
 public:
  explicit FakeSpec(Feature feature) : feature_(std::move(feature)) {}

  const Feature& feature() const override { return feature_; }
  std::uint8_t featureMaskBit() const override { return feature_.standardRawValue(); }
  bool supportsSegmentGranularity() const override { return groups_.supportsSegmentGranularity(); }
  const std::vector<BeamGroup>& beamGroups() const override { return groups_.beamGroups(); }
  std::optional<std::uint16_t> beamGroupIndexForSegment(std::uint16_t segment) const override {
    return groups_.beamGroupIndexForSegment(segment);
  }
  void writeHighlightPayload(FPCNode&, const FixtureSpec&) const override {}
  void writeDarkPayload(FPCNode&, const FixtureSpec&) const override {}
  void writeZeroPayload(FPCNode&) const override {}
  void ensureConditions(FixtureStateInterface&, const FixtureSpec&) const override {}
  std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload&) const override { return {}; }

  void setBeamGroups(BeamGroupsMap groups) { groups_ = std::move(groups); }

 private:
  Feature feature_;
  BeamGroupsMap groups_;
};

class FakeOnOffSpec final : public FakeSpec, public OnOffSpec {
 public:
  FakeOnOffSpec() : FakeSpec(Feature::onOff) {}
};

class FakeIntensitySpec final : public FakeSpec, public IntensitySpec {
 public:
  FakeIntensitySpec() : FakeSpec(Feature::intensity) {}
  bool simulatesIntensityViaColor() const override { return false; }
};

// Abilities by name: "rgb", "cmy", "coolWhite", "colorTemperatureOff", ...
class FakeColorSpec final : public FakeSpec, public ColorSpec {
 public:
  explicit FakeColorSpec(std::set<std::string> abilities, ClosedRange<double> temperatures = {2700, 6500})
      : FakeSpec(Feature::color), abilities_(std::move(abilities)), temperatures_(temperatures) {}
  bool supportsRGB() const override { return has("rgb"); }
  bool supportsCMY() const override { return has("cmy"); }
  bool supportsAdditionalColors() const override {
    return has("coolWhite") || has("warmWhite") || has("amber") || has("lime") || has("ultraviolet");
  }
  bool supportsCoolWhite() const override { return has("coolWhite"); }
  bool supportsWarmWhite() const override { return has("warmWhite"); }
  bool supportsAmber() const override { return has("amber"); }
  bool supportsLime() const override { return has("lime"); }
  bool supportsUltraviolet() const override { return has("ultraviolet"); }
  bool supportsColorTemperature() const override { return true; }
  bool supportsColorTemperatureOff() const override { return has("colorTemperatureOff"); }
  ClosedRange<double> colorTemperatureRange() const override { return temperatures_; }
  bool supportsGreenSaturation() const override { return false; }
  bool supportsXfadeToColor() const override { return false; }
  const ColorBeamGroupSpec& beamGroupSpec(std::uint16_t) const override {
    platform::fatal("The fake colour spec has no beam group specs.");
  }

 private:
  bool has(const char* ability) const { return abilities_.contains(ability); }
  std::set<std::string> abilities_;
  ClosedRange<double> temperatures_;
};

class FakeColorWheelSpec final : public FakeSpec, public ColorWheelSpec {
 public:
  FakeColorWheelSpec(int wheel, std::vector<std::shared_ptr<const ZQColor>> colors, std::size_t neutral)
      : FakeSpec(Feature::colorWheel(wheel)), colors_(std::move(colors)), neutral_(neutral) {}
  int wheelIndex() const override { return feature().wheelIndex(); }
  const std::vector<std::shared_ptr<const ZQColor>>& colors() const override { return colors_; }
  const std::vector<std::string>& colorNames() const override { return names_; }
  std::size_t neutralSlotIndex() const override { return neutral_; }
  bool supportsRainbowCW() const override { return false; }
  bool supportsRainbowCCW() const override { return false; }
  ClosedRange<double> rainbowSpeedRange() const override { return {}; }

 private:
  std::vector<std::shared_ptr<const ZQColor>> colors_;
  std::vector<std::string> names_;
  std::size_t neutral_;
};

class FakeGoboWheelSpec final : public FakeSpec, public GoboWheelSpec {
 public:
  FakeGoboWheelSpec(int wheel, std::optional<ClosedRange<double>> rotation,
                    std::optional<ClosedRange<double>> shake)
      : FakeSpec(Feature::goboWheel(wheel)), rotation_(rotation), shake_(shake) {}
  int wheelIndex() const override { return feature().wheelIndex(); }
  const std::vector<std::shared_ptr<const ZQGobo>>& gobos() const override { return gobos_; }
  std::size_t openSlotIndex() const override { return 0; }
  bool supportsRotationSpeed() const override { return rotation_.has_value(); }
  ClosedRange<double> rotationSpeedRange() const override {
    return rotation_.value_or(ClosedRange<double>{9, 9});
  }
  bool supportsShakeSpeed() const override { return shake_.has_value(); }
  ClosedRange<double> shakeSpeedRange() const override { return shake_.value_or(ClosedRange<double>{9, 9}); }

 private:
  std::vector<std::shared_ptr<const ZQGobo>> gobos_;
  std::optional<ClosedRange<double>> rotation_;
  std::optional<ClosedRange<double>> shake_;
};

class FakePrismWheelSpec final : public FakeSpec, public PrismWheelSpec {
 public:
  FakePrismWheelSpec(int wheel, ClosedRange<double> rotation)
      : FakeSpec(Feature::prismWheel(wheel)), rotation_(rotation) {}
  int wheelIndex() const override { return feature().wheelIndex(); }
  ClosedRange<double> rotationSpeedRange() const override { return rotation_; }

 private:
  ClosedRange<double> rotation_;
};

// States by name: "open", "closed", "steadyStrobe", "soundActiveStrobe", "pulseClosing", ...
class FakeShutterSpec final : public FakeSpec, public ShutterSpec {
 public:
  explicit FakeShutterSpec(std::set<std::string> states, ClosedRange<double> strobe = {1, 20},
                           ClosedRange<double> pulse = {0.5, 4})
      : FakeSpec(Feature::shutter), states_(std::move(states)), strobe_(strobe), pulse_(pulse) {}
  bool supportsOpen() const override { return has("open"); }
  bool supportsClosed() const override { return has("closed"); }
  bool supportsSteadyStrobe() const override { return has("steadyStrobe"); }
  bool supportsSyncStrobe() const override { return has("syncStrobe"); }
  bool supportsSoundActiveStrobe() const override { return has("soundActiveStrobe"); }
  ClosedRange<double> strobeSpeedRange() const override { return strobe_; }
  bool supportsRandomStrobe() const override { return has("randomStrobe"); }
  bool supportsRandomSyncStrobe() const override { return has("randomSyncStrobe"); }
  bool supportsLightningStrobe() const override { return has("lightningStrobe"); }
  bool supportsPulseOpening() const override { return has("pulseOpening"); }
  bool supportsPulseClosing() const override { return has("pulseClosing"); }
  bool supportsPulseAlternating() const override { return has("pulseAlternating"); }
  bool supportsBurstPulse() const override { return has("burstPulse"); }
  ClosedRange<double> pulseSpeedRange() const override { return pulse_; }
  bool supportsRandomPulseOpening() const override { return has("randomPulseOpening"); }
  bool supportsRandomPulseClosing() const override { return has("randomPulseClosing"); }
  bool supportsRandomPulseAlternating() const override { return has("randomPulseAlternating"); }
  bool supportsRandomBurstPulse() const override { return has("randomBurstPulse"); }
  bool supportsShutterState(std::int8_t, int) const override { return false; }

 private:
  bool has(const char* state) const { return states_.contains(state); }
  std::set<std::string> states_;
  ClosedRange<double> strobe_;
  ClosedRange<double> pulse_;
};

// Modes by their SpeedMode raw values.
class FakeSpeedSpec final : public FakeSpec, public SpeedSpec {
 public:
  explicit FakeSpeedSpec(std::set<int> modes) : FakeSpec(Feature::speed), modes_(std::move(modes)) {}
  bool supportsTracking() const override { return modes_.contains(0); }
  bool supportsTrackingSlow() const override { return modes_.contains(2); }
  bool supportsTrackingMedium() const override { return modes_.contains(3); }
  bool supportsTrackingFast() const override { return modes_.contains(4); }
  bool supportsVector() const override { return modes_.contains(1); }
  bool supportsBlackoutPanTilt() const override { return modes_.contains(10); }
  bool supportsBlackoutWheel() const override { return modes_.contains(11); }
  bool supportsBlackoutAny() const override { return modes_.contains(15); }
  bool supports(std::int8_t mode) const override { return modes_.contains(mode); }

 private:
  std::set<int> modes_;
};

class FakeIrisSpec final : public FakeSpec, public IrisSpec {
 public:
  explicit FakeIrisSpec(ClosedRange<double> sizes) : FakeSpec(Feature::iris), sizes_(sizes) {}
  ClosedRange<double> sizeRange() const override { return sizes_; }

 private:
  ClosedRange<double> sizes_;
};

class FakeFocusSpec final : public FakeSpec, public FocusSpec {
 public:
  FakeFocusSpec() : FakeSpec(Feature::focus) {}
};

class FakeOptionSpec final : public ZQCustomOptionSpec {
 public:
  explicit FakeOptionSpec(std::string name) : name_(std::move(name)) {}
  std::string name() const override { return name_; }
  DMXRange range() const override { return {0, 255}; }
  bool isContinuous() const override { return false; }
  double defaultValue() const override { return 0; }
  std::string primaryName() const override { return name_; }
  std::string secondaryName() const override { return {}; }
  double normalStride() const override { return 0; }
  double fineStride() const override { return 0; }
  double coarseStride() const override { return 0; }
  const std::function<std::string(double)>& displayValueFormatter() const override { return formatter_; }
  const std::function<double(const std::string&)>& userInputTranslation() const override {
    return translation_;
  }

 private:
  std::string name_;
  std::function<std::string(double)> formatter_ = [](double) { return std::string(); };
  std::function<double(const std::string&)> translation_ = [](const std::string&) { return -1.0; };
};

class FakeCustomSpec final : public FakeSpec, public CustomSpec {
 public:
  FakeCustomSpec(std::string identifier, std::size_t cfIndex, bool isMode = false,
                 std::vector<std::string> optionNames = {})
      : FakeSpec(Feature::custom(identifier)),
        identifier_(std::move(identifier)),
        cfIndex_(cfIndex),
        isMode_(isMode) {
    for (std::string& name : optionNames)
      options_.push_back(std::make_shared<FakeOptionSpec>(std::move(name)));
  }
  std::uint8_t featureMaskBit() const override { return customFeatureSlot(cfIndex_); }
  const std::string& cfIdentifier() const override { return identifier_; }
  std::size_t cfIndex() const override { return cfIndex_; }
  const std::string& name() const override { return identifier_; }
  const std::vector<std::shared_ptr<const ZQCustomOptionSpec>>& optionSpecs() const override {
    return options_;
  }
  std::int64_t defaultOptionIndex() const override { return 0; }
  bool showsDMXValues() const override { return false; }
  bool supportsMixing() const override { return false; }
  bool isModeFeature() const override { return isMode_; }

 private:
  std::string identifier_;
  std::size_t cfIndex_;
  bool isMode_;
  std::vector<std::shared_ptr<const ZQCustomOptionSpec>> options_;
};

// A fixture spec answering every lookup from its directory.
class DirectoryFixtureSpec final : public FixtureSpec {
 public:
  explicit DirectoryFixtureSpec(std::vector<std::shared_ptr<const FakeSpec>> specs,
                                BeamSegmentsMap segments = BeamSegmentsMap(1, {BeamIndexSet{0}}))
      : segments_(std::move(segments)), directory_(std::move(specs)) {}

  const FeatureSpecsDirectory<FakeSpec>& directory() const { return directory_; }

  std::string description() const override { return "[DirectoryFixtureSpec]"; }
  const FixtureInterface* fixtureIfc() const override { return nullptr; }
  std::optional<platform::UUID> fixtureID() const override { return std::nullopt; }
  std::int64_t index() const override { return 0; }
  std::uint64_t sessionID() const override { return 1; }
  const BeamSegmentsMap& segments() const override { return segments_; }
  bool isDisabled() const override { return false; }
  bool ignoresMasterIntensity() const override { return false; }
  bool supportsSegmentGranularity() const override { return segments_.numberOfSegments() > 1; }
  bool isHueFixture() const override { return false; }
  bool intensityAndShutterCompete() const override { return false; }
  bool fadesByItself() const override { return false; }
  const FeatureSpecType& featureSpecBaseType() const override { platform::fatal("No spec types here."); }

  const OnOffSpec* onOff() const override { return typed<OnOffSpec>(StandardFeature::onOff); }
  const IntensitySpec* intensity() const override { return typed<IntensitySpec>(StandardFeature::intensity); }
  const ColorSpec* color() const override { return typed<ColorSpec>(StandardFeature::color); }
  const ColorWheelSpec* colorWheel0() const override {
    return typed<ColorWheelSpec>(StandardFeature::colorWheel0);
  }
  const ColorWheelSpec* colorWheel1() const override {
    return typed<ColorWheelSpec>(StandardFeature::colorWheel1);
  }
  const ColorWheelSpec* colorWheel2() const override {
    return typed<ColorWheelSpec>(StandardFeature::colorWheel2);
  }
  const PanTiltSpec* panTilt() const override { return typed<PanTiltSpec>(StandardFeature::panTilt); }
  const SpeedSpec* speed() const override { return typed<SpeedSpec>(StandardFeature::speed); }
  const GoboWheelSpec* goboWheel0() const override {
    return typed<GoboWheelSpec>(StandardFeature::goboWheel0);
  }
  const GoboWheelSpec* goboWheel1() const override {
    return typed<GoboWheelSpec>(StandardFeature::goboWheel1);
  }
  const GoboWheelSpec* goboWheel2() const override {
    return typed<GoboWheelSpec>(StandardFeature::goboWheel2);
  }
  const ShutterSpec* shutter() const override { return typed<ShutterSpec>(StandardFeature::shutter); }
  const PrismWheelSpec* prismWheel0() const override {
    return typed<PrismWheelSpec>(StandardFeature::prismWheel0);
  }
  const PrismWheelSpec* prismWheel1() const override {
    return typed<PrismWheelSpec>(StandardFeature::prismWheel1);
  }
  const FocusSpec* focus() const override { return typed<FocusSpec>(StandardFeature::focus); }
  const ZoomSpec* zoom() const override { return typed<ZoomSpec>(StandardFeature::zoom); }
  const IrisSpec* iris() const override { return typed<IrisSpec>(StandardFeature::iris); }
  const FrostSpec* frost() const override { return typed<FrostSpec>(StandardFeature::frost); }
  const FogSpec* fog() const override { return typed<FogSpec>(StandardFeature::fog); }
  const LampSpec* lamp() const override { return typed<LampSpec>(StandardFeature::lamp); }
  const CommandSpec* command() const override { return typed<CommandSpec>(StandardFeature::command); }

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
  const FeatureSpec* featureSpecForFeatureBit(std::uint8_t bit) const override {
    return directory_.featureSpecForFeatureBit(bit);
  }
  std::uint8_t maxFeatureIndex() const override { return directory_.maxFeatureIndex(); }
  const Feature* featureForFeatureBit(std::uint8_t bit) const override {
    return directory_.featureForFeatureBit(bit);
  }
  std::optional<std::uint8_t> featureBitForFeature(const Feature& feature) const override {
    return directory_.featureBitForFeature(feature);
  }
  const std::vector<Feature>& supportedFeatures() const override { return directory_.supportedFeatures(); }
  FeatureMask supportedFeaturesMask() const override { return directory_.supportedFeaturesMask(); }

 private:
  template <class Interface>
  const Interface* typed(StandardFeature feature) const {
    return dynamic_cast<const Interface*>(directory_.featureSpecForFeatureBit(rawValue(feature)));
  }

  BeamSegmentsMap segments_;
  FeatureSpecsDirectory<FakeSpec> directory_;
};

}  // namespace tarnovel::test
