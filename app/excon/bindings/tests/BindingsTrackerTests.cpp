#include "app/excon/bindings/BindingsTracker.h"
#include "app/excon/bindings/tests/support/BindingsTestSupport.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/undo/UndoManager.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::test;

namespace bindings_tracker_tests {

std::shared_ptr<TriggerTransceiver> transceiverOf(const std::shared_ptr<Binding>& binding) {
  return binding->trigger()->transceiverSlot().value();
}

// A project with bindings in every category and several configurations:
// DMX runs its current and a separate live configuration, MIDI has two
// configurations of which A is current, keys run one configuration that is
// both current and live.
struct TrackedProject : BindingsProject {
  TrackedProject() {
    dmxLive = addConfiguration(dmx());
    dmx()->setLiveBindingsConfiguration(dmxLive);
    dmxCurrent = bind(dmx()->current(), DMXTrigger::initWithType());
    dmxLiveBinding = bind(dmxLive, DMXTrigger::initWithType());
    midiA = midi()->current();
    midiB = addConfiguration(midi());
    a1 = bind(midiA, MIDITrigger::initWithType());
    a2 = bind(midiA, MIDITrigger::initWithType());
    b1 = bind(midiB, MIDITrigger::initWithType());
    keys()->setLiveBindingsConfiguration(keys()->current());
    key = bind(keys()->current(), KeyTrigger::initWithType());
  }
  static std::shared_ptr<Binding> bind(const std::shared_ptr<BindingsConfiguration>& configuration,
                                       std::shared_ptr<Trigger> trigger) {
    auto binding = Binding::make(std::move(trigger), {{"type", std::string("MasterIntensity")}});
    configuration->addBinding(binding);
    return binding;
  }
  std::set<std::shared_ptr<Binding>> running(std::initializer_list<std::shared_ptr<Binding>> all) const {
    std::set<std::shared_ptr<Binding>> result;
    for (const auto& binding : all)
      if (transceiverOf(binding)) result.insert(binding);
    return result;
  }
  std::set<std::shared_ptr<Binding>> running() const {
    return running({dmxCurrent, dmxLiveBinding, a1, a2, b1, key});
  }

  std::shared_ptr<BindingsConfiguration> dmxLive, midiA, midiB;
  std::shared_ptr<Binding> dmxCurrent, dmxLiveBinding, a1, a2, b1, key;
};

class BindingsTrackerTest : public ::testing::Test {
 protected:
  ~BindingsTrackerTest() override {
    tracker.stopTracking();
    drainControlPoints();
  }
  void track(const std::shared_ptr<Document>& document) {
    tracker.stopTracking();
    tracker.setDocument(document);
    tracker.startTracking();
  }
  std::size_t liveCount() const {
    std::size_t count = 0;
    for (auto kind : {TransceiverKind::dmx, TransceiverKind::midi, TransceiverKind::key})
      count += TriggerTransceiver::liveTransceivers(kind).size();
    return count;
  }

  platform::VirtualScheduler time;
  BindingsTracker tracker{time};
  ScopedRecordingActions actions;
  TrackedProject project;
};

TEST_F(BindingsTrackerTest, RunsCurrentAndLiveConfigurationsAndFollowsTheirChoice) {
  track(project.document);
  using Set = std::set<std::shared_ptr<Binding>>;
  EXPECT_EQ(project.running(),
            (Set{project.dmxCurrent, project.dmxLiveBinding, project.a1, project.a2, project.key}));
  EXPECT_EQ(tracker.activeBindings(), project.running());
  EXPECT_EQ(liveCount(), 5u) << "the key configuration, current and live, counts once";
  EXPECT_EQ(actions.made, 5);

  // Switching MIDI to B runs B's bindings instead of A's.
  test::endEvent(*project.document->undoManager());  // the project's set-up
  auto a1Transceiver = transceiverOf(project.a1);
  actions.state->calls.clear();
  project.midi()->setCurrentConfiguration(project.midiB);
  EXPECT_EQ(actions.state->calls, (std::vector<std::string>{"make", "invalidate", "invalidate"}))
      << "the new configuration starts before the old one stops";
  EXPECT_EQ(project.running(), (Set{project.dmxCurrent, project.dmxLiveBinding, project.b1, project.key}));
  EXPECT_EQ(a1Transceiver->actionImpl(), nullptr) << "stopped and invalidated";

  // Undo brings A back with fresh transceivers.
  test::endEvent(*project.document->undoManager());
  project.document->undoManager()->undo();
  EXPECT_EQ(project.running(),
            (Set{project.dmxCurrent, project.dmxLiveBinding, project.a1, project.a2, project.key}));
  EXPECT_NE(transceiverOf(project.a1), a1Transceiver);

  // The live DMX configuration stops running when it is unset.
  project.dmx()->setLiveBindingsConfiguration(nullptr);
  EXPECT_FALSE(transceiverOf(project.dmxLiveBinding));

  // Editing the list of configurations alone touches no transceiver.
  const int made = actions.made;
  project.addConfiguration(project.midi());
  project.addConfiguration(project.keys());
  time.runUntilIdle();
  EXPECT_EQ(actions.made, made);

  // A binding added to or removed from a running configuration follows.
  auto added = TrackedProject::bind(project.midiA, MIDITrigger::initWithType());
  EXPECT_TRUE(transceiverOf(added));
  project.midiA->removeBinding(added);
  EXPECT_FALSE(transceiverOf(added));
}

TEST_F(BindingsTrackerTest, ABurstOfEditsRestartsEachBindingOnceAfterThePass) {
  track(project.document);
  auto before = transceiverOf(project.a1);
  const int made = actions.made;
  auto trigger = std::static_pointer_cast<MIDITrigger>(project.a1->trigger());
  trigger->setNote(40);
  trigger->setChannel(3);
  project.a1->setActionParameters({{"type", std::string("MasterIntensity")}, {"x", 1.0}});
  // Not before the pass ends: the announced change has to land first.
  EXPECT_EQ(transceiverOf(project.a1), before);
  time.runUntilIdle();
  EXPECT_EQ(actions.made, made + 1);
  auto after = transceiverOf(project.a1);
  ASSERT_TRUE(after);
  EXPECT_NE(after, before);
  auto point = exconControlPointsQueue()->sync([&] { return after->controlPoint(); });
  ASSERT_TRUE(point);
  EXPECT_TRUE(point->matches(*trigger)) << "the new transceiver sits on the edited control";

  // Edited, then deleted in the same pass: stopped, and not restarted.
  std::static_pointer_cast<MIDITrigger>(project.a2->trigger())->setNote(41);
  project.midiA->removeBinding(project.a2);
  time.runUntilIdle();
  EXPECT_FALSE(transceiverOf(project.a2));
  EXPECT_EQ(actions.made, made + 1);
}

TEST_F(BindingsTrackerTest, SwitchingProjectsStopsTheOldAndStartsTheNew) {
  track(project.document);
  TrackedProject other;
  track(other.document);
  EXPECT_TRUE(project.running().empty());
  EXPECT_EQ(other.running().size(), 5u);
  EXPECT_EQ(liveCount(), 5u);

  // A pending restart finds nothing once tracking stopped.
  std::static_pointer_cast<MIDITrigger>(other.a1->trigger())->setNote(9);
  track(nullptr);
  time.runUntilIdle();
  EXPECT_TRUE(other.running().empty());
  EXPECT_EQ(liveCount(), 0u);

  // The old project's observations are gone too.
  other.midi()->setCurrentConfiguration(other.midiB);
  EXPECT_TRUE(other.running().empty());
}

}  // namespace bindings_tracker_tests
