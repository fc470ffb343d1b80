#pragma once

// The values exchanged between transceivers, action implementations and
// controller feedback.
//
//   auto changes = std::vector<TriggerStateChange>{TriggerStateChange::isActive(true)};
//   TriggerState{0.5}.debugDescription();        // "[On 50%]"
//
// Threads: plain values, any thread.

#include "app/excon/midi/MIDIFeedbackGenerator.h"
#include "app/excon/model/ExconTables.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarnovel {

// The state of a bound target as a control should show it: 0 off, 1 full.
struct TriggerState {
  double value = 0.0;

  // Within 0.001 of each other, or both NaN.
  bool operator==(const TriggerState& other) const;
  // "[On 50%]" / "[Off 0%]".
  std::string debugDescription() const;
  // For the log: a percentage for faders and wheels, on or off for buttons.
  std::string localizedDescription(TriggerType type) const;
};

class TriggerStateChange {
 public:
  enum class Kind : std::uint8_t { isActive, value, valueChange };
  static TriggerStateChange isActive(bool active) { return {Kind::isActive, active ? 1.0 : 0.0}; }
  static TriggerStateChange value(double position) { return {Kind::value, position}; }
  static TriggerStateChange valueChange(double step) { return {Kind::valueChange, step}; }

  Kind kind() const { return kind_; }
  bool active() const { return payload_ != 0.0; }
  double payload() const { return payload_; }
  bool operator==(const TriggerStateChange&) const = default;
  // "On", "Off", "50%" or "+5%".
  std::string debugDescription() const;

 private:
  TriggerStateChange(Kind kind, double payload) : kind_(kind), payload_(payload) {}
  Kind kind_;
  double payload_;
};

enum class TriggerEvaluationAndActionResult : std::uint8_t { didPerform, invalidAction, noEffect, mismatch };

// Colour, display texts, blink and beat flash of a feedback; the same value
// the MIDI feedback generators take.
using TriggerFeedbackAuxData = MIDIFeedbackAuxData;

// What performing the changes of one event did, judged by the first change
// alone (later changes are still performed, and their outcome ignored).
struct ChangeOutcome {
  bool didSomething = false;
  bool hadImplementation = false;
  bool implementationIsPlaceholder = false;
};
TriggerEvaluationAndActionResult combineEvaluationResult(
    const std::optional<std::vector<ChangeOutcome>>& outcomes);

}  // namespace tarnovel
