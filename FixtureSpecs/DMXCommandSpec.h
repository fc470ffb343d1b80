#pragma once

// The device commands of a fixture mode (reset, lamp strike, fan modes ...):
// each setting of the mode's command capability is one command. A command
// is sent only while the fixture state holds it (for holdTime after it was
// triggered); otherwise the channel carries a value that triggers nothing,
// or, when other functions share the channel, it is left to them.

#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/DMXFeatureSpecChannelsManager.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

class DMXCommandSpec final : public DMXFeatureSpec, public CommandSpec {
 public:
  static constexpr std::string_view className = "DMXCommandSpec";
  // Seconds a command is held when its capability sets no time, and always
  // when the channel is shared.
  static constexpr double kDefaultHoldTime = 5.0;

  // Throws FixtureSpecError::featureNotSupported when the mode has no command
  // setting on the channel of its first command capability.
  explicit DMXCommandSpec(const DMXFeatureSpecInputs& inputs);

  // The channel carries other capabilities too.
  bool isTemporary() const override { return isTemporary_; }
  const std::vector<std::string>& commandNames() const override { return commandNames_; }
  double holdTime() const override { return holdTime_; }

  // The DMX value of each command, in command order.
  const std::vector<std::uint8_t>& commandValues() const { return commandValues_; }
  // The value sent while no command is held; none on a shared channel or
  // when every value triggers a command.
  std::optional<std::uint8_t> neutralValue() const { return neutralValue_; }

  // While the state holds a command: that command's value (a command index
  // outside the list, negative ones included, writes nothing). Otherwise the
  // neutral value, when there is one.
  void writeChannelValues(FixtureStateInterface& fixtureState) const override;
  bool isTemporaryValueActive(const FixtureStateInterface& fixtureState) const override;

 private:
  std::vector<std::string> commandNames_;
  double holdTime_ = kDefaultHoldTime;
  ChannelHandlesPair handles_;
  std::vector<std::uint8_t> commandValues_;
  std::optional<std::uint8_t> neutralValue_;
  bool isTemporary_ = false;
};

}  // namespace tarnovel
