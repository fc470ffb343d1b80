#pragma once

// Novation Launchpads. Pads are notes and the round buttons controllers; the
// message that lights one is the control's own message with a colour in the
// velocity (or value), addressed by its note or controller number.
// - launchpad (Launchpad, S, Mini MK1/MK2): velocity = 16 × green + red + 12,
//   each level 0 to 3 (12 sets the copy and clear bits, so the light shows
//   in both buffers); 12 is off. Connecting sends B0 00 00 (all lights off).
// - launchpadMK2, launchpadPro: a colour from the aux data goes as an RGB
//   system-exclusive message (F0 00 20 29 02 18|10 0B <led> <r> <g> <b> F7,
//   levels 0 to 63); without a colour the palette's green (velocity 21); off
//   is velocity 0.
// - launchpadX (X, Mini MK3), launchpadProMK3: the same with the lighting
//   message F0 00 20 29 02 0C|0D|0E 03 03 <led> <r> <g> <b> F7 (levels 0 to
//   127); connecting switches the controller to its programmer mode (F0 00 20
//   29 02 <device> 0E 01 F7).
// Values light the colour (green, or white on RGB models) at that
// brightness. Controls that are neither notes nor controllers get the
// standard feedback.

#include "app/excon/midi/MIDIFeedbackGenerator.h"

#include <array>

namespace tarnovel {

class LaunchpadFeedbackGenerator final : public MIDIFeedbackGenerator {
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
  std::vector<platform::MIDICommand> initializationCommands() const override;

 private:
  // The light at a brightness 0...1 in the colour (none: green on the
  // red-green models, white on the RGB ones).
  std::vector<platform::MIDICommand> light(double brightness,
                                           const std::optional<std::array<double, 3>>& colour,
                                           const MIDIFeedbackControl& control) const;
  bool isRGB() const;
  std::uint8_t lightingDevice() const;
};

}  // namespace tarnovel
