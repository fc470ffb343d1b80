#pragma once

#include "TarnovelBase/EnumerationSupport.h"

#include <array>
#include <string_view>

namespace tarnovel {

// Whether a Hue device answers over Zigbee, as the bridge last said.
enum class HueReachability { unknown, reachable, unreachable };

template <>
struct EnumCases<HueReachability> {
  static constexpr std::array values{HueReachability::unknown, HueReachability::reachable,
                                     HueReachability::unreachable};
};

// From the "status" text of a device's Zigbee connectivity (exact,
// case-sensitive): "connected" is reachable; "disconnected" and
// "connectivity_issue" are unreachable; "unidirectional_incoming" and every
// other text are unknown.
HueReachability initHueReachabilityFromZigbeeStatus(std::string_view status);

}  // namespace tarnovel
