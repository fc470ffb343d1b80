#pragma once

// The on/off channel of a DMX fixture: one value for on and one for off,
// from the settings of the mode's first on/off capability. Fixture-wide;
// reads the fixture-level node.

#include "FixtureSpecs/DMXFeatureSpec.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnovel {

class DMXOnOffSpec final : public DMXFeatureSpec, public OnOffSpec {
 public:
  static constexpr std::string_view className = "DMXOnOffSpec";

  // Throws FixtureSpecError: featureNotSupported without an on/off
  // capability, or when its settings lack an on or an off value (reported
  // as "FED-ValidationError-IncompleteOnOffSettings" while validating).
  explicit DMXOnOffSpec(const DMXFeatureSpecInputs& inputs);

  // On.
  static void writeDefaultPayload(FPCNode& node);

  void writeChannelValues(FixtureStateInterface& fixtureState) const override;
  void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;

  std::uint8_t onValue() const { return onValue_; }
  std::uint8_t offValue() const { return offValue_; }

 private:
  ChannelHandlesPair chH_;
  std::uint8_t onValue_ = 0;
  std::uint8_t offValue_ = 0;
};

}  // namespace tarnovel
