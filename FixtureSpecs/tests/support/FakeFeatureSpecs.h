#pragma once

// The one fake of each feature spec interface, for the tests of every module
// that reads feature specs. A fake answers what the test set and otherwise
// nothing (false, empty, 0); it writes no payloads and constrains nothing
// unless given a check.
//
//   auto dimmer = std::make_shared<FakeIntensitySpec>();
//   auto wheel = std::make_shared<FakeGoboWheelSpec>(0, ClosedRange<double>{-1, 1}, std::nullopt);
//   FakeFixtureSpec spec({dimmer, wheel});   // TestFixtureSpecs.h

#include "FixtureSpecs/BeamGroup.h"
#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/ZQCustomOptionSpec.h"
#include "TarnovelBase/Feature.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarnovel::test {

// Gives false to reject the payload; may change it.
using PayloadCheck = std::function<bool(AnyFeaturePayload& payload)>;

// The FeatureSpec part of every fake. Without beam groups it has one group
// for every segment (group 0) and no segment granularity.
class FakeSpec : public virtual FeatureSpec {
 public:
  explicit FakeSpec(Feature feature) : feature_(std::move(feature)) {}

  const Feature& feature() const override { return feature_; }
  std::uint8_t featureMaskBit() const override { return feature_.standardRawValue(); }
  bool supportsSegmentGranularity() const override {
    return groups_ && groups_->supportsSegmentGranularity();
  }
  const std::vector<BeamGroup>& beamGroups() const override;
  std::optional<std::uint16_t> beamGroupIndexForSegment(std::uint16_t segment) const override {
    return groups_ ? groups_->beamGroupIndexForSegment(segment) : std::optional<std::uint16_t>(0);
  }
  void writeHighlightPayload(FPCNode&, const FixtureSpec&) const override {}
  void writeDarkPayload(FPCNode&, const FixtureSpec&) const override {}
  void writeZeroPayload(FPCNode&) const override {}
  void ensureConditions(FixtureStateInterface&, const FixtureSpec&) const override {}
  // Passes the payload through the check (badParameter when it rejects it).
  std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload& payload) const override;

  void setBeamGroups(BeamGroupsMap groups) { groups_ = std::move(groups); }
  void setCheck(PayloadCheck check) { check_ = std::move(check); }

 private:
  Feature feature_;
  std::optional<BeamGroupsMap> groups_;
  PayloadCheck check_;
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

// What one colour beam group mixes.
struct FakeColorGroup {
  bool rgb = true;
  bool cmy = false;
  bool coolWhite = false;
  bool warmWhite = false;
  bool amber = false;
  bool lime = false;
  bool ultraviolet = false;
};

class FakeColorGroupSpec final : public ColorBeamGroupSpec {
 public:
  explicit FakeColorGroupSpec(FakeColorGroup group) : group_(group) {}
  bool supportsRGB() const override { return group_.rgb; }
  bool supportsCMY() const override { return group_.cmy; }
  bool supportsCoolWhite() const override { return group_.coolWhite; }
  bool supportsWarmWhite() const override { return group_.warmWhite; }
  bool supportsAmber() const override { return group_.amber; }
  bool supportsLime() const override { return group_.lime; }
  bool supportsUltraviolet() const override { return group_.ultraviolet; }

 private:
  FakeColorGroup group_;
};

// A colour spec's beam groups and abilities; the spec supports what any of
// its groups mixes. `groupOfSegment[s]` is segment s's group (none for a
// segment of no group).
struct FakeColorOptions {
  std::vector<FakeColorGroup> groups{FakeColorGroup{}};
  std::vector<std::optional<std::uint16_t>> groupOfSegment{0};
  bool perSegment = false;
  bool xfadeToColor = false;
  // None: no colour temperature.
  std::optional<ClosedRange<double>> colorTemperatures;
  bool colorTemperatureOff = false;
};

class FakeColorSpec final : public FakeSpec, public ColorSpec {
 public:
  explicit FakeColorSpec(FakeColorOptions options = {});
  // One group with the abilities named ("rgb", "cmy", "coolWhite",
  // "warmWhite", "amber", "lime", "ultraviolet", "colorTemperatureOff") and
  // colour temperature over the range.
  explicit FakeColorSpec(const std::set<std::string>& abilities,
                         ClosedRange<double> temperatures = {2700, 6500});

  bool supportsSegmentGranularity() const override { return options_.perSegment; }
  std::optional<std::uint16_t> beamGroupIndexForSegment(std::uint16_t segment) const override {
    return options_.groupOfSegment.at(segment);
  }
  bool supportsRGB() const override { return any(&FakeColorGroup::rgb); }
  bool supportsCMY() const override { return any(&FakeColorGroup::cmy); }
  bool supportsAdditionalColors() const override;
  bool supportsCoolWhite() const override { return any(&FakeColorGroup::coolWhite); }
  bool supportsWarmWhite() const override { return any(&FakeColorGroup::warmWhite); }
  bool supportsAmber() const override { return any(&FakeColorGroup::amber); }
  bool supportsLime() const override { return any(&FakeColorGroup::lime); }
  bool supportsUltraviolet() const override { return any(&FakeColorGroup::ultraviolet); }
  bool supportsColorTemperature() const override { return options_.colorTemperatures.has_value(); }
  bool supportsColorTemperatureOff() const override { return options_.colorTemperatureOff; }
  ClosedRange<double> colorTemperatureRange() const override {
    return options_.colorTemperatures.value_or(ClosedRange<double>{0, 0});
  }
  bool supportsGreenSaturation() const override { return false; }
  bool supportsXfadeToColor() const override { return options_.xfadeToColor; }
  const ColorBeamGroupSpec& beamGroupSpec(std::uint16_t groupIndex) const override {
    return groups_.at(groupIndex);
  }

 private:
  bool any(bool FakeColorGroup::*flag) const;

  FakeColorOptions options_;
  std::vector<FakeColorGroupSpec> groups_;
};

class FakeColorWheelSpec final : public FakeSpec, public ColorWheelSpec {
 public:
  explicit FakeColorWheelSpec(int wheel, std::vector<std::shared_ptr<const ZQColor>> colors = {},
                              std::size_t neutral = 0)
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

// Pan and tilt within the allowed ranges, which the physical ranges hold
// (the same unless given); no infinite movement.
class FakePanTiltSpec final : public FakeSpec, public PanTiltSpec {
 public:
  explicit FakePanTiltSpec(ClosedRange<double> allowedPan = {}, ClosedRange<double> allowedTilt = {},
                           std::optional<ClosedRange<double>> physicalPan = std::nullopt,
                           std::optional<ClosedRange<double>> physicalTilt = std::nullopt)
      : FakeSpec(Feature::panTilt),
        allowedPan_(allowedPan),
        allowedTilt_(allowedTilt),
        physicalPan_(physicalPan.value_or(allowedPan)),
        physicalTilt_(physicalTilt.value_or(allowedTilt)) {}
  ClosedRange<double> physicalPanRange() const override { return physicalPan_; }
  ClosedRange<double> allowedPanRange() const override { return allowedPan_; }
  ClosedRange<double> physicalTiltRange() const override { return physicalTilt_; }
  ClosedRange<double> allowedTiltRange() const override { return allowedTilt_; }
  bool supportsInfinitePan() const override { return false; }
  bool supportsInfinitePanCW() const override { return false; }
  bool supportsInfinitePanCCW() const override { return false; }
  ClosedRange<double> infinitePanSpeedRange() const override { return {}; }
  bool supportsInfiniteTilt() const override { return false; }
  bool supportsInfiniteTiltCW() const override { return false; }
  bool supportsInfiniteTiltCCW() const override { return false; }
  ClosedRange<double> infiniteTiltSpeedRange() const override { return {}; }

 private:
  ClosedRange<double> allowedPan_;
  ClosedRange<double> allowedTilt_;
  ClosedRange<double> physicalPan_;
  ClosedRange<double> physicalTilt_;
};

// Modes by their SpeedMode raw values.
class FakeSpeedSpec final : public FakeSpec, public SpeedSpec {
 public:
  explicit FakeSpeedSpec(std::set<int> modes = {}) : FakeSpec(Feature::speed), modes_(std::move(modes)) {}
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

// Rotation and shake only where a range is given.
class FakeGoboWheelSpec final : public FakeSpec, public GoboWheelSpec {
 public:
  explicit FakeGoboWheelSpec(int wheel, std::optional<ClosedRange<double>> rotation = std::nullopt,
                             std::optional<ClosedRange<double>> shake = std::nullopt)
      : FakeSpec(Feature::goboWheel(wheel)), rotation_(rotation), shake_(shake) {}
  int wheelIndex() const override { return feature().wheelIndex(); }
  const std::vector<std::shared_ptr<const ZQGobo>>& gobos() const override { return gobos_; }
  std::size_t openSlotIndex() const override { return 0; }
  bool supportsRotationSpeed() const override { return rotation_.has_value(); }
  ClosedRange<double> rotationSpeedRange() const override {
    return rotation_.value_or(ClosedRange<double>{});
  }
  bool supportsShakeSpeed() const override { return shake_.has_value(); }
  ClosedRange<double> shakeSpeedRange() const override { return shake_.value_or(ClosedRange<double>{}); }

 private:
  std::vector<std::shared_ptr<const ZQGobo>> gobos_;
  std::optional<ClosedRange<double>> rotation_;
  std::optional<ClosedRange<double>> shake_;
};

// States by name: "open", "closed", "steadyStrobe", "soundActiveStrobe", "pulseClosing", ...
class FakeShutterSpec final : public FakeSpec, public ShutterSpec {
 public:
  explicit FakeShutterSpec(std::set<std::string> states = {}, ClosedRange<double> strobe = {1, 20},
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

class FakePrismWheelSpec final : public FakeSpec, public PrismWheelSpec {
 public:
  explicit FakePrismWheelSpec(int wheel, ClosedRange<double> rotation = {})
      : FakeSpec(Feature::prismWheel(wheel)), rotation_(rotation) {}
  int wheelIndex() const override { return feature().wheelIndex(); }
  ClosedRange<double> rotationSpeedRange() const override { return rotation_; }

 private:
  ClosedRange<double> rotation_;
};

class FakeFocusSpec final : public FakeSpec, public FocusSpec {
 public:
  FakeFocusSpec() : FakeSpec(Feature::focus) {}
};

class FakeZoomSpec final : public FakeSpec, public ZoomSpec {
 public:
  FakeZoomSpec() : FakeSpec(Feature::zoom) {}
};

class FakeIrisSpec final : public FakeSpec, public IrisSpec {
 public:
  explicit FakeIrisSpec(ClosedRange<double> sizes = {}) : FakeSpec(Feature::iris), sizes_(sizes) {}
  ClosedRange<double> sizeRange() const override { return sizes_; }

 private:
  ClosedRange<double> sizes_;
};

class FakeFrostSpec final : public FakeSpec, public FrostSpec {
 public:
  FakeFrostSpec() : FakeSpec(Feature::frost) {}
};

class FakeFogSpec final : public FakeSpec, public FogSpec {
 public:
  FakeFogSpec() : FakeSpec(Feature::fog) {}
};

class FakeLampSpec final : public FakeSpec, public LampSpec {
 public:
  explicit FakeLampSpec(bool temporary = false) : FakeSpec(Feature::lamp), temporary_(temporary) {}
  bool isTemporary() const override { return temporary_; }

 private:
  bool temporary_;
};

class FakeCommandSpec final : public FakeSpec, public CommandSpec {
 public:
  explicit FakeCommandSpec(double holdTime = 0) : FakeSpec(Feature::command), holdTime_(holdTime) {}
  bool isTemporary() const override { return true; }
  const std::vector<std::string>& commandNames() const override { return names_; }
  double holdTime() const override { return holdTime_; }

 private:
  double holdTime_;
  std::vector<std::string> names_;
};

// An option of a custom feature, by name; it shows and translates nothing.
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

// A custom feature (identifier, custom index), a mode feature if asked, with
// options of the names given.
class FakeCustomSpec final : public FakeSpec, public CustomSpec {
 public:
  FakeCustomSpec(std::string identifier, std::size_t cfIndex, bool isMode = false,
                 std::vector<std::string> optionNames = {});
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

}  // namespace tarnovel::test
