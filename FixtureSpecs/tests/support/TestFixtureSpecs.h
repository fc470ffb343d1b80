#pragma once

// The one fake of a fixture spec, and the one in-memory fixture state whose
// nodes implement the node interfaces, for the tests of every module that
// reads fixture specs or writes payloads. They show how the interfaces are
// meant to be implemented; they are not the payload engine (no layouts).
//
//   FakeFixtureSpec spec({StandardFeature::intensity, StandardFeature::focus}, {{"custom--a", 0}},
//                        BeamSegmentsMap(2, {BeamIndexSet{0}, BeamIndexSet{1}}));
//   InMemoryFixtureState state(spec);
//   state.node(FPCNodeSelector::fixture).setFocusPayload({0.5});

#include "FixtureSpecs/BeamSegmentsMap.h"
#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "FixtureSpecs/tests/support/FakeFeatureSpecs.h"
#include "platform/core/UUID.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarnovel::test {

// The default payloads that the fixture spec's feature spec types write: a
// writer per standard feature; the others write nothing.
using DefaultPayloadWriters = std::map<StandardFeature, std::function<void(FPCNode&)>>;

struct FakeFixtureSpecOptions {
  // A fake answering nothing for each of these features (colour, lamp and
  // command get a plain FakeSpec, so their typed accessors answer none)...
  std::vector<StandardFeature> features;
  // ... and for each custom feature (identifier, cfIndex), in this order.
  std::vector<std::pair<std::string, std::size_t>> customFeatures;
  // Fakes made by the test; each one takes the place of its feature's.
  std::vector<std::shared_ptr<const FakeSpec>> specs;
  // One segment over beam 0 unless given.
  std::optional<BeamSegmentsMap> segments;
  // Payload checks by feature (FakeSpec::setCheck of that feature's fake).
  std::map<Feature, PayloadCheck> checks;
  std::optional<platform::UUID> fixtureID;
  std::uint64_t sessionID = 1;
  // A Hue light fades by itself.
  bool isHue = false;
  DefaultPayloadWriters defaults;
  std::string description = "[FakeFixtureSpec]";
};

class FakeFixtureSpec final : public FixtureSpec {
 public:
  explicit FakeFixtureSpec(FakeFixtureSpecOptions options);
  // Fakes answering nothing for the features, checks for some of them.
  FakeFixtureSpec(std::vector<StandardFeature> standardFeatures,
                  std::vector<std::pair<std::string, std::size_t>> customFeatures, BeamSegmentsMap segments,
                  std::map<Feature, PayloadCheck> checks = {}, std::optional<platform::UUID> fixtureID = {});
  // The fakes made by the test.
  explicit FakeFixtureSpec(std::vector<std::shared_ptr<const FakeSpec>> specs,
                           BeamSegmentsMap segments = BeamSegmentsMap(1, {BeamIndexSet{0}}));

  std::string description() const override { return options_.description; }
  const FixtureInterface* fixtureIfc() const override { return nullptr; }
  std::optional<platform::UUID> fixtureID() const override { return options_.fixtureID; }
  std::int64_t index() const override { return 0; }
  std::uint64_t sessionID() const override { return options_.sessionID; }
  const BeamSegmentsMap& segments() const override { return segments_; }
  bool isDisabled() const override { return false; }
  bool ignoresMasterIntensity() const override { return false; }
  bool supportsSegmentGranularity() const override { return segments_.numberOfSegments() > 1; }
  bool isHueFixture() const override { return options_.isHue; }
  bool intensityAndShutterCompete() const override { return false; }
  bool fadesByItself() const override { return options_.isHue; }
  const FeatureSpecType& featureSpecBaseType() const override { return baseType_; }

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

  std::span<const CustomSpec* const> customFeatureSpecs() const override { return customs_; }
  // The first custom spec that is a mode feature.
  const CustomSpec* modeSpec() const override;
  const CustomSpec* customSpecForIdentifier(std::string_view identifier) const override;
  // The custom spec at that position of the list.
  const CustomSpec& customSpecAtIndex(std::size_t index) const override;
  const FeatureSpec* featureSpecForFeature(const Feature& feature) const override;
  const FeatureSpec* featureSpecForFeatureBit(std::uint8_t featureBit) const override;
  std::uint8_t maxFeatureIndex() const override;
  const Feature* featureForFeatureBit(std::uint8_t featureBit) const override;
  std::optional<std::uint8_t> featureBitForFeature(const Feature& feature) const override;
  const std::vector<Feature>& supportedFeatures() const override { return supportedFeatures_; }
  FeatureMask supportedFeaturesMask() const override { return supportedFeaturesMask_; }

 private:
  // Writes the default payload of one feature, or nothing.
  class DefaultType final : public FeatureSpecType {
   public:
    explicit DefaultType(std::function<void(FPCNode&)> writer) : writer_(std::move(writer)) {}
    const FeatureSpecType* specType(const Feature&) const override { return this; }
    void writeDefaultPayload(FPCNode& node) const override {
      if (writer_) writer_(node);
    }

   private:
    std::function<void(FPCNode&)> writer_;
  };
  class BaseType final : public FeatureSpecType {
   public:
    explicit BaseType(const FakeFixtureSpec& spec) : spec_(spec) {}
    const FeatureSpecType* specType(const Feature& feature) const override;
    void writeDefaultPayload(FPCNode&) const override {}

   private:
    const FakeFixtureSpec& spec_;
  };

  template <class Interface>
  const Interface* typed(StandardFeature feature) const {
    return dynamic_cast<const Interface*>(standardByBit_[rawValue(feature)]);
  }
  void add(std::shared_ptr<const FakeSpec> spec);

  FakeFixtureSpecOptions options_;
  BeamSegmentsMap segments_;
  std::vector<std::shared_ptr<const FakeSpec>> owned_;
  std::array<const FeatureSpec*, standardFeatureTableSize> standardByBit_{};
  std::vector<const CustomSpec*> customs_;
  std::vector<Feature> supportedFeatures_;
  FeatureMask supportedFeaturesMask_ = 0;
  std::map<StandardFeature, DefaultType> defaultTypes_;
  DefaultType noDefault_{nullptr};
  BaseType baseType_{*this};
};

// ---- The in-memory fixture state

class InMemoryFixtureState;

// A node of the in-memory state. At the fixture level of a state that
// spreads, the features that can differ per segment read as segment 0 and a
// write goes to every segment, as in the payload engine.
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
  bool spreads(StandardFeature feature) const;

  InMemoryFixtureState* state_;
  FPCNodeSelector selector_;
};

// Payloads by level and feature bit; a write of a new value marks the
// feature as needing an update. The lamp and command flags and the fade
// duration are the test's to set.
class InMemoryFixtureState final : public FixtureStateInterface {
 public:
  using Node = InMemoryNode;

  // With `spreadsSegmentFeatures`, the fixture level redirects the features
  // that can differ per segment to the segments (see InMemoryNode).
  explicit InMemoryFixtureState(const FixtureSpec& fixtureSpec, bool spreadsSegmentFeatures = false);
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
  double fixtureFadeDuration() const override { return fadeDuration; }
  bool lampIsActive() const override { return lampActive; }
  bool commandIsActive() const override { return commandActive; }

  InMemoryNode& fixtureNode() { return node(FPCNodeSelector::fixture); }
  bool spreadsSegmentFeatures() const { return spreads_; }
  std::size_t numberOfSegments() const { return levels_.size() - 1; }

  bool lampActive = false;
  bool commandActive = false;
  double fadeDuration = 0;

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
  bool spreads_ = false;
  FeatureMask definedFeatures_ = 0;
  FeatureMask featuresNeedingUpdate_ = 0;
};

template <StandardFeature feature>
StandardFeaturePayload<feature> InMemoryNode::readStandardPayload() const noexcept {
  if (selector_ == FPCNodeSelector::fixture && spreads(feature))
    return state_->read<StandardFeaturePayload<feature>>(FPCNodeSelector::segment(0), rawValue(feature));
  return state_->read<StandardFeaturePayload<feature>>(selector_, rawValue(feature));
}

template <StandardFeature feature>
void InMemoryNode::writeStandardPayload(const StandardFeaturePayload<feature>& payload) noexcept {
  if (selector_ == FPCNodeSelector::fixture && spreads(feature)) {
    for (std::size_t segment = 0; segment < state_->numberOfSegments(); ++segment)
      state_->write(FPCNodeSelector::segment(static_cast<std::uint16_t>(segment)), rawValue(feature),
                    payload);
    return;
  }
  state_->write(selector_, rawValue(feature), payload);
}

static_assert(SessionFPContainerOf<InMemoryFixtureState>);

}  // namespace tarnovel::test
