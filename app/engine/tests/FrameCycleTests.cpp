// The frame cycle on a virtual clock: DMX bytes of universes at different
// rates, the system master fade, dropped frames under a slow mix, freeze,
// a reset in the middle of output, blind mode, and a steady frame that
// allocates nothing.

#include "app/engine/OutputPulses.h"
#include "app/engine/OutputSession.h"
#include "app/engine/tests/support/OutputTestSupport.h"

#include "FPStorage/LiveFixtureState.h"
#include "app/document/Document.h"
#include "app/document/FixturesStore.h"
#include "platform/dispatch/Group.h"
#include "tests/support/AllocationMeter.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace frame_cycle_tests {

using test::PARBytes;
using test::parBytes;

constexpr PARBytes kRedFull{255, 255, 0, 0};
constexpr PARBytes kDark{0, 255, 0, 0};

// Universe 1 at 40 Hz with two PARs, universe 2 at 25 Hz with one, a red
// look playing at full and the system master raised.
struct RedShow {
  test::OutputRig rig;
  std::shared_ptr<PresetMixerSource> look;

  explicit RedShow(bool raise = true) {
    rig.patch({{1, 40, 2}, {2, 25, 1}});
    look = rig.playLook(1.0, ComponentColor::rgb(1, 0, 0));
    if (raise) rig.raiseSystemMaster();
  }
  DMXFrame frame(std::int64_t universe) const {
    auto frame = rig.sink->lastFrame(universe);
    EXPECT_TRUE(frame) << "no frame of universe " << universe;
    return frame.value_or(DMXFrame{});
  }
};

TEST(FrameCycle, TwoUniversesAtTheirOwnRatesShowTheLookOnceTheMasterHasFadedIn) {
  RedShow show(/*raise=*/false);
  show.rig.advanceBy(0.2);
  ASSERT_TRUE(show.rig.sink->lastFrame(1)) << "frames flow while the master is down";
  EXPECT_EQ(parBytes(show.frame(1), 0), kDark) << "the system master starts at 0";

  show.rig.raiseSystemMaster();
  show.rig.sink->clear();
  show.rig.advanceBy(0.15);
  // Halfway through the 0.3 s fade, give or take the one period that the
  // presentation time runs ahead and the slowest period the fades advance at.
  double dimmer = parBytes(show.frame(2), 0).dimmer / 255.0;
  EXPECT_NEAR(dimmer, 0.5, 0.2);
  show.rig.advanceBy(0.15 + 0.1);
  EXPECT_EQ(show.rig.sink->frameCount(1), 40u * 4 / 10) << "40 Hz over 0.4 s";
  EXPECT_EQ(show.rig.sink->frameCount(2), 25u * 4 / 10) << "25 Hz over 0.4 s";

  auto first = show.frame(1);
  EXPECT_EQ(parBytes(first, 0), kRedFull);
  EXPECT_EQ(parBytes(first, 4), kRedFull);
  auto second = show.frame(2);
  EXPECT_EQ(parBytes(second, 0), kRedFull);
  for (std::size_t channel = 8; channel < kDMXUniverseSize; ++channel)
    ASSERT_EQ(first[channel], 0) << channel;
  for (std::size_t channel = 4; channel < kDMXUniverseSize; ++channel)
    ASSERT_EQ(second[channel], 0) << channel;

  // The DMX monitor reads the same bytes from the pulse.
  auto universe = show.rig.document->universes()->allUniverses()[0];
  std::optional<DMXFrame> monitored;
  show.rig.session()
      ->pulsesManager()
      .dmxPulse(universe->uuid())
      ->currentFrame(*show.rig.session(), [&](std::optional<DMXFrame> frame) { monitored = frame; });
  show.rig.scheduler.runUntilIdle();
  EXPECT_EQ(monitored, first);
}

TEST(FrameCycle, NothingIsSentBeforeTheFirstMixAndZeroesWhileAsked) {
  test::OutputRig rig;
  rig.patch({{1, 40, 1}});
  auto& pulses = rig.session()->pulsesManager();
  EXPECT_FALSE(pulses.allFixtureStatesAreInitialized());
  rig.scheduler.runUntilIdle();  // the first tick: no mix yet
  EXPECT_EQ(rig.sink->frameCount(1), 0u);
  rig.playLook(1.0, ComponentColor::rgb(0, 0, 1));
  rig.raiseSystemMaster();
  rig.advanceBy(0.5);
  EXPECT_TRUE(pulses.allFixtureStatesAreInitialized());
  EXPECT_EQ(parBytes(*rig.sink->lastFrame(1), 0), (PARBytes{255, 0, 0, 255}));

  pulses.setShouldOutputZeroes(true);
  rig.advanceBy(0.05);
  EXPECT_EQ(*rig.sink->lastFrame(1), DMXFrame{});
}

// A leaf that contributes nothing but makes one mix take `slowness` seconds
// of the clock, as a mix that overruns its period does.
class SlowMixerSource final : public MixerSource {
 public:
  SlowMixerSource(platform::Scheduler& scheduler) : MixerSource({1, 0}), scheduler_(scheduler) {}
  void prepareOutput(const MixingTree&, const MixerContext&) override {
    ++mixes;
    double slowness = std::exchange(pendingSlowness, 0);
    if (slowness <= 0) return;
    platform::Group never(scheduler_);
    never.enter();
    never.waitFor(platform::nanosFromSeconds(slowness));
    never.leave();
  }
  double pendingSlowness = 0;
  int mixes = 0;

 private:
  platform::Scheduler& scheduler_;
};

TEST(FrameCycle, AMixThatOverrunsDropsFramesInsteadOfQueueingThem) {
  test::OutputRig rig;
  rig.patch({{1, 40, 1}});
  rig.playLook(1.0, ComponentColor::rgb(1, 0, 0));
  rig.raiseSystemMaster();
  auto slow = std::make_shared<SlowMixerSource>(rig.scheduler);
  auto root = rig.root()->documentMixerSource();
  rig.engine->mixingQueue()->async([slow, root] {
    root->addSubsource(slow);
    slow->setActive(true, {}, 0);
  });
  rig.advanceBy(0.5);
  auto& pulses = rig.session()->pulsesManager();
  EXPECT_EQ(pulses.droppedFrameCount(), 0u);
  std::size_t framesBefore = rig.sink->frameCount(1);

  rig.engine->mixingQueue()->async([slow] { slow->pendingSlowness = 0.1; });  // four periods
  rig.advanceBy(0.5);
  EXPECT_GE(pulses.droppedFrameCount(), 1u);
  EXPECT_LE(pulses.droppedFrameCount(), 4u);
  std::uint64_t dropped = pulses.droppedFrameCount();
  EXPECT_GE(rig.sink->frameCount(1) - framesBefore, 15u) << "frames keep being sent";

  rig.advanceBy(0.5);
  EXPECT_EQ(pulses.droppedFrameCount(), dropped) << "no backlog once the mix is fast again";
  EXPECT_EQ(parBytes(*rig.sink->lastFrame(1), 0), kRedFull);
}

TEST(FrameCycle, FrozenOutputNeitherMixesNorSendsUntilUnfrozen) {
  RedShow show;
  show.rig.advanceBy(0.5);
  std::size_t frames = show.rig.sink->frameCount(1);
  OutputSession::freezeOutput();
  // A change made while frozen waits for the thaw.
  show.rig.playLook(1.0, ComponentColor::rgb(0, 1, 0), OutputDesignation::output, {60, 0});
  show.rig.advanceBy(0.5);
  EXPECT_EQ(show.rig.sink->frameCount(1), frames);
  EXPECT_EQ(parBytes(show.frame(1), 0), kRedFull);

  OutputSession::unfreezeOutput();
  show.rig.advanceBy(0.1);
  EXPECT_GT(show.rig.sink->frameCount(1), frames);
  EXPECT_EQ(parBytes(show.frame(1), 0), (PARBytes{255, 0, 255, 0}));
}

TEST(FrameCycle, APatchChangeStopsDrainsAndRebuildsAndTheFirstNewFrameIsRight) {
  RedShow show;
  show.rig.advanceBy(0.5);
  auto old = show.rig.session();
  // The second PAR of universe 1 moves from address 4 to 12.
  auto patched = show.rig.document->universePatchingDescriptors(true);
  auto& first = std::get<DMXUniversePatchingDescriptor>(patched[0]);
  first.dmxFixturePatchingDescriptors[1].address = 12;
  FixtureAncestryTable ancestry;
  ASSERT_TRUE(test::applyPatch(*show.rig.document, patched, ancestry));
  EXPECT_TRUE(old->didEnd());
  for (const auto& pulse : old->pulsesManager().allOutputPulses())
    EXPECT_FALSE(pulse->isCalculatingOutputFrame()) << "the old session's mixes were drained";
  EXPECT_EQ(show.rig.sink->framesDuringReset(), 0u) << "no frame against a half-built session";

  show.rig.sink->clear();
  // The first frame of the new session.
  while (show.rig.sink->frameCount(1) == 0) show.rig.advanceBy(0.025);
  auto frame = show.frame(1);
  EXPECT_EQ(parBytes(frame, 0), kRedFull);
  EXPECT_EQ(parBytes(frame, 4), (PARBytes{})) << "a new session starts from a zeroed buffer";
  EXPECT_EQ(parBytes(frame, 12), kRedFull);
}

TEST(FrameCycle, BlindModeMixesThePreviewWhileTheOutputKeepsItsLook) {
  RedShow show;
  show.rig.advanceBy(0.5);
  OutputSession::enterBlindMode();
  auto session = show.rig.session();
  ASSERT_TRUE(session->isInBlindMode());
  show.rig.playLook(1.0, ComponentColor::rgb(0, 0, 1), OutputDesignation::preview, {60, 0});
  show.rig.advanceBy(0.05);  // two 40 Hz periods

  auto previewColor = [&](std::size_t i) {
    return session->allPreviewStates()[i]->node(FPCNodeSelector::segment(0)).colorPayload().color;
  };
  EXPECT_EQ(previewColor(0), ComponentColor::rgb(0, 0, 1)) << "the preview shows the blind edit";
  EXPECT_EQ(parBytes(show.frame(1), 0), kRedFull) << "the output does not";
  show.rig.advanceBy(0.5);
  EXPECT_EQ(parBytes(show.frame(1), 4), kRedFull);

  OutputSession::leaveBlindMode();
  auto after = show.rig.session();
  EXPECT_FALSE(after->isInBlindMode());
  EXPECT_EQ(after->allPreviewStates()[0], after->allOutputStates()[0]);
  EXPECT_EQ(after->allOutputStates()[0]->node(FPCNodeSelector::segment(0)).colorPayload().color,
            ComponentColor::rgb(1, 0, 0))
      << "the output states carry the output look over";
  show.rig.advanceBy(0.1);
  EXPECT_EQ(parBytes(show.frame(1), 0), kRedFull);
}

TEST(FrameCycle, SteadyFramesAllocateNothing) {
  if (!test::allocationsAreMetered()) GTEST_SKIP() << "The sanitizer owns operator new.";
  RedShow show;
  // A crossfade to blue runs for the whole measurement.
  show.rig.playLook(0.4, ComponentColor::rgb(0, 0, 1), OutputDesignation::output, {50, 1}, 10);
  show.rig.advanceBy(0.5);
  OutputSession::freezeOutput();  // the timers stand still; the frame steps run by hand
  auto session = show.rig.session();
  auto& pulses = session->pulsesManager();
  double t = show.rig.now();
  std::size_t advancePeak = 0, statesPeak = 0, mixPeak = 0, dmxPeak = 0;
  auto measured = [](std::size_t& peakBytes, auto&& step) {
    test::PeakAllocation peak;
    step();
    peakBytes = std::max(peakBytes, peak.bytes());
  };
  auto frame = [&](bool measure) {
    t += 0.025;
    std::size_t ignored = 0;
    measured(measure ? advancePeak : ignored, [&] { pulses.advanceSequencesAndFades(*session, t); });
    for (const auto& pulse : pulses.allOutputPulses()) {
      measured(measure ? statesPeak : ignored, [&] { pulse->updateFixtureStates(*session); });
      auto& dmx = static_cast<DMXUniverseOutputPulse&>(*pulse);
      measured(measure ? dmxPeak : ignored, [&] { dmx.generateAndSend(*session); });
      measured(measure ? mixPeak : ignored, [&] { pulse->prepareNextFrame(*session, t); });
    }
  };
  frame(false);
  frame(false);
  auto before = show.frame(1);
  for (int i = 0; i < 100; ++i) frame(true);
  EXPECT_EQ(advancePeak, 0u) << "sequences, fades and master intensities";
  EXPECT_EQ(statesPeak, 0u) << "the copy of the last mix into the fixture states";
  EXPECT_EQ(mixPeak, 0u) << "the next frame's mix";
  EXPECT_EQ(dmxPeak, 0u) << "DMX generation and hand-over";
  EXPECT_NE(show.frame(1), before) << "the crossfade went on reaching the frames";
}

}  // namespace frame_cycle_tests
}  // namespace tarnovel
