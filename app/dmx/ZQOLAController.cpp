#include "app/dmx/ZQOLAController.h"

#include "app/dmx/WKClient.h"
#include "app/dmx/WKDMXBuffer.h"
#include "app/dmx/WKSelectServer.h"
#include "app/dmx/ZQDMXFrameSender.h"
#include "app/dmx/ZQOLAAlerts.h"
#include "app/dmx/ZQOLAClientRunner.h"
#include "app/dmx/ZQOLAConfigurator.h"
#include "app/dmx/ZQOLAKEXTsHelper.h"
#include "app/dmx/ZQOLALog.h"
#include "app/dmx/ZQOLAObserver.h"
#include "app/dmx/ZQOLAPatcher.h"
#include "app/dmx/ZQStageProfiDeviceFinder.h"
#include "platform/core/Version.h"
#include "platform/defaults/Defaults.h"
#include "platform/dispatch/Queue.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"

#include <fmt/core.h>

namespace tarnovel {

namespace {

constexpr const char* kUseExternalServerKey = "UseExternalOLAServer";
constexpr const char* kExternalServerPortKey = "ExternalOLAServerPort";
constexpr const char* kOpenDMXKey = "FTDIPlugInEnabled";
constexpr const char* kEuroliteProMK2Key = "EuroliteProMK2Enabled";

std::string terminationStatusOf(const std::optional<platform::Error>& error) {
  if (!error) return "0";
  auto found = error->userInfo.find(kTerminationStatusKey);
  return found == error->userInfo.end() ? "0" : found->second;
}

std::string codeOf(const std::optional<platform::Error>& error) {
  return error ? std::to_string(error->code) : "0";
}

}  // namespace

ZQOLAController& ZQOLAController::sharedController() {
  static ZQOLAController* controller =
      [] {
        platform::Defaults& defaults = platform::Defaults::standard();
        auto made = make(platform::Scheduler::real(), ZQOLALog::sharedLog(), defaults,
                         ZQOLAServerEnvironment::standard(defaults));
        made->OLAConfigurator()->findStageProfiDevices = [] {
          return ZQStageProfiDeviceFinder::findStageProfiDevices();
        };
        made->KEXTsHelper = std::make_shared<ZQOLAKEXTsHelper>(defaults, ZQOLALog::sharedLog());
        made->KEXTsHelper->enablesFTDIOutputs = [weak = std::weak_ptr<ZQOLAController>(made)] {
          auto controller = weak.lock();
          return controller && (controller->enablesOpenDMX() || controller->enablesEuroliteProMK2());
        };
        made->checkUSBDrivers = [helper = std::weak_ptr<ZQOLAKEXTsHelper>(made->KEXTsHelper)](
                                    std::move_only_function<void()> proceed) {
          if (auto checker = helper.lock())
            checker->checkKEXTsStateWithCompletionHandler(std::move(proceed));
          else
            proceed();
        };
        // Never destroyed: it lives until the process ends.
        return new std::shared_ptr<ZQOLAController>(std::move(made));
      }()
          ->get();
  return *controller;
}

std::shared_ptr<ZQOLAController> ZQOLAController::make(platform::Scheduler& scheduler, ZQOLALog& log,
                                                       platform::Defaults& defaults,
                                                       ZQOLAServerEnvironment environment) {
  std::shared_ptr<ZQOLAController> controller(
      new ZQOLAController(scheduler, log, defaults, std::move(environment)));
  controller->setUp();
  return controller;
}

ZQOLAController::ZQOLAController(platform::Scheduler& scheduler, ZQOLALog& log, platform::Defaults& defaults,
                                 ZQOLAServerEnvironment environment)
    : checkUSBDrivers([](std::move_only_function<void()> proceed) { proceed(); }),
      isDuringArtNetDiscovery([] { return false; }),
      scheduler_(scheduler),
      log_(log),
      defaults_(defaults),
      environment_(std::move(environment)),
      frameSender_(std::make_shared<ZQDMXFrameSender>()) {
  defaults_.registerDefaults({{kExternalServerPortKey, platform::DefaultsValue(std::int64_t{9010})}});
}

ZQOLAController::~ZQOLAController() {
  frameSender_->detach();
}

void ZQOLAController::setUp() {
  auto serverRunner = ZQOLAServerRunner::make(scheduler_, log_, defaults_, environment_);
  auto clientRunner = ZQOLAClientRunner::make(scheduler_, log_);
  auto configurator = std::make_shared<ZQOLAConfigurator>(defaults_, environment_.configDirectory,
                                                          environment_.runAs, scheduler_);
  OLARunner_ = std::make_unique<ZQOLARunner>(scheduler_, log_, serverRunner, clientRunner, configurator);
  OLARunner_->setController(weak_from_this());
  OLAPatcher_ = std::make_shared<ZQOLAPatcher>(scheduler_, log_);
  OLAPatcher_->setClientRunner(clientRunner);
  OLAObserver_ = std::make_shared<ZQOLAObserver>(scheduler_, log_);
  OLAObserver_->setClientRunner(clientRunner);
  clientRunner->setDelegate(OLAObserver_);
  alertPresenter_ = std::make_shared<ZQOLAHeadlessAlertPolicy>();

  // The frame path follows the client loop: attached on the loop once it
  // runs, detached when it has ended.
  auto& center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<ZQOLAController> weakSelf = weak_from_this();
  observers_.push_back(center.addObserver(kZQOLAClientRunnerDidStartNotification, clientRunner.get(),
                                          [weakSelf](const platform::Notification&) {
                                            if (auto self = weakSelf.lock()) self->clientDidStart();
                                          }));
  observers_.push_back(center.addObserver(kZQOLAClientRunnerDidStopNotification, clientRunner.get(),
                                          [weakSelf](const platform::Notification&) {
                                            if (auto self = weakSelf.lock()) self->clientDidStop();
                                          }));
}

void ZQOLAController::clientDidStart() {
  auto runner = clientRunner();
  // The block holds the sender, not the controller: work queued on the client
  // thread must never keep the controller (and with it that thread) alive.
  runner->doOnClientThread(
      [sender = frameSender_, client = runner->client()] { sender->attach(client->selectServer(), client); });
}

void ZQOLAController::clientDidStop() {
  frameSender_->detach();
  OLAPatcher_->clientDidStop();
  OLAObserver_->clientDidStop();
}

// Settings.

bool ZQOLAController::useExternalServer() const {
  return defaults_.boolForKey(kUseExternalServerKey);
}

void ZQOLAController::setUseExternalServer(bool value) {
  defaults_.setBool(kUseExternalServerKey, value);
  postSettingNotification(kZQOLAControllerExternalServerSettingDidChangeNotification);
}

std::uint16_t ZQOLAController::externalServerPort() const {
  return static_cast<std::uint16_t>(defaults_.integerForKey(kExternalServerPortKey));
}

void ZQOLAController::setExternalServerPort(std::uint16_t port) {
  defaults_.setInteger(kExternalServerPortKey, port);
}

bool ZQOLAController::enablesOpenDMX() const {
  return defaults_.boolForKey(kOpenDMXKey);
}

void ZQOLAController::setEnablesOpenDMX(bool value) {
  defaults_.setBool(kOpenDMXKey, value);
  postSettingNotification(kZQOLAControllerEnabledOutputOptionsDidChangeNotification);
}

bool ZQOLAController::enablesEuroliteProMK2() const {
  return defaults_.boolForKey(kEuroliteProMK2Key);
}

void ZQOLAController::setEnablesEuroliteProMK2(bool value) {
  defaults_.setBool(kEuroliteProMK2Key, value);
  postSettingNotification(kZQOLAControllerEnabledOutputOptionsDidChangeNotification);
}

void ZQOLAController::postSettingNotification(const char* name) {
  platform::NotificationCenter::defaultCenter().post(name, this);
}

// Start and stop.

void ZQOLAController::startUp(std::move_only_function<void()> completion, std::uint64_t options) {
  if (isDuringArtNetDiscovery && isDuringArtNetDiscovery()) {
    if (beep) beep();
    if (completion) completion();
    return;
  }
  state_ = 2;
  log_.append("Tarnovel version: {}.", platform::kBuildVersion);
  log_.append("Open DMX enabled: {}, Eurolite PRO enabled: {}.", enablesOpenDMX() ? "yes" : "no",
              enablesEuroliteProMK2() ? "yes" : "no");
  auto shared = std::make_shared<std::move_only_function<void()>>(std::move(completion));
  if (options & kSkipUSBDriverCheck) {
    runStartStep(shared);
  } else {
    checkUSBDrivers([weakSelf = weak_from_this(), shared] {
      if (auto self = weakSelf.lock()) self->runStartStep(shared);
    });
  }
}

void ZQOLAController::runStartStep(std::shared_ptr<std::move_only_function<void()>> completion) {
  // The runner keeps this completion while the start runs; it holds the
  // controller weakly so that dropping the controller ends OLA with it.
  OLARunner_->startOLA(
      [weakSelf = weak_from_this(), completion](bool success, std::optional<platform::Error> error) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (success) {
          self->state_ = 1;
          self->didStartOLA();
          if (*completion) std::exchange(*completion, nullptr)();
        } else {
          self->state_ = 0;
          self->presentErrorAfterOLAFailedToStart(error, completion);
        }
      });
}

void ZQOLAController::didStartOLA() {
  if (OLARunner_->state() != 1) return;
  const bool firstStart = isFirstStartOfOLA_;
  isFirstStartOfOLA_ = false;
  std::weak_ptr<ZQOLAController> weakSelf = weak_from_this();
  scheduler_.mainQueue()->asyncAfter(scheduler_.now() + platform::nanosFromSeconds(devicesFetchDelaySeconds),
                                     [weakSelf, firstStart] {
                                       auto self = weakSelf.lock();
                                       if (!self) return;
                                       self->OLAPatcher_->fetchAvailableDevices([weakSelf, firstStart] {
                                         auto self = weakSelf.lock();
                                         if (!self) return;
                                         self->logPatchedPortsAfterOLAStart();
                                         auto coordinator = self->coordinator_.lock();
                                         if (!coordinator) return;
                                         coordinator->patchUniverses([weakSelf, firstStart] {
                                           auto self = weakSelf.lock();
                                           if (!self) return;
                                           if (self->updateWindowSubtitle) self->updateWindowSubtitle();
                                           if (auto coordinator = self->coordinator_.lock()) {
                                             coordinator->updateErrorsAfterPatching(firstStart);
                                             coordinator->startObservingUniverses(nullptr);
                                           }
                                         });
                                       });
                                     });
}

void ZQOLAController::logPatchedPortsAfterOLAStart() {
  for (const auto& device : OLAPatcher_->availableDevices())
    for (const WKPort& port : device->ports())
      if (port.isActive) {
        log_.appendLiteral("");
        log_.appendLiteral("The following ports are already patched:");
        OLAPatcher_->logPatchedPorts();
        return;
      }
}

void ZQOLAController::terminate(std::move_only_function<void()> completion) {
  platform::softAssert(state_ == 1, "terminate must only be called when OLA is running.");
  auto shared = std::make_shared<std::move_only_function<void()>>(std::move(completion));
  auto stopping = std::make_shared<bool>(false);
  auto stop = [weakSelf = weak_from_this(), shared, stopping] {
    auto self = weakSelf.lock();
    if (!self || std::exchange(*stopping, true)) return;
    platform::softAssert(self->OLARunner_->state() == 1, "OLA has been stopped before terminate finished.");
    self->state_ = 3;
    self->OLARunner_->stopOLA([weakSelf, shared](bool, std::optional<platform::Error>) {
      auto self = weakSelf.lock();
      if (!self) return;
      self->state_ = 0;
      if (*shared) std::exchange(*shared, nullptr)();
    });
  };
  auto coordinator = coordinator_.lock();
  if (!coordinator) return stop();
  // Unpatching waits for the server's answers; a server that never answers
  // must not keep the application from quitting, so OLA stops regardless
  // once the grace time has passed.
  scheduler_.mainQueue()->asyncAfter(
      scheduler_.now() + platform::nanosFromSeconds(terminateGraceSeconds),
      [weakSelf = weak_from_this(), stop, stopping] {
        auto self = weakSelf.lock();
        if (!self || *stopping) return;
        self->log_.appendLiteral("OLA did not finish unpatching in time; stopping it anyway.");
        stop();
      });
  coordinator->unpatchUniverses([weakCoordinator = coordinator_, stop]() mutable {
    if (auto coordinator = weakCoordinator.lock())
      coordinator->updateObservingUniverses(std::move(stop));
    else
      stop();
  });
}

void ZQOLAController::OLAStoppedUnexpectedlyWithError(std::optional<platform::Error> error) {
  state_ = 0;
  if (OLARunner_->runMode() != 2) {
    const double now = scheduler_.wallNow().timeIntervalSinceReferenceDate;
    const double elapsed = now - lastOLARestartTimestamp_;
    if (elapsed > 60.0) {
      log_.appendLiteral("Restarting self-driven server...");
      lastOLARestartTimestamp_ = now;
      state_ = 2;
      OLARunner_->startOLA(
          [weakSelf = weak_from_this()](bool success, std::optional<platform::Error> startError) {
            auto self = weakSelf.lock();
            if (!self) return;
            if (success) {
              self->state_ = 1;
              self->didStartOLA();
            } else {
              self->state_ = 0;
              self->presentErrorAfterOLADiedAndFailedToRestart(startError);
            }
          });
      return;
    }
    log_.append("Won't restart self-driven server because last restart was only {:.0f} sec ago.", elapsed);
  }
  state_ = 0;
  presentErrorAfterOLADiedUnexpectedly(error);
}

// Alerts.

void ZQOLAController::present(const ZQOLAAlert& alert, std::function<void(std::size_t)> answer) {
  if (alertPresenter_)
    alertPresenter_->present(alert, std::move(answer));
  else if (answer)
    answer(0);
}

void ZQOLAController::presentErrorAfterOLAFailedToStart(
    const std::optional<platform::Error>& error,
    std::shared_ptr<std::move_only_function<void()>> completion) {
  auto finish = [completion] {
    if (*completion) std::exchange(*completion, nullptr)();
  };
  ZQOLAAlert alert;
  if (useExternalServer()) {
    const std::string port = std::to_string(externalServerPort());
    if (error && error->domain == kWKClientErrorDomain && error->code == 1) {
      alert.messageKey = "ExternalOLAServerNotRespondingAlert-Message";
      alert.messageArguments = {port};
      alert.informativeKey = "ExternalOLAServerNotRespondingAlert-Info";
    } else {
      alert.messageKey = "ExternalOLAServerGenericConnectionErrorAlert-Message";
      alert.messageArguments = {port};
      alert.informativeKey = "ExternalOLAServerGenericConnectionErrorAlert-Info";
      alert.informativeDetailKey = "ExternalOLAServerGenericConnectionErrorAlert-InfoErrorFormat";
      alert.informativeDetailArguments = {codeOf(error)};
    }
    alert.buttonKeys = {"ExternalOLAServerAlerts-SelfDrivenServerButton",
                        "ExternalOLAServerAlerts-TryAgainButton", "Cancel"};
    present(alert, [self = shared_from_this(), completion, finish](std::size_t button) {
      if (button == 0) {
        self->setUseExternalServer(false);
        self->startUp(std::exchange(*completion, nullptr));
      } else if (button == 1) {
        self->startUp(std::exchange(*completion, nullptr));
      } else {
        finish();
      }
    });
    return;
  }
  const std::int64_t code = error && error->domain == platform::kZQErrorDomain ? error->code : -1;
  if (code == 10) {
    alert = {"OLAServerMissingAlert-Message",
             {},
             "OLAServerMissingAlert-Info",
             {},
             {},
             {},
             {"OK", "OLAServerMissingAlert-DownloadButton"}};
  } else if (code == 20) {
    alert = {"OLAServerFailedToLaunchAlert-Message",
             {},
             "OLAServerFailedToLaunchAlert-Info",
             {},
             {},
             {},
             {"OK", "OpenOLALogButton"}};
  } else if (code == 23) {
    alert = {"OLAServerDamagedAlert-Message", {}, "OLAServerDamagedAlert-Info", {}, {}, {},
             {"OK", "OpenOLALogButton"}};
  } else {
    alert = {"OLAServerGenericAlert-Message",
             {},
             "OLAServerGenericAlert-Info",
             {},
             "OLAServerGenericAlert-InfoErrorFormat",
             {codeOf(error), terminationStatusOf(error)},
             {"OK", "OpenOLALogButton"}};
  }
  // The second button's action (download page, log file) belongs to the
  // user interface that shows the alert; either way the start is over.
  present(alert, [finish](std::size_t) { finish(); });
}

void ZQOLAController::presentErrorAfterOLADiedUnexpectedly(const std::optional<platform::Error>& error) {
  if (OLARunner_->runMode() == 2) {
    ZQOLAAlert alert{"ExternalOLAServerDiedAlert-Message",
                     {std::to_string(externalServerPort())},
                     "ExternalOLAServerDiedAlert-Info",
                     {},
                     {},
                     {},
                     {"ExternalOLAServerDiedAlert-SelfDrivenServerButton",
                      "ExternalOLAServerDiedAlert-TryAgainButton", "Cancel"}};
    present(alert, [self = shared_from_this()](std::size_t button) {
      if (button == 0) {
        self->setUseExternalServer(false);
        self->startUp([] {});
      } else if (button == 1) {
        self->startUp([] {});
      }
    });
    return;
  }
  present(ZQOLAAlert{"SelfDrivenOLAServerDiedAlert-Message",
                     {},
                     "SelfDrivenOLAServerDiedAlert-Info",
                     {codeOf(error)},
                     {},
                     {},
                     {"OK"}},
          nullptr);
}

void ZQOLAController::presentErrorAfterOLADiedAndFailedToRestart(
    const std::optional<platform::Error>& error) {
  present(ZQOLAAlert{"OLAServerFailedToRestartAlert-Message",
                     {},
                     "OLAServerFailedToRestartAlert-Info",
                     {codeOf(error)},
                     {},
                     {},
                     {"OK"}},
          nullptr);
}

// Frames and client-thread work.

void ZQOLAController::sendDMXFrame(const std::uint8_t* bytes, std::uint32_t length, std::int64_t universe) {
  frameSender_->submit(bytes, length, universe);
}

bool ZQOLAController::doOnClientThread(platform::Work block) {
  return clientRunner()->doOnClientThread(std::move(block));
}

std::uintptr_t ZQOLAController::registerRepeatingTimeoutOnClientThread(double interval,
                                                                       std::function<bool()> block) {
  auto selectServer = clientRunner()->client()->selectServer();
  return selectServer ? selectServer->registerRepeatingTimeout(interval, std::move(block)) : 0;
}

void ZQOLAController::unregisterTimeoutOnClientThread(std::uintptr_t handle) {
  if (auto selectServer = clientRunner()->client()->selectServer()) selectServer->unregisterTimeout(handle);
}

void ZQOLAController::fetchDMXInputDataForUniverseIndex(
    std::int64_t universe,
    std::move_only_function<void(std::optional<std::vector<std::uint8_t>>)> completion) {
  if (!platform::softAssert(static_cast<bool>(completion), "No completion handler was given")) return;
  auto shared = std::make_shared<decltype(completion)>(std::move(completion));
  const bool queued = doOnClientThread([client = clientRunner()->client(), universe, shared] {
    client->fetchDMXFromUniverse(static_cast<std::uint32_t>(universe),
                                 [shared](const WKResult&, const WKDMXMetadata&, WKDMXBuffer& buffer) {
                                   std::vector<std::uint8_t> bytes;
                                   if (buffer.rawData())
                                     bytes.assign(buffer.rawData(), buffer.rawData() + buffer.length());
                                   if (*shared) std::exchange(*shared, nullptr)(std::move(bytes));
                                 });
  });
  if (!queued && *shared) std::exchange(*shared, nullptr)(std::nullopt);
}

}  // namespace tarnovel
