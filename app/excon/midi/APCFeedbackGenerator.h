#pragma once

// Akai APC controllers. Buttons and pads are notes whose velocity sets the
// light:
// - apc40, apcMini (first models): 0 off, 1 green, 3 red, 5 yellow; a colour
//   from the aux data picks the nearest of the three (yellow when red and
//   green are both strong, else the stronger of the two; green without a
//   colour). Single-colour buttons light at any velocity above 0.
// - apcRGB (APC40 mkII, APC mini mk2): the velocity is an index into the
//   colour palette: 3 white, 5 red, 9 orange, 13 yellow, 21 green, 37 cyan,
//   45 blue, 53 magenta, picked by the colour's hue (white when it is pale,
//   green without a colour); the channel sets the brightness: 0 (solid) on
//   the APC40 mkII, 6 (full) on the APC mini mk2, whose single-colour track
//   and scene buttons (notes 100 and up) take velocity 1 on channel 0.
// Off is velocity 0. A value lights a note above 0. Knobs and faders (and
// every other control) get the standard feedback.

#include "app/excon/midi/MIDIFeedbackGenerator.h"

namespace tarnovel {

class APCFeedbackGenerator final : public MIDIFeedbackGenerator {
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
