#include "app/excon/bindings/ExconLogItem.h"
#include "app/excon/bindings/IncomingTriggerEvaluation.h"
#include "app/excon/bindings/TriggerTransceiver.h"
#include "app/excon/bindings/tests/support/BindingsTestSupport.h"
#include "platform/dispatch/Queue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarnovel;
using namespace tarnovel::test;
using platform::MIDICommand;

namespace incoming_trigger_evaluation_tests {

using Changes = std::vector<TriggerStateChange>;
using Result = std::optional<Changes>;
const auto on = TriggerStateChange::isActive(true);
const auto off = TriggerStateChange::isActive(false);

std::string show(const Result& result) {
  if (!result) return "mismatch";
  std::string text = "[";
  for (const auto& change : *result) {
    if (text.size() > 1) text += ", ";
    text += change.kind() == TriggerStateChange::Kind::isActive ? (change.active() ? "on" : "off")
            : change.kind() == TriggerStateChange::Kind::value  ? "value " + std::to_string(change.payload())
                                                                : "step " + std::to_string(change.payload());
  }
  return text + "]";
}

class MIDIEvaluationTest : public ::testing::Test {
 protected:
  // Every completion, in the order they ran.
  struct Completed {
    Result changes;
    double time;
  };
  StateChangesCompletion recorder() {
    return [this](Result changes, double time) { completed.push_back({std::move(changes), time}); };
  }
  Result evaluate(const MIDITrigger& trigger, const MIDICommand& command, bool shift = false,
                  std::optional<std::string> endpoint = std::nullopt, bool isShiftAction = false) {
    completed.clear();
    evaluateMIDIEvent(trigger, {std::move(endpoint), command, shift}, isShiftAction, debouncer, nullptr,
                      recorder());
    EXPECT_EQ(completed.size(), 1u) << "completions of one event";
    return completed.empty() ? Result{} : completed.back().changes;
  }

  platform::VirtualScheduler time;
  MIDINoteOffDebouncer debouncer{time.mainQueue()};
  std::vector<Completed> completed;
};

std::shared_ptr<MIDITrigger> midiTrigger(TriggerType type, MIDICommandType command,
                                         void (*setUp)(MIDITrigger&) = nullptr) {
  auto trigger = MIDITrigger::initWithType(type);
  trigger->setCommandType(command);
  if (setUp) setUp(*trigger);
  return trigger;
}

TEST_F(MIDIEvaluationTest, CommandsBecomeTheTriggersStateChanges) {
  using T = TriggerType;
  using C = MIDICommandType;
  struct Case {
    const char* what;
    std::shared_ptr<MIDITrigger> trigger;
    MIDICommand command;
    Result expected;
  };
  auto note = [](MIDITrigger& t) { t.setNote(36); };
  auto onOffNote = [](MIDITrigger& t) {
    t.setNote(36);
    t.setIsOnOff(true);
  };
  auto fineWheel = [](MIDITrigger& t) {
    t.setNote(36);
    t.setWheelSensitivity(0.0001);
  };
  auto backWheel = [](MIDITrigger& t) {
    t.setNote(36);
    t.setWheelSensitivity(0.01);
    t.setWheelDirection(MIDIWheelDirection::negative);
  };
  auto cc7 = [](MIDITrigger& t) {
    t.setControllerNumber(7);
    t.setWheelSensitivity(0.01);
  };
  auto cc7Inverted = [](MIDITrigger& t) {
    t.setControllerNumber(7);
    t.setIsInverted(true);
  };
  auto cc7Value100 = [](MIDITrigger& t) {
    t.setControllerNumber(7);
    t.setControllerValue(100);
  };
  auto cc7OnOff = [](MIDITrigger& t) {
    t.setControllerNumber(7);
    t.setIsOnOff(true);
  };
  auto program4 = [](MIDITrigger& t) { t.setProgramNumber(4); };
  auto inverted = [](MIDITrigger& t) { t.setIsInverted(true); };
  auto brokenSensitivity = [](MIDITrigger& t) {
    t.setControllerNumber(7);
    t.setWheelSensitivity(std::numeric_limits<double>::quiet_NaN());
  };
  const Case cases[] = {
      {"note on with velocity 0 still presses", midiTrigger(T::button, C::noteOnOff, note),
       MIDICommand::noteOn(0, 36, 0), Changes{on}},
      {"note off releases", midiTrigger(T::button, C::noteOnOff, note), MIDICommand::noteOff(0, 36),
       Changes{off}},
      {"another note", midiTrigger(T::button, C::noteOnOff, note), MIDICommand::noteOn(0, 37, 99),
       std::nullopt},
      {"another channel", midiTrigger(T::button, C::noteOnOff, note), MIDICommand::noteOn(1, 36, 99),
       std::nullopt},
      {"on/off button, note on", midiTrigger(T::button, C::noteOnOff, onOffNote),
       MIDICommand::noteOn(0, 36, 9), Changes{on, off}},
      {"on/off button, note off", midiTrigger(T::button, C::noteOnOff, onOffNote),
       MIDICommand::noteOff(0, 36), Changes{on, off}},
      {"wheel note: smallest step", midiTrigger(T::wheel, C::noteOnOff, fineWheel),
       MIDICommand::noteOn(0, 36, 1), Changes{TriggerStateChange::valueChange(0.0005)}},
      {"wheel note: negative", midiTrigger(T::wheel, C::noteOnOff, backWheel), MIDICommand::noteOn(0, 36, 1),
       Changes{TriggerStateChange::valueChange(-0.01)}},
      {"wheel note off", midiTrigger(T::wheel, C::noteOnOff, backWheel), MIDICommand::noteOff(0, 36),
       std::nullopt},
      {"fader on a note", midiTrigger(T::fader, C::noteOnOff, note), MIDICommand::noteOn(0, 36, 1),
       std::nullopt},
      {"controller on a note trigger", midiTrigger(T::button, C::noteOnOff, note),
       MIDICommand::controlChange(0, 36, 1), std::nullopt},
      {"relative +1", midiTrigger(T::wheel, C::controlChange, cc7), MIDICommand::controlChange(0, 7, 1),
       Changes{TriggerStateChange::valueChange(0.01)}},
      {"sign and magnitude -1", midiTrigger(T::wheel, C::controlChange, cc7),
       MIDICommand::controlChange(0, 7, 65), Changes{TriggerStateChange::valueChange(-0.01)}},
      {"two's complement -1", midiTrigger(T::wheel, C::controlChange, cc7),
       MIDICommand::controlChange(0, 7, 127), Changes{TriggerStateChange::valueChange(-0.01)}},
      {"relative zero", midiTrigger(T::wheel, C::controlChange, cc7), MIDICommand::controlChange(0, 7, 64),
       Changes{}},
      {"two's complement -32", midiTrigger(T::wheel, C::controlChange, cc7),
       MIDICommand::controlChange(0, 7, 96), Changes{TriggerStateChange::valueChange(-0.32)}},
      {"wheel sensitivity NaN steps by the smallest step",
       midiTrigger(T::wheel, C::controlChange, brokenSensitivity), MIDICommand::controlChange(0, 7, 2),
       Changes{TriggerStateChange::valueChange(0.001)}},
      {"14-bit fader", midiTrigger(T::fader, C::controlChange, cc7),
       MIDICommand::controlChange14Bit(0, 7, 8192), Changes{TriggerStateChange::value(8192 / 16383.0)}},
      {"7-bit fader top", midiTrigger(T::fader, C::controlChange, cc7), MIDICommand::controlChange(0, 7, 127),
       Changes{TriggerStateChange::value(1.0)}},
      {"7-bit fader top, inverted", midiTrigger(T::fader, C::controlChange, cc7Inverted),
       MIDICommand::controlChange(0, 7, 127), Changes{TriggerStateChange::value(0.0)}},
      {"another controller", midiTrigger(T::fader, C::controlChange, cc7),
       MIDICommand::controlChange(0, 8, 1), std::nullopt},
      {"button controller at its value", midiTrigger(T::button, C::controlChange, cc7Value100),
       MIDICommand::controlChange(0, 7, 100), Changes{on}},
      {"button controller at another value", midiTrigger(T::button, C::controlChange, cc7Value100),
       MIDICommand::controlChange(0, 7, 99), Changes{off}},
      {"on/off button controller", midiTrigger(T::button, C::controlChange, cc7OnOff),
       MIDICommand::controlChange(0, 7, 3), Changes{on, off}},
      {"its program", midiTrigger(T::button, C::programChange, program4), MIDICommand::programChange(0, 4),
       Changes{on}},
      {"another program switches off", midiTrigger(T::fader, C::programChange, program4),
       MIDICommand::programChange(0, 5), Changes{off}},
      {"pitch bend centre", midiTrigger(T::fader, C::pitchWheel), MIDICommand::pitchWheel(0, 8192),
       Changes{TriggerStateChange::value(8192 / 16383.0)}},
      {"pitch bend inverted", midiTrigger(T::button, C::pitchWheel, inverted),
       MIDICommand::pitchWheel(0, 16383), Changes{TriggerStateChange::value(0.0)}},
      {"no command type", midiTrigger(T::button, C::none), MIDICommand::noteOn(0, 0, 1), std::nullopt},
      {"system message", midiTrigger(T::button, C::noteOnOff, note),
       MIDICommand::system(platform::MIDIStatus::timingClock), std::nullopt},
  };
  for (const auto& c : cases) {
    Result result = evaluate(*c.trigger, c.command);
    ASSERT_EQ(result.has_value(), c.expected.has_value()) << c.what << ": " << show(result);
    if (!result) continue;
    ASSERT_EQ(result->size(), c.expected->size()) << c.what << ": " << show(result);
    for (std::size_t i = 0; i < result->size(); ++i) {
      EXPECT_EQ((*result)[i].kind(), (*c.expected)[i].kind()) << c.what;
      EXPECT_NEAR((*result)[i].payload(), (*c.expected)[i].payload(), 1e-12) << c.what;
      EXPECT_TRUE(std::isfinite((*result)[i].payload())) << c.what;
    }
  }
}

TEST_F(MIDIEvaluationTest, ShiftLayerAndEndpointNameDecideWhoseEventItIs) {
  auto plain = midiTrigger(TriggerType::button, MIDICommandType::noteOnOff);
  auto shifted =
      midiTrigger(TriggerType::button, MIDICommandType::noteOnOff, [](MIDITrigger& t) { t.setShift(true); });
  auto pad = midiTrigger(TriggerType::button, MIDICommandType::noteOnOff,
                         [](MIDITrigger& t) { t.setEndpointName(std::string("Pad")); });
  const auto press = MIDICommand::noteOn(0, 0, 127);

  EXPECT_EQ(show(evaluate(*shifted, press, false)), "mismatch");
  EXPECT_EQ(show(evaluate(*shifted, press, true)), "[on]");
  EXPECT_EQ(show(evaluate(*plain, press, true)), "mismatch");
  // The Shift action's own button works on both layers.
  EXPECT_EQ(show(evaluate(*shifted, press, false, std::nullopt, true)), "[on]");

  EXPECT_EQ(show(evaluate(*pad, press, false, "Keys")), "mismatch");
  EXPECT_EQ(show(evaluate(*pad, press, false, std::nullopt)), "mismatch");
  EXPECT_EQ(show(evaluate(*pad, press, false, "Pad")), "[on]");
  EXPECT_EQ(show(evaluate(*plain, press, false, "Keys")), "[on]");
}

TEST_F(MIDIEvaluationTest, TheEventTimeIsTheCommandsArrivalOrNow) {
  auto trigger = midiTrigger(TriggerType::button, MIDICommandType::noteOnOff);
  evaluateMIDIEvent(*trigger, {std::nullopt, MIDICommand::noteOn(0, 0, 1), false}, false, debouncer, nullptr,
                    recorder());
  const platform::HostTime arrival = time.now() - platform::kNanosPerSecond;
  evaluateMIDIEvent(*trigger, {std::nullopt, MIDICommand::noteOn(0, 0, 1).withTimestamp(arrival), false},
                    false, debouncer, nullptr, recorder());
  ASSERT_EQ(completed.size(), 2u);
  EXPECT_DOUBLE_EQ(completed[0].time, time.wallNow().timeIntervalSinceReferenceDate);
  EXPECT_DOUBLE_EQ(completed[1].time, time.wallNow().timeIntervalSinceReferenceDate - 1.0);
}

class SixteenthChannelTest : public MIDIEvaluationTest {
 protected:
  SixteenthChannelTest() {
    setExconLogs(logs);
    setExconEventLoggingActive(true);
    trigger->setChannel(15);
    trigger->setNote(60);
  }
  ~SixteenthChannelTest() override {
    setExconEventLoggingActive(false);
    setExconLogs(ExconLogs{});
  }
  // Offers the command at the virtual instant it arrives; returns its log text.
  std::optional<std::string> offer(const MIDICommand& command) {
    auto item = ExconLogItem::makeForDMXInput(0, 0, 0, time.wallNow());
    evaluateMIDIEvent(*trigger, {std::nullopt, command.withTimestamp(time.now()), false}, false, debouncer,
                      item ? &*item : nullptr, recorder());
    return item ? item->debugInfo : std::nullopt;
  }

  ExconLogs logs{std::make_shared<ExconLog>(time), std::make_shared<ExconLog>(time),
                 std::make_shared<ExconLog>(time)};
  std::shared_ptr<MIDITrigger> trigger = midiTrigger(TriggerType::fader, MIDICommandType::noteOnOff);
};

TEST_F(SixteenthChannelTest, ANoteOffDirectlyFollowedByANoteOnIsDroppedAsAPair) {
  EXPECT_EQ(offer(MIDICommand::noteOff(15, 60)), "[LT] Will handle (or drop) after delay");
  EXPECT_TRUE(completed.empty());
  time.advanceBy(100'000);
  EXPECT_EQ(offer(MIDICommand::noteOn(15, 60, 127)), "[LT] Ignored due to pending NoteOff within 100\u00b5s");
  time.advanceBy(10 * MIDINoteOffDebouncer::kDelayNanos);
  ASSERT_EQ(completed.size(), 2u) << "each message completes once";
  EXPECT_EQ(show(completed[0].changes), "[]");
  EXPECT_EQ(show(completed[1].changes), "[]");
  EXPECT_FALSE(debouncer.hasPendingNoteOff());
}

TEST_F(SixteenthChannelTest, ALoneNoteOffSwitchesOffAfterTheDelay) {
  const double sent = time.wallNow().timeIntervalSinceReferenceDate;
  offer(MIDICommand::noteOff(15, 60));
  time.advanceBy(MIDINoteOffDebouncer::kDelayNanos - 1);
  EXPECT_TRUE(completed.empty());
  time.advanceBy(1);
  ASSERT_EQ(completed.size(), 1u);
  EXPECT_EQ(show(completed[0].changes), "[off]");
  EXPECT_DOUBLE_EQ(completed[0].time, sent);
  EXPECT_FALSE(debouncer.hasPendingNoteOff());

  EXPECT_EQ(offer(MIDICommand::noteOn(15, 60, 1)), "[LT] Handled (no pending NoteOff)");
  EXPECT_EQ(show(completed.back().changes), "[on]");
  EXPECT_EQ(show((offer(MIDICommand::noteOn(15, 61, 1)), completed.back().changes)), "mismatch");
}

TEST_F(SixteenthChannelTest, EveryNoteOffCompletesExactlyOnce) {
  offer(MIDICommand::noteOff(15, 60));
  time.advanceBy(200'000);
  offer(MIDICommand::noteOff(15, 60));  // replaces the first: it ends without effect
  ASSERT_EQ(completed.size(), 1u);
  EXPECT_EQ(show(completed[0].changes), "[]");
  time.advanceBy(MIDINoteOffDebouncer::kDelayNanos);
  ASSERT_EQ(completed.size(), 2u);
  EXPECT_EQ(show(completed[1].changes), "[off]");

  offer(MIDICommand::noteOff(15, 60));
  debouncer.cancel();  // the transceiver stops
  time.advanceBy(10 * MIDINoteOffDebouncer::kDelayNanos);
  ASSERT_EQ(completed.size(), 3u);
  EXPECT_EQ(show(completed[2].changes), "[]");
}

TEST(DMXEvaluationTest, RangesInversionAndChannels) {
  struct Case {
    TriggerType type;
    DMXRange range;
    bool inverted;
    std::int64_t channel;
    std::uint8_t value;
    std::string expected;
  };
  const Case cases[] = {
      {TriggerType::button, {128, 255}, false, 12, 127, "[off]"},
      {TriggerType::button, {128, 255}, false, 12, 128, "[on]"},
      {TriggerType::button, {0, 255}, false, 12, 0, "[on]"},
      {TriggerType::fader, {10, 20}, false, 12, 15, "[value 0.500000]"},
      {TriggerType::fader, {10, 20}, false, 12, 25, "[off]"},
      {TriggerType::fader, {10, 20}, true, 12, 10, "[value 1.000000]"},
      {TriggerType::fader, {50, 50}, false, 12, 50, "[value 1.000000]"},
      {TriggerType::fader, {50, 50}, true, 12, 50, "[value 1.000000]"},
      // An inverted range never activates.
      {TriggerType::button, {200, 100}, false, 12, 150, "[off]"},
      {TriggerType::fader, {200, 100}, false, 12, 200, "[off]"},
      {TriggerType::button, {0, 255}, false, 13, 255, "mismatch"},
      {TriggerType::button, {0, 255}, false, -12, 255, "mismatch"},
  };
  for (const auto& c : cases) {
    auto trigger = DMXTrigger::initWithType(c.type);
    trigger->setUniverseIndex(1);
    trigger->setChannel(12);
    trigger->setRange(c.range);
    trigger->setIsInverted(c.inverted);
    EXPECT_EQ(show(evaluateDMXEvent(*trigger, {1, c.channel, c.value, 5.0})), c.expected)
        << int(c.range.min) << "..." << int(c.range.max) << " value " << int(c.value);
  }
  auto trigger = DMXTrigger::initWithType(TriggerType::button);
  EXPECT_EQ(show(evaluateDMXEvent(*trigger, {2, 0, 255, 5.0})), "mismatch") << "another universe";
}

TEST(MIDILearningTest, PlayedControlsBecomeTriggers) {
  auto button = makeMIDITriggerFromCapturedCommand(std::string("Pad"), MIDICommand::noteOn(2, 36, 100), true);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->type(), TriggerType::button);
  EXPECT_EQ(button->commandType(), MIDICommandType::noteOnOff);
  EXPECT_EQ(button->note(), 36);
  EXPECT_EQ(button->channel(), 2);
  EXPECT_EQ(button->endpointName(), std::optional<std::string>("Pad"));
  EXPECT_TRUE(button->shift());

  auto bend = makeMIDITriggerFromCapturedCommand(std::nullopt, MIDICommand::pitchWheel(0, 1), false);
  ASSERT_NE(bend, nullptr);
  EXPECT_EQ(bend->type(), TriggerType::fader);
  EXPECT_EQ(bend->commandType(), MIDICommandType::pitchWheel);

  auto program = makeMIDITriggerFromCapturedCommand(std::nullopt, MIDICommand::programChange(0, 9), false);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->programNumber(), 9);

  EXPECT_EQ(makeMIDITriggerFromCapturedCommand(std::nullopt, MIDICommand::noteOn(15, 36, 1), false), nullptr);
  EXPECT_EQ(makeMIDITriggerFromCapturedCommand(std::nullopt, MIDICommand::noteOff(0, 36), false), nullptr);
  EXPECT_EQ(makeMIDITriggerFromCapturedCommand(std::nullopt, MIDICommand::channelPressure(0, 3), false),
            nullptr);
}

TEST(MIDILearningTest, FurtherValuesTellButtonsFromFaders) {
  // Press 127, release 0: a plain button of the non-zero value.
  auto pair = makeMIDITriggerFromCapturedCommand(std::nullopt, MIDICommand::controlChange(0, 20, 127), false);
  ASSERT_NE(pair, nullptr);
  EXPECT_TRUE(pair->isOnOff());
  EXPECT_FALSE(updateMIDITriggerFromCapturedControlChange(MIDICommand::controlChange(0, 20, 0), *pair));
  EXPECT_EQ(pair->type(), TriggerType::button);
  EXPECT_EQ(pair->controllerValue(), 127);
  EXPECT_FALSE(pair->isOnOff());

  auto fader = makeMIDITriggerFromCapturedCommand(std::nullopt, MIDICommand::controlChange(0, 3, 10), false);
  ASSERT_NE(fader, nullptr);
  EXPECT_FALSE(updateMIDITriggerFromCapturedControlChange(MIDICommand::controlChange(0, 3, 10), *fader));
  EXPECT_EQ(fader->type(), TriggerType::button) << "the same value changes nothing";
  EXPECT_FALSE(updateMIDITriggerFromCapturedControlChange(MIDICommand::controlChange(0, 4, 11), *fader));
  EXPECT_EQ(fader->type(), TriggerType::button) << "another controller does not count";
  EXPECT_TRUE(
      updateMIDITriggerFromCapturedControlChange(MIDICommand::controlChange14Bit(0, 3, 1500), *fader));
  EXPECT_EQ(fader->type(), TriggerType::fader);
  EXPECT_TRUE(fader->is14Bit());
  EXPECT_FALSE(fader->isOnOff());
}

// Through live transceivers, as the incoming-trigger handling offers events.
class LiveEvaluationTest : public ::testing::Test {
 protected:
  LiveEvaluationTest() { setMIDINoteOffTimerQueue(time.mainQueue()); }
  ~LiveEvaluationTest() override {
    for (const auto& binding : configuration->allBindings()) stopTransceiver(binding->trigger());
    drainControlPoints();
    setMIDINoteOffTimerQueue(nullptr);
  }
  std::shared_ptr<TriggerTransceiver> start(std::shared_ptr<Binding> binding) {
    configuration->addBinding(binding);
    startTransceiver(binding->trigger());
    return binding->trigger()->transceiverSlot().value();
  }

  platform::VirtualScheduler time;
  BindingsProject project;
  ScopedRecordingActions actions;
  std::shared_ptr<BindingsConfiguration> configuration = project.midi()->current();
};

TEST_F(LiveEvaluationTest, StoppingEndsEvaluationAndAPendingNoteOff) {
  auto binding = midiNoteBinding(60);
  std::dynamic_pointer_cast<MIDITrigger>(binding->trigger())->setChannel(15);
  auto transceiver = std::dynamic_pointer_cast<MIDITriggerTransceiver>(start(binding));
  ASSERT_NE(transceiver, nullptr);
  std::vector<std::string> results;
  auto record = [&](Result changes, double) { results.push_back(show(changes)); };
  transceiver->evaluateMIDIEvent({std::nullopt, MIDICommand::noteOn(15, 60, 1), false}, nullptr, record);
  transceiver->evaluateMIDIEvent({std::nullopt, MIDICommand::noteOff(15, 60), false}, nullptr, record);
  stopTransceiver(binding->trigger());
  transceiver->evaluateMIDIEvent({std::nullopt, MIDICommand::noteOn(15, 60, 1), false}, nullptr, record);
  time.advanceBy(10 * MIDINoteOffDebouncer::kDelayNanos);
  EXPECT_EQ(results, (std::vector<std::string>{"[on]", "[]", "mismatch"}));
}

TEST_F(LiveEvaluationTest, ADMXTransceiverAnswersForItsChannelOnly) {
  auto trigger = DMXTrigger::initWithType(TriggerType::fader);
  trigger->setUniverseIndex(1);
  trigger->setChannel(12);
  configuration = project.dmx()->current();
  auto transceiver = std::dynamic_pointer_cast<DMXTriggerTransceiver>(
      start(Binding::make(trigger, {{"type", "MasterIntensity"}})));
  ASSERT_NE(transceiver, nullptr);
  std::vector<std::pair<std::string, double>> results;
  auto record = [&](Result changes, double at) { results.emplace_back(show(changes), at); };
  transceiver->evaluateDMXEvent({1, 12, 255, 42.0}, record);
  transceiver->evaluateDMXEvent({1, 13, 255, 42.0}, record);
  stopTransceiver(trigger);
  transceiver->evaluateDMXEvent({1, 12, 255, 43.0}, record);
  EXPECT_EQ(results, (std::vector<std::pair<std::string, double>>{
                         {"[value 1.000000]", 42.0}, {"mismatch", 0.0}, {"mismatch", 0.0}}));
}

TEST_F(LiveEvaluationTest, DMXBindingsOnOneChannelShareItsControlPoint) {
  configuration = project.dmx()->current();
  auto on = [](std::uint64_t channel) {
    auto trigger = DMXTrigger::initWithType(TriggerType::button);
    trigger->setUniverseIndex(1);
    trigger->setChannel(channel);
    return Binding::make(trigger, {{"type", "MasterIntensity"}});
  };
  auto first = start(on(12));
  auto second = start(on(12));
  auto other = start(on(13));
  auto [a, b, c, text] = exconControlPointsQueue()->sync([&] {
    return std::tuple(first->controlPoint(), second->controlPoint(), other->controlPoint(),
                      first->controlPoint()->description());
  });
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(text, "[DMXControlPoint: U 1 Ch 12 (2 transceiver(s))]");
  EXPECT_EQ(exconControlPointsQueue()->sync([&] { return a->designatedFeedbackSender(); }), nullptr)
      << "DMX never sends feedback";
}

}  // namespace incoming_trigger_evaluation_tests
