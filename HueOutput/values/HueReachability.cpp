#include "HueOutput/values/HueReachability.h"

namespace tarnovel {

HueReachability initHueReachabilityFromZigbeeStatus(std::string_view status) {
  if (status == "connected") return HueReachability::reachable;
  if (status == "disconnected" || status == "connectivity_issue") return HueReachability::unreachable;
  return HueReachability::unknown;
}

}  // namespace tarnovel
