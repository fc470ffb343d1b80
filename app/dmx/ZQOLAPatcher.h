#pragma once

// Binds the document's DMX universes to the ports of the devices the OLA
// server offers: keeps the list of available devices, gives each universe a
// port of its device, frees the ports in the way, patches, sets the port's
// priority, and records the outcome per universe; unpatches universes or
// every output port again. Writes the plug-in table and patched ports to the
// OLA log.
//
//   patcher->fetchAvailableDevices([&] { patcher->patchUniverses(descriptors, [] { ... }); });
//
// Server errors never stop a run: each universe gets its outcome and the
// run goes on. A second patch run while one runs is refused at once.
//
// Threads: the runs talk to the server on the OLA client thread; port
// assignment and every completion happen on the main thread. The outcomes
// are guarded by a lock and may be read from any thread.

#include "app/dmx/OLAPatchingDescriptor.h"
#include "app/dmx/WKValues.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

namespace platform {
class Scheduler;
}
class ZQOLAClientRunner;
class ZQOLALog;

struct ZQUniversePatchingInfo {
  std::int64_t state = 0;  // 1 patched, 2 failed
  std::optional<std::string> errorString;
  friend bool operator==(const ZQUniversePatchingInfo&, const ZQUniversePatchingInfo&) = default;
};

inline constexpr const char* kZQOLAUniversePatchingStateChangedNotification =
    "ZQOLAUniversePatchingStateChangedNotification";
inline constexpr const char* kZQOLAPatcherAvailableDevicesChangedNotification =
    "ZQOLAPatcherAvailableDevicesChangedNotification";

class ZQOLAPatcher : public std::enable_shared_from_this<ZQOLAPatcher> {
 public:
  using Completion = std::move_only_function<void()>;

  ZQOLAPatcher(platform::Scheduler& scheduler, ZQOLALog& log, ZQOLANaming naming = ZQOLANaming::plain());

  void setClientRunner(std::weak_ptr<ZQOLAClientRunner> clientRunner) {
    clientRunner_ = std::move(clientRunner);
  }

  void fetchAvailableDevices(Completion completion);
  // Assigns the ports (written into the descriptors), then patches.
  void patchUniverses(std::vector<OLAPatchingDescriptor>& descriptors, Completion completion);
  void unpatchUniverses(const std::vector<OLAPatchingDescriptor>& descriptors, Completion completion);
  // Every active output port; input ports stay.
  void unpatchEverything(Completion completion);

  std::optional<ZQUniversePatchingInfo> patchingInfoForUniverse(std::int64_t universe) const;
  void setPatchingInfo(ZQUniversePatchingInfo info, std::int64_t universe);
  void clearPatchingInfos();

  WKDevices availableDevices() const;
  bool didFetchAvailableDevices() const { return didFetchAvailableDevices_; }
  std::shared_ptr<const WKDevice> firstDeviceWithPlugInID(std::int64_t plugInID) const;
  std::shared_ptr<const WKDevice> deviceWithID(const std::string& ID) const;
  std::shared_ptr<const WKDevice> deviceWithAlias(std::int64_t alias) const;
  std::shared_ptr<const WKDevice> deviceWithPlugInID(std::int64_t plugInID,
                                                     const std::string& displayString) const;
  // The alias of the descriptor's device, or none when it is not found.
  std::optional<std::int64_t> resolveDeviceAlias(const OLAPatchingDescriptor& descriptor,
                                                 const WKDevices& devices) const;
  void assignPortIDsToPatchingDescriptors(std::vector<OLAPatchingDescriptor>& descriptors) const;

  void logPlugInInfo();
  void logPatchedPorts();
  void logPatchedPortsForDebugging();

  bool isPatching() const { return isPatching_; }
  // The client stopped: a run cut off with it will never complete.
  void clientDidStop() { isPatching_ = false; }

 private:
  struct Run;
  void applyPatch(const std::shared_ptr<Run>& run, std::size_t index);
  void unpatchPorts(std::shared_ptr<std::vector<WKPort>> ports, std::size_t index,
                    std::function<void()> done);
  bool runOnClientThread(std::function<void(const std::shared_ptr<class WKClient>&)> work);
  void completeOnMain(Completion completion);

  platform::Scheduler& scheduler_;
  ZQOLALog& log_;
  ZQOLANaming naming_;
  mutable std::mutex statesLock_;  // "ZQOLAPatcher": statesDict_
  std::map<std::int64_t, ZQUniversePatchingInfo> statesDict_;
  mutable std::mutex devicesLock_;
  WKDevices availableDevices_;
  bool isPatching_ = false;
  bool didFetchAvailableDevices_ = false;
  std::weak_ptr<ZQOLAClientRunner> clientRunner_;
};

}  // namespace tarnovel
