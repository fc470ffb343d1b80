#include "app/excon/model/Trigger.h"

#include "app/excon/model/MIDINoteNames.h"
#include "platform/defaults/Defaults.h"

#include "app/excon/model/Action.h"
#include "app/excon/model/Binding.h"
#include "app/excon/model/MIDINoteNames.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/defaults/Defaults.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/undo/UndoManager.h"

#include <fmt/format.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <tuple>

namespace tarnovel {

namespace {

using platform::OnRefusal;

// A stored integer held to [low, high]; a value outside is clamped with a
// warning, since a file may come from anywhere.
std::int64_t clampedInteger(platform::KeyedUnarchiver& coder, std::string_view key, std::int64_t low,
                            std::int64_t high, std::int64_t absent) {
  if (!coder.containsValueForKey(key)) return absent;
  const auto value = coder.decodeInt64(key, OnRefusal::readAsMissing);
  if (value < low || value > high) {
    platform::Logger::main().error("*** WARNING: The trigger's \"{}\" ({}) is out of range; clamped.", key,
                                   value);
    return std::clamp(value, low, high);
  }
  return value;
}

std::uint8_t byteValue(platform::KeyedUnarchiver& coder, std::string_view key, std::uint8_t absent = 0) {
  return static_cast<std::uint8_t>(clampedInteger(coder, key, 0, 255, absent));
}

std::string lowercased(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

}  // namespace

// --- Trigger

std::shared_ptr<Trigger> Trigger::makeForCategory(std::string_view categoryID, TriggerType type) {
  if (categoryID == kDMXBindingsCategoryID) return DMXTrigger::initWithType(type);
  if (categoryID == kMIDIBindingsCategoryID) return MIDITrigger::initWithType(type);
  if (categoryID == kKeyBindingsCategoryID) return KeyTrigger::initWithType(type);
  platform::fatal(fmt::format("\"{}\" is not a bindings category identifier", categoryID));
}

platform::UndoManager* Trigger::undoManager() const {
  auto binding = binding_.lock();
  return binding ? binding->undoManager() : nullptr;
}

void Trigger::registerTriggerUndo(std::function<void(Trigger&)> undo) {
  auto* manager = undoManager();
  if (!manager) return;
  auto self = std::static_pointer_cast<Trigger>(shared_from_this());
  manager->registerUndo<Trigger>(self, std::move(undo));
  manager->setActionName(platform::localizedString("ExconUI-UndoAction-ChangeTrigger"));
}

void Trigger::notifyBindingObservers() {
  if (auto binding = binding_.lock()) binding->bindingWillChange();
}

void Trigger::setType(TriggerType type) {
  if (type == type_) return;
  setTriggerField("type", &Trigger::type_, type);
  auto binding = binding_.lock();
  auto action = binding ? binding->action() : nullptr;
  if (!action) return;
  if (auto actionType = action->actionType()) {
    if (!actionTypeIsApplicableForTriggerType(*actionType, type))
      action->setActionType(std::nullopt);
    else if (*actionType == "ChangeFixtureProperty")
      if (auto property = action->property();
          property && !fixturePropertyIsApplicableForTriggerType(*property, type))
        action->setProperty(std::nullopt);
  }
}

void Trigger::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeInt64(static_cast<std::int64_t>(type_), "type");
}

bool Trigger::initWithCoder(platform::KeyedUnarchiver& coder) {
  type_ = static_cast<TriggerType>(clampedInteger(coder, "type", 0, 2, 0));
  return true;
}

// --- DMXTrigger

std::shared_ptr<DMXTrigger> DMXTrigger::initWithType(TriggerType type) {
  auto trigger = std::make_shared<DMXTrigger>();
  trigger->type_ = type;
  return trigger;
}

bool DMXTrigger::isOrderedBefore(const DMXTrigger& other) const {
  return std::tuple(universeIndex_, channel_, range_.min) <
         std::tuple(other.universeIndex_, other.channel_, other.range_.min);
}

std::string_view DMXTrigger::categoryID() const {
  return kDMXBindingsCategoryID;
}

std::string DMXTrigger::localizedDescription() const {
  std::string text = fmt::format("DMX {}.{}", universeIndex_ + 1, channel_ + 1);
  if (range_ != DMXRange::full()) text += fmt::format(" [{}-{}]", range_.min, range_.max);
  return text;
}

bool DMXTrigger::isEqualToTrigger(const Trigger* other) const {
  const auto* dmx = dynamic_cast<const DMXTrigger*>(other);
  return dmx && dmx->type_ == type_ && dmx->universeIndex_ == universeIndex_ && dmx->channel_ == channel_ &&
         dmx->range_ == range_;
}

bool DMXTrigger::adoptTrigger(const Trigger& other) {
  const auto* dmx = dynamic_cast<const DMXTrigger*>(&other);
  if (!dmx) return false;
  setType(dmx->type_);
  setUniverseIndex(dmx->universeIndex_);
  setChannel(dmx->channel_);
  setRange(dmx->range_);
  setIsInverted(dmx->isInverted_);
  return true;
}

std::shared_ptr<Trigger> DMXTrigger::copy() const {
  auto copied = std::make_shared<DMXTrigger>();
  copied->type_ = type_;
  copied->universeIndex_ = universeIndex_;
  copied->channel_ = channel_;
  copied->range_ = range_;
  copied->isInverted_ = isInverted_;
  return copied;
}

void DMXTrigger::encodeWithCoder(platform::KeyedArchiver& coder) const {
  Trigger::encodeWithCoder(coder);
  coder.encodeInt64(universeIndex_, "universeIndex");
  coder.encodeInt64(static_cast<std::int64_t>(channel_), "channel");
  coder.encodeInt64(range_.min, "rangeMin");
  coder.encodeInt64(range_.max, "rangeMax");
  coder.encodeBool(isInverted_, "isInverted");
}

bool DMXTrigger::initWithCoder(platform::KeyedUnarchiver& coder) {
  Trigger::initWithCoder(coder);
  universeIndex_ = coder.decodeInt64("universeIndex", OnRefusal::readAsMissing);
  channel_ = static_cast<std::uint64_t>(clampedInteger(coder, "channel", 0, INT64_MAX, 0));
  range_.min = byteValue(coder, "rangeMin", 0);
  range_.max = byteValue(coder, "rangeMax", 255);
  isInverted_ = coder.decodeBool("isInverted", OnRefusal::readAsMissing);
  return true;
}

const platform::ObservableClass& DMXTrigger::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<DMXTrigger>("ZQDMXTrigger")
          .readOnly("type", [](const DMXTrigger& t) { return static_cast<std::int64_t>(t.type()); })
          .readOnly("universeIndex", &DMXTrigger::universeIndex)
          .readOnly("channel", [](const DMXTrigger& t) { return static_cast<std::int64_t>(t.channel()); })
          .readOnly("range", [](const DMXTrigger& t) { return static_cast<std::int64_t>(t.range().min); })
          .readOnly("isInverted", &DMXTrigger::isInverted);
  return description;
}

// --- MIDITrigger

std::string commandTypeDisplayName(MIDICommandType type) {
  switch (type) {
    case MIDICommandType::none:
      return platform::localizedString("ExternalControlCommandType-None");
    case MIDICommandType::noteOnOff:
      return "Note On/Off";
    case MIDICommandType::controlChange:
      return "Control Change";
    case MIDICommandType::programChange:
      return "Program Change";
    case MIDICommandType::pitchWheel:
      return "Pitch Wheel";
  }
  return "?";
}

std::string feedbackTypeDisplayName(MIDIFeedbackType type) {
  switch (type) {
    case MIDIFeedbackType::automatic:
      return platform::localizedString("ExternalControlFeedbackType-Default");
    case MIDIFeedbackType::none:
      return platform::localizedString("ExternalControlFeedbackType-None");
    case MIDIFeedbackType::noteOnOff:
      return "Note On/Off";
    case MIDIFeedbackType::noteOn:
      return "Note On";
    case MIDIFeedbackType::controlChange:
      return "Control Change";
    case MIDIFeedbackType::programChange:
      return "Program Change";
    case MIDIFeedbackType::sysEx:
      return "SysEx";
  }
  return "?";
}

std::string wheelDirectionDisplayName(MIDIWheelDirection direction) {
  return platform::localizedString(direction == MIDIWheelDirection::positive ? "WheelDirection-Positive"
                                                                             : "WheelDirection-Negative");
}

bool commandTypeIsSupportedForTriggerType(MIDICommandType command, TriggerType type) {
  using enum MIDICommandType;
  switch (type) {
    case TriggerType::button:
      return command == none || command == noteOnOff || command == controlChange || command == programChange;
    case TriggerType::fader:
      return command == controlChange || command == pitchWheel;
    case TriggerType::wheel:
      return command == noteOnOff || command == controlChange;
  }
  platform::fatal("not a trigger type");
}

bool feedbackTypeIsSupportedForTriggerType(MIDIFeedbackType feedback, TriggerType type) {
  if (!triggerTypeFromRaw(static_cast<std::int64_t>(type))) platform::fatal("not a trigger type");
  return type == TriggerType::button || feedback == MIDIFeedbackType::automatic ||
         feedback == MIDIFeedbackType::none;
}

std::shared_ptr<MIDITrigger> MIDITrigger::initWithType(TriggerType type) {
  auto trigger = std::make_shared<MIDITrigger>();
  trigger->type_ = type;
  return trigger;
}

void MIDITrigger::setFeedbackType(MIDIFeedbackType value) {
  if (value == feedbackType_) return;
  setTriggerField("feedbackType", &MIDITrigger::feedbackType_, value);
  using enum MIDIFeedbackType;
  if ((value == noteOnOff || value == noteOn) && commandType_ == MIDICommandType::noteOnOff) {
    setActiveFeedbackNote(note_);
    setInactiveFeedbackNote(note_);
    setActiveFeedbackVelocity(127);
    setInactiveFeedbackVelocity(0);
  } else if (value == controlChange && commandType_ == MIDICommandType::controlChange) {
    setActiveFeedbackControllerNumber(controllerNumber_);
    setInactiveFeedbackControllerNumber(controllerNumber_);
    setActiveFeedbackControllerValue(controllerValue_);
    setInactiveFeedbackControllerValue(0);
  } else if (value == programChange && commandType_ == MIDICommandType::programChange) {
    setActiveFeedbackProgramNumber(programNumber_);
    setInactiveFeedbackProgramNumber(programNumber_);
  }
}

bool MIDITrigger::isOrderedBefore(const MIDITrigger& other) const {
  if (channel_ != other.channel_) return channel_ < other.channel_;
  if (commandType_ != other.commandType_)
    return static_cast<std::uint8_t>(commandType_) < static_cast<std::uint8_t>(other.commandType_);
  switch (commandType_) {
    case MIDICommandType::noteOnOff:
      if (note_ != other.note_) return note_ < other.note_;
      break;
    case MIDICommandType::controlChange:
      if (controllerNumber_ != other.controllerNumber_) return controllerNumber_ < other.controllerNumber_;
      if (type_ == TriggerType::button && controllerValue_ != other.controllerValue_)
        return controllerValue_ < other.controllerValue_;
      break;
    case MIDICommandType::programChange:
      if (programNumber_ != other.programNumber_) return programNumber_ < other.programNumber_;
      break;
    default:
      break;
  }
  return !shift_ && other.shift_;
}

std::string_view MIDITrigger::categoryID() const {
  return kMIDIBindingsCategoryID;
}

std::string MIDITrigger::localizedDescription() const {
  std::string text = fmt::format("Ch {} {}", channel_ + 1, commandTypeDisplayName(commandType_));
  switch (commandType_) {
    case MIDICommandType::noteOnOff:
      text += " " + midiNoteText(note_, platform::Defaults::standard());
      break;
    case MIDICommandType::controlChange:
      text += fmt::format(" {}", controllerNumber_);
      if (type_ == TriggerType::button) text += fmt::format("={}", controllerValue_);
      break;
    case MIDICommandType::programChange:
      text += fmt::format(" {}", programNumber_);
      break;
    default:
      break;
  }
  if (shift_) text += " (Shift)";
  if (endpointName_) text = *endpointName_ + ": " + text;
  return text;
}

bool MIDITrigger::isEqualToTrigger(const Trigger* other) const {
  const auto* midi = dynamic_cast<const MIDITrigger*>(other);
  if (!midi || midi->type_ != type_ || midi->endpointName_ != endpointName_ || midi->channel_ != channel_ ||
      midi->commandType_ != commandType_ || midi->shift_ != shift_)
    return false;
  switch (commandType_) {
    case MIDICommandType::noteOnOff:
      return midi->note_ == note_;
    case MIDICommandType::controlChange:
      return midi->controllerNumber_ == controllerNumber_ &&
             (type_ != TriggerType::button || midi->controllerValue_ == controllerValue_);
    case MIDICommandType::programChange:
      return midi->programNumber_ == programNumber_;
    default:
      return true;
  }
}

bool MIDITrigger::adoptTrigger(const Trigger& other) {
  const auto* midi = dynamic_cast<const MIDITrigger*>(&other);
  if (!midi) return false;
  setType(midi->type_);
  setEndpointName(midi->endpointName_);
  setChannel(midi->channel_);
  setCommandType(midi->commandType_);
  setNote(midi->note_);
  setControllerNumber(midi->controllerNumber_);
  setControllerValue(midi->controllerValue_);
  setProgramNumber(midi->programNumber_);
  setWheelDirection(midi->wheelDirection_);
  setWheelSensitivity(midi->wheelSensitivity_);
  setIs14Bit(midi->is14Bit_);
  setIsInverted(midi->isInverted_);
  setIsOnOff(midi->isOnOff_);
  setShift(midi->shift_);
  return true;
}

std::shared_ptr<Trigger> MIDITrigger::copy() const {
  auto copied = std::make_shared<MIDITrigger>(*this);
  copied->binding_.reset();
  return copied;
}

namespace {

constexpr std::string_view kFeedbackNumberKeys[] = {"activeFeedbackNote",
                                                    "inactiveFeedbackNote",
                                                    "activeFeedbackVelocity",
                                                    "inactiveFeedbackVelocity",
                                                    "activeFeedbackControllerNumber",
                                                    "inactiveFeedbackControllerNumber",
                                                    "activeFeedbackControllerValue",
                                                    "inactiveFeedbackControllerValue",
                                                    "activeFeedbackProgramNumber",
                                                    "inactiveFeedbackProgramNumber"};

}  // namespace

void MIDITrigger::encodeWithCoder(platform::KeyedArchiver& coder) const {
  Trigger::encodeWithCoder(coder);
  if (endpointName_) coder.encodeString(*endpointName_, "endpointName");
  coder.encodeInt64(channel_, "channel");
  coder.encodeInt64(static_cast<std::uint8_t>(commandType_), "commandType");
  coder.encodeInt64(note_, "note");
  coder.encodeInt64(controllerNumber_, "controllerNumber");
  coder.encodeInt64(controllerValue_, "controllerValue");
  coder.encodeInt64(programNumber_, "programNumber");
  coder.encodeInt64(static_cast<std::uint8_t>(wheelDirection_), "wheelDirection");
  coder.encodeDouble(wheelSensitivity_, "wheelSensitivity");
  coder.encodeBool(is14Bit_, "is14Bit");
  coder.encodeBool(isInverted_, "isInverted");
  coder.encodeBool(isOnOff_, "isOnOff");
  coder.encodeBool(shift_, "shift");
  coder.encodeInt64(static_cast<std::uint8_t>(feedbackType_), "feedbackType");
  const std::uint8_t numbers[] = {activeFeedbackNote_,
                                  inactiveFeedbackNote_,
                                  activeFeedbackVelocity_,
                                  inactiveFeedbackVelocity_,
                                  activeFeedbackControllerNumber_,
                                  inactiveFeedbackControllerNumber_,
                                  activeFeedbackControllerValue_,
                                  inactiveFeedbackControllerValue_,
                                  activeFeedbackProgramNumber_,
                                  inactiveFeedbackProgramNumber_};
  for (std::size_t i = 0; i < std::size(numbers); ++i) coder.encodeInt64(numbers[i], kFeedbackNumberKeys[i]);
  if (activeFeedbackSysExData_) coder.encodeData(*activeFeedbackSysExData_, "activeFeedbackSysExData");
  if (inactiveFeedbackSysExData_) coder.encodeData(*inactiveFeedbackSysExData_, "inactiveFeedbackSysExData");
}

bool MIDITrigger::initWithCoder(platform::KeyedUnarchiver& coder) {
  Trigger::initWithCoder(coder);
  endpointName_ = coder.decodeString("endpointName", OnRefusal::readAsMissing);
  channel_ = static_cast<std::uint8_t>(clampedInteger(coder, "channel", 0, 15, 0));
  const auto command = byteValue(coder, "commandType", 0x9F);
  const auto known =
      std::find_if(std::begin(kAllMIDICommandTypes), std::end(kAllMIDICommandTypes),
                   [&](MIDICommandType type) { return static_cast<std::uint8_t>(type) == command; });
  if (known == std::end(kAllMIDICommandTypes))
    platform::Logger::main().error("*** WARNING: Unknown MIDI command type {}; read as none.", command);
  commandType_ = known == std::end(kAllMIDICommandTypes) ? MIDICommandType::none : *known;
  note_ = static_cast<std::uint8_t>(clampedInteger(coder, "note", 0, 127, 0));
  controllerNumber_ = static_cast<std::uint8_t>(clampedInteger(coder, "controllerNumber", 0, 127, 0));
  controllerValue_ = static_cast<std::uint8_t>(clampedInteger(coder, "controllerValue", 0, 127, 0));
  programNumber_ = static_cast<std::uint8_t>(clampedInteger(coder, "programNumber", 0, 127, 0));
  wheelDirection_ = static_cast<MIDIWheelDirection>(clampedInteger(coder, "wheelDirection", 0, 1, 0));
  wheelSensitivity_ = coder.containsValueForKey("wheelSensitivity")
                          ? coder.decodeDouble("wheelSensitivity", OnRefusal::readAsMissing)
                          : 1.0;
  if (!std::isfinite(wheelSensitivity_)) wheelSensitivity_ = 1.0;
  is14Bit_ = coder.decodeBool("is14Bit", OnRefusal::readAsMissing);
  isInverted_ = coder.decodeBool("isInverted", OnRefusal::readAsMissing);
  isOnOff_ = coder.decodeBool("isOnOff", OnRefusal::readAsMissing);
  shift_ = coder.decodeBool("shift", OnRefusal::readAsMissing);
  feedbackType_ = static_cast<MIDIFeedbackType>(clampedInteger(coder, "feedbackType", 0, 6, 0));
  std::uint8_t* numbers[] = {&activeFeedbackNote_,
                             &inactiveFeedbackNote_,
                             &activeFeedbackVelocity_,
                             &inactiveFeedbackVelocity_,
                             &activeFeedbackControllerNumber_,
                             &inactiveFeedbackControllerNumber_,
                             &activeFeedbackControllerValue_,
                             &inactiveFeedbackControllerValue_,
                             &activeFeedbackProgramNumber_,
                             &inactiveFeedbackProgramNumber_};
  for (std::size_t i = 0; i < std::size(numbers); ++i)
    *numbers[i] =
        static_cast<std::uint8_t>(clampedInteger(coder, kFeedbackNumberKeys[i], 0, 127, *numbers[i]));
  activeFeedbackSysExData_ = coder.decodeData("activeFeedbackSysExData", OnRefusal::readAsMissing);
  inactiveFeedbackSysExData_ = coder.decodeData("inactiveFeedbackSysExData", OnRefusal::readAsMissing);
  return true;
}

const platform::ObservableClass& MIDITrigger::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<MIDITrigger>("ZQMIDITrigger")
          .readOnly("type", [](const MIDITrigger& t) { return static_cast<std::int64_t>(t.type()); })
          .readOnly("channel", [](const MIDITrigger& t) { return static_cast<std::int64_t>(t.channel()); })
          .readOnly("commandType",
                    [](const MIDITrigger& t) { return static_cast<std::int64_t>(t.commandType()); })
          .readOnly("feedbackType",
                    [](const MIDITrigger& t) { return static_cast<std::int64_t>(t.feedbackType()); });
  return description;
}

// --- KeyTrigger

std::string KeyShortcut::displayString() const {
  std::string text;
  if (modifierFlags & kKeyModifierControl) text += "\u2303";
  if (modifierFlags & kKeyModifierOption) text += "\u2325";
  if (modifierFlags & kKeyModifierShift) text += "\u21E7";
  if (modifierFlags & kKeyModifierCommand) text += "\u2318";
  std::string key = charactersIgnoringModifiers;
  if (key.size() == 1) key = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
  return text + key;
}

bool KeyShortcut::operator<(const KeyShortcut& other) const {
  const auto mine = lowercased(charactersIgnoringModifiers);
  const auto theirs = lowercased(other.charactersIgnoringModifiers);
  if (mine != theirs) return mine < theirs;
  for (std::uint64_t flag :
       {kKeyModifierControl, kKeyModifierOption, kKeyModifierShift, kKeyModifierCommand}) {
    const bool a = modifierFlags & flag;
    const bool b = other.modifierFlags & flag;
    if (a != b) return !a;
  }
  return false;
}

std::shared_ptr<KeyTrigger> KeyTrigger::initWithType(TriggerType type) {
  auto trigger = std::make_shared<KeyTrigger>();
  trigger->type_ = type;
  return trigger;
}

std::string_view KeyTrigger::categoryID() const {
  return kKeyBindingsCategoryID;
}

std::string KeyTrigger::localizedDescription() const {
  return shortcut_.displayString();
}

bool KeyTrigger::isEqualToTrigger(const Trigger* other) const {
  const auto* key = dynamic_cast<const KeyTrigger*>(other);
  return key && key->type_ == type_ && key->shortcut_.keyCode == shortcut_.keyCode &&
         key->shortcut_.modifierFlags == shortcut_.modifierFlags;
}

bool KeyTrigger::adoptTrigger(const Trigger& other) {
  const auto* key = dynamic_cast<const KeyTrigger*>(&other);
  if (!key) return false;
  setType(key->type_);
  setShortcut(key->shortcut_);
  return true;
}

std::shared_ptr<Trigger> KeyTrigger::copy() const {
  auto copied = std::make_shared<KeyTrigger>();
  copied->type_ = type_;
  copied->shortcut_ = shortcut_;
  return copied;
}

void KeyTrigger::encodeWithCoder(platform::KeyedArchiver& coder) const {
  Trigger::encodeWithCoder(coder);
  coder.encodeInt64(shortcut_.keyCode, "keyCode");
  coder.encodeInt64(static_cast<std::int64_t>(shortcut_.modifierFlags), "modifierFlags");
  coder.encodeString(shortcut_.characters, "characters");
  coder.encodeString(shortcut_.charactersIgnoringModifiers, "charactersIgnoringModifiers");
}

bool KeyTrigger::initWithCoder(platform::KeyedUnarchiver& coder) {
  Trigger::initWithCoder(coder);
  // Keys are buttons only.
  type_ = TriggerType::button;
  shortcut_.keyCode = static_cast<std::uint16_t>(clampedInteger(coder, "keyCode", 0, 0xFFFF, 0));
  shortcut_.modifierFlags =
      static_cast<std::uint64_t>(coder.decodeInt64("modifierFlags", OnRefusal::readAsMissing));
  shortcut_.characters = coder.decodeString("characters", OnRefusal::readAsMissing).value_or("");
  shortcut_.charactersIgnoringModifiers =
      coder.decodeString("charactersIgnoringModifiers", OnRefusal::readAsMissing)
          .value_or(shortcut_.characters);
  return true;
}

const platform::ObservableClass& KeyTrigger::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<KeyTrigger>("ZQKeyTrigger")
          .readOnly("type", [](const KeyTrigger& t) { return static_cast<std::int64_t>(t.type()); })
          .readOnly("shortcut", [](const KeyTrigger& t) { return t.shortcut().displayString(); });
  return description;
}

}  // namespace tarnovel
