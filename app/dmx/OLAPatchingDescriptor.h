#pragma once

// One DMX universe of the document as the OLA patcher sees it: the universe
// number in OLA, the device the user chose for it and the port it got. The
// patching model builds these from the document; the patcher writes portID.

#include "app/dmx/WKValues.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tarnovel {

// The display names of OLA plug-ins and devices, as the user interface shows
// them (its shared support functions supply them).
struct ZQOLANaming {
  std::function<std::string(std::uint64_t plugInID)> plugInDisplayName;
  std::function<std::string(const WKDevice& device)> deviceDisplayName;

  // Plain names: "plug-in <ID>" and the device's own name.
  static ZQOLANaming plain();
};

struct OLAPatchingDescriptor {
  std::int64_t universeIndex = 0;
  std::int64_t plugInID = 0;  // 0: no device chosen
  std::optional<std::string> deviceID;
  std::int64_t deviceAlias = -1;  // negative: none
  std::int64_t portID = -1;       // -1: none
  std::int64_t direction = 1;     // 1 output, 0 input
  std::int64_t priority = 100;
  std::optional<std::string> lastKnownDeviceName;

  // Same plug-in, and the same device ID, or (without one) the same alias;
  // otherwise the display name equals the last known device name (or both
  // are absent).
  bool matchesDevice(const WKDevice& device, const ZQOLANaming& naming) const;
};

}  // namespace tarnovel
