#include "HueOutput/values/HueGamutType.h"

namespace tarnovel {

HueGamutType initHueGamutTypeFromString(std::string_view text) {
  if (text == "A") return HueGamutType::gamutA;
  if (text == "B") return HueGamutType::gamutB;
  if (text == "C") return HueGamutType::gamutC;
  return HueGamutType::other;
}

HueGamut standardGamut(HueGamutType type) {
  switch (type) {
    case HueGamutType::gamutA:
      return {{0.704, 0.296}, {0.2151, 0.7106}, {0.138, 0.08}};
    case HueGamutType::gamutB:
      return {{0.675, 0.322}, {0.409, 0.518}, {0.167, 0.04}};
    case HueGamutType::gamutC:
      // Red y is 0.3038; 0.3083 is a common misprint.
      return {{0.6915, 0.3038}, {0.17, 0.7}, {0.1532, 0.0475}};
    case HueGamutType::other:
      break;
  }
  return HueGamut::full;
}

}  // namespace tarnovel
