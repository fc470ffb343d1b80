#pragma once

// The kernel's FTDI USB serial driver claims the FTDI chips of Open DMX and
// Eurolite USB-DMX512 PRO MK2 interfaces before OLA can drive them. Before
// OLA starts with one of those outputs on, the user is offered to unload the
// driver, through the system's privilege prompt (pkexec).
//
//   controller->checkUSBDrivers = [helper](auto proceed) {
//   helper->checkKEXTsStateWithCompletionHandler(std::move(proceed)); };
//
// The question is asked at every start with one of the outputs on, whether or
// not the driver is loaded, unless the setting "DontUnloadFTDIDrivers" is
// on. Whatever the user chose and whatever the unloading did, the start goes
// on. Without a user interface the headless alert policy answers.
//
// Threads: the main thread. The unloading waits for the prompt and the
// command, as the start waits for the answer anyway.

#include "platform/dispatch/Scheduler.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tarnovel {

namespace platform {
class Defaults;
}
class ZQOLAAlertPresenter;
class ZQOLALog;

class ZQOLAKEXTsHelper {
 public:
  // The kernel module of the FTDI USB serial driver.
  static constexpr const char* kFTDIDriverModule = "ftdi_sio";

  ZQOLAKEXTsHelper(platform::Defaults& defaults, ZQOLALog& log);

  // Whether an output that needs the FTDI chip to itself is on (read from
  // the OLA controller's settings when the check runs).
  std::function<bool()> enablesFTDIOutputs;
  std::shared_ptr<ZQOLAAlertPresenter> alertPresenter;
  // Runs the block once the windows of the previous run are back (at once
  // when they are, or without windows).
  std::function<void(std::move_only_function<void()>)> doAfterStateRestoration;
  // The unloading; by default unloadAppleAndManufacturerFTDIKEXTs. Tests
  // never run the real one.
  std::function<bool()> unloadDrivers;

  void checkKEXTsStateWithCompletionHandler(std::move_only_function<void()> completion);

  // Unloads the driver through pkexec and modprobe; true when the command
  // ran without error. Writes the outcome to the OLA log.
  static bool unloadAppleAndManufacturerFTDIKEXTs(ZQOLALog& log);
  // Whether the kernel module is loaded (its folder under /sys/module). A
  // name that is not a plain module name is never loaded.
  static bool isDriverLoaded(const std::string& module,
                             const std::filesystem::path& modulesFolder = "/sys/module");

 private:
  platform::Defaults& defaults_;
  ZQOLALog& log_;
};

}  // namespace tarnovel
