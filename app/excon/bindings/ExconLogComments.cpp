#include "app/excon/bindings/ExconLogComments.h"

#include "app/excon/bindings/TriggerState.h"
#include "app/excon/model/Trigger.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"

namespace tarnovel {

namespace {
constexpr std::string_view kTable = "ExconLog";
}  // namespace

std::string feedbackLogComment(const MIDITrigger& trigger, double value) {
  const auto kind = platform::localizedString(trigger.feedbackType() == MIDIFeedbackType::automatic
                                                  ? "LogComment-StandardFeedback"
                                                  : "LogComment-CustomFeedback",
                                              kTable);
  const auto valueText = TriggerState{value}.localizedDescription(trigger.type());
  std::string_view formatKey = "LogComment-FeedbackFormat-Button";
  if (trigger.type() == TriggerType::fader) formatKey = "LogComment-FeedbackFormat-Fader";
  if (trigger.type() == TriggerType::wheel) formatKey = "LogComment-FeedbackFormat-Wheel";
  return platform::formatString(platform::localizedString(formatKey, kTable), {kind, valueText});
}

std::string performedActionsLogComment(std::int64_t performed, std::int64_t matches) {
  if (performed == 1 && matches == 1) return platform::localizedString("LogComment-PerformedAction", kTable);
  if (performed == matches)
    return platform::formatString(platform::localizedString("LogComment-PerformedNActions", kTable),
                                  {performed});
  return platform::formatString(platform::localizedString("LogComment-PerformedNOutOfMActions", kTable),
                                {performed, matches});
}

}  // namespace tarnovel
