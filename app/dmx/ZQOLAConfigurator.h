#pragma once

// Writes olad's plug-in configuration files into its configuration folder
// before each start of our own server: which plug-ins run, and the Art-Net,
// sACN (E1.31), ESP Net, USB serial, StageProfi and FTDI options from the
// user's settings. Keys we do not set keep their lines (ZQOLAConfWriteOperation).
//
//   configurator.writeConfFiles();  // returns once every file is written
//
// The folder is created first (olad would otherwise start with its own
// defaults, every network plug-in on); when olad runs as another user, the
// folder and the files are given to that user so that olad can read them and
// save its own state.
//
// Threads: writeConfFiles blocks its caller (the main thread) while the
// files are written in parallel on the global queue.

#include "app/dmx/ZQOLAConfWriteOperation.h"
#include "platform/process/ChildProcess.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarnovel {

namespace platform {
class Defaults;
class Scheduler;
}  // namespace platform

class ZQOLAConfigurator {
 public:
  ZQOLAConfigurator(platform::Defaults& defaults, std::filesystem::path configDirectory,
                    std::optional<platform::RunAsUser> owner, platform::Scheduler& scheduler);

  void writeConfFiles() const;
  void writeConfigFileForPlugInID(std::int64_t plugInID) const;
  ZQOLAConfValues configValuesForPlugInID(std::int64_t plugInID) const;
  std::set<std::int64_t> enabledPlugInIDs() const;

  // OLA plug-in ID to configuration name: the plug-ins we configure, and the
  // ones a fresh folder enables that we only switch off.
  static const std::map<std::int64_t, std::string>& plugInTable();
  static const std::map<std::int64_t, std::string>& disabledOnlyPlugInTable();

  // The StageProfi device paths found on this machine (the USB driver
  // helper's search); none until that helper exists.
  std::function<std::vector<std::string>()> findStageProfiDevices;
  // Values written over ours, per plug-in ID: tests turn the dummy plug-in on
  // and the network plug-ins off with it.
  std::map<std::int64_t, ZQOLAConfValues> overrides;
  // The computer's name in the Art-Net and ESP Net node names.
  std::function<std::string()> hostName;

  const std::filesystem::path& configDirectory() const { return configDirectory_; }

 private:
  platform::Defaults& defaults_;
  std::filesystem::path configDirectory_;
  std::optional<platform::RunAsUser> owner_;
  platform::Scheduler& scheduler_;
};

}  // namespace tarnovel
