// The joins, with real parts on both sides: project switches through the
// document controller that reach a real olad (patching, then the output
// session's frames read back by a second OLA client) and the Hue
// coordinator's searches against the local fake bridge.

#include "app/outputlink/OutputLink.h"

#include "HueOutput/HueBridge.h"
#include "HueOutput/tests/support/HueTestSupport.h"
#include "app/dmx/ZQDMXFrameSender.h"
#include "app/dmx/ZQOLAAlerts.h"
#include "app/dmx/ZQOLAController.h"
#include "app/dmx/ZQOLAPatcher.h"
#include "app/dmx/tests/OLATestSupport.h"
#include "app/document/Document.h"
#include "app/document/DocumentController.h"
#include "app/document/HueFixture.h"
#include "app/document/ServiceSlot.h"
#include "app/document/Universe.h"
#include "app/document/tests/support/DocumentTestSupport.h"
#include "app/engine/OutputControllers.h"
#include "app/engine/OutputSession.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::test;

namespace output_link_tests {

constexpr int kNobodyListens = 9;  // the discard port: nothing answers on 127.0.0.1

// Takes the coordinators out of the document controller again.
struct InstalledCoordinators {
  InstalledCoordinators(const std::shared_ptr<DMXOutputCoordinator>& dmx,
                        const std::shared_ptr<HueOutputCoordinator>& hue)
      : source(installOutputCoordinators(dmx, hue)) {}
  ~InstalledCoordinators() {
    DocumentController::shared().resetForTesting();
    ServiceSlot<DMXOutputCoordinatorService>::install(nullptr);
    ServiceSlot<HueOutputCoordinatorService>::install(nullptr);
  }
  std::shared_ptr<CurrentProjectOutputSource> source;
};

struct RecordedDMXErrors final : PatchingErrorsPresenter {
  std::vector<std::size_t> published;  // item counts
  void setDMXErrorItems(std::vector<PatchingErrorItem> items) override { published.push_back(items.size()); }
  void showPatchingErrorsIfApplicable() override {}
};

std::shared_ptr<HueUniverse> hueUniverse(std::string name, int port, std::string bridgeID) {
  HueUniversePatchingDescriptor descriptor;
  descriptor.bridgeID = std::move(bridgeID);
  descriptor.modelID = "BSB002";
  descriptor.bridgeName = std::move(name);
  descriptor.lastKnownHostName = "127.0.0.1";
  descriptor.lastKnownPort = port;
  return HueUniverse::initCopying(descriptor);
}

std::shared_ptr<Document> projectWith(const std::shared_ptr<HueUniverse>& universe) {
  auto project = Document::make();
  project->universes()->setAllUniverses({universe});
  return project;
}

}  // namespace output_link_tests

using namespace output_link_tests;

TEST(OutputLink, AProjectSwitchPatchesOLAAndTheOutputSessionsFramesReachIt) {
  DocumentTestEnvironment environment;
  TestFolder folder;
  ZQOLALog log{folder.path() / "Tarnovel OLA.log"};
  platform::Defaults defaults{folder.path() / "settings.plist"};
  auto controller =
      ZQOLAController::make(platform::Scheduler::real(), log, defaults, testServerEnvironment(folder.path()));
  useOnlyTheDummyPlugIn(*controller->OLAConfigurator());
  controller->OLARunner().selfDrivenServerPorts = {freePort(), freePort(), freePort()};
  auto coordinator = std::make_shared<DMXOutputCoordinator>(controller);
  auto errors = std::make_shared<RecordedDMXErrors>();
  coordinator->setErrorsPresenter(errors);
  controller->setOutputCoordinator(coordinator);
  controller->setAlertPresenter(std::make_shared<ZQOLAHeadlessAlertPolicy>());
  InstalledCoordinators installed(coordinator, nullptr);

  controller->startUp(nullptr, ZQOLAController::kSkipUSBDriverCheck);
  ASSERT_TRUE(
      runMainUntil([&] { return controller->state() == 1 && !errors->published.empty(); }, 15 * slowdown()))
      << "OLA did not start; see " << log.path();
  EXPECT_FALSE(controller->OLAPatcher()->patchingInfoForUniverse(1)) << "no project yet";

  auto engine = OutputEngine::make(platform::Scheduler::real(), std::make_shared<OLAFrameSink>(controller));
  ScopedService<OutputControllerFactory> factory(std::make_shared<EngineOutputControllerFactory>(engine));
  ScopedService<OutputSessionService> session(std::make_shared<OutputSessionManager>(engine));
  environment.clock->time = engine->wallNow();
  // Stops the frames and OLA on every way out of the test, before the log goes.
  struct Stop {
    std::shared_ptr<ZQOLAController> controller;
    ~Stop() {
      OutputSession::tearDown();
      DocumentController::shared().resetForTesting();
      if (controller->state() == 1) controller->terminate();
      runMainUntil([&] { return controller->state() == 0; }, 15 * slowdown());
    }
  } stop{controller};

  // A project whose universe 1 goes to the dummy device, with a fixture on it.
  auto project = Document::makeNewProject();
  auto patch = project->universePatchingDescriptors(true);
  auto& universe = std::get<DMXUniversePatchingDescriptor>(patch[0]);
  universe.plugInID = 1;
  universe.lastKnownDeviceName = "Dummy Device";
  universe.dmxFixturePatchingDescriptors.push_back(
      newDMXFixture(BuiltInFixtureProfiles::kRGBPAR, "PAR", 0, 1));
  FixtureAncestryTable ancestry;
  ASSERT_TRUE(applyPatch(*project, patch, ancestry));

  DocumentController::shared().setCurrentTarnovelDocument(project);
  ASSERT_TRUE(runMainUntil(
      [&] {
        return controller->OLAPatcher()->patchingInfoForUniverse(1) == ZQUniversePatchingInfo{1, {}};
      },
      10 * slowdown()));
  ASSERT_TRUE(coordinator->currentPatchingDescriptors());
  ASSERT_EQ(coordinator->currentPatchingDescriptors()->size(), 1u);
  EXPECT_EQ(coordinator->currentPatchingDescriptors()->front().portID, 0)
      << "the dummy device's first output port";

  // The session's frames reach olad's universe, full length.
  SecondClient reader(log, controller->serverRunner()->port());
  ASSERT_TRUE(reader.isRunning());
  std::optional<std::vector<std::uint8_t>> seen;
  EXPECT_TRUE(runMainUntil([&] { return (seen = reader.fetch(1)) && seen->size() == 512; }, 5 * slowdown()));
  EXPECT_GT(controller->frameSender().framesSent(), 0u);

  // Closing the project unpatches its universe; the switch-over then
  // publishes the errors again.
  const std::size_t publications = errors->published.size();
  DocumentController::shared().setCurrentTarnovelDocument(nullptr);
  EXPECT_TRUE(runMainUntil(
      [&] { return !coordinator->currentPatchingDescriptors() && errors->published.size() > publications; },
      10 * slowdown()));
}

TEST(OutputLink, ASwitchOverCancelsTheOldProjectsSearchAndConnectsTheNewProjectsBridge) {
  DocumentTestEnvironment environment;
  HueTestEnvironment t;
  FakeHueBridge fake;
  t.setCAFile(fake.ca.certificatePEM);
  fake.answer("GET /api/0/config", 200, R"({"name":"Stage bridge","bridgeid":"ECB5FAFFFE0A1B2C"})");
  fake.answer("GET /clip/v2/resource", 200, kResourceDocument);
  auto coordinator = HueOutputCoordinator::make(t.env);
  InstalledCoordinators installed(nullptr, coordinator);
  auto onMain = [&](std::function<void()> work) {
    t.env->mainQueue()->async(std::move(work));
    t.settle();
  };

  auto attic = hueUniverse("Attic", kNobodyListens, "0017880000000009");
  auto stage = hueUniverse("Stage", fake.port(), kBridgeID);
  onMain([&] { DocumentController::shared().setCurrentTarnovelDocument(projectWith(attic)); });
  EXPECT_EQ(coordinator->activeBridgeFinders().size(), 1u);
  EXPECT_TRUE(attic->isConnecting);

  onMain([&] { DocumentController::shared().setCurrentTarnovelDocument(projectWith(stage)); });
  ASSERT_TRUE(stage->bridge());
  EXPECT_EQ(stage->bridge()->port(), fake.port());
  EXPECT_FALSE(stage->isConnecting);
  EXPECT_TRUE(coordinator->activeBridgeFinders().empty());
  EXPECT_FALSE(attic->isConnecting) << "the old project's search was cancelled";
  t.advanceBy(HueBridgeFinder::kDiscoveryLimitNanos + 1'000'000'000, 100'000'000);
  EXPECT_FALSE(attic->bridge());

  // No project: nothing is searched for.
  onMain([&] { DocumentController::shared().setCurrentTarnovelDocument(nullptr); });
  EXPECT_TRUE(coordinator->activeBridgeFinders().empty());
  EXPECT_FALSE(installed.source->currentHueUniverses());
}
