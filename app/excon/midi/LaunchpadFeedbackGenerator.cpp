#include "app/excon/midi/LaunchpadFeedbackGenerator.h"

#include "app/excon/midi/GenericFeedbackGenerator.h"

#include <algorithm>
#include <cmath>

namespace tarnovel {

using platform::MIDICommand;

namespace {

constexpr std::uint8_t kClassicOff = 12;
constexpr std::uint8_t kPaletteGreen = 21;

bool isLightable(const MIDIFeedbackControl& control) {
  return control.commandType == MIDIFeedbackControl::kNote ||
         control.commandType == MIDIFeedbackControl::kControlChange;
}

std::uint8_t ledOf(const MIDIFeedbackControl& control) {
  return control.commandType == MIDIFeedbackControl::kNote ? control.note : control.controllerNumber;
}

// The control's own message with the given velocity or value.
MIDICommand lightMessage(const MIDIFeedbackControl& control, std::uint8_t velocity) {
  if (control.commandType == MIDIFeedbackControl::kNote)
    return MIDICommand::noteOn(control.channel, control.note, velocity);
  return MIDICommand::controlChange(control.channel, control.controllerNumber, velocity);
}

// The aux data's colour as RGB 0...1; none without a colour or for black.
std::optional<std::array<double, 3>> colourOf(const std::optional<MIDIFeedbackAuxData>& aux) {
  if (!aux || !aux->color) return std::nullopt;
  const auto components = aux->color->convertedToRGB().components();
  std::array<double, 3> rgb{};
  for (int i = 0; i < 3; ++i)
    rgb[i] = std::isfinite(components[i]) ? std::clamp(components[i], 0.0, 1.0) : 0.0;
  if (rgb == std::array<double, 3>{0, 0, 0}) return std::nullopt;
  return rgb;
}

int level(double fraction, int top) {
  return static_cast<int>(std::lround(fraction * top));
}

}  // namespace

bool LaunchpadFeedbackGenerator::isRGB() const {
  return feedbackStyle() != static_cast<std::int64_t>(ZQMIDIFeedbackStyle::launchpad);
}

std::uint8_t LaunchpadFeedbackGenerator::lightingDevice() const {
  switch (static_cast<ZQMIDIFeedbackStyle>(feedbackStyle())) {
    case ZQMIDIFeedbackStyle::launchpadMK2:
      return 0x18;
    case ZQMIDIFeedbackStyle::launchpadPro:
      return 0x10;
    case ZQMIDIFeedbackStyle::launchpadProMK3:
      return 0x0E;
    default:
      return deviceModel() == MIDIDeviceModel::launchpadMiniMK3 ? 0x0D : 0x0C;
  }
}

std::vector<MIDICommand> LaunchpadFeedbackGenerator::light(double brightness,
                                                           const std::optional<std::array<double, 3>>& colour,
                                                           const MIDIFeedbackControl& control) const {
  if (brightness <= 0) return {lightMessage(control, isRGB() ? 0 : kClassicOff)};
  if (!isRGB()) {
    const auto rgb = colour.value_or(std::array<double, 3>{0, 1, 0});
    const int red = level(rgb[0] * brightness, 3);
    int green = level(rgb[1] * brightness, 3);
    // A colour these lights cannot show (blue), or one too dim: green.
    if (red == 0 && green == 0) green = std::max(1, level(brightness, 3));
    return {lightMessage(control, static_cast<std::uint8_t>(16 * green + red + 12))};
  }
  const auto rgb = colour.value_or(std::array<double, 3>{1, 1, 1});
  const auto style = static_cast<ZQMIDIFeedbackStyle>(feedbackStyle());
  const bool sevenBit =
      style == ZQMIDIFeedbackStyle::launchpadX || style == ZQMIDIFeedbackStyle::launchpadProMK3;
  const int top = sevenBit ? 127 : 63;
  std::vector<std::uint8_t> body{0x00, 0x20, 0x29, 0x02, lightingDevice()};
  if (sevenBit)
    body.insert(body.end(), {0x03, 0x03});
  else
    body.push_back(0x0B);
  body.push_back(ledOf(control));
  bool dark = true;
  for (const double component : rgb) {
    const auto l = static_cast<std::uint8_t>(level(component * brightness, top));
    dark = dark && l == 0;
    body.push_back(l);
  }
  if (dark) return {lightMessage(control, 0)};
  return {*MIDICommand::systemExclusive(body)};
}

std::vector<MIDICommand> LaunchpadFeedbackGenerator::stateFeedbackCommands(
    bool on, const MIDIFeedbackControl& control, const std::optional<MIDIFeedbackAuxData>& aux) const {
  if (!isLightable(control))
    return GenericFeedbackGenerator(deviceModel(), feedbackStyle()).stateFeedbackCommands(on, control, aux);
  const auto colour = colourOf(aux);
  if (on && isRGB() && !colour) return {lightMessage(control, kPaletteGreen)};
  return light(on ? 1.0 : 0.0, colour, control);
}

std::vector<MIDICommand> LaunchpadFeedbackGenerator::valueFeedbackCommands(
    double value, const MIDIFeedbackControl& control, const std::optional<MIDIFeedbackAuxData>& aux) const {
  if (!isLightable(control))
    return GenericFeedbackGenerator(deviceModel(), feedbackStyle())
        .valueFeedbackCommands(value, control, aux);
  return light(unit(value), colourOf(aux), control);
}

std::vector<MIDICommand> LaunchpadFeedbackGenerator::resetCommands(
    const MIDIFeedbackControl& control, const std::optional<MIDIFeedbackAuxData>& aux) const {
  if (!isLightable(control))
    return GenericFeedbackGenerator(deviceModel(), feedbackStyle()).resetCommands(control, aux);
  return light(0, std::nullopt, control);
}

std::vector<MIDICommand> LaunchpadFeedbackGenerator::initializationCommands() const {
  switch (static_cast<ZQMIDIFeedbackStyle>(feedbackStyle())) {
    case ZQMIDIFeedbackStyle::launchpad:
      return {MIDICommand::controlChange(0, 0, 0)};
    case ZQMIDIFeedbackStyle::launchpadX:
    case ZQMIDIFeedbackStyle::launchpadProMK3:
      return {*MIDICommand::systemExclusive(
          std::vector<std::uint8_t>{0x00, 0x20, 0x29, 0x02, lightingDevice(), 0x0E, 0x01})};
    default:
      return {};
  }
}

}  // namespace tarnovel
