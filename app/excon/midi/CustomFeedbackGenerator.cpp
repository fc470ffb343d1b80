#include "app/excon/midi/CustomFeedbackGenerator.h"

namespace tarnovel {

using platform::MIDICommand;

std::vector<MIDICommand> CustomFeedbackGenerator::stateFeedbackCommands(
    bool on, const MIDIFeedbackControl& control, const std::optional<MIDIFeedbackAuxData>&) const {
  const auto& m = on ? control.active : control.inactive;
  const auto ch = control.channel;
  switch (control.feedbackType) {
    case 2:
      return {on ? MIDICommand::noteOn(ch, m.note, m.velocity)
                 : MIDICommand::noteOff(ch, m.note, m.velocity)};
    case 3:
      return {MIDICommand::noteOn(ch, m.note, m.velocity)};
    case 4:
      return {MIDICommand::controlChange(ch, m.controllerNumber, m.controllerValue)};
    case 5:
      return {MIDICommand::programChange(ch, m.programNumber)};
    case 6:
      if (m.sysExData)
        if (auto command = MIDICommand::systemExclusive(*m.sysExData)) return {std::move(*command)};
      return {};
    default:
      return {};
  }
}

std::vector<MIDICommand> CustomFeedbackGenerator::valueFeedbackCommands(
    double value, const MIDIFeedbackControl& control, const std::optional<MIDIFeedbackAuxData>& aux) const {
  return stateFeedbackCommands(unit(value) > 0, control, aux);
}

std::vector<MIDICommand> CustomFeedbackGenerator::resetCommands(
    const MIDIFeedbackControl& control, const std::optional<MIDIFeedbackAuxData>& aux) const {
  return stateFeedbackCommands(false, control, aux);
}

}  // namespace tarnovel
