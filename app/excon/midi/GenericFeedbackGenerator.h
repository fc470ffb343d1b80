#pragma once

// The standard feedback: the control's own kind of message sent back to it.
// A note button gets note on with velocity 127 when on and note off when
// off; a controller button its learnt value (127 when that is 0) and 0; a
// program-change button its program when on; faders and wheels their value
// as a controller (14-bit where the trigger is), pitch wheel or velocity.
// Reset is "off" for buttons and value 0 for faders and wheels.

#include "app/excon/midi/MIDIFeedbackGenerator.h"

namespace tarnovel {

class GenericFeedbackGenerator : public MIDIFeedbackGenerator {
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

// Native Instruments controllers in MIDI mode show what their MIDI mapping
// (made in the maker's editor) assigns; the one convention all of them
// follow is the value as brightness, 127 on and 0 off, which is the
// standard feedback. So this style sends the standard messages.
class NativeInstrumentsFeedbackGenerator final : public GenericFeedbackGenerator {
 public:
  using GenericFeedbackGenerator::GenericFeedbackGenerator;
};

}  // namespace tarnovel
