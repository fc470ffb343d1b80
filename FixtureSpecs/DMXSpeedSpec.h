#pragma once

// The pan/tilt speed mode of a moving light: tracking (plain, slow, medium,
// fast), a vector speed 0 ... 1, and blackout while pan/tilt, the wheels or
// anything moves. Each setting of the mode's pan/tilt speed capability
// selects one mode ("mode" = the SpeedMode raw value); the spec writes the
// DMX value of the payload's mode to that capability's channel. One value
// per fixture.

#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/DMXFeatureSpecChannelsManager.h"
#include "FixtureSpecs/ScalarValueTransformer.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnovel {

class DMXSpeedSpec final : public DMXFeatureSpec, public SpeedSpec {
 public:
  static constexpr std::string_view className = "DMXSpeedSpec";

  // Throws FixtureSpecError::featureNotSupported when the mode has no pan/tilt
  // speed capability, or none of its settings names a speed mode.
  explicit DMXSpeedSpec(const DMXFeatureSpecInputs& inputs);

  bool supportsTracking() const override;
  bool supportsTrackingSlow() const override;
  bool supportsTrackingMedium() const override;
  bool supportsTrackingFast() const override;
  bool supportsVector() const override;
  bool supportsBlackoutPanTilt() const override;
  bool supportsBlackoutWheel() const override;
  bool supportsBlackoutAny() const override;
  bool supports(std::int8_t speedMode) const override;

  // The vector speed through its setting's range; any other mode the middle
  // of its setting's range; a mode the fixture lacks writes nothing.
  void writeChannelValues(FixtureStateInterface& fixtureState) const override;
  // Both: the first supported of tracking, fast, medium and slow tracking,
  // vector (at full speed), and the blackout modes; tracking when none is.
  void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  // Clamps the vector speed into 0 ... 1; badParameter for a mode the
  // fixture lacks.
  std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload& payload) const override;

 private:
  // SpeedMode raw values run 0 ... 15.
  static constexpr std::size_t kModeSlots = 16;
  const ScalarValueTransformer* transformer(std::int8_t speedMode) const;

  ChannelHandlesPair handles_;
  std::array<std::optional<ScalarValueTransformer>, kModeSlots> valueTransformers_{};
};

}  // namespace tarnovel
