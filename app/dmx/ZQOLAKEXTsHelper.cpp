#include "app/dmx/ZQOLAKEXTsHelper.h"

#include "app/dmx/ZQOLAAlerts.h"
#include "app/dmx/ZQOLALog.h"
#include "platform/defaults/Defaults.h"
#include "platform/log/Log.h"
#include "platform/process/ChildProcess.h"

#include <algorithm>
#include <cctype>

namespace tarnovel {

ZQOLAKEXTsHelper::ZQOLAKEXTsHelper(platform::Defaults& defaults, ZQOLALog& log)
    : doAfterStateRestoration([](std::move_only_function<void()> block) { block(); }),
      unloadDrivers([&log] { return unloadAppleAndManufacturerFTDIKEXTs(log); }),
      defaults_(defaults),
      log_(log) {}

void ZQOLAKEXTsHelper::checkKEXTsStateWithCompletionHandler(std::move_only_function<void()> completion) {
  if (defaults_.boolForKey("DontUnloadFTDIDrivers")) return completion();
  if (!enablesFTDIOutputs || !enablesFTDIOutputs()) return completion();
  // Without a user interface nobody consented: the headless answer declines.
  auto presenter =
      alertPresenter
          ? alertPresenter
          : std::make_shared<ZQOLAHeadlessAlertPolicy>([](const ZQOLAAlert&) { return std::size_t{1}; });
  auto shared = std::make_shared<std::move_only_function<void()>>(std::move(completion));
  doAfterStateRestoration([this, presenter, shared] {
    ZQOLAAlert alert;
    alert.messageKey = "DisableAppleFTDIDriversAlert-Message";
    alert.informativeKey = "DisableAppleFTDIDriversAlert-Info";
    alert.buttonKeys = {"DisableAppleFTDIDriversAlert-ContinueButton", "Cancel"};
    presenter->present(alert, [this, shared](std::size_t button) {
      if (button == 0 && unloadDrivers) unloadDrivers();
      if (*shared) (*shared)();
    });
  });
}

bool ZQOLAKEXTsHelper::unloadAppleAndManufacturerFTDIKEXTs(ZQOLALog& log) {
  platform::ChildProcessOptions options;
  options.executable = "/usr/bin/pkexec";
  options.arguments = {"/usr/sbin/modprobe", "-r", kFTDIDriverModule};
  auto child = platform::ChildProcess::launch(std::move(options));
  std::optional<platform::ChildProcessStatus> status;
  // The prompt waits for the user; a day is as good as forever here.
  if (child && (*child)->waitUntilExit(86400)) status = (*child)->terminationStatus();
  if (status && status->reason == platform::ChildProcessStatus::Reason::exit && status->status == 0) {
    log.append("FTDI USB serial driver has been disabled.");
    return true;
  }
  const std::string reason = !child   ? child.error().debugDescription()
                             : status ? "exit status " + std::to_string(status->status)
                                      : "no answer";
  platform::Logger::main().error("Could not disable the FTDI USB serial driver: {}", reason);
  log.append("Could not disable the FTDI USB serial driver: {}", reason);
  return false;
}

bool ZQOLAKEXTsHelper::isDriverLoaded(const std::string& module, const std::filesystem::path& modulesFolder) {
  const bool plain = !module.empty() && std::ranges::all_of(module, [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
  if (!plain) return false;
  std::error_code error;
  return std::filesystem::is_directory(modulesFolder / module, error);
}

}  // namespace tarnovel
