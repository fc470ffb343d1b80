#pragma once

// The frost (diffusion) filter of a fixture: held off or on, moved in by an
// amount, or pulsed in and out at a speed. Each setting of the frost
// capability names one state ("mode" = the FrostState raw value); a fine
// frost capability makes the amount 16 bits. One value per fixture.

#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/DMXFeatureSpecChannelsManager.h"
#include "FixtureSpecs/ScalarValueTransformer.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnovel {

class DMXFrostSpec final : public DMXFeatureSpec, public FrostSpec {
 public:
  static constexpr std::string_view className = "DMXFrostSpec";

  // Throws FixtureSpecError::featureNotSupported when the mode has no frost
  // capability, or none of its settings names a frost state.
  explicit DMXFrostSpec(const DMXFeatureSpecInputs& inputs);

  bool supportsOff() const { return supportsState(FrostState::off); }
  bool supportsOn() const { return supportsState(FrostState::on); }
  bool supportsLinear() const { return supportsState(FrostState::linear); }
  // The amounts of the linear state; 0 ... 1 without one.
  ClosedRange<double> amountRange() const { return amountRange_; }
  bool supportsPulseIncreasing() const { return supportsState(FrostState::pulseIncreasing); }
  bool supportsPulseDecreasing() const { return supportsState(FrostState::pulseDecreasing); }
  // The speeds of both pulse states together; 1 ... 10 without either.
  ClosedRange<double> pulseSpeedRange() const { return pulseSpeedRange_; }
  bool supportsState(FrostState state) const {
    return transformer(static_cast<std::int8_t>(state)) != nullptr;
  }
  // Any raw value; false for values that are no state.
  bool supportsState(std::int8_t frostState) const { return transformer(frostState) != nullptr; }

  // Linear: the amount; pulses: the speed (fine channel 0); off and on: the
  // middle of the state's range (fine channel 0). A state the fixture lacks
  // writes nothing.
  void writeChannelValues(FixtureStateInterface& fixtureState) const override;
  // Both: off (amount 0) where the fixture has it, else linear at the
  // smallest amount; the pulse speed stays.
  void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeZeroPayload(FPCNode& node) const override;
  // Clamps amount and pulse speed into their ranges; badParameter for a
  // state the fixture lacks.
  std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload& payload) const override;

 private:
  // FrostState raw values run 0 ... 11.
  static constexpr std::size_t kStateSlots = 12;
  const ScalarValueTransformer* transformer(std::int8_t frostState) const;

  ClosedRange<double> amountRange_{0, 1};
  ClosedRange<double> pulseSpeedRange_{1, 10};
  ChannelHandlesPair handles_;
  std::array<std::optional<ScalarValueTransformer>, kStateSlots> valueTransformers_{};
};

}  // namespace tarnovel
