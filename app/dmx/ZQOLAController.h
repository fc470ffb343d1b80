#pragma once

// The one object through which the application drives DMX input and output
// through OLA: starts and stops OLA (our own olad or an external server, and
// the client connection on its own thread), restarts our own server after
// it stopped on its own, explains failures in alerts, holds the output
// settings, and takes every universe frame of the output engine's DMX pulses.
//
//   controller->startUp([] { ... });                       // main thread, from state 0
//   controller->sendDMXFrame(frame.data(), 512, universe);  // any thread, returns at once
//   controller->terminate([] { quit(); });                  // main thread, from state 1
//
// States: 0 stopped, 1 running, 2 starting, 3 stopping; callers test state()
// before starting or stopping. Restart policy: the first unexpected stop of a
// run restarts our own server; another within 60 seconds of the last
// automatic restart does not, and the user is told. An external server is
// never restarted.
//
// Frames: one pending frame per universe, the latest wins (ZQDMXFrameSender);
// a frame sent while no client loop exists is dropped.
//
// Dropping the last reference ends OLA with it: the client thread has ended
// when the controller is gone, and our own olad is interrupted. Nothing the
// controller hands to its runner, coordinator or client thread owns it.
//
// Threads: the main thread (the scheduler's main queue) for everything but
// sendDMXFrame, doOnClientThread and fetchDMXInputDataForUniverseIndex, which
// any thread may call.

#include "app/dmx/ZQOLARunner.h"
#include "app/dmx/ZQOLAServerRunner.h"
#include "platform/core/Date.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarnovel {

namespace platform {
class Defaults;
}
class ZQDMXFrameSender;
class ZQOLAAlertPresenter;
class ZQOLAKEXTsHelper;
class ZQOLAConfigurator;
class ZQOLAObserver;
class ZQOLAPatcher;
class WKSelectServer;
struct ZQOLAAlert;

// What the controller asks of the DMX output coordinator, which knows the
// current document's universes: patch them after every start, unpatch them
// before a stop, publish the patching errors, and keep the observed input
// universes in step. Completions run on the main thread.
class ZQDMXOutputCoordination {
 public:
  virtual ~ZQDMXOutputCoordination() = default;
  virtual void patchUniverses(std::move_only_function<void()> completion) = 0;
  virtual void unpatchUniverses(std::move_only_function<void()> completion) = 0;
  virtual void updateErrorsAfterPatching(bool showErrors) = 0;
  virtual void startObservingUniverses(std::move_only_function<void()> completion) = 0;
  virtual void updateObservingUniverses(std::move_only_function<void()> completion) = 0;
};

inline constexpr const char* kZQOLAControllerExternalServerSettingDidChangeNotification =
    "ZQOLAControllerExternalServerSettingDidChangeNotification";
inline constexpr const char* kZQOLAControllerEnabledOutputOptionsDidChangeNotification =
    "ZQOLAControllerEnabledOutputOptionsDidChangeNotification";

class ZQOLAController final : public ZQOLARunnerOwner, public std::enable_shared_from_this<ZQOLAController> {
 public:
  // Bit 0 of the start options: skip the USB driver check.
  static constexpr std::uint64_t kSkipUSBDriverCheck = 1;

  // The process's controller on the real scheduler and the standard settings,
  // made on first use and never destroyed.
  static ZQOLAController& sharedController();

  static std::shared_ptr<ZQOLAController> make(platform::Scheduler& scheduler, ZQOLALog& log,
                                               platform::Defaults& defaults,
                                               ZQOLAServerEnvironment environment);
  ~ZQOLAController() override;

  void startUp(std::move_only_function<void()> completion = nullptr, std::uint64_t options = 0);
  // Unpatches, updates the observed universes, stops OLA, then completes.
  void terminate(std::move_only_function<void()> completion = nullptr);
  void OLAStoppedUnexpectedlyWithError(std::optional<platform::Error> error) override;

  // Frames and client-thread work (any thread).
  void sendDMXFrame(const std::uint8_t* bytes, std::uint32_t length, std::int64_t universe);
  bool doOnClientThread(platform::Work block);
  // The timeout calls are made on the client thread (inside doOnClientThread).
  std::uintptr_t registerRepeatingTimeoutOnClientThread(double interval, std::function<bool()> block);
  void unregisterTimeoutOnClientThread(std::uintptr_t handle);
  // The last frame OLA holds for the universe, on the client thread; none at
  // once, on the caller's thread, when no client loop exists.
  void fetchDMXInputDataForUniverseIndex(
      std::int64_t universe,
      std::move_only_function<void(std::optional<std::vector<std::uint8_t>>)> completion);

  // Settings, read from and written to the user's settings at every access.
  bool useExternalServer() const override;
  void setUseExternalServer(bool value);
  std::uint16_t externalServerPort() const override;
  void setExternalServerPort(std::uint16_t port);
  bool enablesOpenDMX() const;
  void setEnablesOpenDMX(bool value);
  bool enablesEuroliteProMK2() const;
  void setEnablesEuroliteProMK2(bool value);

  std::int64_t state() const { return state_; }
  std::int64_t runMode() const { return OLARunner_->runMode(); }
  double lastOLARestartTimestamp() const { return lastOLARestartTimestamp_; }
  ZQOLARunner& OLARunner() const { return *OLARunner_; }
  const std::shared_ptr<ZQOLAPatcher>& OLAPatcher() const { return OLAPatcher_; }
  const std::shared_ptr<ZQOLAObserver>& OLAObserver() const { return OLAObserver_; }
  const std::shared_ptr<ZQOLAClientRunner>& clientRunner() const { return OLARunner_->clientRunner(); }
  const std::shared_ptr<ZQOLAServerRunner>& serverRunner() const { return OLARunner_->serverRunner(); }
  const std::shared_ptr<ZQOLAConfigurator>& OLAConfigurator() const { return OLARunner_->OLAConfigurator(); }
  ZQDMXFrameSender& frameSender() const { return *frameSender_; }

  // Neighbours that plug in later; each has a harmless default.
  void setOutputCoordinator(std::weak_ptr<ZQDMXOutputCoordination> coordinator) {
    coordinator_ = std::move(coordinator);
  }
  void setAlertPresenter(std::shared_ptr<ZQOLAAlertPresenter> presenter) {
    alertPresenter_ = std::move(presenter);
  }
  // The USB driver check before a start; it calls `proceed` when settled.
  std::function<void(std::move_only_function<void()> proceed)> checkUSBDrivers;
  // The shared controller's check (its alert presenter is the user
  // interface's to set); none on controllers made with make().
  std::shared_ptr<ZQOLAKEXTsHelper> KEXTsHelper;
  // Whether an Art-Net node discovery runs (OLA must stay stopped meanwhile).
  std::function<bool()> isDuringArtNetDiscovery;
  std::function<void()> beep;
  std::function<void()> updateWindowSubtitle;
  // How long after a start the devices are fetched and the universes patched.
  double devicesFetchDelaySeconds = 0.5;
  // How long terminate waits for unpatching before it stops OLA anyway.
  double terminateGraceSeconds = 5.0;

 private:
  ZQOLAController(platform::Scheduler& scheduler, ZQOLALog& log, platform::Defaults& defaults,
                  ZQOLAServerEnvironment environment);
  void setUp();
  void runStartStep(std::shared_ptr<std::move_only_function<void()>> completion);
  void didStartOLA();
  void logPatchedPortsAfterOLAStart();
  void clientDidStart();
  void clientDidStop();
  void presentErrorAfterOLAFailedToStart(const std::optional<platform::Error>& error,
                                         std::shared_ptr<std::move_only_function<void()>> completion);
  void presentErrorAfterOLADiedUnexpectedly(const std::optional<platform::Error>& error);
  void presentErrorAfterOLADiedAndFailedToRestart(const std::optional<platform::Error>& error);
  void present(const ZQOLAAlert& alert, std::function<void(std::size_t)> answer);
  void postSettingNotification(const char* name);

  platform::Scheduler& scheduler_;
  ZQOLALog& log_;
  platform::Defaults& defaults_;
  ZQOLAServerEnvironment environment_;
  double lastOLARestartTimestamp_ = 0;
  bool isFirstStartOfOLA_ = true;
  std::unique_ptr<ZQOLARunner> OLARunner_;
  std::shared_ptr<ZQOLAPatcher> OLAPatcher_;
  std::shared_ptr<ZQOLAObserver> OLAObserver_;
  std::shared_ptr<ZQDMXFrameSender> frameSender_;
  std::int64_t state_ = 0;
  std::weak_ptr<ZQDMXOutputCoordination> coordinator_;
  std::shared_ptr<ZQOLAAlertPresenter> alertPresenter_;
  std::vector<platform::NotificationObserver> observers_;
};

}  // namespace tarnovel
