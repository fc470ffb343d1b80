#include "FixtureSpecs/FPCNode+More.h"

#include "platform/log/Assert.h"

#include <string>

namespace tarnovel::fpc_node_more_detail {

void badWheelIndex(int wheel) {
  platform::fatal("Bad wheel index " + std::to_string(wheel) + "!");
}

}  // namespace tarnovel::fpc_node_more_detail
