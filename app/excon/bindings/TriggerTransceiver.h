#pragma once

// The live objects of external control: one transceiver per live binding,
// between the binding's trigger and its action implementation, and one
// control point per physical control (a MIDI note or controller, a DMX
// input channel, a key), shared by every transceiver on that control.
//
//   startTransceiver(*binding->trigger());      // the bindings tracker
//   transceiver->performStateChanges({TriggerStateChange::isActive(true)}, now);
//   stopTransceiver(*binding->trigger());
//
// Of the transceivers on one control point, the first attached one that may
// send feedback (a MIDI transceiver whose action is real and applicable, in
// an unlocked configuration, on the current shift layer) is the designated
// feedback sender: the only one that drives the control's light or display.
// Control points stay registered for the whole run and are reused when a
// trigger for the same control comes again.
//
// Threads: transceivers are made, invalidated and evaluated on the main
// thread. Registries, each control point's transceivers and designated
// sender, each transceiver's control point and all feedback comparison and
// sending belong to the serial control-points queue
// (exconControlPointsQueue()); trigger and canSendFeedback are atomic.

#include "TarnovelBase/Atomic.h"
#include "app/excon/bindings/ActionImpl.h"
#include "app/excon/bindings/IncomingTriggerEvaluation.h"
#include "app/excon/bindings/TriggerState.h"
#include "app/excon/model/Trigger.h"
#include "platform/dispatch/Queue.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarnovel {

inline constexpr const char* kTransceiverActionIsInapplicableWillChangeNotification =
    "transceiverActionIsInapplicableWillChange";
inline constexpr const char* kTriggerStateDidActivateNotification = "triggerStateDidActivate";
inline constexpr const char* kTriggerStateDidDeactivateNotification = "triggerStateDidDeactivate";
inline constexpr const char* kTriggerStateValueDidChangeNotification = "triggerStateValueDidChange";

// The serial queue of control points, labelled "<identifier>.excon-control-
// points" and tagged with exconControlPointsQueueKey() =
// "exconControlPointsQueueIdentifierValue". Made on first use, kept for the run.
const platform::QueueSpecificKey& exconControlPointsQueueKey();
inline constexpr std::string_view kExconControlPointsQueueIdentifierValue =
    "exconControlPointsQueueIdentifierValue";
const std::shared_ptr<platform::Queue>& exconControlPointsQueue();

enum class TransceiverKind : std::uint8_t { dmx, key, midi };

class Binding;
class TriggerTransceiver;
class MIDITriggerTransceiver;

class ExconControlPoint {
 public:
  virtual ~ExconControlPoint() = default;
  TransceiverKind kind() const { return kind_; }
  // The identity hash, computed exactly as for a trigger of the same control.
  std::size_t identityHash() const { return identityHash_; }
  // Whether the trigger addresses this control.
  virtual bool matches(const Trigger& trigger) const = 0;
  virtual bool hasSameIdentity(const ExconControlPoint& other) const = 0;
  virtual std::string description() const = 0;

  // Control-points queue only.
  const std::vector<std::shared_ptr<TriggerTransceiver>>& transceivers() const { return transceivers_; }
  const std::shared_ptr<TriggerTransceiver>& designatedFeedbackSender() const {
    return designatedFeedbackSender_;
  }
  void updateDesignatedFeedbackSender();

  // A control point for the control a trigger addresses (its identity copied).
  static std::shared_ptr<ExconControlPoint> make(const Trigger& trigger);

 protected:
  ExconControlPoint(TransceiverKind kind, std::size_t identityHash)
      : kind_(kind), identityHash_(identityHash) {}
  // MIDI resets the previous sender's feedback and lets the new one send.
  virtual void designatedFeedbackSenderDidChange(const std::shared_ptr<TriggerTransceiver>&,
                                                 const std::shared_ptr<TriggerTransceiver>&) {}

 private:
  friend class TriggerTransceiver;
  TransceiverKind kind_;
  std::size_t identityHash_;
  std::vector<std::shared_ptr<TriggerTransceiver>> transceivers_;
  std::shared_ptr<TriggerTransceiver> designatedFeedbackSender_;
};

// The identity hash of the control a trigger addresses.
std::size_t controlIdentityHash(const Trigger& trigger);

// The control points of one kind in hash buckets: 64 at first, doubled
// whenever the load reaches 0.7. Control-points queue only.
class ControlPointRegistry {
 public:
  static ControlPointRegistry& forKind(TransceiverKind kind);
  std::shared_ptr<ExconControlPoint> lookup(const Trigger& trigger) const;
  // Replaces a control point of the same identity in place.
  void insert(std::shared_ptr<ExconControlPoint> controlPoint);
  std::size_t count() const { return count_; }
  std::size_t bucketCount() const { return buckets_.size(); }
  std::vector<std::shared_ptr<ExconControlPoint>> allControlPoints() const;

 private:
  bool insertWithoutGrowing(std::shared_ptr<ExconControlPoint> controlPoint);
  std::size_t count_ = 0;
  std::vector<std::vector<std::shared_ptr<ExconControlPoint>>> buckets_ =
      std::vector<std::vector<std::shared_ptr<ExconControlPoint>>>(64);
};

class TriggerTransceiver : public std::enable_shared_from_this<TriggerTransceiver> {
 public:
  virtual ~TriggerTransceiver() = default;
  TriggerTransceiver(const TriggerTransceiver&) = delete;
  TriggerTransceiver& operator=(const TriggerTransceiver&) = delete;

  // Main thread: makes the action implementation, decides on feedback,
  // joins the live set and queues the connection to the control point.
  static std::shared_ptr<TriggerTransceiver> make(const std::shared_ptr<Trigger>& trigger);

  TransceiverKind kind() const { return kind_; }
  std::shared_ptr<Trigger> trigger() const { return trigger_.value(); }
  // Control-points queue only.
  std::shared_ptr<ExconControlPoint> controlPoint() const { return controlPoint_.lock(); }
  // Main thread; none after invalidation.
  ActionImpl* actionImpl() const { return actionImpl_.get(); }
  bool actionIsInapplicable() const { return actionIsInapplicable_; }
  bool canSendFeedback() const { return canSendFeedback_.load(); }
  virtual MIDITriggerTransceiver* feedbackSender() { return nullptr; }

  void updateActionIsInapplicable();
  void updateCanSendFeedback();
  // Main thread: leaves the control point (queued), ends the action
  // implementation and leaves the live set.
  void invalidate();

  // Performs the changes of one event on the action implementation, framed
  // by "triggerEvaluationDidBegin" and "triggerEvaluationDidEnd" (not for an
  // empty list).
  TriggerEvaluationAndActionResult performStateChanges(const std::vector<TriggerStateChange>& changes,
                                                       double timestamp);
  // The bindings window's test controls: now as the timestamp.
  TriggerEvaluationAndActionResult simulateActive(bool active);
  TriggerEvaluationAndActionResult simulateValue(double value);
  // The action implementation's feedback-change handler.
  void updateFeedback();

  // Main thread: every transceiver of a kind made and not yet invalidated.
  static const std::set<std::shared_ptr<TriggerTransceiver>>& liveTransceivers(TransceiverKind kind);
  // Main thread: the binding made last by automatic binding creation for an
  // event of a kind, and when (seconds since 2001-01-01 UTC).
  struct AutoCreatedBinding {
    std::weak_ptr<Binding> binding;
    std::optional<double> date;
  };
  static AutoCreatedBinding& lastAutoCreatedBinding(TransceiverKind kind);

  std::string description() const;

 protected:
  TriggerTransceiver(TransceiverKind kind, const std::shared_ptr<Trigger>& trigger);
  virtual bool feedbackRightHolds() const { return true; }

 private:
  void connectToControlPoint();
  void disconnectFromControlPoint();
  bool performChange(const TriggerStateChange& change, double timestamp);

  TransceiverKind kind_;
  AtomicWeak<Trigger> trigger_;
  std::weak_ptr<ExconControlPoint> controlPoint_;
  std::unique_ptr<ActionImpl> actionImpl_;
  bool actionIsInapplicable_ = false;
  std::atomic<bool> canSendFeedback_{false};
};

class DMXTriggerTransceiver final : public TriggerTransceiver {
 public:
  explicit DMXTriggerTransceiver(const std::shared_ptr<Trigger>& trigger)
      : TriggerTransceiver(TransceiverKind::dmx, trigger) {}
  // Main thread: the completion runs at once, with no list and time 0 for
  // another channel or once stopped.
  void evaluateDMXEvent(const IncomingDMXEvent& event, const StateChangesCompletion& completion) const;
};

class KeyTriggerTransceiver final : public TriggerTransceiver {
 public:
  explicit KeyTriggerTransceiver(const std::shared_ptr<Trigger>& trigger)
      : TriggerTransceiver(TransceiverKind::key, trigger) {}
};

// Where a MIDI transceiver's feedback goes: the controller's messages are
// built and sent by the MIDI feedback side, installed at start. Called on
// the control-points queue, only for the control's designated sender.
class MIDIFeedbackOutput {
 public:
  virtual ~MIDIFeedbackOutput() = default;
  virtual void sendFeedback(MIDITriggerTransceiver& sender, const TriggerState& state,
                            const std::optional<TriggerFeedbackAuxData>& auxData,
                            const std::string& reason) = 0;
  virtual void resetFeedback(MIDITriggerTransceiver& sender) = 0;
};
void setMIDIFeedbackOutput(std::shared_ptr<MIDIFeedbackOutput> output);
// Whether the controller's shift button is held; the MIDI centre's state by
// default.
void setShiftPressedSource(std::function<bool()> source);
// The shift state from that source.
bool exconShiftIsPressed();
// Main thread, after the shift state changed: every live MIDI transceiver
// decides again whether it may send feedback, which hands each control to
// the bindings of the new layer.
void exconShiftStateDidChange();

class MIDITriggerTransceiver final : public TriggerTransceiver {
 public:
  explicit MIDITriggerTransceiver(const std::shared_ptr<Trigger>& trigger);
  MIDITriggerTransceiver* feedbackSender() override { return this; }

  // Control-points queue only.
  const TriggerState& feedbackState() const { return feedbackState_; }
  const std::optional<TriggerFeedbackAuxData>& feedbackAuxiliaryData() const { return feedbackAuxData_; }
  bool didEverSendFeedback() const { return didEverSendFeedback_; }
  // Compares with what was sent last and sends only a change.
  void sendFeedbackIfNeeded(TriggerState state, std::optional<TriggerFeedbackAuxData> auxData);
  // Sends the stored state when this is the designated sender.
  void sendFeedback(const std::string& reason);
  void resetFeedback();
  // Queued after an incoming release: the control shows the stored state again.
  void updateControlPointAsync();

  // Main thread: the completion runs exactly once (a note-off on the
  // sixteenth channel later, from the note-off timer); a mismatch, with no
  // list and time 0, once stopped.
  void evaluateMIDIEvent(const IncomingMIDIEvent& event, ExconLogItem* logItem,
                         const StateChangesCompletion& completion);
  // Main thread: a pending sixteenth-channel note-off completes without effect.
  void cancelPendingNoteOff();

 protected:
  bool feedbackRightHolds() const override;

 private:
  friend class TriggerTransceiver;
  TriggerState feedbackState_;
  std::optional<TriggerFeedbackAuxData> feedbackAuxData_;
  bool didEverSendFeedback_ = false;
  std::unique_ptr<MIDINoteOffDebouncer> noteOffDebouncer_;
};

// The queue on which delayed sixteenth-channel note-offs fire: the real
// main queue unless set (tests give a virtual scheduler's main queue).
void setMIDINoteOffTimerQueue(std::shared_ptr<platform::Queue> queue);

// The only ways transceivers come and go: start makes the trigger's
// transceiver (replacing an earlier one), stop invalidates and clears it.
// Both first tell the views of the binding's configuration.
void startTransceiver(const std::shared_ptr<Trigger>& trigger);
void stopTransceiver(const std::shared_ptr<Trigger>& trigger);

}  // namespace tarnovel
