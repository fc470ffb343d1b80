#include "app/shell/tests/ShellFixture.h"

#include "platform/defaults/Defaults.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/Alert.h"

#include <gmock/gmock.h>

#include <thread>

using namespace tarnovel;
using namespace tarnovel::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class TerminationTests : public ShellTest {
 public:
  // A launched application showing a screen, active or not, with a project
  // opened that many seconds ago (none: no recorded date).
  void launchShowing(DisplayMode mode, bool active = true, std::optional<double> openedSecondsAgo = 60) {
    provider().documents->hasProject = true;
    if (openedSecondsAgo)
      provider().documents->openDate =
          platform::Date{scheduler().wallNow().timeIntervalSinceReferenceDate - *openedSecondsAgo};
    launch();
    provider().mainWindow->mode = mode;
    emit application().applicationStateChanged(active ? Qt::ApplicationActive : Qt::ApplicationInactive);
    calls().clear();
  }
  std::size_t sheets() const { return const_cast<TerminationTests*>(this)->presenter().alerts().size(); }
};

struct ConfirmationCase {
  const char* name;
  DisplayMode mode;
  bool active;
  std::optional<double> openedSecondsAgo;
  bool quittingForUpdate;
  bool asks;
};

void PrintTo(const ConfirmationCase& c, std::ostream* stream) {
  *stream << c.name;
}

class QuitConfirmationTests : public TerminationTests,
                              public ::testing::WithParamInterface<ConfirmationCase> {};

TEST_P(QuitConfirmationTests, TheConfirmationAsksOnlyWhereAShowMayBeRunning) {
  const ConfirmationCase& c = GetParam();
  launchShowing(c.mode, c.active, c.openedSecondsAgo);
  if (c.quittingForUpdate) delegate().updaterWillRelaunch(delegate().updater());
  application().terminate(nullptr);
  processEvents();
  EXPECT_EQ(sheets(), c.asks ? 1u : 0u);
  EXPECT_EQ(application().isTerminating(), !c.asks);
  if (!c.asks) return;
  const auto& request = presenter().alerts().front();
  EXPECT_EQ(request.window, provider().mainWindow->window());
  EXPECT_EQ(request.alert->messageText(), platform::localizedString("QuitConfirmationAlert-MessageText"));
  EXPECT_THAT(request.alert->buttonTitles(),
              ElementsAre(platform::localizedString("QuitConfirmationAlert-QuitButton"),
                          platform::localizedString("Cancel")));
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, QuitConfirmationTests,
    ::testing::Values(
        ConfirmationCase{"LiveScreen31s", DisplayMode::baseView, true, 31, false, true},
        ConfirmationCase{"LiveScreen29s", DisplayMode::baseView, true, 29, false, false},
        ConfirmationCase{"NoOpenDateCountsAsLongAgo", DisplayMode::baseView, true, std::nullopt, false, true},
        ConfirmationCase{"InTheBackground", DisplayMode::baseView, false, 31, false, false},
        ConfirmationCase{"WelcomeScreen", DisplayMode::welcomeView, true, 31, false, false},
        ConfirmationCase{"UpdateRelaunchPending", DisplayMode::baseView, true, 31, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminationTests, CancelLeavesEverythingRunningQuitTakesTheRigDown) {
  launchShowing(DisplayMode::baseView);
  provider().ola->state_ = OLAState::running;

  application().terminate(nullptr);
  ASSERT_EQ(sheets(), 1u);
  presenter().answerPendingAlert(platform::ui::kAlertSecondButtonReturn);
  processEvents();
  EXPECT_THAT(calls(), IsEmpty());
  EXPECT_FALSE(application().isTerminating());
  EXPECT_FALSE(delegate().isTerminating());

  application().terminate(nullptr);
  ASSERT_EQ(sheets(), 2u);
  presenter().answerPendingAlert(platform::ui::kAlertFirstButtonReturn);
  processEvents();
  EXPECT_THAT(calls(),
              ElementsAre("bindingsTracker.stopTracking", "outputCoordinator.curtainDown", "ola.terminate"));
  EXPECT_TRUE(delegate().isTerminating());
  // The reply waits for OLA.
  EXPECT_FALSE(application().isTerminating());
  EXPECT_FALSE(defaults().boolForKey("ApplicationTerminatedPeacefully"));

  provider().ola->completion_();
  processEvents();
  EXPECT_TRUE(application().isTerminating());
  EXPECT_TRUE(defaults().boolForKey("ApplicationTerminatedPeacefully"));
}

TEST_F(TerminationTests, WithoutAProjectOrOLAQuittingRepliesAtOnce) {
  launch();
  calls().clear();
  application().terminate(nullptr);
  processEvents();
  EXPECT_THAT(calls(), ElementsAre("bindingsTracker.stopTracking"));
  EXPECT_TRUE(application().isTerminating());
  EXPECT_TRUE(defaults().boolForKey("ApplicationTerminatedPeacefully"));
}

TEST_F(TerminationTests, PendingPatchEditsAreAppliedBeforeTheOutputGoesDown) {
  launchShowing(DisplayMode::setupView);
  provider().mainWindow->pendingPatchEdits = true;
  application().terminate(nullptr);
  processEvents();
  EXPECT_THAT(calls(), ElementsAre("mainWindow.applyPatchingChanges", "fixtureDatabase.startCrawl",
                                   "bindingsTracker.stopTracking", "outputCoordinator.curtainDown"));
  EXPECT_TRUE(application().isTerminating());
}

TEST_F(TerminationTests, OutsideTheSetupScreenNoPatchEditsAreApplied) {
  launchShowing(DisplayMode::welcomeView);
  provider().mainWindow->pendingPatchEdits = true;
  application().terminate(nullptr);
  processEvents();
  EXPECT_THAT(calls(), ElementsAre("bindingsTracker.stopTracking", "outputCoordinator.curtainDown"));
}

TEST_F(TerminationTests, TheQuitRequestFromOutsideAppliesPatchEditsOnce) {
  launchShowing(DisplayMode::setupView);
  provider().mainWindow->pendingPatchEdits = true;
  delegate().handleQuitEvent();
  processEvents();
  EXPECT_EQ(std::count(calls().begin(), calls().end(), "mainWindow.applyPatchingChanges"), 1);
  EXPECT_TRUE(application().isTerminating());
}

TEST_F(TerminationTests, AnOLAServerThatNeverAnswersDoesNotKeepTheApplicationAlive) {
  launch();
  provider().ola->state_ = OLAState::running;
  platform::LogCapture log;
  application().terminate(nullptr);
  processEvents();
  advance(AppDelegate::kOLATerminationTimeout - 0.1);
  EXPECT_FALSE(application().isTerminating());
  advance(0.1);
  EXPECT_TRUE(application().isTerminating());
  EXPECT_TRUE(log.contains("OLA did not stop"));
  // A completion that comes after all changes nothing.
  provider().ola->completion_();
  processEvents();
  EXPECT_TRUE(application().isTerminating());
}

TEST_F(TerminationTests, OLAsCompletionMayComeFromAnotherThread) {
  launch();
  provider().ola->state_ = OLAState::running;
  application().terminate(nullptr);
  processEvents();
  std::thread([&] { provider().ola->completion_(); }).join();
  EXPECT_FALSE(application().isTerminating());
  processEvents();
  EXPECT_TRUE(application().isTerminating());
}

}  // namespace
