#include "app/excon/midi/APCFeedbackGenerator.h"
#include "app/excon/midi/BehringerFeedbackGenerator.h"
#include "app/excon/midi/CustomFeedbackGenerator.h"
#include "app/excon/midi/GenericFeedbackGenerator.h"
#include "app/excon/midi/LaunchpadFeedbackGenerator.h"
#include "app/excon/midi/MIDIFeedbackGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>

using namespace tarnovel;
using Bytes = std::vector<std::uint8_t>;
using Control = MIDIFeedbackControl;
using Style = ZQMIDIFeedbackStyle;

namespace {

Control note(std::uint8_t n, std::uint8_t channel = 0) {
  return {.kind = Control::Kind::button, .channel = channel, .commandType = Control::kNote, .note = n};
}
Control cc(std::uint8_t n, Control::Kind kind = Control::Kind::button, std::uint8_t value = 0) {
  return {
      .kind = kind, .commandType = Control::kControlChange, .controllerNumber = n, .controllerValue = value};
}
Control fader(std::uint8_t channel) {
  return {.kind = Control::Kind::fader, .channel = channel, .commandType = Control::kPitchWheel};
}

MIDIFeedbackAuxData colour(double r, double g, double b) {
  return {.color = ComponentColor::rgb(r, g, b)};
}

Bytes wire(const std::vector<platform::MIDICommand>& commands) {
  Bytes out;
  for (const auto& c : commands) c.appendBytes(out);
  return out;
}

std::string hex(const Bytes& bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  for (auto b : bytes) text += {digits[b >> 4], digits[b & 0xF], ' '};
  return text;
}

enum class Kind { stateOn, stateOff, value, reset };

struct Golden {
  std::string name;
  Style style;
  MIDIDeviceModel model;
  Kind kind;
  Control control;
  std::optional<MIDIFeedbackAuxData> aux;
  double value;
  Bytes bytes;
};

Bytes sysex(Bytes body) {
  body.insert(body.begin(), 0xF0);
  body.push_back(0xF7);
  return body;
}

}  // namespace

// The bytes each feedback style sends for a button's state, a value and a
// reset. Facts behind each row: README.md of the MIDI layer.
TEST(MIDIFeedbackGenerators, GoldenBytesPerStyle) {
  using M = MIDIDeviceModel;
  const auto off = std::nullopt;
  const std::vector<Golden> table = {
      // Standard.
      {"standard note on", Style::standard, M::unknown, Kind::stateOn, note(36, 2), off, 0, {0x92, 36, 127}},
      {"standard note off", Style::standard, M::unknown, Kind::stateOff, note(36, 2), off, 0, {0x82, 36, 0}},
      {"standard learnt controller value", Style::standard, M::unknown, Kind::stateOn, cc(20, Control::Kind::button, 100), off, 0, {0xB0, 20, 100}},
      {"standard controller without value", Style::standard, M::unknown, Kind::stateOn, cc(20), off, 0, {0xB0, 20, 127}},
      {"standard controller off", Style::standard, M::unknown, Kind::stateOff, cc(20, Control::Kind::button, 100), off, 0, {0xB0, 20, 0}},
      {"standard program on", Style::standard, M::unknown, Kind::stateOn, {.commandType = Control::kProgramChange, .programNumber = 4}, off, 0, {0xC0, 4}},
      {"standard program off sends nothing", Style::standard, M::unknown, Kind::stateOff, {.commandType = Control::kProgramChange, .programNumber = 4}, off, 0, {}},
      {"standard fader value", Style::standard, M::unknown, Kind::value, cc(7, Control::Kind::fader), off, 0.5, {0xB0, 7, 64}},
      {"standard 14-bit fader value", Style::standard, M::unknown, Kind::value, {.kind = Control::Kind::fader, .commandType = Control::kControlChange, .controllerNumber = 7, .is14Bit = true}, off, 0.5, {0xB0, 7, 64, 0xB0, 39, 0}},
      {"standard pitch wheel value", Style::standard, M::unknown, Kind::value, fader(1), off, 1.0, {0xE1, 0x7F, 0x7F}},
      {"standard value out of range", Style::standard, M::unknown, Kind::value, cc(7, Control::Kind::fader), off, 7.0, {0xB0, 7, 127}},
      {"standard NaN value", Style::standard, M::unknown, Kind::value, cc(7, Control::Kind::fader), off, NAN, {0xB0, 7, 0}},
      {"standard fader reset", Style::standard, M::unknown, Kind::reset, cc(7, Control::Kind::fader), off, 0, {0xB0, 7, 0}},
      {"standard button reset", Style::standard, M::unknown, Kind::reset, note(36), off, 0, {0x80, 36, 0}},
      {"standard no command", Style::standard, M::unknown, Kind::stateOn, {}, off, 0, {}},
      {"local lights as standard", Style::standardLocalLights, M::unknown, Kind::stateOn, note(1), off, 0, {0x90, 1, 127}},
      {"Native Instruments as standard", Style::nativeInstruments, M::nativeInstruments, Kind::stateOn, cc(16), off, 0, {0xB0, 16, 127}},
      // Launchpad (red and green levels).
      {"Launchpad on without colour: full green", Style::launchpad, M::launchpad, Kind::stateOn, note(0x10), off, 0, {0x90, 0x10, 0x3C}},
      {"Launchpad on red", Style::launchpad, M::launchpad, Kind::stateOn, note(0x10), colour(1, 0, 0), 0, {0x90, 0x10, 0x0F}},
      {"Launchpad on amber", Style::launchpad, M::launchpad, Kind::stateOn, note(0x10), colour(1, 1, 0), 0, {0x90, 0x10, 0x3F}},
      {"Launchpad on blue shows green", Style::launchpad, M::launchpad, Kind::stateOn, note(0x10), colour(0, 0, 1), 0, {0x90, 0x10, 0x3C}},
      {"Launchpad off", Style::launchpad, M::launchpad, Kind::stateOff, note(0x10), colour(1, 0, 0), 0, {0x90, 0x10, 0x0C}},
      {"Launchpad top row on", Style::launchpad, M::launchpad, Kind::stateOn, cc(104), off, 0, {0xB0, 104, 0x3C}},
      {"Launchpad value third", Style::launchpad, M::launchpad, Kind::value, cc(104, Control::Kind::fader), off, 1.0 / 3, {0xB0, 104, 0x1C}},
      {"Launchpad reset", Style::launchpad, M::launchpad, Kind::reset, note(0x10), colour(1, 0, 0), 0, {0x90, 0x10, 0x0C}},
      // Launchpad MK2 and Pro (RGB 0-63).
      {"Launchpad MK2 on without colour", Style::launchpadMK2, M::launchpadMK2, Kind::stateOn, note(11), off, 0, {0x90, 11, 21}},
      {"Launchpad MK2 on orange", Style::launchpadMK2, M::launchpadMK2, Kind::stateOn, note(11), colour(1, 0.5, 0), 0, sysex({0x00, 0x20, 0x29, 0x02, 0x18, 0x0B, 11, 63, 32, 0})},
      {"Launchpad MK2 off", Style::launchpadMK2, M::launchpadMK2, Kind::stateOff, note(11), colour(1, 0.5, 0), 0, {0x90, 11, 0}},
      {"Launchpad MK2 value without colour is white", Style::launchpadMK2, M::launchpadMK2, Kind::value, cc(104, Control::Kind::fader), off, 0.5, sysex({0x00, 0x20, 0x29, 0x02, 0x18, 0x0B, 104, 32, 32, 32})},
      {"Launchpad Pro on blue", Style::launchpadPro, M::launchpadPro, Kind::stateOn, note(81), colour(0, 0, 1), 0, sysex({0x00, 0x20, 0x29, 0x02, 0x10, 0x0B, 81, 0, 0, 63})},
      {"Launchpad Pro reset", Style::launchpadPro, M::launchpadPro, Kind::reset, note(81), off, 0, {0x90, 81, 0}},
      // Launchpad X, Mini MK3, Pro MK3 (RGB 0-127).
      {"Launchpad X on red", Style::launchpadX, M::launchpadX, Kind::stateOn, note(11), colour(1, 0, 0), 0, sysex({0x00, 0x20, 0x29, 0x02, 0x0C, 0x03, 0x03, 11, 127, 0, 0})},
      {"Launchpad Mini MK3 on red", Style::launchpadX, M::launchpadMiniMK3, Kind::stateOn, note(11), colour(1, 0, 0), 0, sysex({0x00, 0x20, 0x29, 0x02, 0x0D, 0x03, 0x03, 11, 127, 0, 0})},
      {"Launchpad X value of a colour", Style::launchpadX, M::launchpadX, Kind::value, cc(19, Control::Kind::fader), colour(0, 1, 1), 0.5, sysex({0x00, 0x20, 0x29, 0x02, 0x0C, 0x03, 0x03, 19, 0, 64, 64})},
      {"Launchpad X value 0 is off", Style::launchpadX, M::launchpadX, Kind::value, cc(19, Control::Kind::fader), colour(0, 1, 1), 0, {0xB0, 19, 0}},
      {"Launchpad Pro MK3 on green", Style::launchpadProMK3, M::launchpadProMK3, Kind::stateOn, note(55), colour(0, 1, 0), 0, sysex({0x00, 0x20, 0x29, 0x02, 0x0E, 0x03, 0x03, 55, 0, 127, 0})},
      {"Launchpad pitch wheel falls back to standard", Style::launchpadX, M::launchpadX, Kind::value, fader(0), off, 0, {0xE0, 0, 0}},
      // APC (three colours).
      {"APC40 clip on without colour: green", Style::apc40, M::apc40, Kind::stateOn, note(53, 3), off, 0, {0x93, 53, 1}},
      {"APC40 clip on red", Style::apc40, M::apc40, Kind::stateOn, note(53, 3), colour(1, 0.1, 0), 0, {0x93, 53, 3}},
      {"APC40 clip on yellow", Style::apc40, M::apc40, Kind::stateOn, note(53, 3), colour(1, 0.9, 0), 0, {0x93, 53, 5}},
      {"APC40 clip off", Style::apc40, M::apc40, Kind::stateOff, note(53, 3), colour(1, 0, 0), 0, {0x93, 53, 0}},
      {"APC mini pad value", Style::apcMini, M::apcMini, Kind::value, note(0), colour(1, 0, 0), 0.2, {0x90, 0, 3}},
      {"APC mini fader as standard", Style::apcMini, M::apcMini, Kind::value, cc(48, Control::Kind::fader), off, 1, {0xB0, 48, 127}},
      {"APC reset", Style::apcMini, M::apcMini, Kind::reset, note(64), off, 0, {0x90, 64, 0}},
      // APC with the colour palette.
      {"APC40 mkII on magenta", Style::apcRGB, M::apc40MK2, Kind::stateOn, note(32), colour(1, 0, 1), 0, {0x90, 32, 53}},
      {"APC40 mkII on pale is white", Style::apcRGB, M::apc40MK2, Kind::stateOn, note(32), colour(1, 0.9, 0.9), 0, {0x90, 32, 3}},
      {"APC mini mk2 pad on blue at full brightness", Style::apcRGB, M::apcMiniMK2, Kind::stateOn, note(7), colour(0, 0, 1), 0, {0x96, 7, 45}},
      {"APC mini mk2 pad off", Style::apcRGB, M::apcMiniMK2, Kind::stateOff, note(7), colour(0, 0, 1), 0, {0x96, 7, 0}},
      {"APC mini mk2 track button on", Style::apcRGB, M::apcMiniMK2, Kind::stateOn, note(100), colour(0, 0, 1), 0, {0x90, 100, 1}},
      // X-Touch (Mackie Control).
      {"X-Touch button on", Style::behringerXTouch, M::xTouch, Kind::stateOn, note(16), off, 0, {0x90, 16, 127}},
      {"X-Touch button off", Style::behringerXTouch, M::xTouch, Kind::stateOff, note(16), off, 0, {0x90, 16, 0}},
      {"X-Touch fader", Style::behringerXTouch, M::xTouch, Kind::value, fader(2), off, 0.5, {0xE2, 0x00, 0x40}},
      {"X-Touch fader with labels", Style::behringerXTouch, M::xTouch, Kind::value, fader(2),
       MIDIFeedbackAuxData{.label = "Front wash", .secondaryLabel = "50 %"}, 1,
       [] {
         Bytes b{0xE2, 0x7F, 0x7F};
         const auto upper = sysex({0x00, 0x00, 0x66, 0x14, 0x12, 14, 'F', 'r', 'o', 'n', 't', ' ', 'w'});
         const auto lower = sysex({0x00, 0x00, 0x66, 0x14, 0x12, 70, '5', '0', ' ', '%', ' ', ' ', ' '});
         b.insert(b.end(), upper.begin(), upper.end());
         b.insert(b.end(), lower.begin(), lower.end());
         return b;
       }()},
      {"X-Touch Extender label with non-ASCII", Style::behringerXTouchExtender, M::xTouchExtender, Kind::value, fader(0),
       MIDIFeedbackAuxData{.label = "Büh\n"}, 0,
       [] {
         Bytes b{0xE0, 0, 0};
         const auto upper = sysex({0x00, 0x00, 0x66, 0x15, 0x12, 0, 'B', '?', 'h', '?', ' ', ' ', ' '});
         b.insert(b.end(), upper.begin(), upper.end());
         return b;
       }()},
      {"X-Touch encoder ring", Style::behringerXTouch, M::xTouch, Kind::value, cc(18, Control::Kind::wheel), off, 0.5, {0xB0, 50, 0x26}},
      {"X-Touch fader reset clears the display", Style::behringerXTouch, M::xTouch, Kind::reset, fader(7), off, 0,
       [] {
         Bytes b{0xE7, 0, 0};
         const auto upper = sysex({0x00, 0x00, 0x66, 0x14, 0x12, 49, ' ', ' ', ' ', ' ', ' ', ' ', ' '});
         const auto lower = sysex({0x00, 0x00, 0x66, 0x14, 0x12, 105, ' ', ' ', ' ', ' ', ' ', ' ', ' '});
         b.insert(b.end(), upper.begin(), upper.end());
         b.insert(b.end(), lower.begin(), lower.end());
         return b;
       }()},
      {"X-Touch master fader has no display", Style::behringerXTouch, M::xTouch, Kind::value, fader(8), MIDIFeedbackAuxData{.label = "Master"}, 0, {0xE8, 0, 0}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    auto generator = makeFeedbackGenerator(0, static_cast<std::int64_t>(row.style), row.model);
    ASSERT_TRUE(generator);
    std::vector<platform::MIDICommand> commands;
    switch (row.kind) {
      case Kind::stateOn:
        commands = generator->stateFeedbackCommands(true, row.control, row.aux);
        break;
      case Kind::stateOff:
        commands = generator->stateFeedbackCommands(false, row.control, row.aux);
        break;
      case Kind::value:
        commands = generator->valueFeedbackCommands(row.value, row.control, row.aux);
        break;
      case Kind::reset:
        commands = generator->resetCommands(row.control, row.aux);
        break;
    }
    EXPECT_EQ(hex(wire(commands)), hex(row.bytes));
  }
}

TEST(MIDIFeedbackGenerators, InitialisationPerStyle) {
  const std::vector<std::tuple<Style, MIDIDeviceModel, Bytes>> rows = {
      {Style::launchpad, MIDIDeviceModel::launchpad, {0xB0, 0x00, 0x00}},
      {Style::launchpadX, MIDIDeviceModel::launchpadX, sysex({0x00, 0x20, 0x29, 0x02, 0x0C, 0x0E, 0x01})},
      {Style::launchpadX, MIDIDeviceModel::launchpadMiniMK3,
       sysex({0x00, 0x20, 0x29, 0x02, 0x0D, 0x0E, 0x01})},
      {Style::launchpadProMK3, MIDIDeviceModel::launchpadProMK3,
       sysex({0x00, 0x20, 0x29, 0x02, 0x0E, 0x0E, 0x01})},
      {Style::launchpadMK2, MIDIDeviceModel::launchpadMK2, {}},
      {Style::apcRGB, MIDIDeviceModel::apc40MK2, {}},
      {Style::standard, MIDIDeviceModel::unknown, {}},
  };
  for (const auto& [style, model, bytes] : rows) {
    SCOPED_TRACE(localizedName(style));
    EXPECT_EQ(
        hex(wire(
            makeFeedbackGenerator(0, static_cast<std::int64_t>(style), model)->initializationCommands())),
        hex(bytes));
  }
}

// Which generator serves a trigger's feedback type on a destination's style.
TEST(MIDIFeedbackGenerators, ChoiceByFeedbackTypeAndStyle) {
  const auto kind = [](std::uint8_t type, std::int64_t style) -> std::string {
    auto generator = makeFeedbackGenerator(type, style, MIDIDeviceModel::unknown);
    if (!generator) return "none";
    if (dynamic_cast<CustomFeedbackGenerator*>(generator.get()))
      return "custom " + std::to_string(generator->feedbackStyle());
    if (dynamic_cast<LaunchpadFeedbackGenerator*>(generator.get())) return "Launchpad";
    if (dynamic_cast<APCFeedbackGenerator*>(generator.get())) return "APC";
    if (dynamic_cast<BehringerFeedbackGenerator*>(generator.get())) return "Behringer";
    if (dynamic_cast<NativeInstrumentsFeedbackGenerator*>(generator.get())) return "Native Instruments";
    return "generic " + std::to_string(generator->feedbackStyle());
  };
  EXPECT_EQ(kind(1, 1000), "none");
  EXPECT_EQ(kind(7, 0), "none");
  EXPECT_EQ(kind(3, 1000), "custom 0");
  EXPECT_EQ(kind(6, 1100), "custom 0");
  for (std::int64_t style : {1000, 1010, 1011, 1012, 1015}) EXPECT_EQ(kind(0, style), "Launchpad");
  for (std::int64_t style : {1020, 1021, 1022}) EXPECT_EQ(kind(0, style), "APC");
  for (std::int64_t style : {1100, 1105}) EXPECT_EQ(kind(0, style), "Behringer");
  EXPECT_EQ(kind(0, 1200), "Native Instruments");
  EXPECT_EQ(kind(0, 0), "generic 0");
  EXPECT_EQ(kind(0, 1030), "generic 1030");
  EXPECT_EQ(kind(0, 4242), "generic 4242");
}

// A trigger's own messages for its two states, on its channel.
TEST(MIDIFeedbackGenerators, CustomMessages) {
  Control control = note(36, 4);
  control.active = {.note = 40,
                    .velocity = 90,
                    .controllerNumber = 7,
                    .controllerValue = 99,
                    .programNumber = 3,
                    .sysExData = Bytes{0x01, 0x02}};
  control.inactive = {.note = 41,
                      .velocity = 5,
                      .controllerNumber = 8,
                      .controllerValue = 1,
                      .programNumber = 9,
                      .sysExData = Bytes{0x03, 0x80}};
  const std::vector<std::tuple<std::uint8_t, Bytes, Bytes>> rows = {
      {2, {0x94, 40, 90}, {0x84, 41, 5}}, {3, {0x94, 40, 90}, {0x94, 41, 5}},
      {4, {0xB4, 7, 99}, {0xB4, 8, 1}},   {5, {0xC4, 3}, {0xC4, 9}},
      {6, {0xF0, 0x01, 0x02, 0xF7}, {}},  // data that is not 7-bit is never sent
  };
  for (const auto& [type, on, offBytes] : rows) {
    SCOPED_TRACE(static_cast<int>(type));
    control.feedbackType = type;
    auto generator = makeFeedbackGenerator(type, 1000, MIDIDeviceModel::launchpad);
    EXPECT_EQ(hex(wire(generator->stateFeedbackCommands(true, control, std::nullopt))), hex(on));
    EXPECT_EQ(hex(wire(generator->stateFeedbackCommands(false, control, std::nullopt))), hex(offBytes));
    EXPECT_EQ(hex(wire(generator->valueFeedbackCommands(0.3, control, std::nullopt))), hex(on));
    EXPECT_EQ(hex(wire(generator->resetCommands(control, std::nullopt))), hex(offBytes));
  }
}
