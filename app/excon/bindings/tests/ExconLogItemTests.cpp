#include "app/excon/bindings/ExconLogComments.h"
#include "app/excon/bindings/ExconLogItem.h"
#include "app/excon/model/Trigger.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/midi/MIDICommand.h"
#include "platform/midi/MIDIEndpoint.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using Entry = ExconLog::Entry;

namespace excon_log_item_tests {

class ExconLogItemTest : public ::testing::Test {
 protected:
  ExconLogItemTest() { setExconLogs(logs); }
  ~ExconLogItemTest() override {
    setExconEventLoggingActive(false);
    setExconLogs(ExconLogs{});
  }
  static std::string markerText(const Entry& entry) {
    const auto* marker = std::get_if<Entry::Marker>(&entry.comment);
    return marker ? marker->text : "(not a marker)";
  }

  platform::VirtualScheduler time;
  ExconLogs logs{std::make_shared<ExconLog>(time), std::make_shared<ExconLog>(time),
                 std::make_shared<ExconLog>(time)};
};

TEST_F(ExconLogItemTest, NothingIsMadeOrCountedWhileLoggingIsOff) {
  setExconEventLoggingActive(false);
  EXPECT_FALSE(ExconLogItem::makeForDMXInput(1, 7, 255, {}));
  EXPECT_FALSE(ExconLogItem::makeForOSCMessage("/beat/tap", {}));
  insertExconLogMarker(ExconLogCategory::midi);
  logOpenedProjectMarker("Show");
  setExconEventLoggingActive(true);
  auto first = ExconLogItem::makeForOSCMessage("/a", {});
  auto second = ExconLogItem::makeForOSCMessage("/b", {});
  ASSERT_TRUE(first && second);
  EXPECT_EQ(second->orderIndex(), first->orderIndex() + 1) << "nothing took an index while off";
  EXPECT_TRUE(logs.dmx->entries().empty());
  EXPECT_TRUE(logs.midi->entries().empty());
}

TEST_F(ExconLogItemTest, ItemsWriteTheirEntriesWhenDropped) {
  setExconEventLoggingActive(true);
  const auto binding = platform::UUID::random();
  {
    auto item = ExconLogItem::makeForDMXInput(1, 7, 255, platform::Date{100});
    ASSERT_TRUE(item);
    item->comment = Entry::InvalidAction{};
    item->associatedBindingUUID = binding;
    auto travelling = std::move(*item);  // moving it on writes nothing
    EXPECT_TRUE(logs.dmx->entries().empty());
  }
  ASSERT_EQ(logs.dmx->entries().size(), 1u);
  const auto& dmx = logs.dmx->entries().front();
  EXPECT_EQ(dmx.endpointName, "DMX-In");
  EXPECT_EQ(dmx.message, platform::localizedString("Generic-Universe") + " 1:\u3008007\u3009= 255");
  EXPECT_EQ(dmx.direction, Entry::Direction::incoming);
  EXPECT_EQ(dmx.comment, Entry::Comment(Entry::InvalidAction{}));
  EXPECT_EQ(dmx.associatedBindingUUID, binding);
  EXPECT_EQ(dmx.date, platform::Date{100});

  // Outgoing MIDI: one entry per command with one order index; the later
  // ones say they continue. No commands, no entries.
  const auto endpoint = platform::MIDIEndpoint::make(
      {.kind = platform::MIDIEndpoint::Kind::destination, .uniqueID = 7, .displayName = "Pad"});
  const auto& destination = *endpoint;
  const std::vector<platform::MIDICommand> commands{platform::MIDICommand::noteOn(0, 60, 127),
                                                    platform::MIDICommand::noteOn(0, 61, 127),
                                                    platform::MIDICommand::noteOn(0, 62, 127)};
  { auto item = ExconLogItem::makeForMIDICommands(commands, destination); }
  { auto item = ExconLogItem::makeForMIDICommands({}, destination); }
  const auto& midi = logs.midi->entries();
  ASSERT_EQ(midi.size(), 3u);
  for (const auto& entry : midi) {
    EXPECT_EQ(entry.orderIndex, midi.front().orderIndex);
    EXPECT_EQ(entry.direction, Entry::Direction::outgoing);
    EXPECT_EQ(entry.endpointName, "Pad");
    EXPECT_EQ(entry.comment, Entry::Comment(Entry::Generic{}));
  }
  EXPECT_EQ(midi[0].debugInfo, "");
  EXPECT_EQ(midi[1].debugInfo, "...continued");
  EXPECT_EQ(midi[2].debugInfo, "...continued");
  EXPECT_NE(midi[0].message, midi[1].message);

  // The MIDI layer's hook makes the same items.
  auto hook = makeMIDIExconLog();
  EXPECT_TRUE(hook->isEventLoggingActive());
  {
    auto incoming = hook->makeForMIDICommand(commands.front(), destination);
    ASSERT_TRUE(exconLogItem(incoming.get()));
    exconLogItem(incoming.get())->comment = Entry::ShiftButton{};
  }
  EXPECT_EQ(logs.midi->entries().back().comment, Entry::Comment(Entry::ShiftButton{}));
  EXPECT_EQ(logs.midi->entries().back().direction, Entry::Direction::incoming);
  hook->logSentMIDICommands({commands.front()}, destination, {"Initialisation", binding, "dbg"});
  ASSERT_EQ(logs.midi->entries().size(), 5u);
  EXPECT_EQ(logs.midi->entries().back().associatedBindingUUID, binding);
}

TEST_F(ExconLogItemTest, MarkersForPausingInsertingAndOpeningProjects) {
  setExconEventLoggingActive(true);
  setExconEventLoggingActive(true);  // unchanged: writes nothing
  EXPECT_TRUE(logs.dmx->entries().empty());

  insertExconLogMarker(ExconLogCategory::osc);
  ASSERT_EQ(logs.osc->entries().size(), 1u);
  EXPECT_EQ(markerText(logs.osc->entries().back()),
            "\u2014 " + platform::localizedString("LogMarker-Marker", "ExconLog") + " \u2014");
  EXPECT_TRUE(logs.midi->entries().empty());

  logOpenedProjectMarker(std::nullopt);
  const auto opened =
      platform::formatString(platform::localizedString("LogMarker-OpenedProject", "ExconLog"), {"?"});
  EXPECT_EQ(markerText(logs.midi->entries().back()), "\u2014 " + opened + " \u2014");

  setExconEventLoggingActive(false);
  const auto& dmx = logs.dmx->entries().back();
  const auto& midi = logs.midi->entries().back();
  const auto& osc = logs.osc->entries().back();
  const auto paused =
      "\u2014 " + platform::localizedString("LogMarker-LoggingPaused", "ExconLog") + " \u2014";
  for (const auto* entry : {&dmx, &midi, &osc}) {
    EXPECT_EQ(markerText(*entry), paused);
    EXPECT_EQ(entry->direction, Entry::Direction::none);
    EXPECT_EQ(entry->message, "");
  }
  EXPECT_EQ(midi.orderIndex, dmx.orderIndex + 1);
  EXPECT_EQ(osc.orderIndex, dmx.orderIndex + 2);
}

TEST(ExconLogCommentsTest, FeedbackAndPerformedActionTexts) {
  const auto format = [](std::string_view key, std::initializer_list<platform::FormatArgument> args) {
    return platform::formatString(platform::localizedString(key, "ExconLog"), args);
  };
  auto button = MIDITrigger::initWithType(TriggerType::button);
  button->setFeedbackType(MIDIFeedbackType::noteOn);
  EXPECT_EQ(feedbackLogComment(*button, 1.0),
            format("LogComment-FeedbackFormat-Button",
                   {platform::localizedString("LogComment-CustomFeedback", "ExconLog"),
                    platform::localizedString("GenericToggleState-On")}));
  auto fader = MIDITrigger::initWithType(TriggerType::fader);
  EXPECT_EQ(feedbackLogComment(*fader, 0.5),
            format("LogComment-FeedbackFormat-Fader",
                   {platform::localizedString("LogComment-StandardFeedback", "ExconLog"), "50%"}));
  auto wheel = MIDITrigger::initWithType(TriggerType::wheel);
  EXPECT_EQ(feedbackLogComment(*wheel, 0.25),
            format("LogComment-FeedbackFormat-Wheel",
                   {platform::localizedString("LogComment-StandardFeedback", "ExconLog"), "25%"}));
  // The three formats differ and take both texts.
  EXPECT_NE(feedbackLogComment(*fader, 0.5), feedbackLogComment(*wheel, 0.5));
  EXPECT_NE(feedbackLogComment(*fader, 0.5).find("50%"), std::string::npos);

  EXPECT_EQ(performedActionsLogComment(1, 1),
            platform::localizedString("LogComment-PerformedAction", "ExconLog"));
  EXPECT_EQ(performedActionsLogComment(2, 2), format("LogComment-PerformedNActions", {2}));
  EXPECT_EQ(performedActionsLogComment(1, 3), format("LogComment-PerformedNOutOfMActions", {1, 3}));
  EXPECT_NE(performedActionsLogComment(1, 3).find('3'), std::string::npos);
}

}  // namespace excon_log_item_tests
