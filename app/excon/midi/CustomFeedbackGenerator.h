#pragma once

// A trigger's own feedback messages (feedback types 2 to 6): the note,
// controller, program or system-exclusive message the user set for the
// active and for the inactive state, on the trigger's channel. Values count
// as active above 0; reset sends the inactive message. A system-exclusive
// message whose data is not 7-bit (a damaged file) is not sent.

#include "app/excon/midi/MIDIFeedbackGenerator.h"

namespace tarnovel {

class CustomFeedbackGenerator final : public MIDIFeedbackGenerator {
 public:
  using MIDIFeedbackGenerator::MIDIFeedbackGenerator;

  std::vector<platform::MIDICommand> stateFeedbackCommands(
      bool on, const MIDIFeedbackControl& control,
      const std::optional<MIDIFeedbackAuxData>& aux) const override;
  std::vector<platform::MIDICommand> valueFeedbackCommands(
      double value, const MIDIFeedbackControl& control,
      const std::optional<MIDIFeedbackAuxData>& aux) const override;
  std::vector<platform::MIDICommand> resetCommands(
      const MIDIFeedbackControl& control, const std::optional<MIDIFeedbackAuxData>& aux) const override;
};

}  // namespace tarnovel
