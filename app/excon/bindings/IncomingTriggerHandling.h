#pragma once

// The incoming-trigger handlers: one MIDI command or DMX input value offered
// to every live transceiver of its kind, each match performed on its action,
// the event's log item told how many bindings matched and acted.
//
//   MIDILayer::shared()->setCommandHandler(makeExconMIDICommandHandler());
//   handleDMXTriggerEvent({universe, channel, value, now}, logItem ? &*logItem : nullptr);
//
// Threads: main thread.

#include "app/excon/bindings/IncomingTriggerEvaluation.h"
#include "app/excon/midi/MIDIExconHooks.h"

#include <memory>

namespace tarnovel {

class ExconLogItem;

struct IncomingTriggerTally {
  int matches = 0;    // transceivers that took the event
  int performed = 0;  // of those, the ones whose action did something
};

// What was settled at once; a delayed sixteenth-channel note-off is
// performed later, from its timer, and not counted here.
IncomingTriggerTally handleMIDITriggerEvent(const IncomingMIDIEvent& event, ExconLogItem* logItem);
IncomingTriggerTally handleDMXTriggerEvent(const IncomingDMXEvent& event, ExconLogItem* logItem);

// The MIDI layer's command handler: the source's name for triggers and the
// shift state (exconShiftIsPressed) make the event.
std::shared_ptr<MIDICommandHandler> makeExconMIDICommandHandler();

}  // namespace tarnovel
