#include "TarnovelBase/TriggerEvaluation.h"
#include "app/excon/bindings/TriggerTransceiver.h"
#include "app/excon/bindings/tests/support/BindingsTestSupport.h"
#include "platform/notify/NotificationCenter.h"

#include <gtest/gtest.h>
#include <mutex>

using namespace tarnovel;
using namespace tarnovel::test;

namespace transceiver_tests {

// What reached the controller, in order (written on the control-points queue).
class RecordingFeedbackOutput final : public MIDIFeedbackOutput {
 public:
  struct Sent {
    const MIDITriggerTransceiver* sender;
    std::string what;  // a reason, or "reset"
    double state;
  };
  void sendFeedback(MIDITriggerTransceiver& sender, const TriggerState& state,
                    const std::optional<TriggerFeedbackAuxData>&, const std::string& reason) override {
    EXPECT_TRUE(platform::Queue::currentSpecificEquals(exconControlPointsQueueKey(),
                                                       kExconControlPointsQueueIdentifierValue));
    std::lock_guard guard(mutex);
    sent.push_back({&sender, reason, state.value});
  }
  void resetFeedback(MIDITriggerTransceiver& sender) override {
    std::lock_guard guard(mutex);
    sent.push_back({&sender, "reset", 0});
  }
  std::vector<Sent> take() {
    drainControlPoints();
    std::lock_guard guard(mutex);
    return std::exchange(sent, {});
  }
  std::mutex mutex;
  std::vector<Sent> sent;
};

class TransceiverTest : public ::testing::Test {
 protected:
  TransceiverTest() {
    setMIDIFeedbackOutput(output);
    setShiftPressedSource([this] { return shiftPressed; });
    configuration = project.midi()->current();
  }
  ~TransceiverTest() override {
    for (const auto& binding : configuration->allBindings()) stopTransceiver(binding->trigger());
    drainControlPoints();
    setMIDIFeedbackOutput(nullptr);
    setShiftPressedSource(nullptr);
  }
  std::shared_ptr<Binding> start(std::shared_ptr<Binding> binding) {
    configuration->addBinding(binding);
    startTransceiver(binding->trigger());
    return binding;
  }
  static std::shared_ptr<TriggerTransceiver> transceiverOf(const std::shared_ptr<Binding>& binding) {
    return binding->trigger()->transceiverSlot().value();
  }
  static std::shared_ptr<ExconControlPoint> controlPointOf(const std::shared_ptr<Binding>& binding) {
    auto transceiver = transceiverOf(binding);
    return exconControlPointsQueue()->sync([&] { return transceiver->controlPoint(); });
  }
  static std::shared_ptr<TriggerTransceiver> designatedOf(const std::shared_ptr<ExconControlPoint>& point) {
    return exconControlPointsQueue()->sync([&] { return point->designatedFeedbackSender(); });
  }

  BindingsProject project;
  ScopedRecordingActions actions;
  std::shared_ptr<RecordingFeedbackOutput> output = std::make_shared<RecordingFeedbackOutput>();
  bool shiftPressed = false;
  std::shared_ptr<BindingsConfiguration> configuration;
};

TEST_F(TransceiverTest, BindingsOnOneNoteShareAControlPointAndTheFirstEligibleSends) {
  auto placeholder = start(midiNoteBinding(60, "Bogus"));
  auto first = start(midiNoteBinding(60));
  auto second = start(midiNoteBinding(60));
  auto elsewhere = start(midiNoteBinding(61));

  auto point = controlPointOf(first);
  ASSERT_TRUE(point);
  EXPECT_EQ(controlPointOf(placeholder), point);
  EXPECT_EQ(controlPointOf(second), point);
  EXPECT_NE(controlPointOf(elsewhere), point);
  EXPECT_EQ(exconControlPointsQueue()->sync([&] { return point->transceivers().size(); }), 3u);
  // The placeholder never gets the right to send feedback.
  EXPECT_FALSE(transceiverOf(placeholder)->canSendFeedback());
  EXPECT_EQ(designatedOf(point), transceiverOf(first));

  // Inapplicable: the designation moves on, announced before the change.
  std::vector<bool> seenWhenAnnounced;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      kTransceiverActionIsInapplicableWillChangeNotification, transceiverOf(first).get(),
      [&](const platform::Notification&) {
        seenWhenAnnounced.push_back(transceiverOf(first)->actionIsInapplicable());
      });
  actions.state->inapplicable = true;
  transceiverOf(first)->updateActionIsInapplicable();
  EXPECT_EQ(seenWhenAnnounced, std::vector<bool>{false}) << "announced once, before the change";
  EXPECT_TRUE(transceiverOf(first)->actionIsInapplicable());
  transceiverOf(first)->updateActionIsInapplicable();
  EXPECT_EQ(seenWhenAnnounced.size(), 1u) << "an unchanged value is not announced";
  EXPECT_EQ(designatedOf(point), transceiverOf(second));
  transceiverOf(second)->updateActionIsInapplicable();
  EXPECT_EQ(designatedOf(point), nullptr);

  actions.state->inapplicable = false;
  transceiverOf(second)->updateActionIsInapplicable();
  transceiverOf(first)->updateActionIsInapplicable();
  EXPECT_EQ(designatedOf(point), transceiverOf(first));
  output->take();

  // Going away hands over to the next eligible one, resetting the control first.
  auto leaving = transceiverOf(first);
  stopTransceiver(first->trigger());
  EXPECT_EQ(designatedOf(point), transceiverOf(second));
  const auto sent = output->take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].what, "reset");
  EXPECT_EQ(sent[0].sender, leaving->feedbackSender());
  EXPECT_EQ(sent[1].what, "Designated sender");
  EXPECT_EQ(sent[1].sender, transceiverOf(second)->feedbackSender());
}

TEST_F(TransceiverTest, ControlPointsStayAndAreReusedAndTheRegistryGrows) {
  auto binding = start(midiNoteBinding(1));
  auto point = controlPointOf(binding);
  stopTransceiver(binding->trigger());
  drainControlPoints();
  EXPECT_TRUE(exconControlPointsQueue()->sync([&] { return point->transceivers().empty(); }));
  startTransceiver(binding->trigger());
  EXPECT_EQ(controlPointOf(binding), point);

  // Fill a fresh registry past 0.7 of its 64 buckets: the 45th doubles it.
  ControlPointRegistry registry;
  std::vector<std::shared_ptr<Trigger>> triggers;
  for (int channel = 0; channel < 45; ++channel) {
    auto trigger = DMXTrigger::initWithType();
    trigger->setChannel(channel);
    triggers.push_back(trigger);
    registry.insert(ExconControlPoint::make(*trigger));
    EXPECT_EQ(registry.bucketCount(), channel < 44 ? 64u : 128u) << channel;
  }
  EXPECT_EQ(registry.count(), 45u);
  for (const auto& trigger : triggers) EXPECT_TRUE(registry.lookup(*trigger)) << trigger->description();
  // The same control again replaces in place.
  registry.insert(ExconControlPoint::make(*triggers.front()));
  EXPECT_EQ(registry.count(), 45u);
}

TEST_F(TransceiverTest, FeedbackRightFollowsShiftLayerAndLock) {
  auto plain = start(midiNoteBinding(10));
  auto shifted = midiNoteBinding(11);
  std::static_pointer_cast<MIDITrigger>(shifted->trigger())->setShift(true);
  start(shifted);
  EXPECT_TRUE(transceiverOf(plain)->canSendFeedback());
  EXPECT_FALSE(transceiverOf(shifted)->canSendFeedback());
  shiftPressed = true;
  transceiverOf(plain)->updateCanSendFeedback();
  transceiverOf(shifted)->updateCanSendFeedback();
  EXPECT_FALSE(transceiverOf(plain)->canSendFeedback());
  EXPECT_TRUE(transceiverOf(shifted)->canSendFeedback());
  EXPECT_EQ(designatedOf(controlPointOf(shifted)), transceiverOf(shifted));

  configuration->setIsLocked(true);
  transceiverOf(shifted)->updateCanSendFeedback();
  EXPECT_FALSE(transceiverOf(shifted)->canSendFeedback());
  EXPECT_EQ(designatedOf(controlPointOf(shifted)), nullptr);

  // DMX and key transceivers never send feedback.
  auto dmx = Binding::make(DMXTrigger::initWithType(), {{"type", std::string("MasterIntensity")}});
  project.dmx()->current()->addBinding(dmx);
  startTransceiver(dmx->trigger());
  EXPECT_EQ(transceiverOf(dmx)->feedbackSender(), nullptr);
  EXPECT_EQ(designatedOf(controlPointOf(dmx)), nullptr);
  stopTransceiver(dmx->trigger());
}

TEST_F(TransceiverTest, PerformingIsFramedAndFlaggedAndJudgedByTheFirstChange) {
  auto binding = start(midiNoteBinding(20));
  auto transceiver = transceiverOf(binding);
  std::vector<std::string> posted;
  auto& center = platform::NotificationCenter::defaultCenter();
  std::vector<platform::NotificationObserver> observers;
  for (const char* name : {kTriggerEvaluationDidBeginNotification, kTriggerEvaluationDidEndNotification,
                           kTriggerStateDidActivateNotification, kTriggerStateDidDeactivateNotification,
                           kTriggerStateValueDidChangeNotification}) {
    observers.push_back(center.addObserver(name, transceiver.get(), [&](const platform::Notification& n) {
      posted.push_back(n.name + (isEvaluatingTriggers.load() ? "+" : "-"));
    }));
  }

  using R = TriggerEvaluationAndActionResult;
  EXPECT_EQ(transceiver->performStateChanges({}, 1.0), R::noEffect);
  EXPECT_TRUE(posted.empty());

  EXPECT_EQ(transceiver->performStateChanges(
                {TriggerStateChange::isActive(true), TriggerStateChange::isActive(false)}, 1.0),
            R::didPerform);
  EXPECT_EQ(posted, (std::vector<std::string>{"triggerEvaluationDidBegin+", "triggerStateDidActivate+",
                                              "triggerStateDidDeactivate+", "triggerEvaluationDidEnd-"}));
  EXPECT_EQ(actions.state->calls, (std::vector<std::string>{"make", "activate", "deactivate"}));
  EXPECT_FALSE(isEvaluatingTriggers.load());

  // Wheel steps are clamped to 0...1 around the feedback state.
  actions.state->calls.clear();
  actions.state->feedbackState = 0.95;
  transceiver->performStateChanges({TriggerStateChange::valueChange(0.1)}, 1.0);
  actions.state->feedbackState = 0.05;
  transceiver->performStateChanges({TriggerStateChange::valueChange(-0.1)}, 1.0);
  EXPECT_EQ(actions.state->calls, (std::vector<std::string>{"setValue 1.000000", "setValue 0.000000"}));

  actions.state->didSomething = false;
  EXPECT_EQ(transceiver->simulateValue(0.5), R::noEffect);

  // A placeholder reports the invalid action; without implementation the
  // release is still announced and did nothing.
  auto bogus = start(midiNoteBinding(21, "Bogus"));
  EXPECT_EQ(transceiverOf(bogus)->simulateActive(true), R::invalidAction);
  auto gone = transceiverOf(bogus);
  stopTransceiver(bogus->trigger());
  int released = 0;
  auto releaseObserver = center.addObserver(kTriggerStateDidDeactivateNotification, gone.get(),
                                            [&](const platform::Notification&) { ++released; });
  EXPECT_EQ(gone->simulateActive(false), R::noEffect);
  EXPECT_EQ(released, 1);
}

TEST_F(TransceiverTest, FeedbackIsSentOnlyOnChangeInOrderWithItsReason) {
  actions.state->feedbackState = 0.0;
  auto binding = start(midiNoteBinding(30));
  auto transceiver = transceiverOf(binding);
  output->take();  // the designation's own send

  // Equal to the state stored at creation: nothing, though never sent.
  actions.last->feedbackChanged();
  EXPECT_TRUE(output->take().empty());

  actions.state->feedbackState = 1.0;
  actions.last->feedbackChanged();
  actions.state->feedbackState = 0.5;
  actions.last->feedbackChanged();
  TriggerFeedbackAuxData aux;
  aux.label = "Fader";
  actions.state->auxData = aux;
  actions.last->feedbackChanged();
  actions.last->feedbackChanged();
  const auto sent = output->take();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].what, "Initial feedback");
  EXPECT_EQ(sent[0].state, 1.0);
  EXPECT_EQ(sent[1].what, "State change");
  EXPECT_EQ(sent[1].state, 0.5);
  EXPECT_EQ(sent[2].what, "Aux data change");

  // Invalidation releases the implementation and with it the handler.
  stopTransceiver(binding->trigger());
  EXPECT_EQ(actions.state->invalidations, 1);
  EXPECT_EQ(transceiver->actionImpl(), nullptr);
  EXPECT_FALSE(TriggerTransceiver::liveTransceivers(TransceiverKind::midi).contains(transceiver));
}

}  // namespace transceiver_tests
