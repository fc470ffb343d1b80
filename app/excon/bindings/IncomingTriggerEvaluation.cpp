#include "app/excon/bindings/IncomingTriggerEvaluation.h"

#include "app/excon/bindings/ExconLogItem.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/TimerSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarnovel {

namespace {

constexpr double kMinimumWheelStep = 0.0005;
constexpr std::uint8_t kNoteOffType = 0x8F;
constexpr std::uint8_t kNoteOnType = 0x9F;
constexpr std::uint8_t kDebouncedChannel = 15;

// A controller position made safe for an action: within 0...1, NaN as 0.
double unitValue(double value) {
  if (!(value >= 0.0)) return 0.0;
  return std::min(value, 1.0);
}

// A wheel step made safe for an action: a stored sensitivity may be anything.
double wheelStep(double steps, double sensitivity) {
  double step = std::max(kMinimumWheelStep, std::isfinite(sensitivity) ? sensitivity : kMinimumWheelStep);
  double result = steps * step;
  return std::isfinite(result) ? result : 0.0;
}

void writeDebugText(ExconLogItem* logItem, std::string text) {
  if (logItem != nullptr) logItem->debugInfo = std::move(text);
}

using Changes = std::vector<TriggerStateChange>;

std::optional<Changes> evaluateNote(const MIDITrigger& trigger, const platform::MIDICommand& command) {
  if (command.note() != trigger.note()) return std::nullopt;
  bool noteOn = command.commandType() == kNoteOnType;
  switch (trigger.type()) {
    case TriggerType::button:
      if (trigger.isOnOff())
        return Changes{TriggerStateChange::isActive(true), TriggerStateChange::isActive(false)};
      return Changes{TriggerStateChange::isActive(noteOn)};
    case TriggerType::wheel:
      if (!noteOn) return std::nullopt;
      return Changes{TriggerStateChange::valueChange(
          wheelStep(trigger.wheelDirection() == MIDIWheelDirection::negative ? -1.0 : 1.0,
                    trigger.wheelSensitivity()))};
    case TriggerType::fader:
      break;
  }
  return std::nullopt;
}

std::optional<Changes> evaluateControlChange(const MIDITrigger& trigger,
                                             const platform::MIDICommand& command) {
  if (command.controllerNumber() != trigger.controllerNumber()) return std::nullopt;
  switch (trigger.type()) {
    case TriggerType::fader: {
      double v = command.is14Bit() ? command.fourteenBitValue() / 16383.0 : command.controllerValue() / 127.0;
      if (trigger.isInverted()) v = 1.0 - v;
      return Changes{TriggerStateChange::value(unitValue(v))};
    }
    case TriggerType::wheel: {
      int steps = relativeControllerSteps(command.controllerValue());
      if (steps == 0) return Changes{};
      if (trigger.isInverted()) steps = -steps;
      return Changes{TriggerStateChange::valueChange(wheelStep(steps, trigger.wheelSensitivity()))};
    }
    case TriggerType::button:
      if (trigger.isOnOff())
        return Changes{TriggerStateChange::isActive(true), TriggerStateChange::isActive(false)};
      return Changes{TriggerStateChange::isActive(command.controllerValue() == trigger.controllerValue())};
  }
  return std::nullopt;
}

}  // namespace

int relativeControllerSteps(std::uint8_t value) {
  if (value <= 63) return value;
  if (value <= 95) return 64 - int(value);
  if (value <= 127) return int(value) - 128;
  return 0;
}

struct MIDINoteOffDebouncer::Pending {
  StateChangesCompletion completion;
  double eventTime = 0;
  std::shared_ptr<platform::TimerSource> timer;
  bool done = false;
};

MIDINoteOffDebouncer::MIDINoteOffDebouncer(std::shared_ptr<platform::Queue> queue)
    : queue_(std::move(queue)) {}

MIDINoteOffDebouncer::~MIDINoteOffDebouncer() {
  cancel();
}

void MIDINoteOffDebouncer::cancel() {
  if (auto pending = std::exchange(pending_, nullptr)) complete(pending, false);
}

void MIDINoteOffDebouncer::complete(const std::shared_ptr<Pending>& pending, bool fired) {
  if (pending->done) return;
  pending->done = true;
  if (!fired && pending->timer) pending->timer->cancel();
  auto completion = std::move(pending->completion);
  pending->timer.reset();
  if (completion)
    completion(fired ? Changes{TriggerStateChange::isActive(false)} : Changes{}, pending->eventTime);
}

void MIDINoteOffDebouncer::noteOff(platform::HostTime time, double eventTime,
                                   StateChangesCompletion completion) {
  // A note-off that replaces a pending one leaves the earlier one without
  // effect: only the last of a run of note-offs switches off.
  cancel();
  auto pending = std::make_shared<Pending>();
  pending->completion = std::move(completion);
  pending->eventTime = eventTime;
  pending->timer = platform::TimerSource::make(queue_);
  std::weak_ptr<Pending> weakPending = pending;
  pending->timer->setEventHandler([this, weakPending] {
    auto fired = weakPending.lock();
    if (!fired) return;
    if (pending_ == fired) pending_.reset();
    complete(fired, true);
  });
  pending->timer->scheduleOneShot(pending->timer->now() + kDelayNanos);
  pending_ = pending;
  lastNoteOffTime_ = time;
  pending->timer->activate();
}

std::optional<double> MIDINoteOffDebouncer::noteOnDropsPendingNoteOff(platform::HostTime time) {
  if (!pending_) return std::nullopt;
  double elapsed =
      time > lastNoteOffTime_ ? double(time - lastNoteOffTime_) / platform::kNanosPerSecond : 0.0;
  cancel();
  return elapsed;
}

void evaluateMIDIEvent(const MIDITrigger& trigger, const IncomingMIDIEvent& event, bool isShiftAction,
                       MIDINoteOffDebouncer& debouncer, ExconLogItem* logItem,
                       const StateChangesCompletion& completion) {
  auto mismatch = [&] { completion(std::nullopt, 0.0); };
  if (!isShiftAction && trigger.shift() != event.shift) return mismatch();
  if (trigger.endpointName() && event.endpointName != trigger.endpointName()) return mismatch();
  const auto& command = event.command;
  if (!command.isChannelVoice() || command.channel() != trigger.channel()) return mismatch();

  platform::Scheduler& scheduler = debouncer.queue_->scheduler();
  platform::HostTime hostTime = command.timestamp() != 0 ? command.timestamp() : scheduler.now();
  double time = command.timestamp() != 0
                    ? scheduler.wallTime(command.timestamp()).timeIntervalSinceReferenceDate
                    : scheduler.wallNow().timeIntervalSinceReferenceDate;
  std::uint8_t type = command.commandType();
  std::optional<Changes> changes;
  switch (trigger.commandType()) {
    case MIDICommandType::noteOnOff:
      if (type != kNoteOnType && type != kNoteOffType) return mismatch();
      if (command.note() != trigger.note()) return mismatch();
      if (trigger.channel() != kDebouncedChannel) {
        changes = evaluateNote(trigger, command);
        break;
      }
      if (type == kNoteOffType) {
        writeDebugText(logItem, "[LT] Will handle (or drop) after delay");
        debouncer.noteOff(hostTime, time, completion);
        return;
      }
      if (auto elapsed = debouncer.noteOnDropsPendingNoteOff(hostTime)) {
        char text[96];
        std::snprintf(text, sizeof text, "[LT] Ignored due to pending NoteOff within %.0f\u00b5s",
                      *elapsed * 1e6);
        writeDebugText(logItem, text);
        return completion(Changes{}, time);
      }
      writeDebugText(logItem, "[LT] Handled (no pending NoteOff)");
      return completion(Changes{TriggerStateChange::isActive(true)}, time);
    case MIDICommandType::controlChange:
      if (type == 0xBF) changes = evaluateControlChange(trigger, command);
      break;
    case MIDICommandType::programChange:
      if (type == 0xCF)
        changes = Changes{TriggerStateChange::isActive(command.programNumber() == trigger.programNumber())};
      break;
    case MIDICommandType::pitchWheel:
      if (type == 0xEF) {
        double v = command.pitchWheelValue() / 16383.0;
        if (trigger.isInverted()) v = 1.0 - v;
        changes = Changes{TriggerStateChange::value(unitValue(v))};
      }
      break;
    case MIDICommandType::none:
      break;
  }
  if (!changes) return mismatch();
  completion(std::move(changes), time);
}

std::optional<std::vector<TriggerStateChange>> evaluateDMXEvent(const DMXTrigger& trigger,
                                                                const IncomingDMXEvent& event) {
  if (event.universe != trigger.universeIndex() || event.channel < 0 ||
      std::uint64_t(event.channel) != trigger.channel())
    return std::nullopt;
  DMXRange range = trigger.range();
  if (!range.isValid() || event.value < range.min || event.value > range.max)
    return Changes{TriggerStateChange::isActive(false)};
  if (trigger.type() == TriggerType::button) return Changes{TriggerStateChange::isActive(true)};
  if (range.min == range.max) return Changes{TriggerStateChange::value(1.0)};
  double x = double(event.value - range.min) / double(range.max - range.min);
  if (trigger.isInverted()) x = 1.0 - x;
  return Changes{TriggerStateChange::value(unitValue(x))};
}

std::shared_ptr<MIDITrigger> makeMIDITriggerFromCapturedCommand(
    const std::optional<std::string>& endpointName, const platform::MIDICommand& command, bool shift) {
  if (!command.isChannelVoice() || command.channel() == kDebouncedChannel) return nullptr;
  std::shared_ptr<MIDITrigger> trigger;
  switch (command.status()) {
    case platform::MIDIStatus::noteOn:
      trigger = MIDITrigger::initWithType(TriggerType::button);
      trigger->setCommandType(MIDICommandType::noteOnOff);
      trigger->setNote(command.note());
      break;
    case platform::MIDIStatus::controlChange:
      trigger = MIDITrigger::initWithType(TriggerType::button);
      trigger->setCommandType(MIDICommandType::controlChange);
      trigger->setControllerNumber(command.controllerNumber());
      trigger->setControllerValue(command.controllerValue());
      trigger->setIsOnOff(true);
      break;
    case platform::MIDIStatus::programChange:
      trigger = MIDITrigger::initWithType(TriggerType::button);
      trigger->setCommandType(MIDICommandType::programChange);
      trigger->setProgramNumber(command.programNumber());
      break;
    case platform::MIDIStatus::pitchWheel:
      trigger = MIDITrigger::initWithType(TriggerType::fader);
      trigger->setCommandType(MIDICommandType::pitchWheel);
      break;
    default:
      return nullptr;
  }
  trigger->setEndpointName(endpointName);
  trigger->setChannel(command.channel());
  trigger->setShift(shift);
  return trigger;
}

bool updateMIDITriggerFromCapturedControlChange(const platform::MIDICommand& command, MIDITrigger& trigger) {
  if (command.status() != platform::MIDIStatus::controlChange ||
      command.controllerNumber() != trigger.controllerNumber())
    return false;
  int stored = trigger.controllerValue();
  int received = command.controllerValue();
  if (stored == received) return false;
  if (trigger.type() == TriggerType::button && std::abs(stored - received) == 127) {
    trigger.setControllerValue(std::uint8_t(std::max(stored, received)));
    trigger.setIsOnOff(false);
    return false;
  }
  trigger.setType(TriggerType::fader);
  trigger.setIs14Bit(command.is14Bit());
  trigger.setIsOnOff(false);
  return true;
}

}  // namespace tarnovel
