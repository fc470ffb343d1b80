#include "app/excon/midi/GenericFeedbackGenerator.h"

#include <cmath>

namespace tarnovel {

using platform::MIDICommand;

namespace {

std::uint8_t scaled7(double unitValue) {
  return static_cast<std::uint8_t>(std::lround(unitValue * 127));
}
std::uint16_t scaled14(double unitValue) {
  return static_cast<std::uint16_t>(std::lround(unitValue * 16383));
}

}  // namespace

std::vector<MIDICommand> GenericFeedbackGenerator::stateFeedbackCommands(
    bool on, const MIDIFeedbackControl& control, const std::optional<MIDIFeedbackAuxData>&) const {
  const auto ch = control.channel;
  switch (control.commandType) {
    case MIDIFeedbackControl::kNote:
      return {on ? MIDICommand::noteOn(ch, control.note, 127) : MIDICommand::noteOff(ch, control.note, 0)};
    case MIDIFeedbackControl::kControlChange: {
      const std::uint8_t onValue = control.controllerValue > 0 ? control.controllerValue : 127;
      return {MIDICommand::controlChange(ch, control.controllerNumber, on ? onValue : 0)};
    }
    case MIDIFeedbackControl::kProgramChange:
      if (on) return {MIDICommand::programChange(ch, control.programNumber)};
      return {};
    case MIDIFeedbackControl::kPitchWheel:
      return {MIDICommand::pitchWheel(ch, on ? 16383 : 0)};
    default:
      return {};
  }
}

std::vector<MIDICommand> GenericFeedbackGenerator::valueFeedbackCommands(
    double value, const MIDIFeedbackControl& control, const std::optional<MIDIFeedbackAuxData>&) const {
  const double v = unit(value);
  const auto ch = control.channel;
  switch (control.commandType) {
    case MIDIFeedbackControl::kControlChange:
      if (control.is14Bit && control.controllerNumber < 32)
        return {MIDICommand::controlChange14Bit(ch, control.controllerNumber, scaled14(v))};
      return {MIDICommand::controlChange(ch, control.controllerNumber, scaled7(v))};
    case MIDIFeedbackControl::kPitchWheel:
      return {MIDICommand::pitchWheel(ch, scaled14(v))};
    case MIDIFeedbackControl::kNote: {
      const auto velocity = scaled7(v);
      if (velocity == 0) return {MIDICommand::noteOff(ch, control.note, 0)};
      return {MIDICommand::noteOn(ch, control.note, velocity)};
    }
    default:
      return {};
  }
}

std::vector<MIDICommand> GenericFeedbackGenerator::resetCommands(
    const MIDIFeedbackControl& control, const std::optional<MIDIFeedbackAuxData>& aux) const {
  if (control.kind == MIDIFeedbackControl::Kind::button) return stateFeedbackCommands(false, control, aux);
  return valueFeedbackCommands(0, control, aux);
}

double MIDIFeedbackGenerator::unit(double value) {
  if (!(value > 0)) return 0;  // NaN too
  return value > 1 ? 1 : value;
}

}  // namespace tarnovel
