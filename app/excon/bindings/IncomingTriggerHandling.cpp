#include "app/excon/bindings/IncomingTriggerHandling.h"

#include "app/excon/bindings/ExconLogItem.h"
#include "app/excon/bindings/TriggerTransceiver.h"
#include "app/excon/midi/ConnectedMIDISource.h"
#include "app/excon/midi/MIDIEndpointNames.h"
#include "app/excon/model/Binding.h"

#include <vector>

namespace tarnovel {

namespace {

// Offers the event through `evaluate` to a copy of the live set (an action
// may start or stop bindings while it runs).
template <class Evaluate>
IncomingTriggerTally offerToLiveTransceivers(TransceiverKind kind, ExconLogItem* logItem,
                                             Evaluate&& evaluate) {
  std::vector<std::shared_ptr<TriggerTransceiver>> live(TriggerTransceiver::liveTransceivers(kind).begin(),
                                                        TriggerTransceiver::liveTransceivers(kind).end());
  // A delayed completion outlives this call: it performs, but neither counts
  // nor touches the log item, which is gone by then.
  struct Settling {
    IncomingTriggerTally tally;
    bool open = true;
  };
  auto settling = std::make_shared<Settling>();
  for (const auto& transceiver : live) {
    evaluate(transceiver, [settling, logItem, transceiver](
                              std::optional<std::vector<TriggerStateChange>> changes, double time) {
      if (!changes) return;
      const auto result = transceiver->performStateChanges(*changes, time);
      if (!settling->open) return;
      ++settling->tally.matches;
      if (result == TriggerEvaluationAndActionResult::didPerform) ++settling->tally.performed;
      auto trigger = transceiver->trigger();
      auto binding = trigger ? trigger->binding() : nullptr;
      if (logItem && binding) logItem->associatedBindingUUID = binding->uuid();
    });
  }
  settling->open = false;
  const auto& tally = settling->tally;
  if (logItem && tally.matches > 0)
    logItem->comment = ExconLog::Entry::PerformedAction{tally.performed, tally.matches};
  return tally;
}

}  // namespace

IncomingTriggerTally handleMIDITriggerEvent(const IncomingMIDIEvent& event, ExconLogItem* logItem) {
  return offerToLiveTransceivers(TransceiverKind::midi, logItem,
                                 [&](const auto& transceiver, auto completion) {
                                   if (auto* midi = dynamic_cast<MIDITriggerTransceiver*>(transceiver.get()))
                                     midi->evaluateMIDIEvent(event, logItem, std::move(completion));
                                 });
}

IncomingTriggerTally handleDMXTriggerEvent(const IncomingDMXEvent& event, ExconLogItem* logItem) {
  return offerToLiveTransceivers(TransceiverKind::dmx, logItem,
                                 [&](const auto& transceiver, auto completion) {
                                   if (auto* dmx = dynamic_cast<DMXTriggerTransceiver*>(transceiver.get()))
                                     dmx->evaluateDMXEvent(event, std::move(completion));
                                 });
}

namespace {

class ExconMIDICommandHandler final : public MIDICommandHandler {
 public:
  void handleMIDICommand(const std::shared_ptr<ConnectedMIDISource>& source,
                         const platform::MIDICommand& command,
                         std::shared_ptr<MIDILogItem> logItem) override {
    platform::MIDIEndpointRef endpoint = source ? source->endpoint() : nullptr;
    IncomingMIDIEvent event{endpoint ? zqReferenceNameForTriggers(*endpoint) : std::nullopt, command,
                            exconShiftIsPressed()};
    handleMIDITriggerEvent(event, exconLogItem(logItem.get()));
  }
};

}  // namespace

std::shared_ptr<MIDICommandHandler> makeExconMIDICommandHandler() {
  return std::make_shared<ExconMIDICommandHandler>();
}

}  // namespace tarnovel
