#pragma once

// The shutter of a DMX fixture: open and closed, the strobes (steady,
// sound-active, sync, random, random sync, lightning) and the pulses
// (opening, closing, alternating, burst and their random variants). Each
// beam group has one shutter channel whose settings name the states they
// select ("mode", a ShutterState code; "style" 2 marks the sound-active
// strobe) and, for the states with a speed, the speed range they cover
// ("minSpeed", "maxSpeed"). The spec keeps one value transformer per state
// and beam group; there is no master group.

#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/WrappedCapability.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnovel {

// The states a shutter setting can define, in the order the spec builds them.
enum class ShutterModeKey : std::uint8_t {
  shutterOpen,
  shutterClosed,
  steadyStrobe,
  soundActiveStrobe,
  syncStrobe,
  randomStrobe,
  randomSyncStrobe,
  lightningStrobe,
  pulseOpening,
  pulseClosing,
  pulseAlternating,
  burstPulse,
  randomPulseOpening,
  randomPulseClosing,
  randomPulseAlternating,
  randomBurstPulse,
};
inline constexpr std::size_t kShutterModeKeyCount = 16;

// The key of a payload's state: code 2 is the steady strobe, or the
// sound-active strobe with style 2; codes outside the table give none.
std::optional<ShutterModeKey> shutterModeKey(std::int8_t state, int style);

class DMXShutterSpec final : public DMXFeatureSpec, public ShutterSpec {
 public:
  static constexpr std::string_view className = "DMXShutterSpec";

  struct BeamGroupSpec {
    // Always the segment of the group's lowest beam.
    BeamGroupDesignation designation = BeamGroupDesignation::segments(0);
    // The shutter channel; never a fine channel.
    ChannelHandlesPair chH;
    // By ShutterModeKey ordinal.
    std::array<std::optional<ScalarValueTransformer>, kShutterModeKeyCount> valueTransformers;

    const std::optional<ScalarValueTransformer>& transformer(ShutterModeKey key) const {
      return valueTransformers[static_cast<std::size_t>(key)];
    }
  };

  // Throws FixtureSpecError (see the class comment of DMXFeatureSpec).
  explicit DMXShutterSpec(const DMXFeatureSpecInputs& inputs);

  // The mode's shutter capabilities, each driving its own beams; ordinary
  // groups only (a shutter channel for all beams beside per-beam ones does
  // not act as a master).
  static std::optional<PrecursorBeamGroups> precursorBeamGroups(const ZQPersonality& personality,
                                                                std::int64_t numberOfBeams);

  void writeChannelValues(FixtureStateInterface& fixtureState) const override;
  void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload& payload) const override;

  // ---- ShutterSpec
  bool supportsOpen() const override { return supports(ShutterModeKey::shutterOpen); }
  bool supportsClosed() const override { return supports(ShutterModeKey::shutterClosed); }
  bool supportsSteadyStrobe() const override { return supports(ShutterModeKey::steadyStrobe); }
  bool supportsSyncStrobe() const override { return supports(ShutterModeKey::syncStrobe); }
  bool supportsSoundActiveStrobe() const override { return supports(ShutterModeKey::soundActiveStrobe); }
  ClosedRange<double> strobeSpeedRange() const override { return strobeSpeedRange_; }
  bool supportsRandomStrobe() const override { return supports(ShutterModeKey::randomStrobe); }
  bool supportsRandomSyncStrobe() const override { return supports(ShutterModeKey::randomSyncStrobe); }
  bool supportsLightningStrobe() const override { return supports(ShutterModeKey::lightningStrobe); }
  bool supportsPulseOpening() const override { return supports(ShutterModeKey::pulseOpening); }
  bool supportsPulseClosing() const override { return supports(ShutterModeKey::pulseClosing); }
  bool supportsPulseAlternating() const override { return supports(ShutterModeKey::pulseAlternating); }
  bool supportsBurstPulse() const override { return supports(ShutterModeKey::burstPulse); }
  ClosedRange<double> pulseSpeedRange() const override { return pulseSpeedRange_; }
  bool supportsRandomPulseOpening() const override { return supports(ShutterModeKey::randomPulseOpening); }
  bool supportsRandomPulseClosing() const override { return supports(ShutterModeKey::randomPulseClosing); }
  bool supportsRandomPulseAlternating() const override {
    return supports(ShutterModeKey::randomPulseAlternating);
  }
  bool supportsRandomBurstPulse() const override { return supports(ShutterModeKey::randomBurstPulse); }
  bool supportsShutterState(std::int8_t shutterState, int variant) const override;

  // ---- Speeds: whether some beam group's setting of the state varies with
  // the speed (its transformation is not constant).
  bool supportsSteadyStrobeSpeed() const { return supportsSpeed(ShutterModeKey::steadyStrobe); }
  bool supportsSyncStrobeSpeed() const { return supportsSpeed(ShutterModeKey::syncStrobe); }
  bool supportsRandomStrobeSpeed() const { return supportsSpeed(ShutterModeKey::randomStrobe); }
  bool supportsRandomSyncStrobeSpeed() const { return supportsSpeed(ShutterModeKey::randomSyncStrobe); }
  bool supportsLightningStrobeSpeed() const { return supportsSpeed(ShutterModeKey::lightningStrobe); }
  bool supportsPulseOpeningSpeed() const { return supportsSpeed(ShutterModeKey::pulseOpening); }
  bool supportsPulseClosingSpeed() const { return supportsSpeed(ShutterModeKey::pulseClosing); }
  bool supportsPulseAlternatingSpeed() const { return supportsSpeed(ShutterModeKey::pulseAlternating); }
  bool supportsBurstPulseSpeed() const { return supportsSpeed(ShutterModeKey::burstPulse); }
  bool supportsRandomPulseOpeningSpeed() const { return supportsSpeed(ShutterModeKey::randomPulseOpening); }
  bool supportsRandomPulseClosingSpeed() const { return supportsSpeed(ShutterModeKey::randomPulseClosing); }
  bool supportsRandomPulseAlternatingSpeed() const {
    return supportsSpeed(ShutterModeKey::randomPulseAlternating);
  }
  bool supportsRandomBurstPulseSpeed() const { return supportsSpeed(ShutterModeKey::randomBurstPulse); }

  bool supports(ShutterModeKey key) const { return supported_[static_cast<std::size_t>(key)]; }
  bool supportsSpeed(ShutterModeKey key) const { return speedSupported_[static_cast<std::size_t>(key)]; }
  const std::vector<BeamGroupSpec>& beamGroupSpecs() const { return bgSpecs_; }

 private:
  std::array<bool, kShutterModeKeyCount> supported_{};
  std::array<bool, kShutterModeKeyCount> speedSupported_{};
  ClosedRange<double> strobeSpeedRange_{0, 0};
  ClosedRange<double> pulseSpeedRange_{0, 0};
  std::vector<BeamGroupSpec> bgSpecs_;
};

}  // namespace tarnovel
