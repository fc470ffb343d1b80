#pragma once

// Controller feedback: the MIDI messages that show a binding's state on the
// controller it is bound to (a pad's light, a fader's position, a display's
// text). One generator per feedback style (ZQMIDIFeedbackStyle.h), made for
// a destination's recognised model:
//
//   auto generator = makeFeedbackGenerator(control.feedbackType, style, destination->deviceModel());
//   if (generator) destination->sendCommands(generator->stateFeedbackCommands(true, control, aux), logInfo);
//
// Generators are immutable values of their inputs: any thread, no state. A
// value outside 0...1 is taken as the nearest end (NaN as 0). Which messages
// each style sends, and on what facts, is told in README.md of this folder.

#include "TarnovelBase/ComponentColor.h"
#include "app/excon/midi/MIDIDeviceModel.h"
#include "platform/midi/MIDICommand.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

// What a generator needs to know of a MIDI trigger: its kind, the message
// the control sends, and the trigger's own feedback messages. External
// control fills it from its MIDITrigger.
struct MIDIFeedbackControl {
  enum class Kind : std::uint8_t { button = 0, fader = 1, wheel = 2 };
  // The command types of triggers: the status with the channel bits 0xF.
  static constexpr std::uint8_t kNone = 0;
  static constexpr std::uint8_t kNote = 0x9F;
  static constexpr std::uint8_t kControlChange = 0xBF;
  static constexpr std::uint8_t kProgramChange = 0xCF;
  static constexpr std::uint8_t kPitchWheel = 0xEF;

  // The trigger's own feedback message for one state (feedback types 2 to 6).
  struct Message {
    std::uint8_t note = 0;
    std::uint8_t velocity = 0;
    std::uint8_t controllerNumber = 0;
    std::uint8_t controllerValue = 0;
    std::uint8_t programNumber = 0;
    // Without the leading 0xF0 and the trailing 0xF7.
    std::optional<std::vector<std::uint8_t>> sysExData;
    friend bool operator==(const Message&, const Message&) = default;
  };

  Kind kind = Kind::button;
  std::uint8_t channel = 0;  // 0 to 15
  std::uint8_t commandType = kNone;
  std::uint8_t note = 0;
  std::uint8_t controllerNumber = 0;
  std::uint8_t controllerValue = 0;
  std::uint8_t programNumber = 0;
  bool is14Bit = false;
  // 0 the style's feedback, 1 none, 2 note on/off, 3 note on, 4 control
  // change, 5 program change, 6 system exclusive.
  std::uint8_t feedbackType = 0;
  Message active;
  Message inactive;

  friend bool operator==(const MIDIFeedbackControl&, const MIDIFeedbackControl&) = default;
};

// The extras of a binding's feedback: a colour for coloured lights, texts
// for displays, and blink and beat-flash requests (those two are carried out
// by external control's feedback effects, not by the generators).
struct MIDIFeedbackAuxData {
  std::optional<ComponentColor> color;
  std::optional<std::string> label;
  std::optional<std::string> secondaryLabel;
  std::optional<std::string> formattedValue;
  std::optional<std::string> segmentDisplayValue;
  bool blink = false;
  bool flashToBeat = false;
  std::uint64_t beatMultiplier = 24;  // in 24ths of a beat

  friend bool operator==(const MIDIFeedbackAuxData&, const MIDIFeedbackAuxData&) = default;
};

class MIDIFeedbackGenerator {
 public:
  MIDIFeedbackGenerator(MIDIDeviceModel deviceModel, std::int64_t feedbackStyle)
      : deviceModel_(deviceModel), feedbackStyle_(feedbackStyle) {}
  virtual ~MIDIFeedbackGenerator() = default;

  MIDIDeviceModel deviceModel() const { return deviceModel_; }
  std::int64_t feedbackStyle() const { return feedbackStyle_; }

  // A button's light on or off.
  virtual std::vector<platform::MIDICommand> stateFeedbackCommands(
      bool on, const MIDIFeedbackControl& control, const std::optional<MIDIFeedbackAuxData>& aux) const = 0;
  // A fader's or wheel's value, 0...1; on controllers with displays also the
  // labels of the aux data.
  virtual std::vector<platform::MIDICommand> valueFeedbackCommands(
      double value, const MIDIFeedbackControl& control,
      const std::optional<MIDIFeedbackAuxData>& aux) const = 0;
  // Clears what the control shows, before another binding takes it over.
  virtual std::vector<platform::MIDICommand> resetCommands(
      const MIDIFeedbackControl& control, const std::optional<MIDIFeedbackAuxData>& aux) const = 0;
  // Sent once to a destination of this style when it is connected (a mode
  // switch the controller needs before it takes feedback).
  virtual std::vector<platform::MIDICommand> initializationCommands() const { return {}; }

 protected:
  // 0...1, NaN as 0.
  static double unit(double value);

 private:
  MIDIDeviceModel deviceModel_;
  std::int64_t feedbackStyle_;
};

// The generator for a trigger's feedback type on a destination: feedback
// types 2 to 6 take the trigger's own messages (CustomFeedbackGenerator),
// type 0 the style's generator (Launchpad styles, APC styles, X-Touch styles,
// Native Instruments, and the standard generator for every other style). Type
// 1 (no feedback) and types that do not exist give none.
std::unique_ptr<MIDIFeedbackGenerator> makeFeedbackGenerator(std::uint8_t feedbackType,
                                                             std::int64_t feedbackStyle,
                                                             MIDIDeviceModel deviceModel);

}  // namespace tarnovel
