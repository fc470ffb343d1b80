#include "app/excon/midi/MIDIEndpointNames.h"

#include <fmt/format.h>

namespace tarnovel {

using platform::MIDICommand;
using platform::MIDIStatus;

std::optional<std::string> zqReferenceNameForTriggers(const platform::MIDIEndpoint& endpoint) {
  return endpoint.displayName();
}

std::string endpointSettingsKey(const platform::MIDIEndpoint& endpoint) {
  return fmt::format("{}|{}|{}", endpoint.isSource() ? "Source" : "Destination", endpoint.deviceName(),
                     endpoint.name().value_or(""));
}

std::string logDescription(const MIDICommand& command) {
  const std::string kind = displayName(command.status());
  const int channel = command.channel() + 1;
  switch (command.status()) {
    case MIDIStatus::noteOn:
    case MIDIStatus::noteOff:
      return fmt::format("{} ch {}: note {}, velocity {}", kind, channel, command.note(), command.velocity());
    case MIDIStatus::polyphonicKeyPressure:
      return fmt::format("{} ch {}: note {}, pressure {}", kind, channel, command.note(), command.data2());
    case MIDIStatus::controlChange:
      if (command.is14Bit())
        return fmt::format("{} ch {}: controller {}/{}, value {} (14-bit)", kind, channel,
                           command.controllerNumber(), command.controllerNumber() + 32,
                           command.fourteenBitValue());
      return fmt::format("{} ch {}: controller {}, value {}", kind, channel, command.controllerNumber(),
                         command.controllerValue());
    case MIDIStatus::programChange:
      return fmt::format("{} ch {}: program {}", kind, channel, command.programNumber());
    case MIDIStatus::channelPressure:
      return fmt::format("{} ch {}: pressure {}", kind, channel, command.data1());
    case MIDIStatus::pitchWheel:
      return fmt::format("{} ch {}: value {}", kind, channel, command.pitchWheelValue());
    case MIDIStatus::systemExclusive: {
      constexpr std::size_t kShown = 24;
      const auto bytes = command.bytes();
      std::string text = kind + ":";
      for (std::size_t i = 0; i < std::min(bytes.size(), kShown); ++i)
        text += fmt::format(" {:02X}", bytes[i]);
      if (bytes.size() > kShown) text += fmt::format(" … ({} bytes)", bytes.size());
      return text;
    }
    case MIDIStatus::songPositionPointer:
      return fmt::format("{}: {}", kind, command.data1() | command.data2() << 7);
    case MIDIStatus::timeCodeQuarterFrame:
    case MIDIStatus::songSelect:
      return fmt::format("{}: {}", kind, command.data1());
    default:
      return kind;
  }
}

}  // namespace tarnovel
