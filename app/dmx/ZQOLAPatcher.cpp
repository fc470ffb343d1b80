#include "app/dmx/ZQOLAPatcher.h"

#include "app/dmx/WKClient.h"
#include "app/dmx/ZQOLAClientRunner.h"
#include "app/dmx/ZQOLALog.h"
#include "platform/dispatch/Queue.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"

#include <cstdlib>
#include <set>

namespace tarnovel {

struct ZQOLAPatcher::Run {
  std::vector<OLAPatchingDescriptor> descriptors;
  WKDevices devices;  // as fetched before the run
  std::shared_ptr<WKClient> client;
  Completion completion;
};

ZQOLAPatcher::ZQOLAPatcher(platform::Scheduler& scheduler, ZQOLALog& log, ZQOLANaming naming)
    : scheduler_(scheduler), log_(log), naming_(std::move(naming)) {
  if (!naming_.plugInDisplayName) naming_.plugInDisplayName = ZQOLANaming::plain().plugInDisplayName;
  if (!naming_.deviceDisplayName) naming_.deviceDisplayName = ZQOLANaming::plain().deviceDisplayName;
}

bool ZQOLAPatcher::runOnClientThread(std::function<void(const std::shared_ptr<WKClient>&)> work) {
  auto runner = clientRunner_.lock();
  if (!runner) return false;
  return runner->doOnClientThread([work = std::move(work), client = runner->client()] { work(client); });
}

void ZQOLAPatcher::completeOnMain(Completion completion) {
  scheduler_.mainQueue()->async([completion = std::move(completion)]() mutable {
    if (completion) completion();
  });
}

WKDevices ZQOLAPatcher::availableDevices() const {
  std::lock_guard lock(devicesLock_);
  return availableDevices_;
}

void ZQOLAPatcher::fetchAvailableDevices(Completion completion) {
  auto shared = std::make_shared<Completion>(std::move(completion));
  auto self = shared_from_this();
  const bool queued = runOnClientThread([self, shared](const std::shared_ptr<WKClient>& client) {
    client->fetchDeviceInfoForPlugIn(0, [self, shared](const WKResult& result, WKDevices devices) {
      if (result.success) {
        self->didFetchAvailableDevices_ = true;
        {
          std::lock_guard lock(self->devicesLock_);
          self->availableDevices_ = std::move(devices);
        }
        self->scheduler_.mainQueue()->async([self, shared] {
          platform::NotificationCenter::defaultCenter().post(kZQOLAPatcherAvailableDevicesChangedNotification,
                                                             self.get());
          if (*shared) std::exchange(*shared, nullptr)();
        });
      } else {
        platform::Logger::main().error("ERROR: Unable to fetch device list from OLA! Returned: {}",
                                       result.errorString.value_or(""));
        self->completeOnMain(std::exchange(*shared, nullptr));
      }
    });
  });
  if (!queued && *shared) std::exchange(*shared, nullptr)();
}

std::optional<ZQUniversePatchingInfo> ZQOLAPatcher::patchingInfoForUniverse(std::int64_t universe) const {
  std::lock_guard lock(statesLock_);
  auto found = statesDict_.find(universe);
  if (found == statesDict_.end()) return std::nullopt;
  return found->second;
}

void ZQOLAPatcher::setPatchingInfo(ZQUniversePatchingInfo info, std::int64_t universe) {
  {
    std::lock_guard lock(statesLock_);
    statesDict_[universe] = std::move(info);
  }
  scheduler_.mainQueue()->async([self = shared_from_this(), universe] {
    platform::NotificationCenter::defaultCenter().post(kZQOLAUniversePatchingStateChangedNotification,
                                                       self.get(),
                                                       {{"ZQUniverse", platform::PropertyValue(universe)}});
  });
}

void ZQOLAPatcher::clearPatchingInfos() {
  std::lock_guard lock(statesLock_);
  statesDict_.clear();
}

std::shared_ptr<const WKDevice> ZQOLAPatcher::firstDeviceWithPlugInID(std::int64_t plugInID) const {
  for (const auto& device : availableDevices())
    if (device->pluginID == plugInID) return device;
  return nullptr;
}

std::shared_ptr<const WKDevice> ZQOLAPatcher::deviceWithID(const std::string& ID) const {
  for (const auto& device : availableDevices())
    if (device->ID == ID) return device;
  return nullptr;
}

std::shared_ptr<const WKDevice> ZQOLAPatcher::deviceWithAlias(std::int64_t alias) const {
  for (const auto& device : availableDevices())
    if (std::int64_t{device->alias} == alias) return device;
  return nullptr;
}

std::shared_ptr<const WKDevice> ZQOLAPatcher::deviceWithPlugInID(std::int64_t plugInID,
                                                                 const std::string& displayString) const {
  for (const auto& device : availableDevices())
    if (device->pluginID == plugInID && naming_.deviceDisplayName(*device) == displayString) return device;
  return nullptr;
}

std::optional<std::int64_t> ZQOLAPatcher::resolveDeviceAlias(const OLAPatchingDescriptor& descriptor,
                                                             const WKDevices& devices) const {
  std::int64_t alias = -1;
  if (descriptor.deviceID) {
    for (const auto& device : devices)
      if (device->ID == *descriptor.deviceID) {
        alias = device->alias;
        break;
      }
  } else {
    alias = descriptor.deviceAlias;
  }
  if (alias >= 0) return alias;
  for (const auto& device : devices)
    if (device->pluginID == descriptor.plugInID && descriptor.lastKnownDeviceName &&
        naming_.deviceDisplayName(*device) == *descriptor.lastKnownDeviceName)
      return device->alias;
  return std::nullopt;
}

void ZQOLAPatcher::assignPortIDsToPatchingDescriptors(std::vector<OLAPatchingDescriptor>& descriptors) const {
  for (const auto& device : availableDevices()) {
    std::size_t outputCursor = 0;
    std::size_t inputCursor = 0;
    std::set<std::uint32_t> used;
    for (OLAPatchingDescriptor& descriptor : descriptors) {
      if (!descriptor.matchesDevice(*device, naming_)) continue;
      descriptor.portID = -1;
      const bool output = descriptor.direction == 1;
      const std::vector<WKPort>& ports = output ? device->outputPorts : device->inputPorts;
      std::size_t& cursor = output ? outputCursor : inputCursor;
      while (cursor < ports.size()) {
        const std::uint32_t candidate = ports[cursor++].ID;
        if (used.insert(candidate).second) {
          descriptor.portID = candidate;
          break;
        }
      }
    }
  }
}

void ZQOLAPatcher::patchUniverses(std::vector<OLAPatchingDescriptor>& descriptors, Completion completion) {
  if (isPatching_) {
    platform::Logger::main().error("Cannot patch universes: Still busy with previous patch.");
    if (completion) completion();
    return;
  }
  isPatching_ = true;
  assignPortIDsToPatchingDescriptors(descriptors);
  clearPatchingInfos();
  auto run = std::make_shared<Run>();
  run->descriptors = descriptors;
  run->devices = availableDevices();
  auto self = shared_from_this();
  run->completion = [self, completion = std::move(completion)]() mutable {
    self->isPatching_ = false;
    if (completion) completion();
  };
  const bool queued = runOnClientThread([self, run](const std::shared_ptr<WKClient>& client) {
    run->client = client;
    self->log_.appendLiteral("\n");
    self->log_.appendLiteral("Patching universes to devices/ports:");
    self->applyPatch(run, 0);
  });
  if (!queued) run->completion();
}

void ZQOLAPatcher::applyPatch(const std::shared_ptr<Run>& run, std::size_t index) {
  if (index >= run->descriptors.size()) {
    completeOnMain(std::exchange(run->completion, nullptr));
    return;
  }
  const OLAPatchingDescriptor& descriptor = run->descriptors[index];
  const std::int64_t N = descriptor.universeIndex;
  if (descriptor.plugInID == 0) return applyPatch(run, index + 1);
  const std::optional<std::int64_t> alias = resolveDeviceAlias(descriptor, run->devices);
  if (!alias) {
    log_.append("  <U{}> Device with ID {} not found!", N, descriptor.deviceID.value_or("(null)"));
    setPatchingInfo({2, "Device not found."}, N);
    return applyPatch(run, index + 1);
  }
  if (descriptor.portID == -1) {
    log_.append("  <U{}> No port available!", N);
    setPatchingInfo({2, "No port available."}, N);
    return applyPatch(run, index + 1);
  }
  const bool output = descriptor.direction == 1;
  const std::string plugInName = naming_.plugInDisplayName(static_cast<std::uint64_t>(descriptor.plugInID));
  log_.append("  <U{}> {} {} port {}", N, output ? "Output to" : "Input from", plugInName, descriptor.portID);

  // The ports in the way, each once: the target port when it is patched
  // elsewhere, this device's outputs on N, and every input on N.
  auto toFree = std::make_shared<std::vector<WKPort>>();
  auto addPort = [&](const WKPort& port) {
    for (const WKPort& existing : *toFree)
      if (existing.ID == port.ID && existing.direction == port.direction &&
          existing.device.lock() == port.device.lock())
        return;
    toFree->push_back(port);
  };
  for (const auto& device : run->devices) {
    if (std::int64_t{device->alias} == *alias) {
      if (const WKPort* target = device->portWithID(descriptor.portID, descriptor.direction);
          target && target->universe != 0)
        addPort(*target);
      for (const WKPort& port : device->outputPorts)
        if (std::int64_t{port.universe} == N) addPort(port);
    }
    for (const WKPort& port : device->inputPorts)
      if (std::int64_t{port.universe} == N) addPort(port);
  }

  auto self = shared_from_this();
  unpatchPorts(toFree, 0, [self, run, index, N, alias = *alias, output, plugInName, descriptor]() {
    self->log_.append("       - Patching device alias {}, {} port {} to universe {}", alias,
                      output ? "output" : "input", descriptor.portID, N);
    const auto port = static_cast<std::uint32_t>(descriptor.portID);
    run->client->patchDevice(
        static_cast<std::uint32_t>(alias), port, descriptor.direction, static_cast<std::uint32_t>(N),
        [self, run, index, N, alias, port, plugInName, descriptor](const WKResult& result) {
          ZQUniversePatchingInfo info{1, std::nullopt};
          if (!result.success) {
            info = {2, result.errorString.value_or("")};
            const std::string line =
                fmt::format("Error while patching universe {} to {} device {}, port {}: {}", N, plugInName,
                            alias, port, result.errorString.value_or(""));
            platform::Logger::main().error("{}", line);
            self->log_.appendLiteral(line);
          }
          self->setPatchingInfo(std::move(info), N);
          run->client->setPriorityMode(
              1, static_cast<std::uint8_t>(descriptor.priority & 0xFF), static_cast<std::uint32_t>(alias),
              port, descriptor.direction, [self, run, index, N, alias, port](const WKResult& priorityResult) {
                if (!priorityResult.success) {
                  const std::string line =
                      fmt::format("Error while setting priority for universe {}, device {}, port {}: {}", N,
                                  alias, port, priorityResult.errorString.value_or(""));
                  platform::Logger::main().error("{}", line);
                  self->log_.appendLiteral(line);
                }
                self->applyPatch(run, index + 1);
              });
        });
  });
}

void ZQOLAPatcher::unpatchPorts(std::shared_ptr<std::vector<WKPort>> ports, std::size_t index,
                                std::function<void()> done) {
  if (index >= ports->size()) return done();
  const WKPort& port = (*ports)[index];
  auto device = port.device.lock();
  const std::uint32_t alias = device ? device->alias : 0;
  log_.append("       - Unpatching device alias {}, {} port {} from universe {}", alias,
              port.isOutput() ? "output" : "input", port.ID, port.universe);
  auto runner = clientRunner_.lock();
  if (!runner) return done();
  runner->client()->unpatchDevice(alias, port.ID, port.isOutput() ? 1 : 0,
                                  [self = shared_from_this(), ports, index, done](const WKResult&) {
                                    self->unpatchPorts(ports, index + 1, done);
                                  });
}

void ZQOLAPatcher::unpatchUniverses(const std::vector<OLAPatchingDescriptor>& descriptors,
                                    Completion completion) {
  clearPatchingInfos();
  auto shared = std::make_shared<Completion>(std::move(completion));
  auto self = shared_from_this();
  auto list = std::make_shared<std::vector<OLAPatchingDescriptor>>(descriptors);
  const bool queued = runOnClientThread([self, shared, list](const std::shared_ptr<WKClient>& client) {
    self->log_.appendLiteral("");
    self->log_.appendLiteral("Unpatching universes from devices/ports:");
    const WKDevices devices = self->availableDevices();
    auto next = std::make_shared<std::function<void(std::size_t)>>();
    *next = [self, shared, list, client, devices, next](std::size_t index) {
      while (index < list->size()) {
        const OLAPatchingDescriptor& descriptor = (*list)[index];
        std::optional<std::int64_t> alias;
        if (descriptor.plugInID != 0) alias = self->resolveDeviceAlias(descriptor, devices);
        if (!alias) {
          ++index;
          continue;
        }
        self->log_.append("       - Unpatching device alias {}, {} port {} from universe {}", *alias,
                          descriptor.direction == 1 ? "output" : "input", descriptor.portID,
                          descriptor.universeIndex);
        client->unpatchDevice(static_cast<std::uint32_t>(*alias),
                              static_cast<std::uint32_t>(descriptor.portID), descriptor.direction,
                              [next, index](const WKResult&) {
                                if (*next) (*next)(index + 1);
                              });
        return;
      }
      self->completeOnMain(std::exchange(*shared, nullptr));
      *next = nullptr;
    };
    (*next)(0);
  });
  if (!queued && *shared) std::exchange(*shared, nullptr)();
}

void ZQOLAPatcher::unpatchEverything(Completion completion) {
  auto shared = std::make_shared<Completion>(std::move(completion));
  auto self = shared_from_this();
  const bool queued = runOnClientThread([self, shared](const std::shared_ptr<WKClient>&) {
    self->log_.appendLiteral("");
    self->log_.appendLiteral("Unpatching universes from devices/ports:");
    auto ports = std::make_shared<std::vector<WKPort>>();
    for (const auto& device : self->availableDevices())
      for (const WKPort& port : device->outputPorts)
        if (port.isActive) ports->push_back(port);
    self->unpatchPorts(ports, 0, [self, shared] { self->completeOnMain(std::exchange(*shared, nullptr)); });
  });
  if (!queued) {
    isPatching_ = false;
    if (*shared) std::exchange(*shared, nullptr)();
  }
}

void ZQOLAPatcher::logPlugInInfo() {
  auto self = shared_from_this();
  runOnClientThread([self](const std::shared_ptr<WKClient>& client) {
    client->fetchPluginList([self, client](const WKResult& result, std::vector<WKPlugIn> plugIns) {
      if (!result.success) {
        platform::Logger::main().error("ERROR: Unable to fetch plug-in list from OLA! Returned: {}",
                                       result.errorString.value_or(""));
        return;
      }
      self->log_.appendLiteral("\n");
      self->log_.appendLiteral("ID  Plug-in name         Enabled  Active  Prefs");
      for (const WKPlugIn& plugIn : plugIns) {
        client->fetchStateForPlugin(plugIn.ID, [self, id = plugIn.ID](const WKResult&, WKPlugInState state) {
          std::string source = state.preferencesSource;
          if (const char* home = std::getenv("HOME"); home && *home && source.starts_with(home))
            source = "~" + source.substr(std::string_view(home).size());
          self->log_.append("{:2d}  {:<20} {:<7}  {:<6}  {}", id, state.name, state.isEnabled ? "Yes" : "No",
                            state.isActive ? "Yes" : "No", source);
        });
      }
    });
  });
}

void ZQOLAPatcher::logPatchedPorts() {
  for (const auto& device : availableDevices()) {
    for (const WKPort& port : device->outputPorts)
      if (port.isActive)
        log_.append("  - Device {}: {}, port {} <-- <U{}> (output)", device->alias, device->name, port.ID,
                    port.universe);
    for (const WKPort& port : device->inputPorts)
      if (port.isActive)
        log_.append("  - Device {}: {}, port {} --> <U{}> (input)", device->alias, device->name, port.ID,
                    port.universe);
  }
}

void ZQOLAPatcher::logPatchedPortsForDebugging() {
  log_.appendLiteral("\n");
  log_.appendLiteral("Patched ports (ignoring inactive):");
  logPatchedPorts();
}

}  // namespace tarnovel
