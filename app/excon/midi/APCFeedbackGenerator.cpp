#include "app/excon/midi/APCFeedbackGenerator.h"

#include "app/excon/midi/GenericFeedbackGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarnovel {

using platform::MIDICommand;

namespace {

constexpr std::uint8_t kGreen = 1;
constexpr std::uint8_t kRed = 3;
constexpr std::uint8_t kYellow = 5;

struct PaletteEntry {
  double hue;  // degrees
  std::uint8_t velocity;
};
constexpr std::uint8_t kPaletteWhite = 3;
constexpr std::uint8_t kPaletteGreen = 21;
constexpr std::array kPaletteHues = {
    PaletteEntry{0, 5},    PaletteEntry{30, 9},   PaletteEntry{60, 13},  PaletteEntry{120, 21},
    PaletteEntry{180, 37}, PaletteEntry{240, 45}, PaletteEntry{300, 53}, PaletteEntry{360, 5},
};

std::optional<std::array<double, 3>> rgbOf(const std::optional<MIDIFeedbackAuxData>& aux) {
  if (!aux || !aux->color) return std::nullopt;
  const auto c = aux->color->convertedToRGB().components();
  std::array<double, 3> rgb{};
  for (int i = 0; i < 3; ++i) rgb[i] = std::isfinite(c[i]) ? std::clamp(c[i], 0.0, 1.0) : 0.0;
  if (rgb == std::array<double, 3>{0, 0, 0}) return std::nullopt;
  return rgb;
}

std::uint8_t threeColourCode(const std::optional<std::array<double, 3>>& rgb) {
  if (!rgb) return kGreen;
  const auto [r, g, b] = *rgb;
  const double top = std::max({r, g, b});
  if (r >= 0.5 * top && g >= 0.5 * top && b < 0.5 * top) return kYellow;
  return r > g ? kRed : kGreen;
}

std::uint8_t paletteVelocity(const std::optional<std::array<double, 3>>& rgb) {
  if (!rgb) return kPaletteGreen;
  const auto [r, g, b] = *rgb;
  const double top = std::max({r, g, b});
  const double bottom = std::min({r, g, b});
  if (top - bottom < 0.3 * top) return kPaletteWhite;  // pale
  double hue;
  const double delta = top - bottom;
  if (top == r)
    hue = 60 * std::fmod((g - b) / delta + 6, 6);
  else if (top == g)
    hue = 60 * ((b - r) / delta + 2);
  else
    hue = 60 * ((r - g) / delta + 4);
  const auto nearest = std::min_element(kPaletteHues.begin(), kPaletteHues.end(), [&](auto a, auto c) {
    return std::abs(a.hue - hue) < std::abs(c.hue - hue);
  });
  return nearest->velocity;
}

}  // namespace

std::vector<MIDICommand> APCFeedbackGenerator::stateFeedbackCommands(
    bool on, const MIDIFeedbackControl& control, const std::optional<MIDIFeedbackAuxData>& aux) const {
  if (control.commandType != MIDIFeedbackControl::kNote)
    return GenericFeedbackGenerator(deviceModel(), feedbackStyle()).stateFeedbackCommands(on, control, aux);
  std::uint8_t channel = control.channel;
  std::uint8_t velocity = 0;
  if (feedbackStyle() == static_cast<std::int64_t>(ZQMIDIFeedbackStyle::apcRGB)) {
    if (deviceModel() == MIDIDeviceModel::apcMiniMK2) {
      const bool singleColour = control.note >= 100;
      channel = singleColour ? 0 : 6;
      velocity = on ? (singleColour ? 1 : paletteVelocity(rgbOf(aux))) : 0;
    } else {
      velocity = on ? paletteVelocity(rgbOf(aux)) : 0;
    }
  } else {
    velocity = on ? threeColourCode(rgbOf(aux)) : 0;
  }
  return {MIDICommand::noteOn(channel, control.note, velocity)};
}

std::vector<MIDICommand> APCFeedbackGenerator::valueFeedbackCommands(
    double value, const MIDIFeedbackControl& control, const std::optional<MIDIFeedbackAuxData>& aux) const {
  if (control.commandType != MIDIFeedbackControl::kNote)
    return GenericFeedbackGenerator(deviceModel(), feedbackStyle())
        .valueFeedbackCommands(value, control, aux);
  return stateFeedbackCommands(unit(value) > 0, control, aux);
}

std::vector<MIDICommand> APCFeedbackGenerator::resetCommands(
    const MIDIFeedbackControl& control, const std::optional<MIDIFeedbackAuxData>& aux) const {
  if (control.commandType != MIDIFeedbackControl::kNote)
    return GenericFeedbackGenerator(deviceModel(), feedbackStyle()).resetCommands(control, aux);
  return stateFeedbackCommands(false, control, std::nullopt);
}

}  // namespace tarnovel
