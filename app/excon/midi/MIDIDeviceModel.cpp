#include "app/excon/midi/MIDIDeviceModel.h"

#include <array>
#include <string>

namespace tarnovel {

namespace {

// Lower case letters and digits only: "APC MINI mk2" and "apc_mini-MK2" both
// become "apcminimk2".
std::string squeezed(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c >= 'A' && c <= 'Z')
      out += static_cast<char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      out += c;
  }
  return out;
}

struct Rule {
  std::string_view pattern;  // squeezed
  MIDIDeviceModel model;
};

// The most specific first.
constexpr std::array kRules = {
    Rule{"launchpadpromk3", MIDIDeviceModel::launchpadProMK3},
    Rule{"lppromk3", MIDIDeviceModel::launchpadProMK3},
    Rule{"launchpadpro", MIDIDeviceModel::launchpadPro},
    Rule{"launchpadminimk3", MIDIDeviceModel::launchpadMiniMK3},
    Rule{"lpminimk3", MIDIDeviceModel::launchpadMiniMK3},
    Rule{"launchpadx", MIDIDeviceModel::launchpadX},
    Rule{"lpx", MIDIDeviceModel::launchpadX},
    Rule{"launchpadmk2", MIDIDeviceModel::launchpadMK2},
    Rule{"launchpad", MIDIDeviceModel::launchpad},
    Rule{"apc40mkii", MIDIDeviceModel::apc40MK2},
    Rule{"apc40mk2", MIDIDeviceModel::apc40MK2},
    Rule{"apc40", MIDIDeviceModel::apc40},
    Rule{"apc20", MIDIDeviceModel::apc40},
    Rule{"apcminimk2", MIDIDeviceModel::apcMiniMK2},
    Rule{"apcmini", MIDIDeviceModel::apcMini},
    Rule{"xtouchext", MIDIDeviceModel::xTouchExtender},
    Rule{"xtouchmini", MIDIDeviceModel::unknown},  // encoders and buttons, no Mackie displays
    Rule{"xtouch", MIDIDeviceModel::xTouch},
    Rule{"maschine", MIDIDeviceModel::nativeInstruments},
    Rule{"traktorkontrol", MIDIDeviceModel::nativeInstruments},
    Rule{"kompletekontrol", MIDIDeviceModel::nativeInstruments},
};

}  // namespace

MIDIDeviceModel recognizeDeviceModel(std::string_view deviceName, std::string_view portName) {
  for (const auto& name : {squeezed(deviceName), squeezed(portName)}) {
    if (name.empty()) continue;
    for (const auto& rule : kRules)
      if (name.find(rule.pattern) != std::string::npos) return rule.model;
  }
  return MIDIDeviceModel::unknown;
}

ZQMIDIFeedbackStyle recommendedFeedbackStyle(MIDIDeviceModel model) {
  switch (model) {
    case MIDIDeviceModel::unknown:
      return ZQMIDIFeedbackStyle::standard;
    case MIDIDeviceModel::launchpad:
      return ZQMIDIFeedbackStyle::launchpad;
    case MIDIDeviceModel::launchpadMK2:
      return ZQMIDIFeedbackStyle::launchpadMK2;
    case MIDIDeviceModel::launchpadPro:
      return ZQMIDIFeedbackStyle::launchpadPro;
    case MIDIDeviceModel::launchpadX:
    case MIDIDeviceModel::launchpadMiniMK3:
      return ZQMIDIFeedbackStyle::launchpadX;
    case MIDIDeviceModel::launchpadProMK3:
      return ZQMIDIFeedbackStyle::launchpadProMK3;
    case MIDIDeviceModel::apc40:
      return ZQMIDIFeedbackStyle::apc40;
    case MIDIDeviceModel::apcMini:
      return ZQMIDIFeedbackStyle::apcMini;
    case MIDIDeviceModel::apc40MK2:
    case MIDIDeviceModel::apcMiniMK2:
      return ZQMIDIFeedbackStyle::apcRGB;
    case MIDIDeviceModel::xTouch:
      return ZQMIDIFeedbackStyle::behringerXTouch;
    case MIDIDeviceModel::xTouchExtender:
      return ZQMIDIFeedbackStyle::behringerXTouchExtender;
    case MIDIDeviceModel::nativeInstruments:
      return ZQMIDIFeedbackStyle::nativeInstruments;
  }
  return ZQMIDIFeedbackStyle::standard;
}

std::string_view description(MIDIDeviceModel model) {
  switch (model) {
    case MIDIDeviceModel::unknown:
      return "unknown";
    case MIDIDeviceModel::launchpad:
      return "Launchpad";
    case MIDIDeviceModel::launchpadMK2:
      return "Launchpad MK2";
    case MIDIDeviceModel::launchpadPro:
      return "Launchpad Pro";
    case MIDIDeviceModel::launchpadX:
      return "Launchpad X";
    case MIDIDeviceModel::launchpadMiniMK3:
      return "Launchpad Mini MK3";
    case MIDIDeviceModel::launchpadProMK3:
      return "Launchpad Pro MK3";
    case MIDIDeviceModel::apc40:
      return "APC40";
    case MIDIDeviceModel::apc40MK2:
      return "APC40 mkII";
    case MIDIDeviceModel::apcMini:
      return "APC mini";
    case MIDIDeviceModel::apcMiniMK2:
      return "APC mini mk2";
    case MIDIDeviceModel::xTouch:
      return "X-Touch";
    case MIDIDeviceModel::xTouchExtender:
      return "X-Touch Extender";
    case MIDIDeviceModel::nativeInstruments:
      return "Native Instruments";
  }
  return "unknown";
}

}  // namespace tarnovel
