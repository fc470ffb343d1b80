#include "app/excon/midi/BehringerFeedbackGenerator.h"

#include "app/excon/midi/GenericFeedbackGenerator.h"

#include <cmath>

namespace tarnovel {

using platform::MIDICommand;

namespace {

constexpr std::uint8_t kFirstEncoder = 16;
constexpr std::uint8_t kFirstRing = 48;
constexpr int kStrips = 8;
constexpr std::size_t kLineLength = 7;

bool isFader(const MIDIFeedbackControl& control) {
  return control.commandType == MIDIFeedbackControl::kPitchWheel && control.channel < kStrips;
}

bool isEncoder(const MIDIFeedbackControl& control) {
  return control.commandType == MIDIFeedbackControl::kControlChange &&
         control.controllerNumber >= kFirstEncoder && control.controllerNumber < kFirstEncoder + kStrips;
}

int stripOf(const MIDIFeedbackControl& control) {
  return isFader(control) ? control.channel : control.controllerNumber - kFirstEncoder;
}

// Printable ASCII, cut or filled with spaces to one line. UTF-8 sequences
// count as one character each.
std::string lineText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && out.size() < kLineLength; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (c >= 0xC0 || c < 0x20 || c == 0x7F) {
      out += '?';  // a control character, or the first byte of a UTF-8 sequence
    }
  }
  out.resize(kLineLength, ' ');
  return out;
}

}  // namespace

MIDICommand BehringerFeedbackGenerator::displayLine(int strip, int line, std::string_view text) const {
  const std::uint8_t device =
      feedbackStyle() == static_cast<std::int64_t>(ZQMIDIFeedbackStyle::behringerXTouchExtender) ? 0x15
                                                                                                 : 0x14;
  std::vector<std::uint8_t> body{
      0x00,   0x00, 0x66,
      device, 0x12, static_cast<std::uint8_t>(line * kStrips * kLineLength + strip * kLineLength)};
  for (const char c : lineText(text)) body.push_back(static_cast<std::uint8_t>(c));
  return *MIDICommand::systemExclusive(body);
}

std::vector<MIDICommand> BehringerFeedbackGenerator::stateFeedbackCommands(
    bool on, const MIDIFeedbackControl& control, const std::optional<MIDIFeedbackAuxData>& aux) const {
  if (control.commandType != MIDIFeedbackControl::kNote)
    return GenericFeedbackGenerator(deviceModel(), feedbackStyle()).stateFeedbackCommands(on, control, aux);
  return {MIDICommand::noteOn(control.channel, control.note, on ? 127 : 0)};
}

std::vector<MIDICommand> BehringerFeedbackGenerator::valueFeedbackCommands(
    double value, const MIDIFeedbackControl& control, const std::optional<MIDIFeedbackAuxData>& aux) const {
  const double v = unit(value);
  std::vector<MIDICommand> commands;
  if (isFader(control)) {
    commands.push_back(
        MIDICommand::pitchWheel(control.channel, static_cast<std::uint16_t>(std::lround(v * 16383))));
  } else if (isEncoder(control)) {
    const auto lit = static_cast<std::uint8_t>(std::lround(v * 11));
    commands.push_back(
        MIDICommand::controlChange(0, static_cast<std::uint8_t>(kFirstRing + stripOf(control)), 0x20 + lit));
  } else {
    return GenericFeedbackGenerator(deviceModel(), feedbackStyle())
        .valueFeedbackCommands(value, control, aux);
  }
  if (aux && aux->label) commands.push_back(displayLine(stripOf(control), 0, *aux->label));
  if (aux && aux->secondaryLabel) commands.push_back(displayLine(stripOf(control), 1, *aux->secondaryLabel));
  return commands;
}

std::vector<MIDICommand> BehringerFeedbackGenerator::resetCommands(
    const MIDIFeedbackControl& control, const std::optional<MIDIFeedbackAuxData>& aux) const {
  if (!isFader(control) && !isEncoder(control))
    return GenericFeedbackGenerator(deviceModel(), feedbackStyle()).resetCommands(control, aux);
  auto commands = valueFeedbackCommands(0, control, std::nullopt);
  commands.push_back(displayLine(stripOf(control), 0, ""));
  commands.push_back(displayLine(stripOf(control), 1, ""));
  return commands;
}

}  // namespace tarnovel
