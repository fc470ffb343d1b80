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

// The one fake of a patched DMX fixture, as a fixture spec reads it: a mode
// of a profile, or (without a profile) a personality and a number of beams
// of its own. Pan and tilt ranges are the test's to set.
class FakeDMXFixture final : public DMXFixtureInterface {
 public:
  FakeDMXFixture(std::shared_ptr<const ZQFixtureProfile> profile, std::int64_t personalityIndex,
                 std::int64_t address)
      : profile_(std::move(profile)), personalityIndex_(personalityIndex), address_(address) {}
  // A fixture of that many beams in the personality (or none), outside any profile.
  FakeDMXFixture(std::shared_ptr<const ZQPersonality> personality, std::int64_t numberOfBeams)
      : personality_(std::move(personality)), numberOfBeams_(numberOfBeams), address_(0) {}
  // A single-beam fixture with these pan and tilt ranges.
  static FakeDMXFixture withLimits(ClosedRange<double> pan, ClosedRange<double> tilt) {
    FakeDMXFixture fixture(nullptr, 1);
    fixture.panRange = pan;
    fixture.tiltRange = tilt;
    return fixture;
  }

  platform::UUID uuid() const override { return uuid_; }
  std::string shortName() const override { return shortName_; }
  std::int64_t numberOfBeams() const override;
  std::int64_t beamType() const override { return 1; }
  double beamSpread() const override { return 20; }
  ClosedRange<double> panRangeInRadians() const override { return panRange; }
  ClosedRange<double> tiltRangeInRadians() const override { return tiltRange; }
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
  ClosedRange<double> panRange{-4.71238898038469, 4.71238898038469};
  ClosedRange<double> tiltRange{-2.356194490192345, 2.356194490192345};

 private:
  std::shared_ptr<const ZQFixtureProfile> profile_;
  std::shared_ptr<const ZQPersonality> personality_;
  std::int64_t numberOfBeams_ = 1;
  std::int64_t personalityIndex_ = 0;
  std::int64_t address_;
  std::int64_t flexWidth_ = 1;
  std::int64_t flexHeight_ = 1;
  platform::UUID uuid_ = platform::UUID::random();
  std::string shortName_ = "Test Fixture";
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
  GoldenFrames(std::shared_ptr<FakeDMXFixture> fixture,
               std::optional<std::pair<std::size_t, std::size_t>> shown = std::nullopt);

  const DMXFixtureSpec& spec() const { return *spec_; }
  InMemoryFixtureState& state() { return *state_; }
  InMemoryNode& fixtureNode() { return state_->fixtureNode(); }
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
  std::shared_ptr<FakeDMXFixture> fixture_;
  std::shared_ptr<const DMXFixtureSpec> spec_;
  std::unique_ptr<InMemoryFixtureState> state_;
  DMXFrame frame_{};
  std::pair<std::size_t, std::size_t> shown_;
  std::vector<std::string> rows_;
};

// The rows joined as GoldenFrames::table() joins them.
std::string goldenTable(std::initializer_list<std::string_view> rows);

}  // namespace tarnovel::test
