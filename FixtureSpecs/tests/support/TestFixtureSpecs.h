#pragma once

// Test helpers: a small fixture spec with stub feature specs, and an
// in-memory fixture state whose nodes implement the node interfaces. They
// show how the interfaces are meant to be implemented; they are not the
// payload engine (no segment redirection, no layouts).

#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarnovel::test {

// Answers the FeatureSpec requirements with nothing to write and nothing to
// constrain. Beam groups need the beam group type, which the tests here do
// not use.
class StubFeatureSpec : public virtual FeatureSpec {
 public:
  explicit StubFeatureSpec(Feature feature) : feature_(std::move(feature)) {}

  const Feature& feature() const override { return feature_; }
  std::uint8_t featureMaskBit() const override { return feature_.standardRawValue(); }
  bool supportsSegmentGranularity() const override { return false; }
  const std::vector<BeamGroup>& beamGroups() const override;
  std::optional<std::uint16_t> beamGroupIndexForSegment(std::uint16_t) const override { return 0; }
  void writeHighlightPayload(FPCNode&, const FixtureSpec&) const override {}
  void writeDarkPayload(FPCNode&, const FixtureSpec&) const override {}
  void writeZeroPayload(FPCNode&) const override {}
  void ensureConditions(FixtureStateInterface&, const FixtureSpec&) const override {}
  std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload&) const override { return {}; }

 private:
  Feature feature_;
};

// A stub of a standard feature: its interface's requirements answer
// nothing (false, empty, 0).
template <class Interface>
class StubSpec final : public StubFeatureSpec, public Interface {
 public:
  using StubFeatureSpec::StubFeatureSpec;
};

template <>
class StubSpec<IntensitySpec> final : public StubFeatureSpec, public IntensitySpec {
 public:
  using StubFeatureSpec::StubFeatureSpec;
  bool simulatesIntensityViaColor() const override { return false; }
};

template <>
class StubSpec<ColorWheelSpec> final : public StubFeatureSpec, public ColorWheelSpec {
 public:
  using StubFeatureSpec::StubFeatureSpec;
  int wheelIndex() const override { return feature().wheelIndex(); }
  const std::vector<std::shared_ptr<const ZQColor>>& colors() const override { return colors_; }
  const std::vector<std::string>& colorNames() const override { return names_; }
  std::size_t neutralSlotIndex() const override { return 0; }
  bool supportsRainbowCW() const override { return false; }
  bool supportsRainbowCCW() const override { return false; }
  ClosedRange<double> rainbowSpeedRange() const override { return {}; }

 private:
  std::vector<std::shared_ptr<const ZQColor>> colors_;
  std::vector<std::string> names_;
};

template <>
class StubSpec<PanTiltSpec> final : public StubFeatureSpec, public PanTiltSpec {
 public:
  using StubFeatureSpec::StubFeatureSpec;
  ClosedRange<double> physicalPanRange() const override { return {}; }
  ClosedRange<double> allowedPanRange() const override { return {}; }
  ClosedRange<double> physicalTiltRange() const override { return {}; }
  ClosedRange<double> allowedTiltRange() const override { return {}; }
  bool supportsInfinitePan() const override { return false; }
  bool supportsInfinitePanCW() const override { return false; }
  bool supportsInfinitePanCCW() const override { return false; }
  ClosedRange<double> infinitePanSpeedRange() const override { return {}; }
  bool supportsInfiniteTilt() const override { return false; }
  bool supportsInfiniteTiltCW() const override { return false; }
  bool supportsInfiniteTiltCCW() const override { return false; }
  ClosedRange<double> infiniteTiltSpeedRange() const override { return {}; }
};

template <>
class StubSpec<SpeedSpec> final : public StubFeatureSpec, public SpeedSpec {
 public:
  using StubFeatureSpec::StubFeatureSpec;
  bool supportsTracking() const override { return false; }
  bool supportsTrackingSlow() const override { return false; }
  bool supportsTrackingMedium() const override { return false; }
  bool supportsTrackingFast() const override { return false; }
  bool supportsVector() const override { return false; }
  bool supportsBlackoutPanTilt() const override { return false; }
  bool supportsBlackoutWheel() const override { return false; }
  bool supportsBlackoutAny() const override { return false; }
  bool supports(std::int8_t) const override { return false; }
};

template <>
class StubSpec<GoboWheelSpec> final : public StubFeatureSpec, public GoboWheelSpec {
 public:
  using StubFeatureSpec::StubFeatureSpec;
  int wheelIndex() const override { return feature().wheelIndex(); }
  const std::vector<std::shared_ptr<const ZQGobo>>& gobos() const override { return gobos_; }
  std::size_t openSlotIndex() const override { return 0; }
  bool supportsRotationSpeed() const override { return false; }
  ClosedRange<double> rotationSpeedRange() const override { return {}; }
  bool supportsShakeSpeed() const override { return false; }
  ClosedRange<double> shakeSpeedRange() const override { return {}; }

 private:
  std::vector<std::shared_ptr<const ZQGobo>> gobos_;
};

template <>
class StubSpec<ShutterSpec> final : public StubFeatureSpec, public ShutterSpec {
 public:
  using StubFeatureSpec::StubFeatureSpec;
  bool supportsOpen() const override { return false; }
  bool supportsClosed() const override { return false; }
  bool supportsSteadyStrobe() const override { return false; }
  bool supportsSyncStrobe() const override { return false; }
  bool supportsSoundActiveStrobe() const override { return false; }
  ClosedRange<double> strobeSpeedRange() const override { return {}; }
  bool supportsRandomStrobe() const override { return false; }
  bool supportsRandomSyncStrobe() const override { return false; }
  bool supportsLightningStrobe() const override { return false; }
  bool supportsPulseOpening() const override { return false; }
  bool supportsPulseClosing() const override { return false; }
  bool supportsPulseAlternating() const override { return false; }
  bool supportsBurstPulse() const override { return false; }
  ClosedRange<double> pulseSpeedRange() const override { return {}; }
  bool supportsRandomPulseOpening() const override { return false; }
  bool supportsRandomPulseClosing() const override { return false; }
  bool supportsRandomPulseAlternating() const override { return false; }
  bool supportsRandomBurstPulse() const override { return false; }
  bool supportsShutterState(std::int8_t, int) const override { return false; }
};

template <>
class StubSpec<PrismWheelSpec> final : public StubFeatureSpec, public PrismWheelSpec {
 public:
  using StubFeatureSpec::StubFeatureSpec;
  int wheelIndex() const override { return feature().wheelIndex(); }
  ClosedRange<double> rotationSpeedRange() const override { return {}; }
};

template <>
class StubSpec<IrisSpec> final : public StubFeatureSpec, public IrisSpec {
 public:
  using StubFeatureSpec::StubFeatureSpec;
  ClosedRange<double> sizeRange() const override { return {}; }
};

class StubCustomSpec final : public StubFeatureSpec, public CustomSpec {
 public:
  StubCustomSpec(std::string identifier, std::size_t cfIndex)
      : StubFeatureSpec(Feature::custom(identifier)), identifier_(std::move(identifier)), cfIndex_(cfIndex) {}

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
  bool isModeFeature() const override { return false; }

 private:
  std::string identifier_;
  std::size_t cfIndex_;
  std::vector<std::shared_ptr<const ZQCustomOptionSpec>> options_;
};

// A fixture spec with a stub spec for each listed standard feature and each
// custom feature (identifier, cfIndex), in list order. Colour, lamp and
// command get plain stubs, so their typed accessors answer none.
class TestFixtureSpec final : public FixtureSpec {
 public:
  TestFixtureSpec(std::vector<StandardFeature> standardFeatures,
                  std::vector<std::pair<std::string, std::size_t>> customFeatures, BeamSegmentsMap segments);

  std::string description() const override { return "[TestFixtureSpec]"; }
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
  const FeatureSpecType& featureSpecBaseType() const override;

  const OnOffSpec* onOff() const override { return onOff_; }
  const IntensitySpec* intensity() const override { return intensity_; }
  const ColorSpec* color() const override { return nullptr; }
  const ColorWheelSpec* colorWheel0() const override { return colorWheels_[0]; }
  const ColorWheelSpec* colorWheel1() const override { return colorWheels_[1]; }
  const ColorWheelSpec* colorWheel2() const override { return colorWheels_[2]; }
  const PanTiltSpec* panTilt() const override { return panTilt_; }
  const SpeedSpec* speed() const override { return speed_; }
  const GoboWheelSpec* goboWheel0() const override { return goboWheels_[0]; }
  const GoboWheelSpec* goboWheel1() const override { return goboWheels_[1]; }
  const GoboWheelSpec* goboWheel2() const override { return goboWheels_[2]; }
  const ShutterSpec* shutter() const override { return shutter_; }
  const PrismWheelSpec* prismWheel0() const override { return prismWheels_[0]; }
  const PrismWheelSpec* prismWheel1() const override { return prismWheels_[1]; }
  const FocusSpec* focus() const override { return focus_; }
  const ZoomSpec* zoom() const override { return zoom_; }
  const IrisSpec* iris() const override { return iris_; }
  const FrostSpec* frost() const override { return frost_; }
  const FogSpec* fog() const override { return fog_; }
  const LampSpec* lamp() const override { return nullptr; }
  const CommandSpec* command() const override { return nullptr; }

  std::span<const CustomSpec* const> customFeatureSpecs() const override { return customs_; }
  const CustomSpec* modeSpec() const override { return nullptr; }
  const CustomSpec* customSpecForIdentifier(std::string_view identifier) const override;
  const CustomSpec& customSpecAtIndex(std::size_t cfIndex) const override;
  const FeatureSpec* featureSpecForFeature(const Feature& feature) const override;
  const FeatureSpec* featureSpecForFeatureBit(std::uint8_t featureBit) const override;
  std::uint8_t maxFeatureIndex() const override;
  const Feature* featureForFeatureBit(std::uint8_t featureBit) const override;
  std::optional<std::uint8_t> featureBitForFeature(const Feature& feature) const override;
  const std::vector<Feature>& supportedFeatures() const override { return supportedFeatures_; }
  FeatureMask supportedFeaturesMask() const override { return supportedFeaturesMask_; }

 private:
  template <class Interface>
  const Interface* add(StandardFeature feature);

  BeamSegmentsMap segments_;
  std::vector<std::unique_ptr<StubFeatureSpec>> owned_;
  std::array<const FeatureSpec*, standardFeatureTableSize> standardByBit_{};
  std::vector<const CustomSpec*> customs_;
  std::vector<Feature> supportedFeatures_;
  FeatureMask supportedFeaturesMask_ = 0;

  const OnOffSpec* onOff_ = nullptr;
  const IntensitySpec* intensity_ = nullptr;
  std::array<const ColorWheelSpec*, 3> colorWheels_{};
  const PanTiltSpec* panTilt_ = nullptr;
  const SpeedSpec* speed_ = nullptr;
  std::array<const GoboWheelSpec*, 3> goboWheels_{};
  const ShutterSpec* shutter_ = nullptr;
  std::array<const PrismWheelSpec*, 2> prismWheels_{};
  const FocusSpec* focus_ = nullptr;
  const ZoomSpec* zoom_ = nullptr;
  const IrisSpec* iris_ = nullptr;
  const FrostSpec* frost_ = nullptr;
  const FogSpec* fog_ = nullptr;
};

// ---- The in-memory fixture state

class InMemoryFixtureState;

class InMemoryNode final : public FPCNodeAccessors<InMemoryNode, FixtureStateNodeInterface> {
 public:
  InMemoryNode(InMemoryFixtureState& state, FPCNodeSelector selector) : state_(&state), selector_(selector) {}

  FPLevel level() const noexcept override { return selector_.level(); }

  template <StandardFeature feature>
  StandardFeaturePayload<feature> readStandardPayload() const noexcept;
  template <StandardFeature feature>
  void writeStandardPayload(const StandardFeaturePayload<feature>& payload) noexcept;

  CustomPayload customPayload(std::string_view identifier,
                              const FixtureSpec& fixtureSpec) const noexcept override;
  void setCustomPayload(const CustomPayload& payload, std::string_view identifier,
                        const FixtureSpec& fixtureSpec) noexcept override;
  CustomPayload payload(std::size_t cfIndex) const noexcept override;
  void setPayload(std::size_t cfIndex, const CustomPayload& payload) noexcept override;

 private:
  InMemoryFixtureState* state_;
  FPCNodeSelector selector_;
};

// Payloads by level and feature bit; a write of a new value marks the
// feature as needing an update.
class InMemoryFixtureState final : public FixtureStateInterface {
 public:
  using Node = InMemoryNode;

  explicit InMemoryFixtureState(const FixtureSpec& fixtureSpec);
  InMemoryFixtureState(const InMemoryFixtureState&) = delete;
  InMemoryFixtureState& operator=(const InMemoryFixtureState&) = delete;

  InMemoryNode& node(FPCNodeSelector selector) override;

  bool featureIsDefined(const Feature& feature, const FixtureSpec& fixtureSpec) const override;
  void setDefined(bool defined, const Feature& feature, const FixtureSpec& fixtureSpec) override;
  bool isEmpty() const override { return definedFeatures_ == 0; }
  void clear() override { definedFeatures_ = 0; }
  FeatureMask definedFeatures() const override { return definedFeatures_; }
  void setDefinedFeatures(FeatureMask features) override { definedFeatures_ = features; }

  FeatureMask featuresNeedingUpdate() const override { return featuresNeedingUpdate_; }
  FeatureMask takeFeaturesNeedingUpdate() override { return std::exchange(featuresNeedingUpdate_, 0); }
  double fixtureFadeDuration() const override { return 0; }
  bool lampIsActive() const override { return false; }
  bool commandIsActive() const override { return false; }

  // The feature bits that hold a payload at a level.
  FeatureMask storedFeatures(FPCNodeSelector selector) const;

  template <FeaturePayload P>
  P read(FPCNodeSelector selector, std::uint8_t featureBit) const {
    const std::optional<AnyFeaturePayload>& slot = levels_[levelIndex(selector)][featureBit];
    return slot ? std::get<P>(*slot) : P{};
  }
  template <FeaturePayload P>
  void write(FPCNodeSelector selector, std::uint8_t featureBit, const P& payload) {
    std::optional<AnyFeaturePayload>& slot = levels_[levelIndex(selector)][featureBit];
    if (slot && std::get<P>(*slot) == payload) return;
    slot = payload;
    insertBit(featuresNeedingUpdate_, featureBit);
  }

 private:
  using Level = std::array<std::optional<AnyFeaturePayload>, 64>;
  std::size_t levelIndex(FPCNodeSelector selector) const;

  std::vector<Level> levels_;  // the fixture level, then the segments
  std::vector<InMemoryNode> nodes_;
  FeatureMask definedFeatures_ = 0;
  FeatureMask featuresNeedingUpdate_ = 0;
};

template <StandardFeature feature>
StandardFeaturePayload<feature> InMemoryNode::readStandardPayload() const noexcept {
  return state_->read<StandardFeaturePayload<feature>>(selector_, rawValue(feature));
}

template <StandardFeature feature>
void InMemoryNode::writeStandardPayload(const StandardFeaturePayload<feature>& payload) noexcept {
  state_->write(selector_, rawValue(feature), payload);
}

static_assert(SessionFPContainerOf<InMemoryFixtureState>);

}  // namespace tarnovel::test
