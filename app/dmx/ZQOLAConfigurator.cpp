#include "app/dmx/ZQOLAConfigurator.h"

#include "platform/defaults/Defaults.h"
#include "platform/dispatch/Group.h"
#include "platform/dispatch/Queue.h"
#include "platform/log/Log.h"

#include <fmt/core.h>

#include <unistd.h>

#include <cmath>

namespace tarnovel {

namespace {

std::string truthValue(bool value) {
  return value ? "true" : "false";
}

std::string localHostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
}

void giveTo(const std::filesystem::path& path, const std::optional<platform::RunAsUser>& owner) {
  if (owner && ::chown(path.c_str(), owner->uid, owner->gid) != 0)
    platform::Logger::main().error("Cannot give {} to user {}", path.string(), owner->uid);
}

}  // namespace

const std::map<std::int64_t, std::string>& ZQOLAConfigurator::plugInTable() {
  static const std::map<std::int64_t, std::string> table{{1, "dummy"},
                                                         {2, "artnet"},
                                                         {3, "shownet"},
                                                         {4, "espnet"},
                                                         {5, "usbserial"},
                                                         {6, "opendmx"},
                                                         {7, "sandnet"},
                                                         {8, "stageprofi"},
                                                         {9, "pathport"},
                                                         {11, "e131"},
                                                         {12, "usbdmx"},
                                                         {13, "ftdidmx"},
                                                         {16, "kinet"},
                                                         {17, "karate"},
                                                         {18, "milinst"},
                                                         {19, "renard"},
                                                         {21, "openpixelcontrol"},
                                                         {22, "gpio"}};
  return table;
}

const std::map<std::int64_t, std::string>& ZQOLAConfigurator::disabledOnlyPlugInTable() {
  static const std::map<std::int64_t, std::string> table{
      {10, "dmx4linux"}, {14, "osc"}, {15, "spi"}, {20, "uartdmx"}};
  return table;
}

ZQOLAConfigurator::ZQOLAConfigurator(platform::Defaults& defaults, std::filesystem::path configDirectory,
                                     std::optional<platform::RunAsUser> owner, platform::Scheduler& scheduler)
    : hostName(localHostName),
      defaults_(defaults),
      configDirectory_(std::move(configDirectory)),
      owner_(std::move(owner)),
      scheduler_(scheduler) {}

std::set<std::int64_t> ZQOLAConfigurator::enabledPlugInIDs() const {
  std::set<std::int64_t> enabled{2, 3, 4, 8, 11};
  if (defaults_.boolForKey("FTDIPlugInEnabled")) {
    enabled.insert(13);
  } else if (defaults_.boolForKey("EuroliteProMK2Enabled")) {
    enabled.insert(12);
  } else {
    enabled.insert({5, 12});
  }
  return enabled;
}

ZQOLAConfValues ZQOLAConfigurator::configValuesForPlugInID(std::int64_t plugInID) const {
  ZQOLAConfValues values;
  values["enabled"] = {truthValue(enabledPlugInIDs().contains(plugInID))};
  switch (plugInID) {
    case 5:
      values["device_dir"] = {"/dev"};
      // Linux names of USB serial and CDC ACM devices.
      values["device_prefix"] = {"ttyUSB", "ttyACM"};
      break;
    case 13:
      values["frequency"] = {fmt::format("{:.0f}", defaults_.doubleForKey("FTDIPlugInRefreshRate"))};
      break;
    case 8:
      if (findStageProfiDevices) {
        const std::vector<std::string> devices = findStageProfiDevices();
        if (!devices.empty()) values["device"] = {devices.front()};
      }
      break;
    case 2: {
      values["ip"] = {defaults_.stringForKey("ArtNetNetworkInterfaceName").value_or("")};
      std::int64_t net = 0;
      std::int64_t subnet = 0;
      bool alwaysBroadcast = false;
      bool limitedBroadcast = false;
      bool loopback = false;
      if (defaults_.boolForKey("ArtNetUseDiscovery")) {
        if (auto node = defaults_.dictionaryForKey("ArtNetNodeDict")) {
          auto byte = [&](const char* key) -> std::int64_t {
            auto found = node->find(key);
            if (found == node->end()) return 0;
            const auto* number = std::get_if<std::int64_t>(&found->second.storage());
            return number ? (*number & 0xFF) : 0;
          };
          net = byte("net");
          subnet = byte("subnet");
        }
      } else {
        net = defaults_.integerForKey("ArtNetNet");
        subnet = defaults_.integerForKey("ArtNetSubnet");
        alwaysBroadcast = defaults_.boolForKey("ArtNetAlwaysBroadcast");
        limitedBroadcast = defaults_.boolForKey("ArtNetUseLimitedBroadcast");
        loopback = defaults_.boolForKey("ArtNetUseLoopback");
      }
      values["net"] = {fmt::format("{}", net)};
      values["subnet"] = {fmt::format("{}", subnet)};
      values["output_ports"] = {"4"};
      values["always_broadcast"] = {truthValue(alwaysBroadcast)};
      values["use_limited_broadcast"] = {truthValue(limitedBroadcast)};
      values["use_loopback"] = {truthValue(loopback)};
      values["short_name"] = {"Tarnovel Art-Net"};
      values["long_name"] = {fmt::format("Tarnovel Art-Net Node on {}", hostName ? hostName() : "")};
      break;
    }
    case 11:
      values["ip"] = {defaults_.stringForKey("E131NetworkInterfaceName").value_or("")};
      values["output_ports"] = {"32"};
      values["dscp"] = {defaults_.stringForKey("E131DSCPValue").value_or("")};
      values["revision"] = {defaults_.stringForKey("E131Revision").value_or("")};
      values["ignore_preview"] = {truthValue(defaults_.boolForKey("E131IgnorePreviewData"))};
      values["prepend_hostname"] = {truthValue(defaults_.boolForKey("E131PrependHostname"))};
      break;
    case 4:
      values["ip"] = {defaults_.stringForKey("ESPNetNetworkInterfaceName").value_or("")};
      values["name"] = {fmt::format("Tarnovel ESP Node on {}", hostName ? hostName() : "")};
      break;
    default:
      break;
  }
  if (auto override = overrides.find(plugInID); override != overrides.end())
    for (const auto& [key, list] : override->second) values[key] = list;
  return values;
}

namespace {

std::optional<ZQOLAConfWriteOperation> makeOperation(const ZQOLAConfigurator& configurator,
                                                     std::int64_t plugInID) {
  std::string name;
  if (auto found = ZQOLAConfigurator::plugInTable().find(plugInID);
      found != ZQOLAConfigurator::plugInTable().end())
    name = found->second;
  else if (auto off = ZQOLAConfigurator::disabledOnlyPlugInTable().find(plugInID);
           off != ZQOLAConfigurator::disabledOnlyPlugInTable().end())
    name = off->second;
  if (name.empty()) return std::nullopt;
  ZQOLAConfValues values = ZQOLAConfigurator::plugInTable().contains(plugInID)
                               ? configurator.configValuesForPlugInID(plugInID)
                               : ZQOLAConfValues{{"enabled", {"false"}}};
  if (auto override = configurator.overrides.find(plugInID); override != configurator.overrides.end())
    for (const auto& [key, list] : override->second) values[key] = list;
  return ZQOLAConfWriteOperation(
      ZQOLAConfWriteOperation::confFileURLForPlugInName(configurator.configDirectory(), name),
      std::move(values));
}

}  // namespace

void ZQOLAConfigurator::writeConfigFileForPlugInID(std::int64_t plugInID) const {
  if (auto operation = makeOperation(*this, plugInID)) {
    operation->main();
    giveTo(operation->fileURL(), owner_);
  }
}

void ZQOLAConfigurator::writeConfFiles() const {
  std::error_code error;
  std::filesystem::create_directories(configDirectory_, error);
  if (error)
    platform::Logger::main().error("Cannot create the OLA configuration folder {}: {}",
                                   configDirectory_.string(), error.message());
  giveTo(configDirectory_, owner_);
  platform::Group group(scheduler_);
  auto queue = scheduler_.globalQueue(platform::QoS::utility);
  // The values are read here, on the calling thread; only the files are
  // written in parallel.
  auto writeOne = [&](std::int64_t plugInID) {
    auto operation = makeOperation(*this, plugInID);
    if (!operation) return;
    queue->async(group, [operation = std::move(*operation), owner = owner_] {
      operation.main();
      giveTo(operation.fileURL(), owner);
    });
  };
  for (const auto& entry : plugInTable()) writeOne(entry.first);
  for (const auto& entry : disabledOnlyPlugInTable()) writeOne(entry.first);
  group.wait();
}

}  // namespace tarnovel
