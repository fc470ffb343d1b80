#include "FixtureSpecs/FixtureSpec.h"

#include "platform/log/Assert.h"

#include <string>

namespace tarnovel {

const ColorWheelSpec* FixtureSpec::colorWheelSpec(int wheel) const {
  switch (wheel) {
    case 0:
      return colorWheel0();
    case 1:
      return colorWheel1();
    case 2:
      return colorWheel2();
  }
  platform::fatal("Bad wheel index " + std::to_string(wheel) + "!");
}

}  // namespace tarnovel
