#pragma once

// The comments of external-control log entries: what a feedback message
// shows, and how many of the bindings an event matched did something. Texts
// from the "ExconLog" strings table.
//
// Threads: any.

#include <cstdint>
#include <string>

namespace tarnovel {

class MIDITrigger;

// "<standard or custom feedback>: <value>" by the trigger's type.
std::string feedbackLogComment(const MIDITrigger& trigger, double value);
std::string performedActionsLogComment(std::int64_t performed, std::int64_t matches);

}  // namespace tarnovel
