#pragma once

// The lamp channel of a DMX fixture: one value for lamp on and one for lamp
// off. A lamp channel that the mode shares with other functions (a reset
// command, say) takes the lamp's value only while the fixture state holds
// the lamp value active. Fixture-wide; reads the fixture-level node.

#include "FixtureSpecs/DMXFeatureSpec.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnovel {

class DMXLampSpec final : public DMXFeatureSpec, public LampSpec {
 public:
  static constexpr std::string_view className = "DMXLampSpec";

  // Throws FixtureSpecError: featureNotSupported without a lamp capability,
  // or when the settings on the first lamp channel lack a lamp-on or a
  // lamp-off value ("FED-ValidationError-IncompleteLampSettings" for each
  // capability there while validating). Lamp capabilities on further
  // channels are reported ("FED-ValidationError-MultipleCapabilities") and
  // not driven.
  explicit DMXLampSpec(const DMXFeatureSpecInputs& inputs);

  void writeChannelValues(FixtureStateInterface& fixtureState) const override;
  // The lamp's channel carries other capabilities too.
  bool isTemporary() const override { return isTemporary_; }
  // The fixture state's lamp flag.
  bool isTemporaryValueActive(const FixtureStateInterface& fixtureState) const override;

  std::uint8_t lampOnValue() const { return lampOnValue_; }
  std::uint8_t lampOffValue() const { return lampOffValue_; }

 private:
  ChannelHandlesPair chH_;
  std::uint8_t lampOnValue_ = 0;
  std::uint8_t lampOffValue_ = 0;
  bool isTemporary_ = false;
};

}  // namespace tarnovel
