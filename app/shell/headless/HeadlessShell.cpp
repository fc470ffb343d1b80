#include "app/shell/headless/HeadlessShell.h"

#include "HueOutput/HueCredentials.h"
#include "app/dmx/DMXOutputCoordinator.h"
#include "app/dmx/HueOutputCoordinator.h"
#include "app/dmx/ZQOLAAlerts.h"
#include "app/dmx/ZQOLAConfigurator.h"
#include "app/dmx/ZQOLAController.h"
#include "app/dmx/ZQOLALog.h"
#include "app/document/DocumentController.h"
#include "app/document/ServiceSlot.h"
#include "app/effects/patterns/EffectRunnerFactories.h"
#include "app/effects/runtime/EffectRunnerBase.h"
#include "app/engine/OutputControllers.h"
#include "app/engine/OutputCoordinator.h"
#include "app/engine/OutputEngine.h"
#include "app/engine/OutputSession.h"
#include "app/excon/actions/BeatActions.h"
#include "app/excon/actions/ToggleActions.h"
#include "app/excon/bindings/BindingsTracker.h"
#include "app/outputlink/OutputLink.h"
#include "app/playback/BeatClock.h"
#include "app/shell/ModelServices.h"
#include "app/shell/StartupUserDefaults.h"
#include "platform/defaults/Defaults.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/files/Files.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"

#include <atomic>
#include <mutex>

namespace tarnovel {

namespace {

std::atomic<bool> gShellRuns{false};

platform::Scheduler& scheduler() {
  return platform::Scheduler::real();
}

}  // namespace

// The OLA sink with an observer in front of it.
class HeadlessShell::ObservedFrameSink final : public DMXFrameSink {
 public:
  explicit ObservedFrameSink(std::shared_ptr<DMXFrameSink> next) : next_(std::move(next)) {}
  void sendDMXFrame(const std::uint8_t* bytes, std::uint32_t length, std::int64_t universeIndex) override {
    {
      std::lock_guard lock(mutex_);
      if (observer_) observer_(bytes, length, universeIndex);
    }
    next_->sendDMXFrame(bytes, length, universeIndex);
  }
  void setObserver(FrameObserver observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
  }

 private:
  std::shared_ptr<DMXFrameSink> next_;
  std::mutex mutex_;
  FrameObserver observer_;
};

std::shared_ptr<HeadlessShell> HeadlessShell::start(platform::Defaults& defaults,
                                                    HeadlessShellOptions options) {
  if (gShellRuns.exchange(true)) platform::fatal("A second headless shell was started while the first runs.");
  // The start-up settings are registered once per process, as the
  // application delegate does; a shell started again finds them in place.
  static std::once_flag settings;
  std::call_once(settings, [&defaults] { registerStartupUserDefaults(defaults, false); });
  installModelServices();

  auto shell = std::make_shared<HeadlessShell>(PassKey{}, defaults, std::move(options));
  shell->installServices();
  shell->olaController_->startUp(nullptr, ZQOLAController::kSkipUSBDriverCheck);
  // No windows to restore: the launch ends here, and projects may be made.
  shell->didFinishRestoringWindows_ = true;
  return shell;
}

HeadlessShell::HeadlessShell(PassKey, platform::Defaults& defaults, HeadlessShellOptions options)
    : defaults_(defaults), options_(std::move(options)) {}

HeadlessShell::~HeadlessShell() = default;

void HeadlessShell::installServices() {
  const auto logPath =
      options_.olaLogPath.empty() ? platform::logsDirectory() / "Tarnovel OLA.log" : options_.olaLogPath;
  olaLog_ = std::make_unique<ZQOLALog>(logPath);
  auto environment = options_.serverEnvironment.value_or(ZQOLAServerEnvironment::standard(defaults_));
  olaController_ = ZQOLAController::make(scheduler(), *olaLog_, defaults_, std::move(environment));
  if (options_.configureOLA) options_.configureOLA(*olaController_->OLAConfigurator());
  if (!options_.serverPorts.empty()) olaController_->OLARunner().selfDrivenServerPorts = options_.serverPorts;
  // Nobody answers an alert: each takes its default button, and the log keeps it.
  olaController_->setAlertPresenter(std::make_shared<ZQOLAHeadlessAlertPolicy>());

  dmxCoordinator_ = std::make_shared<DMXOutputCoordinator>(olaController_);
  olaController_->setOutputCoordinator(dmxCoordinator_);
  hueCoordinator_ = HueOutputCoordinator::make();
  outputSource_ = installOutputCoordinators(dmxCoordinator_, hueCoordinator_);

  sink_ = std::make_shared<ObservedFrameSink>(std::make_shared<OLAFrameSink>(olaController_));
  engine_ = OutputEngine::make(scheduler(), sink_);
  ServiceSlot<OutputControllerFactory>::install(std::make_shared<EngineOutputControllerFactory>(engine_));
  OutputSessionManager::install(engine_);
  // The Hue pulses, the project's Hue credentials and the curtain.
  engineServices_ = installEngineOutputServices(engine_, scheduler().mainQueue());
  // Effects run on the engine's clock and follow the application's beat.
  beatClock_ = BeatClock::make(scheduler(), platform::NotificationCenter::defaultCenter());
  installEffectRunnerFactory(
      EffectRunnerEnvironment::forEngine(*engine_, [clock = beatClock_] { return clock->grid(); }));
  // External control's actions, its beat actions on the same clock.
  registerExconActions();
  setBeatControls(std::make_shared<HeadlessBeatControls>(beatClock_));
  ServiceSlot<MainWindowControllerService>::install(shared_from_this());
  ServiceSlot<DocumentShellServices>::install(shared_from_this());
}

void HeadlessShell::removeServices() {
  ServiceSlot<DocumentShellServices>::install(nullptr);
  ServiceSlot<MainWindowControllerService>::install(nullptr);
  ServiceSlot<OutputCurtainService>::install(nullptr);
  ServiceSlot<HueOutputPulseFactory>::install(nullptr);
  HueCredentialsCentral::setProvider(nullptr);
  ServiceSlot<OutputSessionService>::install(nullptr);
  ServiceSlot<OutputControllerFactory>::install(nullptr);
  ServiceSlot<EffectRunnerFactory>::install(nullptr);
  setBeatControls(nullptr);
  ServiceSlot<DMXOutputCoordinatorService>::install(nullptr);
  ServiceSlot<HueOutputCoordinatorService>::install(nullptr);
}

const std::shared_ptr<OutputCoordinator>& HeadlessShell::curtain() const {
  return engineServices_.curtain;
}

bool HeadlessShell::runUntil(const std::function<bool()>& condition, double seconds) {
  const platform::HostTime deadline = scheduler().now() + platform::nanosFromSeconds(seconds);
  while (!condition()) {
    const platform::HostTime now = scheduler().now();
    if (now >= deadline) return condition();
    // Work finished on other threads is seen within one short slice.
    scheduler().mainRunLoop().runOnce(platform::kDefaultRunLoopMode,
                                      std::min(deadline, now + platform::nanosFromSeconds(0.02)));
  }
  return true;
}

bool HeadlessShell::waitForOLA(double seconds) {
  return runUntil([this] { return olaController_->state() == 1; }, seconds);
}

std::expected<std::shared_ptr<Document>, platform::Error> HeadlessShell::openProject(
    const std::filesystem::path& file) {
  std::shared_ptr<Document> opened;
  std::optional<platform::Error> failure;
  DocumentController::shared().openDocumentWithContentsOfURL(
      file, true,
      [&](DocumentController::AnyDocument document, bool alreadyOpen, std::optional<platform::Error> error) {
        if (error) {
          failure = std::move(error);
          return;
        }
        opened = std::dynamic_pointer_cast<Document>(document);
        if (!opened)
          failure =
              platform::Error(platform::kZQErrorDomain, 2003, "Not a project: " + file.filename().string());
        (void)alreadyOpen;
      });
  if (failure) {
    platform::Logger::main().error("*** ERROR: The project {} could not be opened: {}", file.string(),
                                   failure->debugDescription());
    return std::unexpected(std::move(*failure));
  }
  return opened;
}

void HeadlessShell::closeProject() {
  auto document = DocumentController::shared().currentTarnovelDocument();
  if (!document) return;
  document->close();
  DocumentController::shared().removeDocument(document);
}

bool HeadlessShell::stop(double seconds) {
  if (stopped_) return true;
  stopped_ = true;
  bindingsApplicationWillTerminate();
  closeProject();
  OutputSession::tearDown();
  bool stoppedInTime = true;
  if (olaController_->state() != 0) {
    // A server still starting is let start, then stopped like a running one.
    runUntil([this] { return olaController_->state() != 2; }, seconds);
    if (olaController_->state() == 1) olaController_->terminate();
    stoppedInTime = runUntil([this] { return olaController_->state() == 0; }, seconds);
    if (!stoppedInTime) platform::Logger::main().error("*** ERROR: OLA did not stop within {} s.", seconds);
  }
  removeServices();
  gShellRuns = false;
  return stoppedInTime;
}

void HeadlessShell::setFrameObserver(FrameObserver observer) {
  sink_->setObserver(std::move(observer));
}

void HeadlessShell::prepareForDocumentChange() {
  // No views hold the old project.
}

void HeadlessShell::adoptCurrentDocument() {
  auto document = DocumentController::shared().currentTarnovelDocument();
  // External control follows the current project, or stops without one.
  bindingsDocumentDidChange(document);
  if (!document) return;
  document->restoreStateAfterLaunch();
  engineServices_.curtain->curtainUp();
}

void HeadlessShell::presentError(const platform::Error& error) {
  platform::Logger::main().error("*** ERROR: {}", error.debugDescription());
}

}  // namespace tarnovel
