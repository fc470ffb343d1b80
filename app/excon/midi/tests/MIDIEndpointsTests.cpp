#include "app/excon/midi/ConnectedMIDIDestination.h"
#include "app/excon/midi/MIDIEndpointsManager.h"
#include "app/excon/midi/MIDISettingsInterface.h"
#include "app/excon/midi/ZQMIDIFeedbackStyle.h"
#include "app/excon/midi/tests/support/MIDITestSupport.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using platform::MIDICommand;
using platform::MIDIEndpointRef;

namespace {

class MIDIEndpoints : public test::MIDILayerTest {
 protected:
  MIDIEndpointRef addController(const std::string& device, bool output) {
    platform::MIDIEndpoint::Description description{
        .name = device + " MIDI 1", .displayName = device, .deviceName = device};
    return output ? transport->addDestination(description) : transport->addSource(description);
  }

  std::vector<std::string> names(const std::vector<MIDIEndpointRef>& endpoints) {
    std::vector<std::string> out;
    for (const auto& e : endpoints) out.push_back(e->displayName().value_or(""));
    return out;
  }

  std::vector<std::string> matchingOf(const std::string& sourceName) {
    return onIOThread([&] {
      std::vector<std::string> out;
      const auto& sources = connected().connectedSourcesByName();
      if (auto found = sources.find(sourceName); found != sources.end())
        for (const auto& d : found->second->matchingDestinations())
          out.push_back(d->endpoint()->name().value_or(""));
      return out;
    });
  }
};

}  // namespace

// Controllers plugged in and out: the centre lists them (never the
// application's own virtual endpoints), the notification comes on the main
// queue each time, sources are connected at once, destinations only once
// enabled, and the feedback destinations are refreshed after every change.
TEST_F(MIDIEndpoints, EndpointsArriveAndLeave) {
  const auto available = count(kMIDICenterAvailableEndpointsDidChangeNotification);
  const auto enabledChanges = count(kMIDICenterEnabledEndpointsDidChangeNotification);
  const int refreshesBefore = refreshes;
  EXPECT_TRUE(layer->center().availableSources().empty());
  EXPECT_EQ(transport->sources().size(), 1u) << "the own source";
  EXPECT_EQ(transport->destinations().size(), 1u) << "the own destination";

  // Each change as it comes (changes in quick succession may make one).
  auto padsIn = addController("Pads", false);
  settle();
  auto padsOut = addController("Pads", true);
  settle();
  EXPECT_EQ(*available, 2);
  EXPECT_EQ(names(layer->center().availableSources()), std::vector<std::string>{"Pads"});
  EXPECT_EQ(names(layer->center().availableDestinations()), std::vector<std::string>{"Pads"});
  EXPECT_GT(refreshes, refreshesBefore);

  auto& settings = layer->settings();
  EXPECT_TRUE(settings.isEndpointEnabled(*padsIn));
  EXPECT_FALSE(settings.isEndpointEnabled(*padsOut));
  EXPECT_EQ(transport->inputCount(padsIn), 1u);
  EXPECT_TRUE(onIOThread([&] { return connected().connectedDestinationsByID().empty(); }));
  EXPECT_EQ(matchingOf("Pads"), std::vector<std::string>{});

  settings.setEnabled(true, *padsOut);
  settle();
  EXPECT_EQ(*enabledChanges, 1);
  EXPECT_TRUE(
      onIOThread([&] { return connected().connectedDestinationsByID().contains(padsOut->uniqueID()); }));
  EXPECT_EQ(matchingOf("Pads"), std::vector<std::string>{"Pads MIDI 1"}) << "same device";

  settings.setEnabled(false, *padsIn);
  settle();
  EXPECT_EQ(*enabledChanges, 2);
  EXPECT_EQ(transport->inputCount(padsIn), 0u);
  EXPECT_FALSE(onIOThread([&] { return connected().connectedSourcesByName().contains("Pads"); }));

  const int refreshesBeforeUnplug = refreshes;
  transport->remove(padsIn);
  settle();
  transport->remove(padsOut);
  settle();
  EXPECT_EQ(*available, 4);
  EXPECT_TRUE(layer->center().availableSources().empty());
  EXPECT_TRUE(onIOThread([&] { return connected().connectedDestinationsByID().empty(); }));
  EXPECT_GT(refreshes, refreshesBeforeUnplug);
}

// What the user set for an endpoint is kept in the user defaults under the
// endpoint's kind, device and name, and holds for the same port after a
// restart, also when it comes back under another unique ID.
TEST_F(MIDIEndpoints, SettingsAreKeptInTheUserDefaults) {
  auto keysIn = addController("Keys", false);
  auto keysOut = addController("Keys", true);
  auto lights = transport->addDestination({.name = "Lights", .displayName = "Lights", .deviceName = "Rig"});
  settle();
  auto& settings = layer->settings();
  settings.setEnabled(false, *keysIn);
  settings.setEnabled(true, *keysOut);
  settings.setEnabled(true, *lights);
  settings.setFeedbackStyle(static_cast<std::int64_t>(ZQMIDIFeedbackStyle::apcMini), *keysOut);
  settings.setFeedbackDestinationName("Lights", *keysIn);
  settings.setSourceEndpointNameForClock("Keys MIDI 1");
  settle();

  const auto states = defaults->dictionaryForKey(kMIDIEndpointEnabledStatesKey);
  ASSERT_TRUE(states);
  EXPECT_EQ(states->at("Source|Keys|Keys MIDI 1"), platform::DefaultsValue(false));
  EXPECT_EQ(states->at("Destination|Keys|Keys MIDI 1"), platform::DefaultsValue(true));
  EXPECT_EQ(defaults->dictionaryForKey(kMIDIEndpointFeedbackStylesKey)->at("Destination|Keys|Keys MIDI 1"),
            platform::DefaultsValue(std::int64_t{1021}));
  EXPECT_EQ(
      defaults->dictionaryForKey(kMIDIEndpointFeedbackDestinationNamesKey)->at("Source|Keys|Keys MIDI 1"),
      platform::DefaultsValue("Lights"));
  EXPECT_EQ(defaults->stringForKey(kMIDISourceEndpointNameForClockKey), "Keys MIDI 1");
  // A disabled source that is the clock source is listened to, for its clock.
  EXPECT_EQ(transport->inputCount(keysIn), 1u);
  EXPECT_EQ(matchingOf("Keys"), std::vector<std::string>{"Lights"}) << "the chosen destination";

  // A restart: the settings file is read again, the ports come back with new IDs.
  ASSERT_TRUE(defaults->synchronize());
  layer.reset();
  time.runUntilIdle();
  transport->remove(keysIn);
  transport->remove(keysOut);
  defaults = std::make_unique<platform::Defaults>(folder.file());
  makeLayer();
  keysIn = addController("Keys", false);
  keysOut = addController("Keys", true);
  settle();
  auto& reread = layer->settings();
  EXPECT_FALSE(reread.isEndpointEnabled(*keysIn));
  EXPECT_TRUE(reread.isEndpointEnabled(*keysOut));
  EXPECT_EQ(reread.feedbackStyleForEndpoint(*keysOut), 1021);
  EXPECT_EQ(reread.feedbackDestinationNameForEndpoint(*keysIn), "Lights");
  EXPECT_EQ(reread.sourceEndpointNameForClock(), "Keys MIDI 1");

  reread.setFeedbackDestinationName(std::nullopt, *keysIn);
  settle();
  EXPECT_EQ(matchingOf("Keys"), std::vector<std::string>{"Keys MIDI 1"}) << "automatic again";
}

// A destination's style is the stored one, else its recognised model's; a
// value that names no style is refused.
TEST_F(MIDIEndpoints, FeedbackStylesFollowTheRecognisedModel) {
  auto launchpad = transport->addDestination(
      {.name = "Launchpad X LPX MIDI In", .displayName = "Launchpad X", .deviceName = "Launchpad X"});
  auto synth = transport->addDestination({.name = "Synth", .displayName = "Synth", .deviceName = "Synth"});
  settle();
  auto& settings = layer->settings();
  EXPECT_EQ(settings.feedbackStyleForEndpoint(*launchpad),
            static_cast<std::int64_t>(ZQMIDIFeedbackStyle::launchpadX));
  EXPECT_EQ(settings.feedbackStyleForEndpoint(*synth), 0);

  platform::LogCapture capture;
  settings.setFeedbackStyle(7777, *synth);
  EXPECT_EQ(settings.feedbackStyleForEndpoint(*synth), 0);
  EXPECT_TRUE(capture.contains("Refused the MIDI feedback style 7777"));
  // A damaged settings file with a style that does not exist reads as none stored.
  defaults->setObject(
      kMIDIEndpointFeedbackStylesKey,
      platform::DefaultsDictionary{{endpointSettingsKey(*launchpad), platform::DefaultsValue(42)}});
  EXPECT_EQ(settings.feedbackStyleForEndpoint(*launchpad),
            static_cast<std::int64_t>(ZQMIDIFeedbackStyle::launchpadX));

  // Enabling the Launchpad initialises it for its style: programmer mode.
  settings.setEnabled(true, *launchpad);
  settle();
  EXPECT_EQ(transport->sentBytes(launchpad),
            (std::vector<std::uint8_t>{0xF0, 0x00, 0x20, 0x29, 0x02, 0x0C, 0x0E, 0x01, 0xF7}));
  ASSERT_EQ(log->sent.size(), 1u);
  EXPECT_EQ(log->sent[0].information.comment, "Controller initialisation");
  // Changing its style initialises it again for the new one (the classic
  // Launchpad's reset).
  transport->clearSentMessages();
  settings.setFeedbackStyle(static_cast<std::int64_t>(ZQMIDIFeedbackStyle::launchpad), *launchpad);
  settle();
  EXPECT_EQ(transport->sentBytes(launchpad), (std::vector<std::uint8_t>{0xB0, 0x00, 0x00}));
}

// Several sources of one name: the first is listed by name, and the name is
// reported as a duplicate.
TEST_F(MIDIEndpoints, DuplicateSourceNames) {
  transport->addSource({.name = "Port 1", .displayName = "Faders", .deviceName = "A"});
  transport->addSource({.name = "Port 1", .displayName = "Faders", .deviceName = "B"});
  transport->addSource({.name = "Port 1", .displayName = "Pads", .deviceName = "C"});
  settle();
  EXPECT_EQ(onIOThread([&] { return connected().duplicateSourceNames(); }), std::set<std::string>{"Faders"});
  EXPECT_EQ(
      onIOThread([&] { return connected().connectedSourcesByName().at("Faders")->endpoint()->deviceName(); }),
      "A");
}

// Commands from an enabled source reach external control on the main queue,
// in order, each with its log item while event logging is on; real-time
// messages and disabled sources give nothing; commands sent to the
// application's own input come from it under its name.
TEST_F(MIDIEndpoints, IncomingCommandsReachExternalControl) {
  auto pads = addController("Pads", false);
  settle();
  transport->deliver(pads, {0x90, 36, 127, 0xF8, 0xFE, 36, 0}, time.now());
  settle();
  log->active = false;
  transport->deliver(pads, {0xC0, 5}, time.now());
  settle();
  ASSERT_EQ(handler->received.size(), 3u);
  EXPECT_EQ(handler->received[0].command, MIDICommand::noteOn(0, 36, 127));
  EXPECT_EQ(handler->received[1].command, MIDICommand::noteOff(0, 36, 0));
  EXPECT_EQ(handler->received[2].command, MIDICommand::programChange(0, 5));
  EXPECT_EQ(handler->received[0].source, "Pads");
  EXPECT_TRUE(handler->received[0].onMainThread);
  EXPECT_TRUE(handler->received[1].hadLogItem);
  EXPECT_FALSE(handler->received[2].hadLogItem);
  EXPECT_EQ(log->incoming, (std::vector<std::string>{"Note On ch 1: note 36, velocity 127",
                                                     "Note Off ch 1: note 36, velocity 0"}));

  layer->settings().setEnabled(false, *pads);
  settle();
  transport->deliver(pads, {0x90, 40, 127}, time.now());
  settle();
  EXPECT_EQ(handler->received.size(), 3u);

  const auto own = layer->endpointsManager().ownDestinationEndpoint();
  ASSERT_TRUE(own);
  EXPECT_EQ(own->name(), MIDICenter::ownDestinationEndpointName());
  transport->deliver(own, {0x9F, 60, 100}, time.now());
  settle();
  ASSERT_EQ(handler->received.size(), 4u);
  EXPECT_EQ(handler->received[3].source, "Tarnovel MIDI Input");
  EXPECT_TRUE(
      onIOThread([&] { return connected().connectedSourcesByName().contains("Tarnovel MIDI Input"); }));
}

// A 14-bit pair split across two reads makes one command; a lone controller
// below 32 goes out by itself once its window has passed on the clock.
TEST_F(MIDIEndpoints, FourteenBitPairsAcrossReads) {
  auto faders = addController("Faders", false);
  settle();
  transport->deliver(faders, {0xB0, 7, 100}, time.now());
  settle();
  EXPECT_TRUE(handler->received.empty()) << "held for its partner";
  transport->deliver(faders, {0xB0, 39, 16}, time.now() + 1'000'000);
  settle();
  ASSERT_EQ(handler->received.size(), 1u);
  EXPECT_EQ(handler->received[0].command, MIDICommand::controlChange14Bit(0, 7, 12816));
  EXPECT_TRUE(handler->received[0].command.is14Bit());

  transport->deliver(faders, {0xB0, 1, 64}, time.now());
  settle();
  EXPECT_EQ(handler->received.size(), 1u);
  time.advanceBy(4'000'000);
  settle();
  ASSERT_EQ(handler->received.size(), 2u);
  EXPECT_EQ(handler->received[1].command, MIDICommand::controlChange(0, 1, 64));
  EXPECT_FALSE(handler->received[1].command.is14Bit());
}

// Feedback sent to a controller that repeats it back comes in again within
// moments: it is dropped (logged once) instead of reaching the bindings.
// The same message later, or a different one, is the player's.
TEST_F(MIDIEndpoints, EchoedFeedbackIsDroppedAsALoop) {
  auto padsIn = addController("Pads", false);
  auto padsOut = addController("Pads", true);
  settle();
  layer->settings().setEnabled(true, *padsOut);
  settle();
  auto destination =
      onIOThread([&] { return connected().connectedDestinationsByID().at(padsOut->uniqueID()); });
  destination->sendCommands({MIDICommand::noteOn(0, 36, 127), MIDICommand::noteOn(0, 37, 127)}, [] {
    return MIDILogInformation{"Feedback", std::nullopt, "State change"};
  });
  settle();
  EXPECT_EQ(transport->sentBytes(padsOut), (std::vector<std::uint8_t>{0x90, 36, 127, 0x90, 37, 127}));
  ASSERT_EQ(log->sent.size(), 1u);
  EXPECT_EQ(log->sent[0].information.debugText, "State change");

  platform::LogCapture capture;
  time.advanceBy(2'000'000);
  transport->deliver(padsIn, {0x90, 36, 127, 0x90, 37, 127, 0x90, 38, 127}, time.now());
  settle();
  EXPECT_EQ(handler->commands(), std::vector<MIDICommand>{MIDICommand::noteOn(0, 38, 127)});
  int warnings = 0;
  for (const auto& record : capture.records())
    warnings += record.message.find("MIDI loop") != std::string::npos;
  EXPECT_EQ(warnings, 1);

  // Each sent message answers for one echo; the window is short.
  transport->deliver(padsIn, {0x90, 36, 127}, time.now());
  destination->sendCommands({MIDICommand::noteOn(0, 40, 127)}, {});
  settle();
  time.advanceBy(ConnectedMIDIDestination::kEchoWindow + 1);
  transport->deliver(padsIn, {0x90, 40, 127}, time.now());
  settle();
  EXPECT_EQ(handler->commands(),
            (std::vector<MIDICommand>{MIDICommand::noteOn(0, 38, 127), MIDICommand::noteOn(0, 36, 127),
                                      MIDICommand::noteOn(0, 40, 127)}));
}

// Feedback for another program goes out of the application's own source,
// which is every control's destination when it names no endpoint.
TEST_F(MIDIEndpoints, TheOwnSourceCarriesFeedbackToOtherPrograms) {
  const auto own = layer->endpointsManager().ownSourceEndpoint();
  ASSERT_TRUE(own);
  EXPECT_EQ(own->name(), MIDICenter::ownSourceEndpointName());
  auto destination = onIOThread([&] { return connected().connectedDestinationForOwnSourceEndpoint(); });
  ASSERT_TRUE(destination);
  destination->sendCommands({MIDICommand::controlChange(15, 1, 2)}, {});
  settle();
  EXPECT_EQ(transport->sentBytes(own), (std::vector<std::uint8_t>{0xBF, 1, 2}));
  EXPECT_EQ(matchingOf("Tarnovel MIDI Input"), std::vector<std::string>{"Tarnovel MIDI Output"});
}

// Without virtual endpoints (or MIDI at all) the layer runs with what there is.
TEST(MIDILayerWithoutVirtualEndpoints, RunsWithNoOwnEndpoints) {
  platform::VirtualScheduler time;
  platform::NotificationCenter center;
  test::TemporaryDefaultsFile folder;
  platform::Defaults defaults(folder.file());
  ZQIOThreadRunner io;
  auto transport = std::make_shared<platform::InMemoryMIDITransport>(
      platform::InMemoryMIDITransport::Options{.supportsVirtualEndpoints = false});
  platform::LogCapture capture;
  auto layer = MIDILayer::make({.scheduler = &time,
                                .notificationCenter = &center,
                                .defaults = &defaults,
                                .ioThread = &io,
                                .transport = transport});
  auto pads = transport->addSource({.name = "Pads", .displayName = "Pads"});
  platform::Semaphore done(0);
  io.doOnIOThread([&] { done.signal(); });
  done.wait();
  time.runUntilIdle();
  EXPECT_FALSE(layer->endpointsManager().ownSourceEndpoint());
  EXPECT_EQ(layer->center().availableSources().size(), 1u);
  EXPECT_TRUE(capture.contains("own MIDI output could not be made"));
  layer.reset();
  time.runUntilIdle();
}

// The developer's dump of the endpoints names each with its state, and the
// shift state is observable.
TEST_F(MIDIEndpoints, PrintedEndpointsAndTheShiftState) {
  auto pads = addController("Pads", false);
  auto lights = addController("Lights", true);
  settle();
  platform::LogCapture capture;
  layer->settings().printMIDIEndpoints();
  EXPECT_TRUE(capture.contains("MIDI devices (2):"));
  EXPECT_TRUE(capture.contains("\"Pads\" (name \"Pads MIDI 1\", device \"Pads\", ID " +
                               std::to_string(pads->uniqueID()) + "): enabled"));
  EXPECT_TRUE(capture.contains("\"Lights\" (name \"Lights MIDI 1\", device \"Lights\", ID " +
                               std::to_string(lights->uniqueID()) + "): disabled, feedback style 0"));
  EXPECT_TRUE(capture.contains("\"Tarnovel MIDI Input\" (destination)"));

  std::vector<bool> seen;
  auto watch = layer->center().observe("isShiftPressed", platform::ObservingOptions::newValue,
                                       [&](const platform::KeyValueChange& change) {
                                         seen.push_back(change.newValue.as<bool>().value_or(false));
                                       });
  layer->center().setIsShiftPressed(true);
  layer->center().setIsShiftPressed(false);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}
