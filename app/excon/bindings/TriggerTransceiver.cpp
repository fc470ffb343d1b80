#include "app/excon/bindings/TriggerTransceiver.h"

#include "TarnovelBase/TriggerEvaluation.h"
#include "app/excon/midi/MIDICenter.h"
#include "app/excon/model/Action.h"
#include "app/excon/model/Binding.h"
#include "app/excon/model/BindingsConfiguration.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/notify/NotificationCenter.h"

#include <fmt/format.h>
#include <algorithm>
#include <cassert>
#include <mutex>

namespace tarnovel {

namespace {

std::size_t combine(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

template <class... Fields>
std::size_t hashFields(const Fields&... fields) {
  std::size_t seed = 0x51ed270b;
  ((seed = combine(seed, std::hash<Fields>{}(fields))), ...);
  return seed;
}

std::size_t hashDMX(std::int64_t universe, std::uint64_t channel) {
  return hashFields(universe, channel);
}
std::size_t hashKey(const KeyShortcut& s) {
  return hashFields(s.keyCode, s.modifierFlags, s.charactersIgnoringModifiers);
}
std::size_t hashMIDI(const MIDITrigger& t) {
  return hashFields(t.endpointName().value_or(std::string()), t.endpointName().has_value(), t.channel(),
                    static_cast<std::uint8_t>(t.commandType()), t.note(), t.controllerNumber());
}

class DMXControlPoint final : public ExconControlPoint {
 public:
  explicit DMXControlPoint(const DMXTrigger& t)
      : ExconControlPoint(TransceiverKind::dmx, hashDMX(t.universeIndex(), t.channel())),
        universe_(t.universeIndex()),
        channel_(t.channel()) {}
  bool matches(const Trigger& trigger) const override {
    const auto* t = dynamic_cast<const DMXTrigger*>(&trigger);
    return t && t->universeIndex() == universe_ && t->channel() == channel_;
  }
  bool hasSameIdentity(const ExconControlPoint& other) const override {
    const auto* o = dynamic_cast<const DMXControlPoint*>(&other);
    return o && o->universe_ == universe_ && o->channel_ == channel_;
  }
  // On the control-points queue (it counts the transceivers).
  std::string description() const override {
    return fmt::format("[DMXControlPoint: U {} Ch {} ({} transceiver(s))]", universe_, channel_,
                       transceivers().size());
  }

 private:
  std::int64_t universe_;
  std::uint64_t channel_;
};

class KeyControlPoint final : public ExconControlPoint {
 public:
  explicit KeyControlPoint(const KeyTrigger& t)
      : ExconControlPoint(TransceiverKind::key, hashKey(t.shortcut())), shortcut_(t.shortcut()) {}
  bool matches(const Trigger& trigger) const override {
    const auto* t = dynamic_cast<const KeyTrigger*>(&trigger);
    return t && same(t->shortcut());
  }
  bool hasSameIdentity(const ExconControlPoint& other) const override {
    const auto* o = dynamic_cast<const KeyControlPoint*>(&other);
    return o && same(o->shortcut_);
  }
  std::string description() const override { return fmt::format("Key {}", shortcut_.displayString()); }

 private:
  bool same(const KeyShortcut& s) const {
    return s.keyCode == shortcut_.keyCode && s.modifierFlags == shortcut_.modifierFlags &&
           s.charactersIgnoringModifiers == shortcut_.charactersIgnoringModifiers;
  }
  KeyShortcut shortcut_;
};

class MIDIControlPoint final : public ExconControlPoint {
 public:
  explicit MIDIControlPoint(const MIDITrigger& t)
      : ExconControlPoint(TransceiverKind::midi, hashMIDI(t)),
        endpointName_(t.endpointName()),
        channel_(t.channel()),
        commandType_(t.commandType()),
        note_(t.note()),
        controllerNumber_(t.controllerNumber()) {}
  bool matches(const Trigger& trigger) const override {
    const auto* t = dynamic_cast<const MIDITrigger*>(&trigger);
    return t && t->endpointName() == endpointName_ && t->channel() == channel_ &&
           t->commandType() == commandType_ && t->note() == note_ &&
           t->controllerNumber() == controllerNumber_;
  }
  bool hasSameIdentity(const ExconControlPoint& other) const override {
    const auto* o = dynamic_cast<const MIDIControlPoint*>(&other);
    return o && o->endpointName_ == endpointName_ && o->channel_ == channel_ &&
           o->commandType_ == commandType_ && o->note_ == note_ && o->controllerNumber_ == controllerNumber_;
  }
  std::string description() const override {
    return fmt::format("MIDI {} ch {} type {:#x} note {} cc {}", endpointName_.value_or("*"), channel_,
                       static_cast<unsigned>(commandType_), note_, controllerNumber_);
  }

 protected:
  void designatedFeedbackSenderDidChange(const std::shared_ptr<TriggerTransceiver>& previous,
                                         const std::shared_ptr<TriggerTransceiver>& next) override {
    if (previous && previous->feedbackSender()) previous->feedbackSender()->resetFeedback();
    if (next && next->feedbackSender()) next->feedbackSender()->sendFeedback("Designated sender");
  }

 private:
  std::optional<std::string> endpointName_;
  std::uint8_t channel_;
  MIDICommandType commandType_;
  std::uint8_t note_;
  std::uint8_t controllerNumber_;
};

std::set<std::shared_ptr<TriggerTransceiver>>& liveSet(TransceiverKind kind) {
  static std::set<std::shared_ptr<TriggerTransceiver>> sets[3];
  return sets[static_cast<int>(kind)];
}

std::mutex& hooksMutex() {
  static std::mutex mutex;
  return mutex;
}
std::shared_ptr<MIDIFeedbackOutput>& feedbackOutput() {
  static std::shared_ptr<MIDIFeedbackOutput> output;
  return output;
}
std::function<bool()>& shiftPressedSource() {
  static std::function<bool()> source;
  return source;
}
bool shiftIsPressed() {
  std::function<bool()> source;
  {
    std::lock_guard guard(hooksMutex());
    source = shiftPressedSource();
  }
  return source ? source() : MIDICenter::sharedMIDICenter()->isShiftPressed();
}

void assertMainThread() {
  assert(platform::Scheduler::real().isMainThread() &&
         "external-control transceivers live on the main thread");
}

// The views of the binding's configuration redraw; the binding's own change
// subscribers (the tracker) are not told, since nothing of it changes.
void tellConfigurationViews(const Trigger& trigger) {
  if (auto binding = trigger.binding())
    if (auto configuration = binding->configuration()) configuration->bindingWillChange(*binding);
}

}  // namespace

const platform::QueueSpecificKey& exconControlPointsQueueKey() {
  static const platform::QueueSpecificKey key{"exconControlPointsQueueKey"};
  return key;
}

const std::shared_ptr<platform::Queue>& exconControlPointsQueue() {
  static const std::shared_ptr<platform::Queue> queue = [] {
    auto made = platform::Scheduler::real().makeSerialQueue(platform::queueLabel(".excon-control-points"));
    made->setSpecific(exconControlPointsQueueKey(), std::string(kExconControlPointsQueueIdentifierValue));
    return made;
  }();
  return queue;
}

std::size_t controlIdentityHash(const Trigger& trigger) {
  if (const auto* t = dynamic_cast<const DMXTrigger*>(&trigger))
    return hashDMX(t->universeIndex(), t->channel());
  if (const auto* t = dynamic_cast<const KeyTrigger*>(&trigger)) return hashKey(t->shortcut());
  if (const auto* t = dynamic_cast<const MIDITrigger*>(&trigger)) return hashMIDI(*t);
  return 0;
}

std::shared_ptr<ExconControlPoint> ExconControlPoint::make(const Trigger& trigger) {
  if (const auto* t = dynamic_cast<const DMXTrigger*>(&trigger)) return std::make_shared<DMXControlPoint>(*t);
  if (const auto* t = dynamic_cast<const KeyTrigger*>(&trigger)) return std::make_shared<KeyControlPoint>(*t);
  if (const auto* t = dynamic_cast<const MIDITrigger*>(&trigger))
    return std::make_shared<MIDIControlPoint>(*t);
  return nullptr;
}

void ExconControlPoint::updateDesignatedFeedbackSender() {
  std::shared_ptr<TriggerTransceiver> next;
  for (const auto& transceiver : transceivers_) {
    if (transceiver->feedbackSender() && transceiver->canSendFeedback()) {
      next = transceiver;
      break;
    }
  }
  if (next == designatedFeedbackSender_) return;
  auto previous = std::exchange(designatedFeedbackSender_, next);
  designatedFeedbackSenderDidChange(previous, next);
}

ControlPointRegistry& ControlPointRegistry::forKind(TransceiverKind kind) {
  static ControlPointRegistry registries[3];
  return registries[static_cast<int>(kind)];
}

std::shared_ptr<ExconControlPoint> ControlPointRegistry::lookup(const Trigger& trigger) const {
  const auto& bucket = buckets_[controlIdentityHash(trigger) % buckets_.size()];
  for (const auto& controlPoint : bucket)
    if (controlPoint->matches(trigger)) return controlPoint;
  return nullptr;
}

bool ControlPointRegistry::insertWithoutGrowing(std::shared_ptr<ExconControlPoint> controlPoint) {
  auto& bucket = buckets_[controlPoint->identityHash() % buckets_.size()];
  for (auto& existing : bucket) {
    if (existing->hasSameIdentity(*controlPoint)) {
      existing = std::move(controlPoint);
      return false;
    }
  }
  bucket.push_back(std::move(controlPoint));
  ++count_;
  return true;
}

void ControlPointRegistry::insert(std::shared_ptr<ExconControlPoint> controlPoint) {
  if (!insertWithoutGrowing(std::move(controlPoint))) return;
  if (static_cast<double>(count_) / static_cast<double>(buckets_.size()) < 0.7) return;
  ControlPointRegistry grown;
  grown.buckets_.assign(buckets_.size() * 2, {});
  for (auto& bucket : buckets_)
    for (auto& point : bucket) grown.insertWithoutGrowing(std::move(point));
  *this = std::move(grown);
}

std::vector<std::shared_ptr<ExconControlPoint>> ControlPointRegistry::allControlPoints() const {
  std::vector<std::shared_ptr<ExconControlPoint>> all;
  for (const auto& bucket : buckets_) all.insert(all.end(), bucket.begin(), bucket.end());
  return all;
}

TriggerTransceiver::TriggerTransceiver(TransceiverKind kind, const std::shared_ptr<Trigger>& trigger)
    : kind_(kind), trigger_(trigger) {}

std::shared_ptr<TriggerTransceiver> TriggerTransceiver::make(const std::shared_ptr<Trigger>& trigger) {
  assertMainThread();
  std::shared_ptr<TriggerTransceiver> transceiver;
  if (dynamic_cast<const DMXTrigger*>(trigger.get()))
    transceiver = std::make_shared<DMXTriggerTransceiver>(trigger);
  else if (dynamic_cast<const KeyTrigger*>(trigger.get()))
    transceiver = std::make_shared<KeyTriggerTransceiver>(trigger);
  else if (dynamic_cast<const MIDITrigger*>(trigger.get()))
    transceiver = std::make_shared<MIDITriggerTransceiver>(trigger);
  else
    return nullptr;

  // The handler keeps the transceiver alive until the implementation's
  // invalidate() lets go of it.
  auto binding = trigger->binding();
  auto action = binding ? binding->action() : nullptr;
  static const Action kNoAction;
  transceiver->actionImpl_ = ActionImplFactory::makeActionImpl(
      action ? *action : kNoAction, [transceiver] { transceiver->updateFeedback(); });

  transceiver->updateActionIsInapplicable();
  transceiver->updateCanSendFeedback();
  if (auto* midi = transceiver->feedbackSender()) {
    midi->feedbackState_ = TriggerState{transceiver->actionImpl_->feedbackState()};
    midi->feedbackAuxData_ = transceiver->actionImpl_->feedbackAuxData();
  }
  liveSet(transceiver->kind_).insert(transceiver);
  exconControlPointsQueue()->async([transceiver] { transceiver->connectToControlPoint(); });
  return transceiver;
}

void TriggerTransceiver::connectToControlPoint() {
  // A trigger already gone cannot name its control; such a transceiver was
  // invalidated before this step, so it stays unconnected.
  auto trigger = trigger_.value();
  if (!trigger) return;
  auto& registry = ControlPointRegistry::forKind(kind_);
  auto controlPoint = registry.lookup(*trigger);
  if (!controlPoint) {
    controlPoint = ExconControlPoint::make(*trigger);
    registry.insert(controlPoint);
  }
  controlPoint->transceivers_.push_back(shared_from_this());
  controlPoint_ = controlPoint;
  controlPoint->updateDesignatedFeedbackSender();
}

void TriggerTransceiver::disconnectFromControlPoint() {
  auto controlPoint = controlPoint_.lock();
  if (!controlPoint) return;
  std::erase_if(controlPoint->transceivers_, [this](const auto& t) { return t.get() == this; });
  controlPoint_.reset();
  controlPoint->updateDesignatedFeedbackSender();
}

void TriggerTransceiver::invalidate() {
  assertMainThread();
  auto self = shared_from_this();
  exconControlPointsQueue()->async([self] {
    self->disconnectFromControlPoint();
    // A MIDI transceiver's trigger is read on this queue until here.
    if (self->feedbackSender()) self->trigger_.setValue(nullptr);
  });
  if (auto* midi = feedbackSender()) midi->cancelPendingNoteOff();
  if (actionImpl_) {
    actionImpl_->invalidate();
    actionImpl_.reset();
  }
  if (!feedbackSender()) trigger_.setValue(nullptr);
  liveSet(kind_).erase(self);
}

void TriggerTransceiver::updateActionIsInapplicable() {
  if (!actionImpl_) return;
  const bool inapplicable = actionImpl_->isInapplicable();
  if (inapplicable == actionIsInapplicable_) return;
  platform::NotificationCenter::defaultCenter().post(kTransceiverActionIsInapplicableWillChangeNotification,
                                                     this);
  actionIsInapplicable_ = inapplicable;
  updateCanSendFeedback();
}

void TriggerTransceiver::updateCanSendFeedback() {
  const bool can = actionImpl_ && actionImpl_->hasAction() && !actionIsInapplicable_ && feedbackRightHolds();
  if (canSendFeedback_.exchange(can) == can) return;
  exconControlPointsQueue()->async([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    if (auto controlPoint = self->controlPoint_.lock()) controlPoint->updateDesignatedFeedbackSender();
  });
}

bool TriggerTransceiver::performChange(const TriggerStateChange& change, double timestamp) {
  auto& center = platform::NotificationCenter::defaultCenter();
  bool did = false;
  switch (change.kind()) {
    case TriggerStateChange::Kind::isActive:
      if (change.active()) {
        did = actionImpl_ && actionImpl_->activate(timestamp);
        center.post(kTriggerStateDidActivateNotification, this);
      } else {
        if (auto* sender = feedbackSender()) sender->updateControlPointAsync();
        did = actionImpl_ && actionImpl_->deactivate(timestamp);
        center.post(kTriggerStateDidDeactivateNotification, this);
      }
      break;
    case TriggerStateChange::Kind::value:
      did = actionImpl_ && actionImpl_->setValue(change.payload(), timestamp);
      center.post(kTriggerStateValueDidChangeNotification, this);
      break;
    case TriggerStateChange::Kind::valueChange:
      if (actionImpl_) {
        const double value = std::clamp(actionImpl_->feedbackState() + change.payload(), 0.0, 1.0);
        did = actionImpl_->setValue(value, timestamp);
      }
      center.post(kTriggerStateValueDidChangeNotification, this);
      break;
  }
  return did;
}

TriggerEvaluationAndActionResult TriggerTransceiver::performStateChanges(
    const std::vector<TriggerStateChange>& changes, double timestamp) {
  assertMainThread();
  if (changes.empty()) return TriggerEvaluationAndActionResult::noEffect;
  beginTriggerEvaluation(platform::senderIdentity(this));
  std::vector<ChangeOutcome> outcomes;
  outcomes.reserve(changes.size());
  for (const auto& change : changes) {
    ChangeOutcome outcome;
    outcome.hadImplementation = actionImpl_ != nullptr;
    outcome.implementationIsPlaceholder = actionImpl_ && !actionImpl_->hasAction();
    outcome.didSomething = performChange(change, timestamp);
    outcomes.push_back(outcome);
  }
  endTriggerEvaluation(platform::senderIdentity(this));
  return combineEvaluationResult(outcomes);
}

TriggerEvaluationAndActionResult TriggerTransceiver::simulateActive(bool active) {
  return performStateChanges({TriggerStateChange::isActive(active)},
                             platform::Scheduler::real().wallNow().timeIntervalSinceReferenceDate);
}

TriggerEvaluationAndActionResult TriggerTransceiver::simulateValue(double value) {
  return performStateChanges({TriggerStateChange::value(value)},
                             platform::Scheduler::real().wallNow().timeIntervalSinceReferenceDate);
}

void TriggerTransceiver::updateFeedback() {
  assertMainThread();
  auto* sender = feedbackSender();
  if (!actionImpl_ || !sender) return;
  TriggerState state{actionImpl_->feedbackState()};
  auto auxData = actionImpl_->feedbackAuxData();
  exconControlPointsQueue()->async([self = shared_from_this(), sender, state, auxData = std::move(auxData)] {
    sender->sendFeedbackIfNeeded(state, auxData);
  });
}

const std::set<std::shared_ptr<TriggerTransceiver>>& TriggerTransceiver::liveTransceivers(
    TransceiverKind kind) {
  return liveSet(kind);
}

TriggerTransceiver::AutoCreatedBinding& TriggerTransceiver::lastAutoCreatedBinding(TransceiverKind kind) {
  static AutoCreatedBinding last[3];
  return last[static_cast<int>(kind)];
}

std::string TriggerTransceiver::description() const {
  auto t = trigger();
  return fmt::format("<{} {}>",
                     kind_ == TransceiverKind::midi  ? "MIDI"
                     : kind_ == TransceiverKind::dmx ? "DMX"
                                                     : "Key",
                     t ? t->description() : std::string("(no trigger)"));
}

void setMIDIFeedbackOutput(std::shared_ptr<MIDIFeedbackOutput> output) {
  std::lock_guard guard(hooksMutex());
  feedbackOutput() = std::move(output);
}

void setShiftPressedSource(std::function<bool()> source) {
  std::lock_guard guard(hooksMutex());
  shiftPressedSource() = std::move(source);
}

bool exconShiftIsPressed() {
  return shiftIsPressed();
}

void exconShiftStateDidChange() {
  assertMainThread();
  const auto& live = TriggerTransceiver::liveTransceivers(TransceiverKind::midi);
  const std::vector<std::shared_ptr<TriggerTransceiver>> transceivers(live.begin(), live.end());
  for (const auto& transceiver : transceivers) transceiver->updateCanSendFeedback();
}

MIDITriggerTransceiver::MIDITriggerTransceiver(const std::shared_ptr<Trigger>& trigger)
    : TriggerTransceiver(TransceiverKind::midi, trigger) {}

bool MIDITriggerTransceiver::feedbackRightHolds() const {
  auto t = std::dynamic_pointer_cast<MIDITrigger>(trigger());
  if (!t) return false;
  auto binding = t->binding();
  auto configuration = binding ? binding->configuration() : nullptr;
  if (!configuration || configuration->isLocked()) return false;
  if (actionImpl() && actionImpl()->isShiftAction()) return true;
  return shiftIsPressed() == t->shift();
}

void MIDITriggerTransceiver::sendFeedbackIfNeeded(TriggerState state,
                                                  std::optional<TriggerFeedbackAuxData> auxData) {
  if (state == feedbackState_ && auxData == feedbackAuxData_) return;
  const char* reason = !didEverSendFeedback_        ? "Initial feedback"
                       : !(state == feedbackState_) ? "State change"
                                                    : "Aux data change";
  feedbackState_ = state;
  feedbackAuxData_ = std::move(auxData);
  didEverSendFeedback_ = true;
  sendFeedback(reason);
}

void MIDITriggerTransceiver::sendFeedback(const std::string& reason) {
  auto controlPoint = this->controlPoint();
  if (!controlPoint || controlPoint->designatedFeedbackSender().get() != this) return;
  std::shared_ptr<MIDIFeedbackOutput> output;
  {
    std::lock_guard guard(hooksMutex());
    output = feedbackOutput();
  }
  if (output) output->sendFeedback(*this, feedbackState_, feedbackAuxData_, reason);
}

void MIDITriggerTransceiver::resetFeedback() {
  std::shared_ptr<MIDIFeedbackOutput> output;
  {
    std::lock_guard guard(hooksMutex());
    output = feedbackOutput();
  }
  if (output) output->resetFeedback(*this);
}

void MIDITriggerTransceiver::updateControlPointAsync() {
  exconControlPointsQueue()->async([self = shared_from_this()] {
    if (auto* sender = self->feedbackSender()) sender->sendFeedback("Refresh after input");
  });
}

void startTransceiver(const std::shared_ptr<Trigger>& trigger) {
  if (!trigger) return;
  tellConfigurationViews(*trigger);
  trigger->transceiverSlot().setValue(TriggerTransceiver::make(trigger));
}

void DMXTriggerTransceiver::evaluateDMXEvent(const IncomingDMXEvent& event,
                                             const StateChangesCompletion& completion) const {
  auto dmx = std::dynamic_pointer_cast<DMXTrigger>(trigger());
  auto changes = dmx ? tarnovel::evaluateDMXEvent(*dmx, event) : std::nullopt;
  if (!changes) return completion(std::nullopt, 0.0);
  completion(std::move(changes), event.timestamp);
}

namespace {
std::shared_ptr<platform::Queue>& noteOffTimerQueue() {
  static std::shared_ptr<platform::Queue> queue;
  return queue;
}
}  // namespace

void setMIDINoteOffTimerQueue(std::shared_ptr<platform::Queue> queue) {
  noteOffTimerQueue() = std::move(queue);
}

void MIDITriggerTransceiver::evaluateMIDIEvent(const IncomingMIDIEvent& event, ExconLogItem* logItem,
                                               const StateChangesCompletion& completion) {
  // The trigger itself is let go of on the control-points queue, after
  // feedback; the action implementation goes at once when stopped.
  auto midi = std::dynamic_pointer_cast<MIDITrigger>(trigger());
  if (!midi || !actionImpl()) return completion(std::nullopt, 0.0);
  if (!noteOffDebouncer_) {
    auto queue = noteOffTimerQueue() ? noteOffTimerQueue() : platform::Scheduler::real().mainQueue();
    noteOffDebouncer_ = std::make_unique<MIDINoteOffDebouncer>(std::move(queue));
  }
  const bool isShiftAction = actionImpl() && actionImpl()->isShiftAction();
  tarnovel::evaluateMIDIEvent(*midi, event, isShiftAction, *noteOffDebouncer_, logItem, completion);
}

void MIDITriggerTransceiver::cancelPendingNoteOff() {
  if (noteOffDebouncer_) noteOffDebouncer_->cancel();
}

void stopTransceiver(const std::shared_ptr<Trigger>& trigger) {
  if (!trigger) return;
  tellConfigurationViews(*trigger);
  if (auto transceiver = trigger->transceiverSlot().value()) {
    transceiver->invalidate();
    trigger->transceiverSlot().setValue(nullptr);
  }
}

}  // namespace tarnovel
