#include "app/dmx/OLAPatchingDescriptor.h"

#include <fmt/core.h>

namespace tarnovel {

ZQOLANaming ZQOLANaming::plain() {
  return ZQOLANaming{[](std::uint64_t plugInID) { return fmt::format("plug-in {}", plugInID); },
                     [](const WKDevice& device) { return device.name; }};
}

bool OLAPatchingDescriptor::matchesDevice(const WKDevice& device, const ZQOLANaming& naming) const {
  if (plugInID != device.pluginID) return false;
  if (deviceID) {
    if (*deviceID == device.ID) return true;
  } else if (deviceAlias == std::int64_t{device.alias}) {
    return true;
  }
  const std::string displayName = naming.deviceDisplayName ? naming.deviceDisplayName(device) : device.name;
  if (!lastKnownDeviceName) return displayName.empty();
  return displayName == *lastKnownDeviceName;
}

}  // namespace tarnovel
