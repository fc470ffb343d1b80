// The coordinator's decisions that need no server: which error items a
// patch run's failures give, and when the restart command refuses.

#include "app/dmx/DMXOutputCoordinator.h"
#include "app/dmx/ZQOLAPatcher.h"
#include "app/dmx/tests/OLATestSupport.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::test;

namespace {

struct Document final : DMXOutputDocumentSource {
  std::optional<std::vector<DMXUniverseSummary>> universes;
  std::optional<std::vector<DMXUniverseSummary>> currentDMXUniverses() const override { return universes; }
  std::vector<OLAPatchingDescriptor> currentPatchingDescriptors() const override { return {}; }
};

struct Errors final : PatchingErrorsPresenter {
  std::optional<std::vector<PatchingErrorItem>> items;
  int shown = 0;
  void setDMXErrorItems(std::vector<PatchingErrorItem> list) override { items = std::move(list); }
  void showPatchingErrorsIfApplicable() override { ++shown; }
};

class DMXOutputCoordinatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = ZQOLAController::make(platform::Scheduler::real(), log, defaults,
                                       testServerEnvironment(folder.path()));
    coordinator = std::make_shared<DMXOutputCoordinator>(controller);
    coordinator->setDocumentSource(document);
    coordinator->setErrorsPresenter(errors);
    coordinator->naming.plugInDisplayName = [](std::uint64_t id) { return fmt::format("P{}", id); };
    coordinator->beep = [this] { ++beeps; };
  }
  void fail(std::int64_t universe) {
    controller->OLAPatcher()->setPatchingInfo({2, "No port available."}, universe);
  }

  TestFolder folder;
  ZQOLALog log{folder.path() / "Tarnovel OLA.log"};
  platform::Defaults defaults{folder.path() / "settings.plist"};
  std::shared_ptr<ZQOLAController> controller;
  std::shared_ptr<DMXOutputCoordinator> coordinator;
  std::shared_ptr<Document> document = std::make_shared<Document>();
  std::shared_ptr<Errors> errors = std::make_shared<Errors>();
  int beeps = 0;
};

}  // namespace

TEST_F(DMXOutputCoordinatorTest, WithoutADocumentNothingIsPatchedAndTheErrorsClear) {
  int completions = 0;
  coordinator->patchUniverses([&] { ++completions; });
  coordinator->unpatchUniverses([&] { ++completions; });
  coordinator->startObservingUniverses([&] { ++completions; });
  EXPECT_EQ(completions, 3) << "each completes at once without a server";
  EXPECT_FALSE(coordinator->currentPatchingDescriptors());
  coordinator->updateErrorsAfterPatching(true);
  ASSERT_TRUE(errors->items);
  EXPECT_TRUE(errors->items->empty());
}

TEST_F(DMXOutputCoordinatorTest, FailedUniversesGiveOneItemPerPlugIn) {
  document->universes = {{{1, 1, 2, {}}, {2, 1, 2, {}}, {3, 1, 5, "Enttec USB Pro"}, {4, 1, 2, {}}}};
  fail(1);
  fail(2);
  fail(3);
  coordinator->updateErrorsAfterPatching(true);
  ASSERT_TRUE(errors->items);
  ASSERT_EQ(errors->items->size(), 2u);
  EXPECT_EQ((*errors->items)[0].message, "P2 output could not be set up.");
  EXPECT_EQ((*errors->items)[1].message, "Enttec USB Pro is not available.");
  EXPECT_EQ((*errors->items)[1].buttonTitle, "Try Again");
  EXPECT_EQ(errors->shown, 1);
}

TEST_F(DMXOutputCoordinatorTest, AFailedFTDIUniverseOffersToTurnOpenDMXOn) {
  document->universes = {{{1, 1, 13, {}}}};
  fail(1);
  auto items = coordinator->makeErrorItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].explaination, "This interface needs the output option \"Open DMX\", which is off.");
  EXPECT_EQ(items[0].buttonTitle, "Use Open DMX");

  // Pressed: the options change and OLA starts again (refused here by a
  // running Art-Net discovery, so no server is needed).
  int refusals = 0;
  controller->isDuringArtNetDiscovery = [] { return true; };
  controller->beep = [&] { ++refusals; };
  controller->setEnablesEuroliteProMK2(true);
  items[0].buttonAction();
  EXPECT_TRUE(controller->enablesOpenDMX());
  EXPECT_FALSE(controller->enablesEuroliteProMK2());
  EXPECT_EQ(refusals, 1);
}

TEST_F(DMXOutputCoordinatorTest, RestartIsRefusedWhileOLAStarts) {
  // A driver check that never settles holds the start in state 2.
  std::move_only_function<void()> held;
  controller->checkUSBDrivers = [&](std::move_only_function<void()> proceed) { held = std::move(proceed); };
  controller->startUp();
  ASSERT_EQ(controller->state(), 2);
  EXPECT_FALSE(coordinator->canRestartOLA());
  coordinator->restartOLA();
  EXPECT_EQ(beeps, 1);
}

TEST_F(DMXOutputCoordinatorTest, ADeniedNetworkPermissionIsReportedOnlyWithoutFailures) {
  document->universes = {{{1, 1, 2, {}}}};
  int checks = 0;
  coordinator->checkLocalNetworkPermission = [&](std::function<void(int)> callback) {
    ++checks;
    callback(2);
  };
  coordinator->updateErrorsAfterPatching(false);
  ASSERT_TRUE(errors->items);
  ASSERT_EQ(errors->items->size(), 1u);
  EXPECT_EQ(errors->items->front().message, "P2 output may not use the local network.");
  EXPECT_EQ(errors->shown, 0) << "not asked to show";

  fail(1);
  coordinator->updateErrorsAfterPatching(false);
  EXPECT_EQ(checks, 1) << "a failure skips the permission check";
  ASSERT_EQ(errors->items->size(), 1u);
  EXPECT_EQ(errors->items->front().message, "P2 output could not be set up.");
}
