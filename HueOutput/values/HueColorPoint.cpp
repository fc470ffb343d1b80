#include "HueOutput/values/HueColorPoint.h"

#include <cmath>

#include <fmt/format.h>

namespace tarnovel {

std::string HueColorPoint::description() const {
  return fmt::format("({:.2f}, {:.2f})", x, y);
}

bool HueColorPoint::isFinite() const {
  return std::isfinite(x) && std::isfinite(y);
}

void HueColorPoint::encode(platform::Encoder& encoder) const {
  platform::encodeFields(encoder, "x", x, "y", y);
}

HueColorPoint HueColorPoint::decode(platform::Decoder& decoder) {
  HueColorPoint point;
  platform::decodeFields(decoder, "x", point.x, "y", point.y);
  return point;
}

}  // namespace tarnovel
