#pragma once

// How an incoming MIDI command or DMX input value turns into the state
// changes of one trigger, and how a played control becomes a new trigger.
//
//   MIDINoteOffDebouncer debouncer(scheduler.mainQueue());
//   evaluateMIDIEvent(*trigger, event, {.isShiftAction = false}, debouncer, logItem,
//                     [](auto changes, double time) { ... });
//
// A completion gets no list for a mismatch (the event is not for this
// trigger), an empty list when it is but changes nothing, else the changes to
// perform in order. It is called exactly once per offered event, at once,
// except for a note-off on the sixteenth channel: that one waits 400 µs for a
// note-on of the same note which cancels both (the tracks of generated Live
// triggers send a note-off directly followed by a note-on there).
//
// Controller values reaching a completion are finite and within 0...1;
// steps are finite.
//
// Threads: main thread; the debouncer's timer fires on the queue it is given.

#include "app/excon/bindings/TriggerState.h"
#include "app/excon/model/Trigger.h"
#include "platform/core/Date.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/midi/MIDICommand.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

class ExconLogItem;

namespace platform {
class Queue;
class TimerSource;
}  // namespace platform

using StateChangesCompletion =
    std::function<void(std::optional<std::vector<TriggerStateChange>> changes, double time)>;

struct IncomingMIDIEvent {
  // The source's name for triggers; none when it has none.
  std::optional<std::string> endpointName;
  platform::MIDICommand command;
  // Whether the controller's shift button was held when it arrived.
  bool shift = false;
};

// The pending note-off of one transceiver's sixteenth-channel trigger.
class MIDINoteOffDebouncer {
 public:
  static constexpr std::uint64_t kDelayNanos = 400'000;
  explicit MIDINoteOffDebouncer(std::shared_ptr<platform::Queue> queue);
  ~MIDINoteOffDebouncer();
  MIDINoteOffDebouncer(const MIDINoteOffDebouncer&) = delete;
  MIDINoteOffDebouncer& operator=(const MIDINoteOffDebouncer&) = delete;

  bool hasPendingNoteOff() const { return pending_ != nullptr; }
  // Completes the pending note-off with an empty list (the transceiver stops).
  void cancel();

 private:
  friend void evaluateMIDIEvent(const MIDITrigger&, const IncomingMIDIEvent&, bool, MIDINoteOffDebouncer&,
                                ExconLogItem*, const StateChangesCompletion&);
  struct Pending;
  void noteOff(platform::HostTime time, double eventTime, StateChangesCompletion completion);
  // Whether a pending note-off was dropped, and how long ago it came.
  std::optional<double> noteOnDropsPendingNoteOff(platform::HostTime time);
  void complete(const std::shared_ptr<Pending>& pending, bool fired);

  std::shared_ptr<platform::Queue> queue_;
  std::shared_ptr<Pending> pending_;
  platform::HostTime lastNoteOffTime_ = 0;
};

// isShiftAction: the binding's action is the Shift action, which takes its
// button on either shift layer.
void evaluateMIDIEvent(const MIDITrigger& trigger, const IncomingMIDIEvent& event, bool isShiftAction,
                       MIDINoteOffDebouncer& debouncer, ExconLogItem* logItem,
                       const StateChangesCompletion& completion);

// The step of a relative controller value (sign and magnitude from 64, two's
// complement from 96), before sensitivity and inversion.
int relativeControllerSteps(std::uint8_t value);

struct IncomingDMXEvent {
  std::int64_t universe = 0;
  std::int64_t channel = 0;
  std::uint8_t value = 0;
  double timestamp = 0;  // seconds since 2001-01-01 UTC
};

// None for another channel; an inverted range never activates.
std::optional<std::vector<TriggerStateChange>> evaluateDMXEvent(const DMXTrigger& trigger,
                                                                const IncomingDMXEvent& event);

// Learning a trigger from a played control. Nothing from the sixteenth
// channel, nor from commands that are not notes, controllers, programs or
// the pitch wheel.
std::shared_ptr<MIDITrigger> makeMIDITriggerFromCapturedCommand(
    const std::optional<std::string>& endpointName, const platform::MIDICommand& command, bool shift);
// A further command of the control being learned. True when the trigger
// became a fader; a 0/127 pair makes a plain button of the non-zero value.
bool updateMIDITriggerFromCapturedControlChange(const platform::MIDICommand& command, MIDITrigger& trigger);

}  // namespace tarnovel
