// The OLA controller against a real olad of the test's own: start on the
// first free port, frames read back through a second OLA client, DMX input
// from a second client, and the restart policy after olad is killed.

#include "app/dmx/DMXOutputCoordinator.h"
#include "app/dmx/WKClient.h"
#include "app/dmx/WKDMXBuffer.h"
#include "app/dmx/WKSelectServer.h"
#include "app/dmx/ZQDMXFrameSender.h"
#include "app/dmx/ZQOLAAlerts.h"
#include "app/dmx/ZQOLAClientRunner.h"
#include "app/dmx/ZQOLAController.h"
#include "app/dmx/ZQOLAObserver.h"
#include "app/dmx/ZQOLAPatcher.h"
#include "app/dmx/tests/OLATestSupport.h"
#include "platform/dispatch/TimerSource.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/process/ChildProcess.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <fstream>
#include <mutex>
#include <tuple>
#include <vector>

using namespace tarnovel;
using namespace tarnovel::test;

namespace {

constexpr std::int64_t kOutputUniverse = 1;
constexpr std::int64_t kInputUniverse = 7;

// The current document as the document model will give it: one output
// universe on the dummy device, one input universe.
class TestDocument final : public DMXOutputDocumentSource {
 public:
  std::optional<std::vector<DMXUniverseSummary>> currentDMXUniverses() const override {
    return std::vector<DMXUniverseSummary>{{kOutputUniverse, 1, 1, "Dummy Device"},
                                           {kInputUniverse, 0, 0, {}}};
  }
  std::vector<OLAPatchingDescriptor> currentPatchingDescriptors() const override {
    return {OLAPatchingDescriptor{.universeIndex = kOutputUniverse,
                                  .plugInID = 1,
                                  .direction = 1,
                                  .lastKnownDeviceName = "Dummy Device"},
            OLAPatchingDescriptor{.universeIndex = kInputUniverse, .plugInID = 0, .direction = 0}};
  }
};

// The main window's errors list.
struct RecordedErrors final : PatchingErrorsPresenter {
  std::vector<std::size_t> published;  // item counts
  int shown = 0;
  void setDMXErrorItems(std::vector<PatchingErrorItem> items) override { published.push_back(items.size()); }
  void showPatchingErrorsIfApplicable() override { ++shown; }
};

struct RecordedEvents final : DMXInputEventHandler {
  std::vector<std::tuple<std::int64_t, std::uint64_t, std::uint8_t, std::uint64_t>> events;
  void handleDMXEvent(std::int64_t universe, std::uint64_t channel, std::uint8_t value,
                      std::uint64_t changeIndex) override {
    events.emplace_back(universe, channel, value, changeIndex);
  }
};

std::vector<std::uint8_t> frameWith(std::uint8_t seed) {
  std::vector<std::uint8_t> frame(512);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(seed + i * 7);
  return frame;
}

class ZQOLAControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { useController(testServerEnvironment(folder.path())); }

  void useController(ZQOLAServerEnvironment environment) {
    controller = ZQOLAController::make(platform::Scheduler::real(), log, defaults, std::move(environment));
    useOnlyTheDummyPlugIn(*controller->OLAConfigurator());
    controller->OLARunner().selfDrivenServerPorts = {freePort(), freePort(), freePort()};
    coordinator = std::make_shared<DMXOutputCoordinator>(controller);
    coordinator->setDocumentSource(document);
    coordinator->setErrorsPresenter(errors);
    controller->setOutputCoordinator(coordinator);
    controller->setAlertPresenter(alerts);
    controller->OLAObserver()->setEventHandler(events);
  }

  void TearDown() override {
    stopFrames();
    if (controller && controller->state() == 1) {
      controller->terminate();
      EXPECT_TRUE(runMainUntil([&] { return controller->state() == 0; }, 15));
    }
  }

  bool startAndPatch() {
    controller->startUp(nullptr, ZQOLAController::kSkipUSBDriverCheck);
    return runMainUntil(
        [&] { return controller->state() == 1 && !errors->published.empty() && isObserving(); }, 15);
  }

  // True when the start completed and OLA runs.
  bool startWithExternalServer(std::uint16_t port) {
    controller->setUseExternalServer(true);
    controller->setExternalServerPort(port);
    bool completed = false;
    controller->startUp([&] { completed = true; }, ZQOLAController::kSkipUSBDriverCheck);
    return runMainUntil([&] { return completed; }, 10) && controller->state() == 1;
  }

  bool isObserving() const {
    return coordinator->currentObservedUniverses() == std::vector<std::int64_t>{kInputUniverse} &&
           !controller->OLAObserver()->isBusy();
  }

  // Frames at the universe rate (40 Hz) from a queue other than the main one,
  // as the DMX pulse sends them.
  void startFrames(std::uint8_t seed) {
    stopFrames();
    frame = frameWith(seed);
    timer = platform::TimerSource::make(platform::Scheduler::real().globalQueue());
    timer->scheduleRepeating(platform::Scheduler::real().now(), 25'000'000);
    timer->setEventHandler([this, bytes = frame] {
      controller->sendDMXFrame(bytes.data(), static_cast<std::uint32_t>(bytes.size()), kOutputUniverse);
    });
    timer->activate();
  }
  void stopFrames() {
    if (timer) timer->cancel();
    timer.reset();
  }

  TestFolder folder;
  ZQOLALog log{folder.path() / "Tarnovel OLA.log"};
  platform::Defaults defaults{folder.path() / "settings.plist"};
  std::shared_ptr<ZQOLAController> controller;
  std::shared_ptr<TestDocument> document = std::make_shared<TestDocument>();
  std::shared_ptr<RecordedErrors> errors = std::make_shared<RecordedErrors>();
  std::shared_ptr<DMXOutputCoordinator> coordinator;
  std::shared_ptr<ZQOLAHeadlessAlertPolicy> alerts = std::make_shared<ZQOLAHeadlessAlertPolicy>();
  std::shared_ptr<RecordedEvents> events = std::make_shared<RecordedEvents>();
  std::shared_ptr<platform::TimerSource> timer;
  std::vector<std::uint8_t> frame;
};

}  // namespace

TEST_F(ZQOLAControllerTest, FramesReachTheDummyUniverseAndReadBackThroughASecondClient) {
  ASSERT_TRUE(startAndPatch()) << "OLA did not start; see " << log.path();
  EXPECT_EQ(controller->runMode(), 0);
  EXPECT_EQ(controller->serverRunner()->port(), controller->OLARunner().selfDrivenServerPorts.front());
  EXPECT_EQ(controller->OLAPatcher()->patchingInfoForUniverse(kOutputUniverse),
            (ZQUniversePatchingInfo{1, {}}));
  EXPECT_EQ(errors->published, std::vector<std::size_t>{0});
  EXPECT_EQ(errors->shown, 1) << "the first start shows its patching errors";
  ASSERT_TRUE(coordinator->currentPatchingDescriptors());
  EXPECT_EQ(coordinator->currentPatchingDescriptors()->front().portID, 0)
      << "the dummy device's first output port";

  startFrames(3);
  SecondClient reader(log, controller->serverRunner()->port());
  ASSERT_TRUE(reader.isRunning());
  std::optional<std::vector<std::uint8_t>> seen;
  EXPECT_TRUE(runMainUntil([&] { return (seen = reader.fetch(kOutputUniverse)) == frame; }, 5));
  EXPECT_EQ(seen, frame);
  EXPECT_GT(controller->frameSender().framesSent(), 0u);

  // The controller's own fetch reads the same frame.
  std::optional<std::vector<std::uint8_t>> fetched;
  bool answered = false;
  controller->fetchDMXInputDataForUniverseIndex(kOutputUniverse, [&](auto bytes) {
    platform::Scheduler::real().mainQueue()->async([&, bytes] {
      fetched = bytes;
      answered = true;
    });
  });
  ASSERT_TRUE(runMainUntil([&] { return answered; }, 5));
  EXPECT_EQ(fetched, frame);
}

TEST_F(ZQOLAControllerTest, DMXInputFromASecondClientGivesOneEventPerChangedChannel) {
  ASSERT_TRUE(startAndPatch());
  SecondClient sender(log, controller->serverRunner()->port());
  std::vector<std::uint8_t> input(512, 0);
  input[0] = 255;
  input[9] = 255;
  sender.send(input, kInputUniverse);
  ASSERT_TRUE(runMainUntil([&] { return events->events.size() >= 2; }, 5));
  using Event = std::tuple<std::int64_t, std::uint64_t, std::uint8_t, std::uint64_t>;
  EXPECT_EQ(events->events, (std::vector<Event>{{kInputUniverse, 0, 255, 0}, {kInputUniverse, 9, 255, 1}}));

  input[9] = 10;
  sender.send(input, kInputUniverse);
  ASSERT_TRUE(runMainUntil([&] { return events->events.size() >= 3; }, 5));
  EXPECT_EQ(events->events.back(), (Event{kInputUniverse, 9, 10, 0}));

  // A registration while one runs is refused at once.
  int completions = 0;
  controller->OLAObserver()->startObservingUniverses({8}, [&] { ++completions; });
  controller->OLAObserver()->startObservingUniverses({9}, [&] { ++completions; });
  EXPECT_EQ(completions, 1);
  ASSERT_TRUE(runMainUntil([&] { return completions == 2; }, 5));
  EXPECT_FALSE(controller->OLAObserver()->isBusy());
}

TEST_F(ZQOLAControllerTest, StartsOnTheNextPortWhenAnotherProgramHoldsTheFirst) {
  TakenPort taken;
  const std::uint16_t next = freePort();
  controller->OLARunner().selfDrivenServerPorts = {taken.port(), next};
  ASSERT_TRUE(startAndPatch()) << "OLA did not start; see " << log.path();
  EXPECT_EQ(controller->serverRunner()->port(), next);
  EXPECT_TRUE(alerts->shown().empty());
}

// Also with an olad that finds its port taken only after it was taken to be
// up (as on a loaded machine): the real olad, started two seconds late.
TEST_F(ZQOLAControllerTest, EveryPortTakenFailsWithCode20AndTheLaunchAlert) {
  const std::filesystem::path slowInstallation = folder.path() / "slow";
  std::filesystem::create_directories(slowInstallation / "bin");
  std::ofstream(slowInstallation / "bin" / "olad") << "#!/bin/sh\nsleep 2\nexec /usr/bin/olad \"$@\"\n";
  std::filesystem::permissions(slowInstallation / "bin" / "olad", std::filesystem::perms(0755));

  for (const bool slow : {false, true}) {
    SCOPED_TRACE(slow ? "olad slow to start" : "olad");
    // olad itself now and then crashes on its way out after failing to bind
    // (it prints "Received Segmentation fault" and exits with its software
    // status); that run says nothing about our port handling, so it is run
    // again. Any other outcome is judged.
    for (int attempt = 1;; ++attempt) {
      alerts = std::make_shared<ZQOLAHeadlessAlertPolicy>();
      ZQOLAServerEnvironment environment = testServerEnvironment(folder.path());
      if (slow) environment.installationPrefix = slowInstallation;
      useController(environment);
      TakenPort first;
      TakenPort second;
      controller->OLARunner().selfDrivenServerPorts = {first.port(), second.port()};
      bool completed = false;
      controller->startUp([&] { completed = true; }, ZQOLAController::kSkipUSBDriverCheck);
      ASSERT_TRUE(runMainUntil([&] { return completed; }, 30 * slowdown()));
      const auto& error = controller->serverRunner()->error();
      if (error && error->code == 21 && attempt < 3) continue;
      EXPECT_EQ(controller->state(), 0);
      EXPECT_EQ(controller->serverRunner()->port(), second.port()) << "both ports were tried";
      EXPECT_EQ(controller->serverRunner()->processIdentifier(), 0);
      EXPECT_EQ(controller->clientRunner()->state(), 0);
      ASSERT_EQ(alerts->shown().size(), 1u);
      EXPECT_EQ(alerts->shown().front().messageKey, "OLAServerFailedToLaunchAlert-Message");
      break;
    }
  }
}

TEST_F(ZQOLAControllerTest, AKilledServerIsRestartedOnceWithinAMinute) {
  ASSERT_TRUE(startAndPatch());
  startFrames(11);
  {
    SecondClient reader(log, controller->serverRunner()->port());
    ASSERT_TRUE(runMainUntil([&] { return reader.fetch(kOutputUniverse) == frame; }, 5));
  }

  // First death: restarted, and frames flow again within two seconds.
  const pid_t first = controller->serverRunner()->processIdentifier();
  ASSERT_GT(first, 0);
  const platform::HostTime killedAt = platform::Scheduler::real().now();
  ASSERT_EQ(::kill(first, SIGKILL), 0);
  startFrames(42);
  ASSERT_TRUE(runMainUntil(
      [&] {
        return controller->state() == 1 && controller->serverRunner()->processIdentifier() != first &&
               errors->published.size() >= 2;
      },
      10));
  std::optional<std::vector<std::uint8_t>> seen;
  {
    SecondClient reader(log, controller->serverRunner()->port());
    runMainUntil([&] { return (seen = reader.fetch(kOutputUniverse)) == frame; }, 5);
  }
  const double seconds = double(platform::Scheduler::real().now() - killedAt) / 1e9;
  EXPECT_EQ(seen, frame);
  EXPECT_LT(seconds, 2.0 * slowdown()) << "frames took that long to flow again";
  EXPECT_GT(controller->lastOLARestartTimestamp(), 0.0);
  EXPECT_EQ(errors->shown, 1) << "only the first start shows its errors";
  EXPECT_TRUE(alerts->shown().empty());

  // Second death within 60 seconds of that restart: not restarted, the user is told.
  ASSERT_EQ(::kill(controller->serverRunner()->processIdentifier(), SIGKILL), 0);
  ASSERT_TRUE(runMainUntil([&] { return !alerts->shown().empty(); }, 10));
  EXPECT_EQ(alerts->shown().front().messageKey, "SelfDrivenOLAServerDiedAlert-Message");
  EXPECT_EQ(controller->state(), 0);
  EXPECT_EQ(controller->OLARunner().state(), 0);
  EXPECT_EQ(controller->serverRunner()->processIdentifier(), 0);
  EXPECT_FALSE(controller->frameSender().isAttached()) << "frames must drop while no client loop exists";
  EXPECT_FALSE(controller->OLAObserver()->isBusy());
  EXPECT_FALSE(controller->OLAPatcher()->isPatching());
}

// The patcher against olad's dummy device (one output port): a port patched
// elsewhere moves to its universe, a second universe on the device gets no
// port, and unpatching everything frees the port.
TEST_F(ZQOLAControllerTest, ThePatcherMovesAPortAndReportsAUniverseWithoutOne) {
  controller->setOutputCoordinator({});
  controller->startUp(nullptr, ZQOLAController::kSkipUSBDriverCheck);
  ASSERT_TRUE(runMainUntil([&] { return controller->state() == 1; }, 15));
  auto patcher = controller->OLAPatcher();
  auto fetch = [&] {
    bool done = false;
    patcher->fetchAvailableDevices([&] { done = true; });
    return runMainUntil([&] { return done; }, 5);
  };
  ASSERT_TRUE(fetch());
  auto dummy = patcher->firstDeviceWithPlugInID(1);
  ASSERT_TRUE(dummy);
  ASSERT_EQ(dummy->outputPorts.size(), 1u);

  // Another program patched the port to universe 5.
  bool patched = false;
  controller->doOnClientThread(
      [client = controller->clientRunner()->client(), alias = dummy->alias, &patched] {
        client->patchDevice(alias, 0, 1, 5, [&patched](const WKResult&) {
          platform::Scheduler::real().mainQueue()->async([&patched] { patched = true; });
        });
      });
  ASSERT_TRUE(runMainUntil([&] { return patched; }, 5));
  ASSERT_TRUE(fetch());
  ASSERT_EQ(patcher->firstDeviceWithPlugInID(1)->outputPorts[0].universe, 5u);

  std::vector<OLAPatchingDescriptor> descriptors{
      {.universeIndex = 3, .plugInID = 1, .deviceAlias = dummy->alias, .direction = 1},
      {.universeIndex = 4, .plugInID = 1, .deviceAlias = dummy->alias, .direction = 1},
      {.universeIndex = 6, .plugInID = 0, .direction = 1}};
  bool done = false;
  patcher->patchUniverses(descriptors, [&] { done = true; });
  EXPECT_TRUE(patcher->isPatching());
  bool refused = false;
  patcher->patchUniverses(descriptors, [&] { refused = true; });
  EXPECT_TRUE(refused) << "a second run completes at once";
  ASSERT_TRUE(runMainUntil([&] { return done; }, 10));
  EXPECT_FALSE(patcher->isPatching());
  EXPECT_EQ(descriptors[0].portID, 0);
  EXPECT_EQ(descriptors[1].portID, -1);
  EXPECT_EQ(patcher->patchingInfoForUniverse(3), (ZQUniversePatchingInfo{1, {}}));
  EXPECT_EQ(patcher->patchingInfoForUniverse(4), (ZQUniversePatchingInfo{2, "No port available."}));
  EXPECT_FALSE(patcher->patchingInfoForUniverse(6)) << "no device chosen, no outcome";
  ASSERT_TRUE(fetch());
  const WKPort port = patcher->firstDeviceWithPlugInID(1)->outputPorts[0];
  EXPECT_TRUE(port.isActive);
  EXPECT_EQ(port.universe, 3u);

  done = false;
  patcher->unpatchEverything([&] { done = true; });
  ASSERT_TRUE(runMainUntil([&] { return done; }, 10));
  ASSERT_TRUE(fetch());
  EXPECT_FALSE(patcher->firstDeviceWithPlugInID(1)->outputPorts[0].isActive);
}

TEST_F(ZQOLAControllerTest, WithoutAClientFramesAndFetchesAreDroppedAndTerminateStillCompletes) {
  const std::vector<std::uint8_t> bytes(512, 9);
  controller->sendDMXFrame(bytes.data(), 512, kOutputUniverse);
  EXPECT_EQ(controller->frameSender().framesSent(), 0u);
  EXPECT_FALSE(controller->doOnClientThread([] {}));

  std::optional<std::optional<std::vector<std::uint8_t>>> fetched;
  controller->fetchDMXInputDataForUniverseIndex(kOutputUniverse, [&](auto data) { fetched = data; });
  ASSERT_TRUE(fetched) << "answered at once";
  EXPECT_FALSE(*fetched);

  // A misuse that is reported and stepped round: the completion still comes.
  bool terminated = false;
  controller->terminate([&] { terminated = true; });
  ASSERT_TRUE(runMainUntil([&] { return terminated; }, 5));
  EXPECT_EQ(controller->state(), 0);
}

TEST_F(ZQOLAControllerTest, SettingsPostTheirNotificationsEvenWithoutAChange) {
  int external = 0;
  int options = 0;
  auto& center = platform::NotificationCenter::defaultCenter();
  auto a = center.addObserver(kZQOLAControllerExternalServerSettingDidChangeNotification, controller.get(),
                              [&](const platform::Notification&) { ++external; });
  auto b = center.addObserver(kZQOLAControllerEnabledOutputOptionsDidChangeNotification, controller.get(),
                              [&](const platform::Notification&) { ++options; });
  EXPECT_EQ(controller->externalServerPort(), 9010);
  controller->setExternalServerPort(9020);
  EXPECT_EQ(controller->externalServerPort(), 9020);
  controller->setUseExternalServer(false);
  controller->setEnablesOpenDMX(false);
  controller->setEnablesEuroliteProMK2(true);
  EXPECT_EQ(external, 1) << "the port posts nothing; the switch posts even unchanged";
  EXPECT_EQ(options, 2);
  EXPECT_TRUE(defaults.boolForKey("EuroliteProMK2Enabled"));
}

// The client wrapper on its own (this thread acts as its client thread).
TEST_F(ZQOLAControllerTest, TheClientWrapperConnectsOnceAndDisconnectsQuietly) {
  controller->setOutputCoordinator({});
  controller->startUp(nullptr, ZQOLAController::kSkipUSBDriverCheck);
  ASSERT_TRUE(runMainUntil([&] { return controller->state() == 1; }, 15));
  const std::uint16_t port = controller->serverRunner()->port();

  auto client = std::make_shared<WKClient>();
  auto refused = client->connectOnPort(freePort());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().domain, kWKClientErrorDomain);
  EXPECT_EQ(refused.error().code, 1);
  EXPECT_FALSE(client->isConnected());
  EXPECT_FALSE(client->selectServer()) << "a failed connect leaves nothing behind";

  ASSERT_TRUE(client->connectOnPort(port));
  EXPECT_TRUE(client->isConnected());
  EXPECT_TRUE(client->connectOnPort(freePort())) << "while connected, any connect answers success";
  EXPECT_EQ(client->port(), port);
  EXPECT_TRUE(client->disconnect());
  EXPECT_FALSE(client->isConnected());
  EXPECT_TRUE(client->disconnect()) << "a second disconnect";
}

// An external server that goes away is never restarted; the user is asked.
TEST_F(ZQOLAControllerTest, AnExternalServerThatDiesIsNotRestarted) {
  const std::uint16_t port = freePort();
  const auto directory = folder.path() / "external";
  std::filesystem::create_directories(directory);
  platform::ChildProcessOptions options;
  options.executable = "/usr/bin/olad";
  options.arguments = {"--config-dir", directory.string(), "--no-http", "--rpc-port", std::to_string(port)};
  if (::geteuid() == 0) {
    options.runAs = platform::RunAsUser{};
    ASSERT_EQ(::chown(directory.c_str(), 65534, 65534), 0);
  }
  options.onStandardError = [](std::string_view) {};
  auto external = platform::ChildProcess::launch(std::move(options));
  ASSERT_TRUE(external);

  controller->setUseExternalServer(true);
  controller->setExternalServerPort(port);
  ASSERT_TRUE(runMainUntil([&] { return isListening(port); }, 10)) << "the external olad did not start";
  bool completed = false;
  controller->startUp([&] { completed = true; }, ZQOLAController::kSkipUSBDriverCheck);
  ASSERT_TRUE(runMainUntil([&] { return completed; }, 10));
  ASSERT_EQ(controller->state(), 1);
  EXPECT_EQ(controller->runMode(), 2);
  EXPECT_EQ(controller->serverRunner()->processIdentifier(), 0) << "no server of our own";
  const std::size_t alertsBefore = alerts->shown().size();

  (*external)->sendSignal(SIGKILL);
  ASSERT_TRUE(runMainUntil([&] { return alerts->shown().size() > alertsBefore; }, 10));
  EXPECT_EQ(alerts->shown().back().messageKey, "ExternalOLAServerDiedAlert-Message");
  EXPECT_EQ(alerts->shown().back().messageArguments, std::vector<std::string>{std::to_string(port)});
  EXPECT_EQ(controller->state(), 0);
  EXPECT_EQ(controller->lastOLARestartTimestamp(), 0.0) << "no automatic restart";
  EXPECT_TRUE(controller->useExternalServer()) << "cancel keeps the user's choice";
}

// Whatever the controller was doing, dropping it ends OLA: no client thread
// writing into a log that is gone, no olad of ours left holding its port.
TEST_F(ZQOLAControllerTest, DroppingTheControllerEndsItsClientThreadAndItsServer) {
  ASSERT_TRUE(startAndPatch());
  const pid_t server = controller->serverRunner()->processIdentifier();
  ASSERT_GT(server, 0);
  const std::shared_ptr<ZQOLAClientRunner> client = controller->clientRunner();
  const std::weak_ptr<ZQOLAController> dropped = controller;
  coordinator.reset();
  controller.reset();
  EXPECT_TRUE(dropped.expired()) << "something it handed out still owns the controller";
  EXPECT_EQ(client->state(), 0) << "the client thread must have ended with the controller";
  EXPECT_TRUE(runMainUntil([&] { return ::kill(server, 0) != 0; }, 10)) << "our olad outlived its controller";
}

// A peer that accepts the connection but never answers: the stop's
// unpatching waits on requests that will never be answered.
TEST_F(ZQOLAControllerTest, APeerThatNeverAnswersDoesNotHoldUpTheStop) {
  TakenPort silent(TakenPort::Accepting::yes);
  ASSERT_TRUE(startWithExternalServer(silent.port()));
  controller->terminateGraceSeconds = 0.5;
  bool terminated = false;
  controller->terminate([&] { terminated = true; });
  ASSERT_TRUE(runMainUntil([&] { return terminated; }, 10 * slowdown()));
  EXPECT_EQ(controller->state(), 0);
  EXPECT_EQ(controller->clientRunner()->state(), 0);
}

// The same peer, and the controller is dropped while its stop waits.
TEST_F(ZQOLAControllerTest, DroppingTheControllerWhileAPeerNeverAnswersEndsItsClientThread) {
  TakenPort silent(TakenPort::Accepting::yes);
  ASSERT_TRUE(startWithExternalServer(silent.port()));
  controller->terminate();
  const std::shared_ptr<ZQOLAClientRunner> client = controller->clientRunner();
  const std::weak_ptr<ZQOLAController> dropped = controller;
  coordinator.reset();
  controller.reset();
  EXPECT_TRUE(dropped.expired()) << "a request without an answer still owns the controller";
  EXPECT_EQ(client->state(), 0);
}
