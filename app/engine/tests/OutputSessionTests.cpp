// The output session's life: resets and their notifications, session IDs,
// blind mode with its separate preview states, freeze, and the pulses a
// patch yields.

#include "app/engine/OutputSession.h"
#include "app/engine/tests/support/OutputTestSupport.h"

#include "FPStorage/LiveFixtureState.h"
#include "app/document/DMXFixture.h"
#include "app/document/DetachedPresetsStore.h"
#include "app/document/Document.h"
#include "app/document/FixturesStore.h"
#include "platform/defaults/Defaults.h"
#include "platform/notify/NotificationCenter.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace output_session_tests {

// Every session notification, in order, with the fixtures-changed flag of a did-reset.
struct SessionNotifications {
  std::vector<std::string> names;
  std::vector<bool> fixturesChanged;
  std::vector<platform::NotificationObserver> observers;

  SessionNotifications() {
    for (const char* name :
         {"outputSessionWillReset", "outputSessionDidReset", "outputSessionBlindModeWillChange",
          "outputSessionBlindModeDidChange", "outputSessionFreezeStateDidChange"})
      observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
          name, OutputSession::notificationObject(), [this](const platform::Notification& notification) {
            names.push_back(notification.name);
            if (auto changed = notification.value<bool>("ZQFixturesOrProfilesChanged"))
              fixturesChanged.push_back(*changed);
          }));
  }
};

TEST(OutputSession, ResetsNumberSessionsAndReportWhetherTheFixturesChanged) {
  test::OutputRig rig;
  rig.patch({{1, 40, 2}});
  auto first = rig.session();
  ASSERT_TRUE(first);
  std::uint64_t id = first->sessionID();
  EXPECT_EQ(first->allFixtureSpecs().size(), 2u);
  EXPECT_TRUE(first->didBegin());
  EXPECT_FALSE(first->isInBlindMode());
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(first->allPreviewStates()[i], first->allOutputStates()[i]) << "one state outside blind mode";
    EXPECT_EQ(rig.document->fixtures()->allFixtures()[i]->outputState(), first->allOutputStates()[i]);
    EXPECT_EQ(rig.document->fixtures()->allFixtures()[i]->spec(), first->allFixtureSpecs()[i]);
  }

  SessionNotifications seen;
  OutputSession::reset(rig.document);
  EXPECT_TRUE(first->didEnd());
  EXPECT_EQ(rig.session()->sessionID(), id + 1);
  OutputSession::reset(rig.document, [&] { rig.applyPatchWithinReset({{1, 40, 3}}); });
  bool closureRan = false;
  OutputSession::reset(rig.document, [&] {
    // A reset from inside a reset is refused; its closure does not run.
    OutputSession::reset(rig.document, [&] { closureRan = true; });
  });
  EXPECT_FALSE(closureRan);
  EXPECT_EQ(rig.session()->sessionID(), id + 3);
  EXPECT_EQ(rig.session()->allFixtureSpecs().size(), 3u);

  OutputSession::tearDown([] {});
  EXPECT_FALSE(rig.session());
  EXPECT_EQ(OutputSession::resetCount(), id + 4) << "a tear-down counts as a reset";
  EXPECT_EQ(rig.document->fixtures()->allFixtures()[0]->spec(), nullptr)
      << "an ended session clears the specs";
  EXPECT_EQ(seen.names, (std::vector<std::string>{"outputSessionWillReset", "outputSessionDidReset",
                                                  "outputSessionWillReset", "outputSessionDidReset",
                                                  "outputSessionWillReset", "outputSessionDidReset",
                                                  "outputSessionWillReset", "outputSessionDidReset"}));
  // Same document without closure; a closure that patched; a closure that did
  // not; a tear-down of an open document.
  EXPECT_EQ(seen.fixturesChanged, (std::vector<bool>{false, true, false, true}));
}

TEST(OutputSession, PulsesFollowTheUniversesAndTheirRates) {
  test::OutputRig rig;
  rig.patch({{1, 40, 1}, {2, 25, 1}, {3, 40, 1}, {4, 0, 1}});
  auto& pulses = rig.session()->pulsesManager();
  ASSERT_EQ(pulses.allOutputPulses().size(), 4u);
  EXPECT_FALSE(pulses.previewOutputPulse());
  EXPECT_EQ(pulses.timerRates(), (std::vector<double>{25, 40})) << "slowest first; rate 0 runs at 40";
  auto universe2 = rig.document->universes()->allUniverses()[1];
  ASSERT_TRUE(pulses.dmxPulse(universe2->uuid()));
  EXPECT_EQ(pulses.dmxPulse(universe2->uuid())->refreshRate(), 25);
  EXPECT_FALSE(pulses.dmxPulse(platform::UUID::random()));

  // A universe on the FTDI plug-in runs at the rate of its preference, which
  // the universe takes as its own.
  platform::Defaults::standard().setDouble("FTDIPlugInRefreshRate", 30);
  std::static_pointer_cast<DMXUniverse>(universe2)->plugInID = 13;
  OutputSession::reset(rig.document);
  EXPECT_EQ(rig.session()->pulsesManager().timerRates(), (std::vector<double>{30, 40}));
  EXPECT_EQ(std::static_pointer_cast<DMXUniverse>(universe2)->refreshRate, 30);

  OutputSession::enterBlindMode();
  auto& blind = rig.session()->pulsesManager();
  ASSERT_TRUE(blind.previewOutputPulse());
  EXPECT_EQ(blind.previewOutputPulse()->debugDescription(), "Preview");
  EXPECT_EQ(blind.previewOutputPulse()->mixingTree().fixtureSpecs.size(), 4u);
  EXPECT_EQ(blind.timerRates(), (std::vector<double>{30, 40}));
  platform::Defaults::standard().removeObjectForKey("FTDIPlugInRefreshRate");
}

TEST(OutputSession, EnteringAndLeavingBlindModeSwapsTheSessionOnce) {
  test::OutputRig rig;
  rig.patch({{1, 40, 1}});
  SessionNotifications seen;
  OutputSession::enterBlindMode();
  auto blind = rig.session();
  ASSERT_TRUE(blind->isInBlindMode());
  EXPECT_NE(blind->allPreviewStates()[0], blind->allOutputStates()[0]);
  EXPECT_NE(rig.root(OutputDesignation::preview), rig.root(OutputDesignation::output));
  EXPECT_TRUE(rig.document->detachedPresets()->isInBlindMode());
  OutputSession::enterBlindMode();
  EXPECT_EQ(rig.session(), blind) << "entering twice does nothing";

  OutputSession::reset(rig.document);
  EXPECT_FALSE(rig.session()->isInBlindMode()) << "a plain reset leaves blind mode";
  EXPECT_EQ(rig.root(OutputDesignation::preview), rig.root(OutputDesignation::output));
  OutputSession::leaveBlindMode();
  EXPECT_EQ(seen.names,
            (std::vector<std::string>{"outputSessionWillReset", "outputSessionBlindModeWillChange",
                                      "outputSessionDidReset", "outputSessionBlindModeDidChange",
                                      "outputSessionWillReset", "outputSessionBlindModeWillChange",
                                      "outputSessionDidReset", "outputSessionBlindModeDidChange"}));
}

TEST(OutputSession, BlindModeIsOneUndoStepEachWay) {
  test::OutputRig rig;
  rig.patch({{1, 40, 1}});
  auto* undo = rig.document->undoManager();
  ASSERT_TRUE(undo);
  undo->beginUndoGrouping();
  OutputSession::enterBlindMode();
  undo->endUndoGrouping();
  std::uint64_t resets = OutputSession::resetCount();
  undo->undo();
  EXPECT_FALSE(rig.session()->isInBlindMode());
  EXPECT_EQ(OutputSession::resetCount(), resets + 1);
  undo->redo();
  EXPECT_TRUE(rig.session()->isInBlindMode());
  EXPECT_EQ(OutputSession::resetCount(), resets + 2);
}

TEST(OutputSession, FreezingTwicePostsOnceAndUnfreezingWhenNotFrozenPostsNothing) {
  test::OutputRig rig;
  rig.patch({{1, 40, 1}});
  SessionNotifications seen;
  OutputSession::unfreezeOutput();
  OutputSession::freezeOutput();
  OutputSession::freezeOutput();
  EXPECT_TRUE(OutputSession::isOutputFrozen());
  OutputSession::unfreezeOutput();
  EXPECT_FALSE(OutputSession::isOutputFrozen());
  EXPECT_EQ(seen.names.size(), 2u);
}

TEST(OutputSession, AFixtureWhoseModeItsProfileLacksIsLeftOutInsteadOfStopping) {
  test::OutputRig rig;
  rig.patch({{1, 40, 2}});
  auto fixtures = rig.document->fixtures()->allFixtures();
  std::static_pointer_cast<DMXFixture>(fixtures[0])->setPersonalityIndex(7);  // as a damaged file may say
  OutputSession::reset(rig.document);
  auto session = rig.session();
  ASSERT_EQ(session->allFixtureSpecs().size(), 1u);
  EXPECT_EQ(session->allFixtureSpecs()[0]->index(), 0);
  EXPECT_EQ(fixtures[0]->spec(), nullptr);
  EXPECT_EQ(fixtures[1]->spec(), session->allFixtureSpecs()[0]);
  rig.playLook(1.0, ComponentColor::rgb(0, 1, 0));
  rig.raiseSystemMaster();
  rig.advanceBy(0.5);
  auto frame = rig.sink->lastFrame(1);
  ASSERT_TRUE(frame);
  EXPECT_EQ(test::parBytes(*frame, 4), (test::PARBytes{255, 0, 255, 0}));
  EXPECT_EQ(test::parBytes(*frame, 0), test::PARBytes{});
}

TEST(OutputSession, ADocumentWithoutFixturesHasNoPulses) {
  test::OutputRig rig;
  OutputSession::reset(rig.document);
  ASSERT_TRUE(rig.session());
  EXPECT_TRUE(rig.session()->allFixtureSpecs().empty());
  EXPECT_TRUE(rig.session()->pulsesManager().allOutputPulses().empty());
  rig.advanceBy(0.1);
  OutputSession::tearDown();
  EXPECT_FALSE(rig.session());
}

}  // namespace output_session_tests
}  // namespace tarnovel
