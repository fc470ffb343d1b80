#pragma once

// Behringer X-Touch (behringerXTouch) and X-Touch Extender
// (behringerXTouchExtender) in Mackie Control mode, whose messages are those
// of the Mackie Control protocol:
// - buttons are notes: velocity 127 lights one, 0 switches it off;
// - the motor faders are pitch wheels on channels 1 to 8 (one per strip):
//   a value moves the fader to value × 16383;
// - the encoders send controllers 16 to 23; their LED rings are controllers
//   48 to 55, whose value is 0x20 (the ring fills from the left) plus the
//   number of lit LEDs, 0 to 11;
// - each strip's display has two lines of 7 characters, written with
//   F0 00 00 66 <device> 12 <offset> <characters> F7, device 0x14 for the
//   X-Touch and 0x15 for the Extender, offset strip × 7 for the upper line
//   and 56 + strip × 7 for the lower one.
// Value feedback of a fader or encoder also writes the aux data's label to
// the upper line and its secondary label to the lower one, when it has them
// (cut or filled with spaces to 7 printable ASCII characters, others as
// "?"); reset moves the fader or ring to 0 and blanks both lines. The
// strip's display colour is not set: its message could not be established.
// Other controls get the standard feedback.

#include "app/excon/midi/MIDIFeedbackGenerator.h"

namespace tarnovel {

class BehringerFeedbackGenerator final : public MIDIFeedbackGenerator {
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

 private:
  // The display line (0 upper, 1 lower) of a strip set to the text.
  platform::MIDICommand displayLine(int strip, int line, std::string_view text) const;
};

}  // namespace tarnovel
