#pragma once

// What a binding listens to: a DMX input channel (DMXTrigger), a MIDI
// message (MIDITrigger) or a key (KeyTrigger). Every trigger is a button, a
// fader or a wheel.
//
//   auto trigger = MIDITrigger::initWithType(TriggerType::fader);
//   trigger->setCommandType(MIDICommandType::controlChange);   // undoable once bound
//
// Setters: an unchanged value is ignored; a change registers its undo on the
// project's undo manager (through the binding, its configuration, category
// and document) under "ExconUI-UndoAction-ChangeTrigger", tells the binding
// that it will change, and stores the value. Decoding stores directly.
// setType also drops from the binding's action what the new type cannot
// drive; setFeedbackType copies the trigger's message into the feedback
// fields.
//
// Archive keys ("ZQTrigger" base, "ZQDMXTrigger", "ZQMIDITrigger",
// "ZQKeyTrigger"): "type" (integer 0-2); DMX: "universeIndex", "channel",
// "rangeMin", "rangeMax", "isInverted"; MIDI: "endpointName", "channel",
// "commandType", "note", "controllerNumber", "controllerValue",
// "programNumber", "wheelDirection", "wheelSensitivity", "is14Bit",
// "isInverted", "isOnOff", "shift", "feedbackType", the ten feedback numbers
// under their property names and the two SysEx texts as data; keys:
// "keyCode", "modifierFlags", "characters", "charactersIgnoringModifiers".
// A value out of its range is clamped with a warning; an unknown trigger
// type reads as a button.
//
// Threads: main thread.

#include "TarnovelBase/DMXRange.h"
#include "app/excon/model/ExconTables.h"
#include "platform/archive/Archivable.h"
#include "platform/core/Data.h"
#include "platform/notify/ObservableObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel::platform {
class UndoManager;
}  // namespace tarnovel::platform

namespace tarnovel {

class Binding;
class TriggerTransceiver;

// Where a trigger keeps its running transceiver (set by the bindings engine
// on the main thread, read from any thread). A copied trigger has none.
class TransceiverSlot {
 public:
  TransceiverSlot() = default;
  TransceiverSlot(const TransceiverSlot&) {}
  TransceiverSlot& operator=(const TransceiverSlot&) { return *this; }
  std::shared_ptr<TriggerTransceiver> value() const {
    std::lock_guard guard(mutex_);
    return transceiver_;
  }
  void setValue(std::shared_ptr<TriggerTransceiver> transceiver) {
    {
      std::lock_guard guard(mutex_);
      std::swap(transceiver_, transceiver);
    }
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<TriggerTransceiver> transceiver_;
};

class Trigger : public platform::ObservableObject, public platform::Archivable {
 public:
  TriggerType type() const { return type_; }
  void setType(TriggerType type);

  std::shared_ptr<Binding> binding() const { return binding_.lock(); }
  void setBinding(const std::shared_ptr<Binding>& binding) { binding_ = binding; }

  virtual std::string_view categoryID() const = 0;
  virtual std::string localizedDescription() const = 0;
  std::string description() const { return localizedDescription(); }
  // Another class, or none, is never equal; else the type and the
  // addressing fields are compared.
  virtual bool isEqualToTrigger(const Trigger* other) const = 0;
  // Copies another trigger's addressing and settings (same class only;
  // false otherwise); this trigger keeps its identity and binding.
  virtual bool adoptTrigger(const Trigger& other) = 0;
  virtual std::shared_ptr<Trigger> copy() const = 0;

  // A new trigger of the class of a category; another identifier is a
  // programming error.
  static std::shared_ptr<Trigger> makeForCategory(std::string_view categoryID, TriggerType type);

  // Tells the binding (and through it its configuration) that it changes.
  void notifyBindingObservers();

  // The transceiver that runs this trigger while its binding is live; the
  // bindings engine starts and stops it.
  TransceiverSlot& transceiverSlot() const { return transceiverSlot_; }

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 protected:
  Trigger() = default;
  platform::UndoManager* undoManager() const;
  // The setter rule for a field of class C.
  template <class C, class T>
  void setTriggerField(std::string_view key, T C::*field, T value) {
    auto& self = static_cast<C&>(*this);
    if (self.*field == value) return;
    registerTriggerUndo([key = std::string(key), field, previous = self.*field](Trigger& trigger) {
      static_cast<C&>(trigger).setTriggerField(key, field, previous);
    });
    notifyBindingObservers();
    changeProperty(key, self.*field, std::move(value));
  }
  void registerTriggerUndo(std::function<void(Trigger&)> undo);

  TriggerType type_ = TriggerType::button;
  std::weak_ptr<Binding> binding_;
  mutable TransceiverSlot transceiverSlot_;
};

class DMXTrigger final : public Trigger {
 public:
  static std::shared_ptr<DMXTrigger> initWithType(TriggerType type = TriggerType::button);
  DMXTrigger() = default;

  std::int64_t universeIndex() const { return universeIndex_; }
  void setUniverseIndex(std::int64_t value) {
    setTriggerField("universeIndex", &DMXTrigger::universeIndex_, value);
  }
  std::uint64_t channel() const { return channel_; }
  void setChannel(std::uint64_t value) { setTriggerField("channel", &DMXTrigger::channel_, value); }
  DMXRange range() const { return range_; }
  void setRange(DMXRange value) { setTriggerField("range", &DMXTrigger::range_, value); }
  bool isInverted() const { return isInverted_; }
  void setIsInverted(bool value) { setTriggerField("isInverted", &DMXTrigger::isInverted_, value); }

  // By universe, channel, then the lower end of the range.
  bool isOrderedBefore(const DMXTrigger& other) const;

  std::string_view categoryID() const override;
  std::string localizedDescription() const override;
  bool isEqualToTrigger(const Trigger* other) const override;
  bool adoptTrigger(const Trigger& other) override;
  std::shared_ptr<Trigger> copy() const override;
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;
  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  friend class Trigger;
  std::int64_t universeIndex_ = 0;
  std::uint64_t channel_ = 0;
  DMXRange range_ = DMXRange::full();
  bool isInverted_ = false;
};

// The status byte of the message kind with the channel bits 1111.
enum class MIDICommandType : std::uint8_t {
  none = 0,
  noteOnOff = 0x9F,
  controlChange = 0xBF,
  programChange = 0xCF,
  pitchWheel = 0xEF
};
inline constexpr MIDICommandType kAllMIDICommandTypes[] = {
    MIDICommandType::none, MIDICommandType::noteOnOff, MIDICommandType::controlChange,
    MIDICommandType::programChange, MIDICommandType::pitchWheel};
enum class MIDIFeedbackType : std::uint8_t {
  automatic = 0,  // the device's own feedback
  none = 1,
  noteOnOff = 2,
  noteOn = 3,
  controlChange = 4,
  programChange = 5,
  sysEx = 6
};
inline constexpr MIDIFeedbackType kAllMIDIFeedbackTypes[] = {
    MIDIFeedbackType::none,   MIDIFeedbackType::automatic,     MIDIFeedbackType::noteOnOff,
    MIDIFeedbackType::noteOn, MIDIFeedbackType::controlChange, MIDIFeedbackType::programChange,
    MIDIFeedbackType::sysEx};
enum class MIDIWheelDirection : std::uint8_t { positive = 0, negative = 1 };

std::string commandTypeDisplayName(MIDICommandType type);
std::string feedbackTypeDisplayName(MIDIFeedbackType type);
std::string wheelDirectionDisplayName(MIDIWheelDirection direction);
bool commandTypeIsSupportedForTriggerType(MIDICommandType command, TriggerType type);
bool feedbackTypeIsSupportedForTriggerType(MIDIFeedbackType feedback, TriggerType type);

class MIDITrigger final : public Trigger {
 public:
  // No endpoint, channel 0, note on/off, every number 0.
  static std::shared_ptr<MIDITrigger> initWithType(TriggerType type = TriggerType::button);
  MIDITrigger() = default;

#define TARNOVEL_MIDI_FIELD(Type, name, Name)             \
  Type name() const {                                     \
    return name##_;                                       \
  }                                                       \
  void set##Name(Type value) {                            \
    setTriggerField(#name, &MIDITrigger::name##_, value); \
  }
  // None listens to every input.
  TARNOVEL_MIDI_FIELD(std::optional<std::string>, endpointName, EndpointName)
  TARNOVEL_MIDI_FIELD(std::uint8_t, channel, Channel)
  TARNOVEL_MIDI_FIELD(MIDICommandType, commandType, CommandType)
  TARNOVEL_MIDI_FIELD(std::uint8_t, note, Note)
  TARNOVEL_MIDI_FIELD(std::uint8_t, controllerNumber, ControllerNumber)
  TARNOVEL_MIDI_FIELD(std::uint8_t, controllerValue, ControllerValue)
  TARNOVEL_MIDI_FIELD(std::uint8_t, programNumber, ProgramNumber)
  TARNOVEL_MIDI_FIELD(MIDIWheelDirection, wheelDirection, WheelDirection)
  TARNOVEL_MIDI_FIELD(double, wheelSensitivity, WheelSensitivity)
  TARNOVEL_MIDI_FIELD(bool, is14Bit, Is14Bit)
  TARNOVEL_MIDI_FIELD(bool, isInverted, IsInverted)
  TARNOVEL_MIDI_FIELD(bool, isOnOff, IsOnOff)
  TARNOVEL_MIDI_FIELD(bool, shift, Shift)
  TARNOVEL_MIDI_FIELD(std::uint8_t, activeFeedbackNote, ActiveFeedbackNote)
  TARNOVEL_MIDI_FIELD(std::uint8_t, inactiveFeedbackNote, InactiveFeedbackNote)
  TARNOVEL_MIDI_FIELD(std::uint8_t, activeFeedbackVelocity, ActiveFeedbackVelocity)
  TARNOVEL_MIDI_FIELD(std::uint8_t, inactiveFeedbackVelocity, InactiveFeedbackVelocity)
  TARNOVEL_MIDI_FIELD(std::uint8_t, activeFeedbackControllerNumber, ActiveFeedbackControllerNumber)
  TARNOVEL_MIDI_FIELD(std::uint8_t, inactiveFeedbackControllerNumber, InactiveFeedbackControllerNumber)
  TARNOVEL_MIDI_FIELD(std::uint8_t, activeFeedbackControllerValue, ActiveFeedbackControllerValue)
  TARNOVEL_MIDI_FIELD(std::uint8_t, inactiveFeedbackControllerValue, InactiveFeedbackControllerValue)
  TARNOVEL_MIDI_FIELD(std::uint8_t, activeFeedbackProgramNumber, ActiveFeedbackProgramNumber)
  TARNOVEL_MIDI_FIELD(std::uint8_t, inactiveFeedbackProgramNumber, InactiveFeedbackProgramNumber)
  TARNOVEL_MIDI_FIELD(std::optional<platform::Data>, activeFeedbackSysExData, ActiveFeedbackSysExData)
  TARNOVEL_MIDI_FIELD(std::optional<platform::Data>, inactiveFeedbackSysExData, InactiveFeedbackSysExData)
#undef TARNOVEL_MIDI_FIELD

  MIDIFeedbackType feedbackType() const {
    return feedbackType_;
  }
  void setFeedbackType(MIDIFeedbackType value);

  // By channel, command type, the command's numbers, then shift.
  bool isOrderedBefore(const MIDITrigger& other) const;

  std::string_view categoryID() const override;
  std::string localizedDescription() const override;
  bool isEqualToTrigger(const Trigger* other) const override;
  bool adoptTrigger(const Trigger& other) override;
  std::shared_ptr<Trigger> copy() const override;
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;
  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override {
    return staticClass();
  }

 private:
  friend class Trigger;
  std::optional<std::string> endpointName_;
  std::uint8_t channel_ = 0;
  MIDICommandType commandType_ = MIDICommandType::noteOnOff;
  std::uint8_t note_ = 0;
  std::uint8_t controllerNumber_ = 0;
  std::uint8_t controllerValue_ = 0;
  std::uint8_t programNumber_ = 0;
  MIDIWheelDirection wheelDirection_ = MIDIWheelDirection::positive;
  double wheelSensitivity_ = 1.0;
  bool is14Bit_ = false;
  bool isInverted_ = false;
  bool isOnOff_ = false;
  bool shift_ = false;
  MIDIFeedbackType feedbackType_ = MIDIFeedbackType::automatic;
  std::uint8_t activeFeedbackNote_ = 0;
  std::uint8_t inactiveFeedbackNote_ = 0;
  std::uint8_t activeFeedbackVelocity_ = 127;
  std::uint8_t inactiveFeedbackVelocity_ = 0;
  std::uint8_t activeFeedbackControllerNumber_ = 0;
  std::uint8_t inactiveFeedbackControllerNumber_ = 0;
  std::uint8_t activeFeedbackControllerValue_ = 127;
  std::uint8_t inactiveFeedbackControllerValue_ = 0;
  std::uint8_t activeFeedbackProgramNumber_ = 0;
  std::uint8_t inactiveFeedbackProgramNumber_ = 0;
  std::optional<platform::Data> activeFeedbackSysExData_;
  std::optional<platform::Data> inactiveFeedbackSysExData_;
};

// Modifier flags as the key events carry them.
enum KeyModifierFlags : std::uint64_t {
  kKeyModifierShift = 1ULL << 17,
  kKeyModifierControl = 1ULL << 18,
  kKeyModifierOption = 1ULL << 19,
  kKeyModifierCommand = 1ULL << 20,
};

struct KeyShortcut {
  std::uint16_t keyCode = 0;
  std::uint64_t modifierFlags = 0;
  std::string characters = "a";
  std::string charactersIgnoringModifiers = "a";

  // Modifier symbols followed by the key.
  std::string displayString() const;
  bool operator==(const KeyShortcut&) const = default;
  // The characters without regard to case, then control, option, shift and
  // command: the shortcut without the first differing modifier first.
  bool operator<(const KeyShortcut& other) const;
};

class KeyTrigger final : public Trigger {
 public:
  static std::shared_ptr<KeyTrigger> initWithType(TriggerType type = TriggerType::button);
  KeyTrigger() = default;

  const KeyShortcut& shortcut() const { return shortcut_; }
  void setShortcut(KeyShortcut value) {
    setTriggerField("shortcut", &KeyTrigger::shortcut_, std::move(value));
  }

  std::string_view categoryID() const override;
  std::string localizedDescription() const override;
  bool isEqualToTrigger(const Trigger* other) const override;
  bool adoptTrigger(const Trigger& other) override;
  std::shared_ptr<Trigger> copy() const override;
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;
  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  friend class Trigger;
  KeyShortcut shortcut_;
};

}  // namespace tarnovel
