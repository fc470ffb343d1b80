#pragma once

// Helpers of the DMX fixture spec tests: a patched DMX fixture, a fixture
// state whose lamp and command flags a test sets, a mode builder that adds
// capabilities the way the fixture editor does, and the hex form of a frame.

#include "FixtureSpecs/DMXFixtureSpec.h"
#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FixtureInterface.h"
#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"
#include "profiles/ZQCapabilityKinds.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tarnovel::test {

// A DMX fixture of the document, as a fixture spec reads it.
class TestDMXFixture final : public DMXFixtureInterface {
 public:
  TestDMXFixture(std::shared_ptr<const ZQFixtureProfile> profile, std::int64_t personalityIndex,
                 std::int64_t address)
      : profile_(std::move(profile)), personalityIndex_(personalityIndex), address_(address) {}

  platform::UUID uuid() const override { return uuid_; }
  std::string shortName() const override { return shortName_; }
  std::int64_t numberOfBeams() const override;
  std::int64_t beamType() const override { return 1; }
  double beamSpread() const override { return 20; }
  ClosedRange<double> panRangeInRadians() const override { return {-4.71238898038469, 4.71238898038469}; }
  ClosedRange<double> tiltRangeInRadians() const override { return {-2.356194490192345, 2.356194490192345}; }
  bool isDisabled() const override { return disabled; }
  bool ignoresMasterIntensity() const override { return false; }

  std::shared_ptr<const ZQFixtureProfile> profile() const override { return profile_; }
  std::shared_ptr<const ZQPersonality> personality() const override;
  std::int64_t personalityIndex() const override { return personalityIndex_; }
  std::int64_t flexWidth() const override { return flexWidth_; }
  std::int64_t flexHeight() const override { return flexHeight_; }
  std::int64_t address() const override { return address_; }
  std::int64_t footprint() const override;
  bool isOnInputUniverse() const override { return onInputUniverse; }

  void setFlexSize(std::int64_t width, std::int64_t height) {
    flexWidth_ = width;
    flexHeight_ = height;
  }

  bool disabled = false;
  bool onInputUniverse = false;

 private:
  std::shared_ptr<const ZQFixtureProfile> profile_;
  std::int64_t personalityIndex_;
  std::int64_t address_;
  std::int64_t flexWidth_ = 1;
  std::int64_t flexHeight_ = 1;
  platform::UUID uuid_ = platform::UUID::random();
  std::string shortName_ = "Test Fixture";
};

class FrameTestState;

// The fixture level of a FrameTestState: as in the payload engine, the
// features that differ per segment read as segment 0 and a write goes to
// every segment; the others live at the fixture level.
class FixtureLevelNode final : public FPCNodeAccessors<FixtureLevelNode, FixtureStateNodeInterface> {
 public:
  FixtureLevelNode(InMemoryFixtureState& state, std::size_t numberOfSegments)
      : state_(&state), numberOfSegments_(numberOfSegments) {}

  FPLevel level() const noexcept override { return FPLevel::fixture; }

  template <StandardFeature feature>
  StandardFeaturePayload<feature> readStandardPayload() const noexcept {
    if (spreads(feature)) return segment(0).template readStandardPayload<feature>();
    return fixture().template readStandardPayload<feature>();
  }
  template <StandardFeature feature>
  void writeStandardPayload(const StandardFeaturePayload<feature>& payload) noexcept {
    if (!spreads(feature)) return fixture().template writeStandardPayload<feature>(payload);
    for (std::size_t index = 0; index < numberOfSegments_; ++index)
      segment(index).template writeStandardPayload<feature>(payload);
  }

  CustomPayload customPayload(std::string_view identifier,
                              const FixtureSpec& fixtureSpec) const noexcept override {
    return fixture().customPayload(identifier, fixtureSpec);
  }
  void setCustomPayload(const CustomPayload& payload, std::string_view identifier,
                        const FixtureSpec& fixtureSpec) noexcept override {
    fixture().setCustomPayload(payload, identifier, fixtureSpec);
  }
  CustomPayload payload(std::size_t cfIndex) const noexcept override { return fixture().payload(cfIndex); }
  void setPayload(std::size_t cfIndex, const CustomPayload& payload) noexcept override {
    fixture().setPayload(cfIndex, payload);
  }

 private:
  bool spreads(StandardFeature feature) const {
    return supportsSegmentGranularity(feature) && numberOfSegments_ > 0;
  }
  InMemoryNode& fixture() const { return state_->node(FPCNodeSelector::fixture); }
  InMemoryNode& segment(std::size_t index) const {
    return state_->node(FPCNodeSelector::segment(static_cast<std::uint16_t>(index)));
  }

  InMemoryFixtureState* state_;
  std::size_t numberOfSegments_;
};

// A live fixture state with settable lamp and command flags; payloads are
// kept by the in-memory state, its fixture level spreads as the engine's.
class FrameTestState final : public FixtureStateInterface {
 public:
  explicit FrameTestState(const FixtureSpec& fixtureSpec)
      : inner_(fixtureSpec), fixtureLevel_(inner_, fixtureSpec.numberOfSegments()) {}

  FixtureStateNodeInterface& node(FPCNodeSelector selector) override {
    if (selector == FPCNodeSelector::fixture) return fixtureLevel_;
    return inner_.node(selector);
  }
  FixtureLevelNode& fixtureNode() { return fixtureLevel_; }
  bool featureIsDefined(const Feature& feature, const FixtureSpec& fixtureSpec) const override {
    return inner_.featureIsDefined(feature, fixtureSpec);
  }
  void setDefined(bool defined, const Feature& feature, const FixtureSpec& fixtureSpec) override {
    inner_.setDefined(defined, feature, fixtureSpec);
  }
  bool isEmpty() const override { return inner_.isEmpty(); }
  void clear() override { inner_.clear(); }
  FeatureMask definedFeatures() const override { return inner_.definedFeatures(); }
  void setDefinedFeatures(FeatureMask features) override { inner_.setDefinedFeatures(features); }
  FeatureMask featuresNeedingUpdate() const override { return inner_.featuresNeedingUpdate(); }
  FeatureMask takeFeaturesNeedingUpdate() override { return inner_.takeFeaturesNeedingUpdate(); }
  double fixtureFadeDuration() const override { return 0; }
  bool lampIsActive() const override { return lampActive; }
  bool commandIsActive() const override { return commandActive; }

  bool lampActive = false;
  bool commandActive = false;

 private:
  InMemoryFixtureState inner_;
  FixtureLevelNode fixtureLevel_;
};

// Builds one mode the way the fixture editor does: mutable capabilities
// added channel by channel; finish() freezes the profile.
class ModeBuilder {
 public:
  ModeBuilder();

  template <class Kind>
  std::shared_ptr<Kind> add(std::uint64_t channel) {
    auto capability = Kind::capabilityWithChannel(channel, true);
    mode_->addCapability(capability);
    return capability;
  }
  // One setting with the range and parameters (the kind's own setting, or a
  // first one added for kinds with several).
  template <class Kind>
  std::shared_ptr<Kind> addSingle(std::uint64_t channel, DMXRange range = DMXRange::full(),
                                  ZQSettingParameters parameters = {}) {
    auto capability = add<Kind>(channel);
    if (!capability->setting()) return addedWithSetting(capability, range, std::move(parameters));
    auto setting = std::static_pointer_cast<ZQMutableSetting>(capability->setting());
    setting->setRange(range);
    setting->setParameters(std::move(parameters));
    return capability;
  }
  std::shared_ptr<ZQColorComponentCapability> addComponent(
      std::uint64_t channel, std::string_view name, std::optional<platform::IndexSet> beams = std::nullopt);
  // A custom capability with named options over the given ranges.
  std::shared_ptr<ZQCustomCapability> addCustom(
      std::uint64_t channel, std::string_view name,
      std::vector<std::pair<DMXRange, ZQSettingParameters>> options);

  // A strip of that many beams.
  void setNumberOfBeams(std::uint64_t count);

  ZQMutablePersonality& mode() { return *mode_; }
  ZQMutableFixtureProfile& profile() { return *profile_; }
  // The footprint from the capabilities unless one is given.
  std::shared_ptr<ZQFixtureProfile> finish(std::optional<std::uint64_t> footprint = std::nullopt);
  // The editor's profile as it stands (mutable, for the validator).
  std::shared_ptr<ZQMutableFixtureProfile> finishMutable(
      std::optional<std::uint64_t> footprint = std::nullopt);

 private:
  template <class Kind>
  static std::shared_ptr<Kind> addedWithSetting(std::shared_ptr<Kind> capability, DMXRange range,
                                                ZQSettingParameters parameters) {
    capability->addSettingWithRange(range, std::move(parameters));
    return capability;
  }

  std::shared_ptr<ZQMutableFixtureProfile> profile_;
  std::shared_ptr<ZQMutablePersonality> mode_;
};

// An option of a custom capability.
ZQSettingParameters customOption(std::string_view name, bool continuous = false, bool isDefault = false);

// "00 FF 7F" for the bytes.
std::string hexBytes(std::span<const std::uint8_t> bytes);

using DMXFrame = std::array<std::uint8_t, 512>;

// A fixture patched into a universe, with its live state, and a golden table
// of the frames it writes: one row per payload change, "label | bytes" of
// the shown channels. Every feature of the spec is defined in the state, as
// the output engine's states define them.
class GoldenFrames {
 public:
  // Shows the fixture's footprint unless `shown` names other channels
  // (first, count) of the universe.
  GoldenFrames(std::shared_ptr<const ZQFixtureProfile> profile, std::int64_t personalityIndex,
               std::int64_t address, std::optional<std::pair<std::size_t, std::size_t>> shown = std::nullopt);
  GoldenFrames(std::shared_ptr<TestDMXFixture> fixture,
               std::optional<std::pair<std::size_t, std::size_t>> shown = std::nullopt);

  const DMXFixtureSpec& spec() const { return *spec_; }
  FrameTestState& state() { return *state_; }
  FixtureLevelNode& fixtureNode() { return state_->fixtureNode(); }
  FixtureStateNodeInterface& segmentNode(std::uint16_t segment) {
    return state_->node(FPCNodeSelector::segment(segment));
  }
  DMXFrame& frame() { return frame_; }

  // Writes every feature spec's highlight payload at the fixture level.
  void writeHighlightPayloads();
  // Applies the change to the state, writes one frame and adds its row.
  void step(std::string_view label, const std::function<void(GoldenFrames&)>& change);
  // The rows, one per line.
  std::string table() const;

 private:
  std::shared_ptr<TestDMXFixture> fixture_;
  std::shared_ptr<const DMXFixtureSpec> spec_;
  std::unique_ptr<FrameTestState> state_;
  DMXFrame frame_{};
  std::pair<std::size_t, std::size_t> shown_;
  std::vector<std::string> rows_;
};

// The rows joined as GoldenFrames::table() joins them.
std::string goldenTable(std::initializer_list<std::string_view> rows);

}  // namespace tarnovel::test
