#pragma once

// The fixture spec of a fixture patched on a DMX universe: built from the
// fixture's profile and mode at every output reset (and, without a fixture,
// by the fixture validator to collect a mode's faults), it holds one DMX
// feature spec per feature of the mode, the fixture's segments and its
// channel layout, and writes the fixture's channels into its universe's
// frame.
//
//   auto spec = DMXFixtureSpec::make(fixture, index, sessionID);
//   // each frame, on the universe's output queue, for a fixture whose state
//   // has features needing update:
//   spec->writeFrame(frame, fixtureState);
//
// Immutable once built (only the feature specs' output bytes change, within
// the frame that writes them); read from every thread without locks.

#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/DMXFixtureSpecOutputHelper.h"
#include "FixtureSpecs/FeatureSpecsDirectory.h"
#include "FixtureSpecs/FixtureInterface.h"
#include "FixtureSpecs/FixtureSpec.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tarnovel {

class DMXFixtureSpecValidationHelper;
class ZQFixtureProfile;
class ZQPersonality;

class DMXFixtureSpec final : public DirectoryFixtureSpec<DMXFeatureSpec> {
 public:
  // The output session's builder: the fixture's profile (a fixture without
  // one stops the program), mode and short name as the description. The
  // mode comes from files (a project's fixture, a damaged profile whose
  // flexible size leaves fewer modes): a fixture whose mode the profile
  // does not have, or whose profile has no beams, gets no spec (null) and
  // the error is logged; it drives no channel.
  static std::shared_ptr<const DMXFixtureSpec> make(std::shared_ptr<const DMXFixtureInterface> fixture,
                                                    std::int64_t index, std::uint64_t sessionID);

  // The designated initialiser. The personality index must name a mode of
  // the profile and the profile must have beams (the builders make sure;
  // otherwise the program stops). Profile faults never fail it: with a
  // collector they are reported there, without one worked around.
  DMXFixtureSpec(std::shared_ptr<const DMXFixtureInterface> fixture,
                 std::shared_ptr<const ZQFixtureProfile> profile, std::int64_t personalityIndex,
                 std::int64_t index, std::uint64_t sessionID, std::string description,
                 DMXFixtureSpecValidationHelper* validationHelper);

  // make's way in, with the flexible size already applied to the profile.
  class SizedProfile {
    explicit SizedProfile(std::shared_ptr<const ZQFixtureProfile> profile) : profile(std::move(profile)) {}
    std::shared_ptr<const ZQFixtureProfile> profile;
    friend class DMXFixtureSpec;
  };
  DMXFixtureSpec(std::shared_ptr<const DMXFixtureInterface> fixture, SizedProfile profile,
                 std::int64_t personalityIndex, std::int64_t index, std::uint64_t sessionID,
                 std::string description, DMXFixtureSpecValidationHelper* validationHelper);

  // ---- FixtureSpec

  std::string description() const override { return description_; }
  const FixtureInterface* fixtureIfc() const override { return fixture_.get(); }
  std::optional<platform::UUID> fixtureID() const override { return fixtureID_; }
  std::int64_t index() const override { return index_; }
  std::uint64_t sessionID() const override { return sessionID_; }
  const BeamSegmentsMap& segments() const override { return segments_; }
  bool isDisabled() const override { return isDisabled_; }
  bool ignoresMasterIntensity() const override { return ignoresMasterIntensity_; }
  bool supportsSegmentGranularity() const override { return supportsSegmentGranularity_; }
  bool isHueFixture() const override { return false; }
  bool intensityAndShutterCompete() const override { return intensityAndShutterCompete_; }
  bool fadesByItself() const override { return false; }
  const FeatureSpecType& featureSpecBaseType() const override { return DMXFeatureSpec::baseType(); }

  const OnOffSpec* onOff() const override { return onOff_; }
  const IntensitySpec* intensity() const override { return intensity_; }
  const ColorSpec* color() const override { return color_; }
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
  const LampSpec* lamp() const override { return lamp_; }
  const CommandSpec* command() const override { return command_; }

  // ---- DMX

  // The DMX feature spec of a feature bit (as featureSpecForFeatureBit).
  const DMXFeatureSpec* dmxFeatureSpecForFeatureBit(std::uint8_t featureBit) const {
    return directory_.featureSpecForFeatureBit(featureBit);
  }
  const FeatureSpecsDirectory<DMXFeatureSpec>& directory() const { return directory_; }
  // The fixture has no dimmer channel and dims through its colour channels.
  bool simulatesIntensityViaColor() const { return simulatesIntensityViaColor_; }
  // The layout; none without a fixture.
  const DMXFixtureSpecOutputHelper* outputHelper() const { return outputHelper_ ? &*outputHelper_ : nullptr; }
  // Whether writeFrame writes: a fixture that is neither disabled nor on an
  // input universe and whose channels end within the universe.
  bool hasValidDMXRange() const { return hasValidDMXRange_; }

  // The output entry, once per frame: writes the fixture's channels whose
  // features need an update into the universe frame at the fixture's
  // address (nothing when hasValidDMXRange() is false). Allocates nothing.
  void writeFrame(std::span<std::uint8_t, DMXFixtureSpecOutputHelper::kUniverseSize> frame,
                  FixtureStateInterface& fixtureState) const;

  // ---- For the channel layout

  // The fixture's own intensity and shutter specs as DMX specs.
  const DMXFeatureSpec* intensityDMXSpec() const { return intensityDMX_; }
  const DMXFeatureSpec* shutterDMXSpec() const { return shutterDMX_; }
  // On channels shared by intensity and shutter: whether the shutter takes
  // them now, that is the fixture level's shutter state is not open and the
  // shutter spec supports it (steady, or as the sound-active strobe). A
  // state that does not define the shutter leaves them to the intensity.
  bool shutterTakesSharedChannels(FixtureStateInterface& fixtureState) const;

 private:
  void assignTypedSpecs();

  std::shared_ptr<const DMXFixtureInterface> fixture_;
  std::optional<platform::UUID> fixtureID_;
  std::int64_t index_ = 0;
  std::uint64_t sessionID_ = 0;
  BeamSegmentsMap segments_;
  bool isDisabled_ = false;
  bool ignoresMasterIntensity_ = false;
  bool supportsSegmentGranularity_ = false;
  bool intensityAndShutterCompete_ = false;
  bool simulatesIntensityViaColor_ = false;

  const OnOffSpec* onOff_ = nullptr;
  const IntensitySpec* intensity_ = nullptr;
  const ColorSpec* color_ = nullptr;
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
  const LampSpec* lamp_ = nullptr;
  const CommandSpec* command_ = nullptr;
  const DMXFeatureSpec* intensityDMX_ = nullptr;
  const DMXFeatureSpec* shutterDMX_ = nullptr;

  std::string description_;
  std::optional<DMXFixtureSpecOutputHelper> outputHelper_;
  bool hasValidDMXRange_ = false;
};

}  // namespace tarnovel
