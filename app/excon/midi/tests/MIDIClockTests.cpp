#include "app/excon/midi/MIDIClockReceiver.h"
#include "app/excon/midi/MIDIEndpointsManager.h"
#include "app/excon/midi/MIDISettingsInterface.h"
#include "app/excon/midi/tests/support/MIDITestSupport.h"
#include "app/playback/BeatGrid.h"
#include "app/playback/BeatIntake.h"
#include "app/playback/TickTimer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarnovel;

namespace {

constexpr std::uint64_t kTick120 = 20'833'333;  // one clock tick at 120 BPM, in ns

class MIDIClock : public test::MIDILayerTest {
 protected:
  void SetUp() override {
    MIDILayerTest::SetUp();
    drum = transport->addSource(
        {.name = "Drum Machine Out", .displayName = "Drum Machine", .deviceName = "Drum"});
    other = transport->addSource({.name = "Keys Out", .displayName = "Keys", .deviceName = "Keys"});
    settle();
    receiving = layer->center().observe("isReceivingClock", platform::ObservingOptions::newValue,
                                        [this](const platform::KeyValueChange& change) {
                                          changes.push_back(change.newValue.as<bool>().value_or(false));
                                        });
  }

  // `count` clock messages from the source, one per tick at 120 BPM, each
  // delivered at its time on the virtual clock.
  void play(const platform::MIDIEndpointRef& source, int count,
            std::initializer_list<std::uint8_t> first = {}) {
    if (first.size() > 0) {
      transport->deliver(source, first, time.now());
      settle();
    }
    for (int i = 0; i < count; ++i) {
      if (i > 0) time.advanceBy(kTick120);
      transport->deliver(source, {0xF8}, time.now());
      settle();
    }
  }

  platform::MIDIEndpointRef drum;
  platform::MIDIEndpointRef other;
  platform::Observation receiving;
  std::vector<bool> changes;
};

}  // namespace

// Two beats of 120 BPM clock from the chosen source move the beat grid to
// 120 BPM with its ticks on the messages' times; the centre reports clock
// from the first tick and stops reporting it half a second after the last.
TEST_F(MIDIClock, A120BPMClockStreamDrivesTheBeatGrid) {
  const auto nameChanges = count(kSourceEndpointNameForClockDidChangeNotification);
  layer->settings().setSourceEndpointNameForClock("Drum Machine Out");
  settle();
  EXPECT_EQ(*nameChanges, 1);
  EXPECT_EQ(clock->intake().mode(), BeatIntake::Mode::externalTicks);

  const platform::HostTime start = time.now();
  play(drum, 48, {0xFA});
  const BeatGrid grid = clock->grid();
  EXPECT_EQ(grid.tickInterval, kTick120);
  EXPECT_NEAR(bpmFromTickInterval(grid.tickInterval), 120.0, 1e-4);
  EXPECT_EQ(grid.baseTime, start) << "tick 0 at the first clock message after Start";
  EXPECT_EQ(clock->tickTimer().ticksCounter(), 47);
  EXPECT_TRUE(layer->center().isReceivingClock());
  EXPECT_EQ(changes, std::vector<bool>{true});

  // The clock stops: nothing for 0.4 s keeps the state, by 0.6 s it is gone.
  time.advanceBy(400'000'000);
  settle();
  EXPECT_TRUE(layer->center().isReceivingClock());
  time.advanceBy(200'000'000);
  settle();
  EXPECT_FALSE(layer->center().isReceivingClock());
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));

  // Stop at its time: the clock stands there.
  transport->deliver(drum, {0xFC}, time.now());
  settle();
  EXPECT_EQ(clock->grid(), (BeatGrid{time.now(), 0}));
}

// Clock from any other source than the chosen one is not followed; neither
// is any clock while none is chosen.
TEST_F(MIDIClock, OnlyTheClockSourceIsFollowed) {
  const BeatGrid before = clock->grid();
  play(drum, 10);
  EXPECT_EQ(clock->grid(), before);
  EXPECT_FALSE(layer->center().isReceivingClock());

  layer->settings().setSourceEndpointNameForClock("Drum Machine Out");
  settle();
  play(other, 10);
  EXPECT_FALSE(layer->center().isReceivingClock());
  EXPECT_TRUE(handler->received.empty()) << "clock is no trigger";
}

// With "CreatesMIDIDestinationEndpoint" the application's own input is the
// clock source, and a named source is not followed meanwhile.
TEST_F(MIDIClock, TheOwnInputAsClockSource) {
  layer->settings().setSourceEndpointNameForClock("Drum Machine Out");
  defaults->setBool(kCreatesMIDIDestinationEndpointKey, true);
  settle();
  play(drum, 5);
  EXPECT_FALSE(layer->center().isReceivingClock());
  play(layer->endpointsManager().ownDestinationEndpoint(), 5, {0xFA});
  EXPECT_TRUE(layer->center().isReceivingClock());
  EXPECT_EQ(clock->grid().tickInterval, kTick120);
}

// Choosing no source stores none and stops the reception at once; choosing
// a source again starts external ticks without waiting for its clock.
TEST_F(MIDIClock, ChangingTheClockSource) {
  auto& settings = layer->settings();
  settings.setSourceEndpointNameForClock("Drum Machine Out");
  settle();
  play(drum, 3);
  EXPECT_TRUE(layer->center().isReceivingClock());

  settings.setSourceEndpointNameForClock(std::nullopt);
  settle();
  EXPECT_FALSE(layer->center().isReceivingClock());
  EXPECT_FALSE(defaults->objectForKey(kMIDISourceEndpointNameForClockKey));
  EXPECT_EQ(transport->inputCount(drum), 1u) << "still enabled for its commands";
  settings.setEnabled(false, *drum);
  settle();
  EXPECT_EQ(transport->inputCount(drum), 0u);

  clock->intake().setTempo(100);
  time.runUntilIdle();
  EXPECT_EQ(clock->intake().mode(), BeatIntake::Mode::internal);
  settings.setSourceEndpointNameForClock("Drum Machine Out");
  settle();
  EXPECT_EQ(clock->intake().mode(), BeatIntake::Mode::externalTicks);
  EXPECT_EQ(transport->inputCount(drum), 1u) << "listened to for its clock alone";
  play(drum, 2);
  EXPECT_TRUE(handler->received.empty());
  EXPECT_TRUE(layer->center().isReceivingClock());

  layer->clockReceiver().stopReceivingClock();
  settle();
  EXPECT_FALSE(layer->center().isReceivingClock());
}
