// A Hue bridge's answers: one body of bytes through every reader of them
// (linking, the configuration, reachability, the resource document).

#include "HueOutput/HueAnswers.h"
#include "fuzz/driver/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarnovel::parseHueBridgeAnswer({data, size});
  return 0;
}
