#pragma once

// Helpers of the DMX fixture spec tests: a patched DMX fixture, a fixture
// state whose lamp and command flags a test sets, a mode builder that adds
// capabilities the way the fixture editor does, and the hex form of a frame.

#include "FixtureSpecs/FixtureInterface.h"
#include "FixtureSpecs/FPCNode.h"
#include "TestFixtureSpecs.h"
#include "profiles/ZQCapabilityKinds.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tarnovel::testing {

// A DMX fixture of the document, as a fixture spec reads it.
class TestDMXFixture final : public DMXFixtureInterface {
 public:
  TestDMXFixture(std::shared_ptr<const ZQFixtureProfile> profile, std::int64_t personalityIndex, std::int64_t address)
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

// A live fixture state with settable lamp and command flags; payloads are
// kept by the in-memory state.
class FrameTestState final : public FixtureStateInterface {
 public:
  explicit FrameTestState(const FixtureSpec& fixtureSpec) : inner_(fixtureSpec) {}

  InMemoryNode& node(FPCNodeSelector selector) override { return inner_.node(selector); }
  InMemoryNode& fixtureNode() { return inner_.node(FPCNodeSelector::fixture); }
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
  std::shared_ptr<ZQColorComponentCapability> addComponent(std::uint64_t channel, std::string_view name,
                                                           std::optional<platform::IndexSet> beams = std::nullopt);
  // A custom capability with named options over the given ranges.
  std::shared_ptr<ZQCustomCapability> addCustom(std::uint64_t channel, std::string_view name,
                                                std::vector<std::pair<DMXRange, ZQSettingParameters>> options);

  // A strip of that many beams.
  void setNumberOfBeams(std::uint64_t count);

  ZQMutablePersonality& mode() { return *mode_; }
  ZQMutableFixtureProfile& profile() { return *profile_; }
  // The footprint from the capabilities unless one is given.
  std::shared_ptr<ZQFixtureProfile> finish(std::optional<std::uint64_t> footprint = std::nullopt);
  // The editor's profile as it stands (mutable, for the validator).
  std::shared_ptr<ZQMutableFixtureProfile> finishMutable(std::optional<std::uint64_t> footprint = std::nullopt);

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

}  // namespace tarnovel::testing
